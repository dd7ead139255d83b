// A load that ends before the reading rules end it keeps the samples read
// so far, and says so: in a message over the window and in the readout,
// with the share of the file that the kept samples cover and the samples
// kept. A load that the rules end (an invalid line) says nothing.
#include <unistd.h>

#include <QMessageBox>
#include <atomic>
#include <vector>

#include "GraphInput.h"
#include "WindowFixture.h"
#include "gui/LoadSeams_p.h"
#include "signalfile/SignalFileSeams_p.h"
#include "tests/support/TestFolder.h"

namespace {

class ShortenedLoadTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    Seams::MessageBoxAnswer() = [this](QMessageBox& box) {
      Messages.push_back(box.text().toStdString());
      box.accept();
    };
  }
  void TearDown() override {
    Seams::MessageBoxAnswer() = nullptr;
    Seams::WindowLoadOptions() = nullptr;
    Seams::SignalFileChunkRead() = nullptr;
    WindowFixture::TearDown();
  }

  std::vector<String> Messages;
  TestFolder Folder;
};

// Lines of five bytes each ("1000\n" and so on), so that shares of the
// file are shares of its lines.
String FiveByteLines(int count) {
  String text;
  for (int i = 0; i < count; ++i) text += std::to_string(1000 + i % 9000) + "\n";
  return text;
}

TEST_F(ShortenedLoadTest, EachEarlyEndIsSaidWithWhatWasKept) {
  constexpr int kLines = 20000;
  const String text = FiveByteLines(kLines);
  enum TCause { kRulesEnd, kReadFails, kFileShrinks, kCancelOnOneThread, kCancelWhileCounting };
  struct Row {
    const char* name;
    TCause cause;
    unsigned threads;
    String said;  // empty: nothing said
    int samples;
  } const rows[] = {
      {"an invalid line ends the reading", kRulesEnd, 0, "", 100},
      {"a read that fails", kReadFails, 0,
       "Reading failed at 0 % of the file (Input/output error): no samples were kept.", 0},
      {"the file cut to half while it is read", kFileShrinks, 1,
       "The file shrank while it was read, at 50 % of it: the signal is its first 10,000 samples.", 10000},
      {"the file cut to half on several threads", kFileShrinks, 4,
       "The file shrank while it was read, at 50 % of it: the signal is its first 10,000 samples.", 10000},
      // Cancelled after 5 of 20 chunks of 1024 lines.
      {"Cancel on one thread", kCancelOnOneThread, 1,
       "Loading stopped at 25 % of the file: the signal is its first 5,120 samples.", 5120},
      // The lines are counted before any is converted: nothing is kept,
      // however far the counting had come.
      {"Cancel while several threads count the lines", kCancelWhileCounting, 4,
       "Loading stopped at 0 % of the file: no samples were kept.", 0},
  };
  ShowAndSettle();
  ChooseMenuItem(Form->MenuItemModeDemo);  // file mode
  Form->FrameFilterSettingNone->CheckBoxShowWave->SetChecked(true);
  ASSERT_TRUE(WaitForRedraw());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Messages.clear();
    String path;
    switch (row.cause) {
      case kRulesEnd:
        path = Folder.Write("invalid.csv", FiveByteLines(100) + "word\n" + FiveByteLines(100));
        break;
      case kReadFails:
        if (access("/proc/self/mem", R_OK) != 0) continue;  // not here: nothing to try
        path = "/proc/self/mem";
        break;
      default:
        path = Folder.Write("signal.csv", text);
    }
    std::atomic<TSignalFileProgress*> progress{nullptr};
    Seams::WindowLoadOptions() = [&](TSignalFileOptions& options) {
      options.ChunkSize = 1024 * 5;
      options.Threads = row.threads;
      progress = options.Progress;
    };
    std::atomic<int> chunks{0};
    Seams::SignalFileChunkRead() = [&](std::uint64_t bytesRead) {
      const int chunk = ++chunks;
      if (row.cause == kFileShrinks && chunk == 1)
        truncate(path.c_str(), static_cast<off_t>(text.size() / 2));
      if (row.cause == kCancelOnOneThread && chunk == 5) progress.load()->Cancel = true;
      if (row.cause == kCancelWhileCounting && bytesRead >= text.size() / 4) progress.load()->Cancel = true;
    };
    ASSERT_EQ(OpenThroughDialog(path), 1);
    Seams::SignalFileChunkRead() = nullptr;
    ASSERT_TRUE(WaitForRedraw());

    EXPECT_EQ(Form->SignalDataCount, row.samples);
    EXPECT_EQ(Form->LoadStopped, row.said);
    if (row.said.empty()) {
      EXPECT_TRUE(Messages.empty());
    } else {
      EXPECT_EQ(Messages, std::vector<String>{row.said});
    }
    // The readout over the graph says it too, where there are samples.
    if (row.samples > 0) {
      GraphInput::Hover(Form->ImageGraph, 100, 100);
      const String hint = Form->ImageGraph->Hint();
      EXPECT_EQ(hint.find("The signal ends early. " + row.said) != String::npos, !row.said.empty()) << hint;
    }
  }
}

}  // namespace
