// Memory running out in the window, one allocation at a time.
//
// Loading: File > Open is chosen again and again, and each time the Nth
// allocation made inside LoadSignalFile fails, for every N until a load
// completes: the read chunk (operator new), each growth of the samples'
// buffer and its final shrink to the window's array (realloc). Every run
// must end with the samples read before the failure as the signal, or, when
// the final sample array cannot be had, with the window's error box and no
// signal; never with a crash, a leak, or a buffer source that still borrows
// a released array.
//
// Redrawing: the Nth allocation of a redraw fails, for every N until a
// redraw completes, Qt's own allocations included. Every run must end with
// one beep and leave the window drawing normally at the next request.
//
// Its own program: it replaces the global operator new and wraps the C
// library's allocation functions (tests/support/ReplacedAllocation.h).
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <new>
#include <set>
#include <string>
#include <thread>

#include "WindowFixture.h"
#include "gui/LoadSeams_p.h"
#include "tests/support/MeasureState.h"
#include "tests/support/ReplacedAllocation.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/TestFolder.h"
#include "vcl/ProgressWorkerSeams_p.h"
#ifdef SIGMETRA_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Allocations are counted (and the chosen one fails) only while Armed is set,
// on the window's thread or the thread that reads the file for it, and while
// the busy cursor shows: that is, inside LoadSignalFile and nowhere else in
// File > Open, or inside the redraw.
std::atomic<bool> Armed{false};
std::atomic<long> AllocationsUntilFailure{0};  // 0: none fails
std::atomic<bool> Failed{false};
std::atomic<std::size_t> FailedSize{0};
std::atomic<long> CountedAllocations{0};
std::atomic<long> LiveInLoad{0};  // allocations less releases made inside the load
std::thread::id WindowThread = std::this_thread::get_id();
// Set while the window's thread runs the event loop of a worker's Execute:
// what it handles there is not the load's.
bool InWorkerEventLoop = false;
thread_local bool OnWorkerThread =
    false;  // set first on every worker thread of the layer and of the summaries
// Besides: a reallocation to exactly this many bytes fails (0: none), and
// the cursor it met is kept. The final array of a load (the samples' buffer
// shrunk to the samples read) has a size no growth of the buffer shares.
std::atomic<std::size_t> FailReallocationOfSize{0};
std::atomic<int> FailedReallocations{0};
std::atomic<int> CursorAtFailedReallocation{crDefault};

bool InLoad() {
  return Armed.load(std::memory_order_relaxed) &&
         (OnWorkerThread || (std::this_thread::get_id() == WindowThread && !InWorkerEventLoop)) && Screen &&
         Screen->Cursor() == crHourGlass;
}

// Whether an allocation of size bytes that would be counted now fails.
bool FailsNow(std::size_t size) {
  if (!InLoad()) return false;
  ++CountedAllocations;
  if (AllocationsUntilFailure > 0 && --AllocationsUntilFailure == 0) {
    Failed = true;
    FailedSize = size;
    return true;
  }
  return false;
}

}  // namespace

void* Allocate(std::size_t size) {
  if (FailsNow(size)) return nullptr;
  void* p = __real_malloc(size ? size : 1);
  if (p && InLoad()) ++LiveInLoad;
  return p;
}

void* Reallocate(void* block, std::size_t size) {
  if (!block) return Allocate(size);
  if (size != 0 && size == FailReallocationOfSize.load(std::memory_order_relaxed)) {
    ++FailedReallocations;
    CursorAtFailedReallocation = Screen ? Screen->Cursor() : crDefault;
    return nullptr;
  }
  if (FailsNow(size)) return nullptr;  // the block stays as it was
  return __real_realloc(block, size);
}

void Release(void* p) {
  if (!p) return;
  if (InLoad()) --LiveInLoad;
  __real_free(p);
}

