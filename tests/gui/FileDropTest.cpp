// Files dropped on the real window: one local, regular, readable file opens
// as File > Open would, while File > Open is enabled; anything else is
// refused while it is dragged over the window and never touches the signal.
// A drop returns to the dragging program at once and the load follows it.
#include <sys/stat.h>
#include <unistd.h>

#include <QDialog>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "GraphInput.h"
#include "WindowFixture.h"
#include "signalfile/SignalFileSeams_p.h"
#include "tests/support/TestFolder.h"

namespace {

using GraphInput::DropAnswer;

class FileDropTest : public ShownWindowFixture {
 protected:
  void TearDown() override {
    Seams::ProgressDialogShown() = nullptr;
    Seams::SignalFileChunkRead() = nullptr;
    ShownWindowFixture::TearDown();
  }

  void SetDemo(bool demo) {
    if (Form->MenuItemModeDemo->Checked() != demo) ChooseMenuItem(Form->MenuItemModeDemo);
  }

  // A file of count lines "1" .. count, in the test's folder.
  String WriteFile(int count, const char* name) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += std::to_string(i) + "\n";
    return Folder.Write(name, text);
  }
  String PathIn(const char* name) const { return Folder.PathOf(name); }

  // Drops the files and lets the load that follows the drop run.
  DropAnswer DropAndSettle(const std::vector<std::string>& paths) {
    const DropAnswer answer = GraphInput::DropFiles(Form, paths);
    Pump(50);
    return answer;
  }

  TestFolder Folder;
};

TEST_F(FileDropTest, ADroppedFileOpensLikeFileOpenOutsideDemoMode) {
  const String first = WriteFile(1000, "first.csv");
  const String second = WriteFile(700, "second.csv");
  ASSERT_TRUE(Form->MenuItemModeDemo->Checked());
  const DropAnswer demo = DropAndSettle({first});
  EXPECT_FALSE(demo.dragAccepted) << "demo mode refuses the drop";
  EXPECT_FALSE(demo.dropAccepted);
  EXPECT_EQ(Form->SignalData, nullptr);
  EXPECT_EQ(Form->FileName, "noname.csv");

  Form->GraphPlot.View.MoveTo(50, 1, TGraphView::DEMO_VIEW_LENGTH);
  SetDemo(false);
  EXPECT_TRUE(Form->GraphPlot.View.AtStart()) << "a switch of demo mode";
  ASSERT_TRUE(PumpUntil([&] { return !RedrawRequested(); }));
  const DropAnswer taken = DropAndSettle({first});
  EXPECT_TRUE(taken.dragAccepted);
  EXPECT_TRUE(taken.dropAccepted);
  EXPECT_EQ(Form->FileName, first);
  EXPECT_EQ(Form->SignalDataCount, 1000);
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Form->Caption(), "Sigmeter  [" + first + "]");

  Form->GraphPlot.View.MoveTo(50, 1, TViewExtent(1000, 322));
  ASSERT_FALSE(Form->GraphPlot.View.AtStart());
  EXPECT_FALSE(DropAndSettle({first, second}).dragAccepted) << "one file at a time";
  EXPECT_EQ(Form->FileName, first);
  EXPECT_TRUE(DropAndSettle({second}).dropAccepted);
  EXPECT_EQ(Form->SignalDataCount, 700);
  EXPECT_TRUE(Form->GraphPlot.View.AtStart()) << "a load shows the new signal from its start";
}

