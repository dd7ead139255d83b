// Memory running out while the window loads a signal file: File > Open is
// chosen again and again, and each time the Nth allocation made inside
// LoadSignalFile fails, for every N until a load completes. Every run must
// end with the samples read before the failure as the signal, or, when the
// final sample array cannot be had, with the window's error box and no
// signal; never with a crash, a leak, or a buffer source that still borrows
// a released array.
//
// Its own program: it replaces the global operator new.
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <thread>

#include "WindowFixture.h"

namespace {

// Allocations are counted (and the chosen one fails) only while Armed is set,
// on the window's thread, and while the busy cursor of LoadSignalFile shows:
// that is, inside LoadSignalFile and nowhere else in File > Open.
std::atomic<bool> Armed{false};
std::atomic<long> AllocationsUntilFailure{0};  // 0: none fails
std::atomic<bool> Failed{false};
std::atomic<std::size_t> FailedSize{0};
std::atomic<long> CountedAllocations{0};
std::atomic<long> LiveInLoad{0};  // allocations less releases made inside the load
std::thread::id WindowThread = std::this_thread::get_id();

bool InLoad() {
  return Armed.load(std::memory_order_relaxed) && std::this_thread::get_id() == WindowThread && Screen &&
         Screen->Cursor() == crHourGlass;
}

void* Allocate(std::size_t size) {
  if (InLoad()) {
    ++CountedAllocations;
    if (AllocationsUntilFailure > 0 && --AllocationsUntilFailure == 0) {
      Failed = true;
      FailedSize = size;
      return nullptr;
    }
    ++LiveInLoad;
  }
  return std::malloc(size ? size : 1);
}

void Release(void* p) {
  if (!p) return;
  if (InLoad()) --LiveInLoad;
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace {

class LoadAllocationFailureTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_TRUE(Dir.isValid());
    Seams::MessageBoxAnswer() = [this](QMessageBox& box) {
      ++ErrorBoxes;
      box.accept();
    };
  }
  void TearDown() override {
    Armed = false;
    AllocationsUntilFailure = 0;
    WindowFixture::TearDown();
  }

  String Write(const char* name, const std::string& bytes) {
    const QString path = Dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path.toStdString();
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

  QTemporaryDir Dir;
  int ErrorBoxes = 0;
};

TEST_F(LoadAllocationFailureTest, EveryAllocationOfTheLoadFailsInTurn) {
  // More samples than three blocks of the reader hold, so that a failure can
  // leave one, two or three blocks of samples behind.
  constexpr int kLines = 3 * 256 * 1024 + 1000;
  std::string text;
  std::vector<short> all;
  for (int i = 0; i < kLines; ++i) {
    const int value = static_cast<int>((static_cast<long long>(i) * 7919) % 70001) - 35000;  // some wrap at 16 bits
    text += std::to_string(value) + (i % 3 ? "\n" : "\r\n");
    all.push_back(static_cast<short>(value));
  }
  const String path = Write("large.csv", text);
  const String before = Write("before.csv", "9\n-9\n");

  ShowAndSettle();
  ChooseMenuItem(Form->MenuItemModeDemo);  // file mode
  Form->FrameFilterSettingNone->CheckBoxShowWave->SetChecked(true);
  ASSERT_TRUE(WaitForRedraw());
  Open(path);  // a load as warm-up: what Qt and the library set up only once
  ASSERT_EQ(Samples(), all);
  ASSERT_TRUE(WaitForRedraw());

  long sites = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of the load fails");
    ASSERT_LT(n, 1000) << "the load never completes";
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
    const T_MEASURE_SNAPSHOT source = Form->MeasureSignal->Snapshot();
    EXPECT_EQ(source.SystemData, Form->SignalData.get());
    EXPECT_EQ(source.SystemSize, static_cast<std::uint32_t>(Form->SignalDataCount));
    EXPECT_EQ(Form->SignalData == nullptr, Form->SignalDataCount == 0);
    EXPECT_EQ(Form->FileName, path);
    // Inside the load the previous array went and at most the new one stayed.
    EXPECT_EQ(LiveInLoad, (Form->SignalData ? 1 : 0) - 1) << "allocations of the load were not released";

    const std::vector<short> samples = Samples();
    const bool reported = ErrorBoxes > boxes;
    std::cout << "[ site     ] " << n << ": " << (Failed ? std::to_string(FailedSize) + " bytes fail" : "none fails")
              << ", " << samples.size() << " samples" << (reported ? ", error box" : "") << "\n";
    if (!Failed) {
      EXPECT_EQ(samples, all);
      EXPECT_FALSE(reported);
      sites = n - 1;
      break;
    }
    ASSERT_LE(samples.size(), all.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), all.begin())) << "not the samples read before the failure";
    EXPECT_LE(ErrorBoxes, boxes + 1);
    // Only the failure of the final array, of exactly the samples collected,
    // is reported.
    EXPECT_EQ(reported, FailedSize == all.size() * sizeof(short));
    if (reported) {
      EXPECT_TRUE(samples.empty());
      EXPECT_FALSE(Form->Timer->Enabled()) << "a failed load requested a redraw";
      Form->UpdateGraph->Execute();
    } else {
      EXPECT_TRUE(Form->Timer->Enabled()) << "the load requested no redraw";
    }
    // The window goes on: it draws what it holds, without a beep.
    ClearOperations();
    ASSERT_TRUE(WaitForRedraw());
    EXPECT_EQ(Seams::BeepCount(), beeps);
    EXPECT_EQ(OperationsOf(TCanvasOperation::Polyline).size(), samples.empty() ? 0u : 1u);
  }
  std::cout << "[ sites    ] " << sites << " allocation fault sites tried in the load\n";
  RecordProperty("fault_sites", static_cast<int>(sites));
  EXPECT_GE(sites, 5) << "a load needs its chunk, its blocks, their list and the final array";
}

}  // namespace