namespace {

class AllocationFailureTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    Seams::WorkerThreadStarted() = [] { OnWorkerThread = true; };
    Seams::ProgressWorkerEventLoop() = [](bool running) { InWorkerEventLoop = running; };
    Seams::SummaryThreadStarted() = [] { OnWorkerThread = true; };
    Seams::MessageBoxAnswer() = [this](QMessageBox& box) {
      // An error box; a load that kept fewer samples says so in a message.
      if (box.icon() == QMessageBox::Critical) ++ErrorBoxes;
      box.accept();
    };
  }
  void TearDown() override {
    Armed = false;
    AllocationsUntilFailure = 0;
    Seams::WorkerThreadStarted() = nullptr;
    Seams::ProgressWorkerEventLoop() = nullptr;
    Seams::SummaryThreadStarted() = nullptr;
    Seams::ProgressDialogShown() = nullptr;
    FailReallocationOfSize = 0;
    WindowFixture::TearDown();
  }

  // File > Open answered with path.
  void Open(const String& path) {
    Seams::OpenDialogAnswer() = [&](QFileDialog& dialog) {
      dialog.selectFile(QString::fromStdString(path));
      static_cast<QDialog&>(dialog).accept();
    };
    ChooseMenuItem(Form->MenuItemFileOpen);
    Seams::OpenDialogAnswer() = nullptr;
  }

  std::vector<short> Samples() const {
    return std::vector<short>(Form->SignalData.get(), Form->SignalData.get() + Form->SignalDataCount);
  }

  TestFolder Folder;
  int ErrorBoxes = 0;
};

