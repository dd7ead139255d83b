// The window loading a signal file whose samples need more memory than the
// process may have: with the address space limited to a little above what the
// shown window uses, File > Open must keep the samples it could collect, stay
// responsive and draw them.
//
// Its own program: it limits its own address space while it loads, and it
// keeps every thread on one malloc arena, since the address space that the
// arenas of idle threads reserve would otherwise take a good part of the
// file. AddressSanitizer reserves far more address space than any such
// limit, so the test is skipped in a sanitizer build.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "WindowFixture.h"
#include "tests/support/MeasureState.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/TestFolder.h"

namespace {

// Before main, so before any thread exists.
[[maybe_unused]] const int kOneMallocArena = mallopt(M_ARENA_MAX, 1);

// Address space above what the window already uses when the load starts.
constexpr std::size_t kHeadroomBytes = 48u << 20;
// Lines of one digit each: their samples alone need 60 MB, more than the
// headroom, while the file stays small enough to write in a moment.
constexpr long kLines = 30'000'000;

std::size_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Limits the address space to headroom above the current use until it goes.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(std::size_t headroom) {
    getrlimit(RLIMIT_AS, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = AddressSpaceInUse() + headroom;
    if (previous_.rlim_max != RLIM_INFINITY && limited.rlim_cur > previous_.rlim_max)
      limited.rlim_cur = previous_.rlim_max;
    active_ = setrlimit(RLIMIT_AS, &limited) == 0;
  }
  ~AddressSpaceLimit() { Lift(); }
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

  bool Active() const { return active_; }
  void Lift() {
    if (active_) setrlimit(RLIMIT_AS, &previous_);
    active_ = false;
  }

 private:
  rlimit previous_{};
  bool active_ = false;
};

class AddressSpaceLimitTest : public WindowFixture {};

TEST_F(AddressSpaceLimitTest, LoadBeyondTheLimitKeepsTheSamplesCollectedAndDrawsThem) {
#ifdef SIGMETRA_ADDRESS_SPACE_LIMIT_SKIP
  GTEST_SKIP() << SIGMETRA_ADDRESS_SPACE_LIMIT_SKIP;
#endif
  const TestFolder folder;
  const String path = folder.PathOf("huge.csv");
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::string piece;
    for (int i = 0; i < 500'000; ++i) piece += static_cast<char>('0' + i % 10), piece += '\n';
    for (long written = 0; written < kLines; written += 500'000)
      ASSERT_EQ(std::fwrite(piece.data(), 1, piece.size(), file), piece.size());
    std::fclose(file);
  }
  int errorBoxes = 0;
  std::vector<QString> messages;
  Seams::MessageBoxAnswer() = [&](QMessageBox& box) {
    if (box.icon() == QMessageBox::Critical) {
      ++errorBoxes;
    } else {
      messages.push_back(box.text());
    }
    box.accept();
  };

  ShowAndSettle();
  ChooseMenuItem(Form->MenuItemModeDemo);  // file mode
  Form->FrameFilterSettingNone->CheckBoxShowWave->SetChecked(true);
  ASSERT_TRUE(WaitForRedraw());
  const unsigned long beeps = Seams::BeepCount();

  std::unique_ptr<AddressSpaceLimit> limit;
  Seams::OpenDialogAnswer() = [&](QFileDialog& dialog) {
    dialog.selectFile(QString::fromStdString(path));
    limit = std::make_unique<AddressSpaceLimit>(kHeadroomBytes);  // from here on, the load
    static_cast<QDialog&>(dialog).accept();
  };
  ChooseMenuItem(Form->MenuItemFileOpen);
  Seams::OpenDialogAnswer() = nullptr;
  ASSERT_TRUE(limit && limit->Active()) << "the address space could not be limited";

  // Still under the limit: the window answers and draws what it kept.
  ClearOperations();
  const bool redrawn = WaitForRedraw();
  const std::vector<TCanvasOperation> traces = OperationsOf(TCanvasOperation::Polyline);
  limit->Lift();

  const long count = Form->SignalDataCount;
  std::cout << "[ limit    ] " << count << " of " << kLines << " samples kept, " << errorBoxes
            << " error boxes\n";
  EXPECT_EQ(errorBoxes, 0) << "the load was reported as failed";
  // The window says that the signal ends early and why, with the share of
  // the file it kept: two bytes a line.
  const unsigned percent = static_cast<unsigned>(count * 100 / kLines);
  const String said =
      "Memory ran out at " + std::to_string(percent) + " % of the file: the signal is its first ";
  ASSERT_EQ(messages.size(), 1u) << "the shortened load was not told";
  EXPECT_EQ(messages[0].toStdString().substr(0, said.size()), said);
  EXPECT_NE(Form->LoadStopped.find(said), String::npos);
  EXPECT_GT(count, 0) << "no samples kept";
  EXPECT_LT(count, kLines) << "the limit did not bite";
  ASSERT_EQ(Form->SignalData == nullptr, count == 0);
  for (long i = 0; i < count; i += 9973) ASSERT_EQ(Form->SignalData[i], i % 10) << "sample " << i;
  const MeasureState source = MeasureStateOf(*Form->MeasureSignal);
  EXPECT_EQ(source.SystemData, Form->SignalData.get());
  EXPECT_EQ(source.SystemSize, static_cast<std::uint32_t>(count));
  EXPECT_TRUE(redrawn) << "no redraw after the load";
  EXPECT_EQ(traces.size(), 1u) << "the kept samples were not drawn";
  EXPECT_EQ(Seams::BeepCount(), beeps);
}

}  // namespace