// Whatever is not one local, regular, readable file is refused while it is
// dragged over the window: the drop is not taken, and the signal, its name
// and the picture stay as they were.
TEST_F(FileDropTest, AnythingButOneReadableRegularFileIsRefusedAndLeavesTheSignal) {
  const String loaded = WriteFile(300, "loaded.csv");
  const String other = WriteFile(20, "other.csv");
  ASSERT_EQ(mkdir(PathIn("folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(PathIn("fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink(PathIn("folder").c_str(), PathIn("link-to-folder").c_str()), 0);
  ASSERT_EQ(symlink(other.c_str(), PathIn("link-to-file").c_str()), 0);
  const String unreadable = WriteFile(20, "unreadable.csv");
  ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
  const bool superUser = geteuid() == 0;  // reads any file, whatever its permissions

  SetDemo(false);
  Form->LoadSignalFile(loaded);
  Form->FileName = loaded;
  ASSERT_TRUE(PumpUntil([&] { return !RedrawRequested(); }));

  const struct {
    const char* name;
    std::vector<std::string> paths;
    bool taken;
  } cases[] = {
      {"a folder", {PathIn("folder")}, false},
      {"a link to a folder", {PathIn("link-to-folder")}, false},
      {"a FIFO", {PathIn("fifo")}, false},
      {"a device", {"/dev/null"}, false},
      {"a missing file", {PathIn("missing.csv")}, false},
      {"a file that cannot be read", {unreadable}, superUser},
      {"two files", {other, other}, false},
      {"a link to a regular file", {PathIn("link-to-file")}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int16_t* signal = Form->SignalData.get();
    const int redraws = Redraws;
    const DropAnswer answer = DropAndSettle(c.paths);
    EXPECT_EQ(answer.dragAccepted, c.taken);
    EXPECT_EQ(answer.dropAccepted, c.taken);
    if (c.taken) {
      EXPECT_EQ(Form->FileName, c.paths.front());
      // Put the loaded signal back for the next row.
      Form->LoadSignalFile(loaded);
      Form->FileName = loaded;
      ASSERT_TRUE(PumpUntil([&] { return !RedrawRequested(); }));
      continue;
    }
    EXPECT_EQ(Form->SignalData.get(), signal);
    EXPECT_EQ(Form->SignalDataCount, 300);
    EXPECT_EQ(Form->FileName, loaded);
    EXPECT_FALSE(RedrawRequested()) << "no redraw requested";
    EXPECT_EQ(Redraws, redraws);
  }
}

// A file dropped anywhere on the window opens, also over a control that
// would take dropped text itself: the resolution box keeps its text.
TEST_F(FileDropTest, AFileDroppedOnTheResolutionBoxOpensAndLeavesTheBox) {
  const String file = WriteFile(300, "on-the-box.csv");
  SetDemo(false);
  ASSERT_TRUE(PumpUntil([&] { return !RedrawRequested(); }));
  Form->EditTimeResolution->SetText("7");
  ASSERT_TRUE(GraphInput::DropFilesOn(Form->EditTimeResolution, 5, 5, {file}));
  ASSERT_TRUE(PumpUntil([&] { return Form->SignalDataCount == 300; }));
  EXPECT_EQ(Form->FileName, file);
  EXPECT_EQ(Form->EditTimeResolution->Text(), "7");
}

// The drop event returns before the load begins, so the dragging program
// hears at once that its drop was taken; the load, with its progress dialog,
// follows. While it runs, another drag is refused.
TEST_F(FileDropTest, ADropReturnsAtOnceAndTheLoadFollowsIt) {
  const String first = WriteFile(4096, "first.csv");
  const String second = WriteFile(20, "second.csv");
  SetDemo(false);
  ASSERT_TRUE(PumpUntil([&] { return !RedrawRequested(); }));

  // The reading waits after its first chunk until the test lets it go (or a
  // deadline passes, so that a fault fails instead of hanging).
  std::atomic<bool> released{false};
  Seams::SignalFileChunkRead() = [&released](std::uint64_t) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!released && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  bool dialogShown = false;
  DropAnswer duringTheLoad{true, true};
  Seams::ProgressDialogShown() = [&](QDialog&) {
    dialogShown = true;
    EXPECT_TRUE(Form->Loading);
    duringTheLoad = GraphInput::DropFiles(Form, {second});
    released = true;
  };

  const DropAnswer answer = GraphInput::DropFiles(Form, {first});
  EXPECT_TRUE(answer.dragAccepted);
  EXPECT_TRUE(answer.dropAccepted);
  EXPECT_FALSE(dialogShown) << "the load ran inside the drop event";
  EXPECT_EQ(Form->FileName, "noname.csv") << "the load began inside the drop event";

  ASSERT_TRUE(PumpUntil([&] { return Form->SignalDataCount == 4096; }, 15000));
  EXPECT_TRUE(dialogShown);
  EXPECT_FALSE(duringTheLoad.dragAccepted) << "a drag while a load runs";
  EXPECT_FALSE(duringTheLoad.dropAccepted);
  Pump(50);
  EXPECT_EQ(Form->FileName, first) << "the refused drop changed nothing";
  EXPECT_EQ(Form->SignalDataCount, 4096);
}

}  // namespace