TEST_F(AllocationFailureTest, EveryAllocationOfTheLoadFailsInTurn) {
  // More samples than three minimum growths of the samples' buffer hold, so
  // that a failed growth can leave none, one or two of them behind, a later
  // one is retried with less, and the final shrink has samples to keep.
  constexpr int kLines = 3 * static_cast<int>(TSignalSamples::DefaultBlockSize) + 1000;
  std::string text;
  std::vector<short> all;
  for (int i = 0; i < kLines; ++i) {
    const int value =
        static_cast<int>((static_cast<long long>(i) * 7919) % 70001) - 35000;  // some wrap at 16 bits
    text += std::to_string(value) + (i % 3 ? "\n" : "\r\n");
    all.push_back(static_cast<short>(value));
  }
  const String path = Folder.Write("large.csv", text);
  const String before = Folder.Write("before.csv", "9\n-9\n");

  ShowAndSettle();
  ChooseMenuItem(Form->MenuItemModeDemo);  // file mode
  Form->FrameFilterSettingNone->CheckBoxShowWave->SetChecked(true);
  ASSERT_TRUE(WaitForRedraw());
  Open(path);  // a load as warm-up: what Qt and the library set up only once
  ASSERT_EQ(Samples(), all);
  ASSERT_TRUE(WaitForRedraw());

  // A load that outlasts the progress dialog's delay (a slow or loaded
  // machine) also counts the dialog's allocations on the window's thread, so
  // the Nth allocation may be one of the dialog's instead of the reader's.
  // Such a load is still checked, and then tried again with the same N, so
  // that the fault sites are the reader's as on a quick machine.
  std::atomic<bool> dialogShown{false};
  Seams::ProgressDialogShown() = [&](QDialog&) { dialogShown = true; };
  int retries = 0;

  long sites = 0;
  int finalArrayFailures = 0;
  std::set<size_t> keptCounts;  // samples kept by the loads that failed to collect them all
  for (long n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of the load fails");
    ASSERT_LT(n, 1000) << "the load never completes";
    dialogShown = false;
    Open(before);
    ASSERT_EQ(Samples(), (std::vector<short>{9, -9}));
    ASSERT_TRUE(WaitForRedraw());

    const unsigned long beeps = Seams::BeepCount();
    const int boxes = ErrorBoxes;
    Failed = false;
    CountedAllocations = 0;
    LiveInLoad = 0;
    AllocationsUntilFailure = n;
    Armed = true;
    Open(path);
    Armed = false;
    AllocationsUntilFailure = 0;

    // The source borrows exactly the window's array, or nothing at all.
    const MeasureState source = MeasureStateOf(*Form->MeasureSignal);
    EXPECT_EQ(source.SystemData, Form->SignalData.get());
    EXPECT_EQ(source.SystemSize, static_cast<std::uint32_t>(Form->SignalDataCount));
    EXPECT_EQ(Form->SignalData == nullptr, Form->SignalDataCount == 0);
    EXPECT_EQ(Form->FileName, path);
    // Inside the load the previous array went and at most the new one, its
    // summaries' storage and the words that say it ended early stayed.
    // The exact summaries' coarse levels, one array each, are lent with the
    // summaries.
    int coarse = 0;
    for (const TFilterRow& row : FILTERS)
      coarse += Form->Signal.ExactSummaries().FilterLevels(row.Selector).Coarse.Present() ? 1 : 0;
    EXPECT_EQ(LiveInLoad, (Form->SignalData ? 1 : 0) + (Form->Signal.HasSummaryStorage() ? 1 : 0) +
                              (Form->LoadStopped.empty() ? 0 : 1) + coarse - 1)
        << "allocations of the load were not released";

    const std::vector<short> samples = Samples();
    const bool reported = ErrorBoxes > boxes;
    std::cout << "[ site     ] " << n << ": "
              << (Failed ? std::to_string(FailedSize) + " bytes fail" : "none fails") << ", "
              << samples.size() << " samples" << (reported ? ", error box" : "")
              << (dialogShown ? ", progress dialog shown" : "") << "\n";
    const bool retry = dialogShown && Failed && retries < 20;
    if (retry) ++retries;
    if (!Failed) {
      EXPECT_EQ(samples, all);
      EXPECT_FALSE(reported);
      sites = n - 1;
      break;
    }
    ASSERT_LE(samples.size(), all.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), all.begin()))
        << "not the samples read before the failure";
    EXPECT_LE(ErrorBoxes, boxes + 1);
    // Only the failure of the final array, of exactly the samples collected,
    // is reported.
    EXPECT_EQ(reported, FailedSize == all.size() * sizeof(short));
    if (reported) {
      ++finalArrayFailures;
      EXPECT_TRUE(samples.empty());
      EXPECT_FALSE(Form->Timer->Enabled()) << "a failed load requested a redraw";
      Form->UpdateGraph->Execute();
    } else {
      EXPECT_TRUE(Form->Timer->Enabled()) << "the load requested no redraw";
      // A growth that failed at its smallest step keeps the buffer it had,
      // every place of it filled, and the window says that memory ran out.
      if (samples.size() < all.size()) {
        EXPECT_EQ(Form->LoadStopped.rfind("Memory ran out at ", 0), 0u) << Form->LoadStopped;
        EXPECT_EQ(samples.size() % TSignalSamples::DefaultBlockSize, 0u) << "not the whole buffer kept";
        keptCounts.insert(samples.size());
      }
    }
    // The window goes on: it draws what it holds, without a beep.
    ClearOperations();
    ASSERT_TRUE(WaitForRedraw());
    EXPECT_EQ(Seams::BeepCount(), beeps);
    EXPECT_EQ(OperationsOf(TCanvasOperation::Polyline).size(), samples.empty() ? 0u : 1u);
    if (retry) {
      if (reported) --finalArrayFailures;
      --n;
    }
  }
  Seams::ProgressDialogShown() = nullptr;
  std::cout << "[ sites    ] " << sites << " allocation fault sites tried in the load\n";
  RecordProperty("fault_sites", static_cast<int>(sites));
  EXPECT_GE(sites, 5) << "a load needs its chunk, several growths and the final shrink";
  EXPECT_EQ(finalArrayFailures, 1) << "the final array was not made to fail exactly once";
  EXPECT_GE(keptCounts.size(), 2u) << "no failed growth kept samples";
}

TEST_F(AllocationFailureTest, FailedFinalAllocationIsReportedAndLeavesTheWindowWithoutSignal) {
  auto lines = [](int value, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::to_string(value) + "\n";
    return text;
  };
  ShowAndSettle();
  ChooseMenuItem(Form->MenuItemModeDemo);  // file mode
  Form->FrameFilterSettingNone->CheckBoxShowWave->SetChecked(true);
  ASSERT_TRUE(WaitForRedraw());
  Open(Folder.Write("before.csv", lines(9, 2)));
  ASSERT_TRUE(WaitForRedraw());
  const int count = 300001;  // fewer than the buffer grown for them holds
  const String path = Folder.Write("large.csv", lines(1, count));
  const unsigned long beeps = Seams::BeepCount();
  FailedReallocations = 0;
  FailReallocationOfSize = static_cast<std::size_t>(count) * sizeof(short);

  Open(path);
  FailReallocationOfSize = 0;

  EXPECT_EQ(FailedReallocations, 1);
  EXPECT_EQ(CursorAtFailedReallocation, crHourGlass) << "no busy cursor during the load";
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_EQ(ErrorBoxes, 1) << "the error was not reported";
  EXPECT_EQ(Seams::BeepCount(), beeps);
  EXPECT_EQ(Form->FileName, path);
  EXPECT_EQ(Form->SignalData, nullptr);
  EXPECT_EQ(Form->SignalDataCount, 0);
  const MeasureState source = MeasureStateOf(*Form->MeasureSignal);
  EXPECT_EQ(source.SystemData, nullptr);
  EXPECT_EQ(source.SystemSize, 0u);
  EXPECT_FALSE(Form->Timer->Enabled()) << "no redraw after the failed load";

  // The window goes on working.
  Open(Folder.Write("after.csv", "100\n-100\n0\n"));
  EXPECT_EQ(Samples(), (std::vector<short>{100, -100, 0}));
  ClearOperations();
  ASSERT_TRUE(WaitForRedraw());
  const std::vector<TCanvasOperation> traces = OperationsOf(TCanvasOperation::Polyline);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].points.size(), 644u);
}

TEST_F(AllocationFailureTest, EveryAllocationOfTheRedrawFailsInTurn) {
#ifdef SIGMETRA_ADDRESS_SANITIZER
  // The canvas keeps the font it resolves at the first redraw. Qt's painter
  // is not exception-safe (below): a failure inside it can leave a reference
  // to that font behind, which then never goes. The first redraws resolve it
  // with the leak checker off as well.
  __lsan_disable();
#endif
  ShowAndSettle();
  for (TFrameFilterSetting* frame :
       {Form->FrameFilterSettingNone, Form->FrameFilterSettingTypeA, Form->FrameFilterSettingTypeB})
    frame->CheckBoxShowWave->SetChecked(true);
  // The redraw runs as the timer runs it, without waiting for the timer.
  auto redraw = [this] {
    ClearOperations();
    Form->Timer->SetEnabled(true);
    Form->Timer->OnTimer(Form->Timer);
  };
  redraw();
#ifdef SIGMETRA_ADDRESS_SANITIZER
  __lsan_enable();
#endif
  const size_t normalOperations = Operations.size();
  ASSERT_EQ(OperationsOf(TCanvasOperation::Polyline).size(), 3u);

  long sites = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of the redraw fails");
    ASSERT_LT(n, 100000) << "the redraw never completes";
    const unsigned long beeps = Seams::BeepCount();
    Failed = false;
    AllocationsUntilFailure = n;
    Armed = true;
#ifdef SIGMETRA_ADDRESS_SANITIZER
    // Qt's painter is not exception-safe: when one of its own allocations
    // fails, it leaks a few bytes of what it had begun to build.
    __lsan_disable();
#endif
    redraw();
#ifdef SIGMETRA_ADDRESS_SANITIZER
    __lsan_enable();
#endif
    Armed = false;
    AllocationsUntilFailure = 0;
    if (!Failed) {
      EXPECT_EQ(Seams::BeepCount(), beeps);
      EXPECT_EQ(Operations.size(), normalOperations);
      sites = n - 1;
      break;
    }
    EXPECT_EQ(Seams::BeepCount(), beeps + 1);
    EXPECT_FALSE(Form->Timer->Enabled());
    EXPECT_EQ(Screen->Cursor(), crDefault);

    redraw();
    EXPECT_EQ(Seams::BeepCount(), beeps + 1);
    EXPECT_EQ(Operations.size(), normalOperations) << "the next redraw did not draw everything";
  }
  std::cout << "[ sites    ] " << sites << " allocation fault sites tried in the redraw\n";
  RecordProperty("fault_sites", static_cast<int>(sites));
  EXPECT_EQ(ErrorBoxes, 0);
}

}  // namespace
