// File > Save Picture and File > Export Columns in the real window where the
// save cannot be made: on a full file system, in a folder that takes no new
// file, and at names that are not regular files. Each failure shows one
// error box that names the file and the cause, and what was there stays as
// it was, byte for byte.
#include <QFileDialog>
#include <string>

#include "WindowFixture.h"
#include "tests/support/SaveTargets.h"
#include "tests/support/TestFolder.h"

namespace {

const std::string kOldBytes = "First sample,Min,Max\n0,-1,1\n1,-2,2\n";

class SaveFailureTest : public ShownWindowFixture {
 protected:
  struct Save {
    const char* what;
    TMenuItem* TFormMainWindow::*item;
    std::string ending;
  };

  void SetUp() override {
    ShownWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    Frame(0)->CheckBoxShowWave->SetChecked(true);
    Redraw();
    Seams::MessageBoxAnswer() = [this](QMessageBox& box) {
      errors.push_back(box.text().toStdString());
      box.accept();
    };
  }
  void TearDown() override {
    Seams::SaveDialogAnswer() = nullptr;
    ShownWindowFixture::TearDown();
  }

  static std::vector<Save> Saves() {
    return {{"Save Picture", &TFormMainWindow::MenuItemFileSavePicture, ".png"},
            {"Export Columns", &TFormMainWindow::MenuItemFileExportColumns, ".csv"}};
  }

  // Chooses the save's menu item and answers its dialog with path; the one
  // error box's text (a failure of the test when there was none, or more).
  std::string ErrorOfSaving(const Save& save, const std::string& path) {
    errors.clear();
    int opened = 0;
    Seams::SaveDialogAnswer() = [&](QFileDialog& dialog) {
      ++opened;
      dialog.selectFile(QString::fromStdString(path));
      // As the Save button does once Qt's question whether to replace the
      // file that is there has been answered Yes.
      static_cast<QDialog&>(dialog).done(QDialog::Accepted);
    };
    ChooseMenuItem(Form->*save.item);
    Seams::SaveDialogAnswer() = nullptr;
    EXPECT_EQ(opened, 1);
    if (errors.size() != 1) {
      ADD_FAILURE() << errors.size() << " error boxes";
      return std::string();
    }
    EXPECT_EQ(errors[0].rfind("Cannot create file \"" + path + "\". ", 0), 0u) << errors[0];
    return errors[0];
  }

  std::vector<std::string> errors;
};

TEST_F(SaveFailureTest, AFullFileSystemSaysSoAndKeepsTheOldFile) {
  for (const Save& save : Saves()) {
    SCOPED_TRACE(save.what);
    FullFileSystem disk("cols" + save.ending, kOldBytes);
    if (!disk.Missing().empty()) GTEST_SKIP() << "no full file system: " << disk.Missing();
    const std::string error = ErrorOfSaving(save, disk.OldFile());
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_EQ(TestFolder::Read(disk.OldFile()), kOldBytes);
    EXPECT_EQ(save_targets::NamesIn(disk.Path()), (std::vector<std::string>{"cols" + save.ending, "filler"}));
  }
}

// What a user met: a folder that takes no new file, on a full disk, where
// the old file was cut to its first 4,096 bytes.
TEST_F(SaveFailureTest, AFolderThatTakesNoNewFileSaysWhyAndKeepsTheOldFile) {
  for (const Save& save : Saves()) {
    SCOPED_TRACE(save.what);
    FullFileSystem disk("cols" + save.ending, kOldBytes);
    if (!disk.Missing().empty()) GTEST_SKIP() << "no full file system: " << disk.Missing();
    const FolderWithoutNewFiles readOnly(disk.OldFile());
    if (!readOnly.Missing().empty()) GTEST_SKIP() << "no folder without new files: " << readOnly.Missing();
    const std::string error = ErrorOfSaving(save, disk.OldFile());
    EXPECT_NE(error.find("No new file can be made in its folder"), std::string::npos) << error;
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    EXPECT_EQ(TestFolder::Read(disk.OldFile()), kOldBytes);
  }
}

TEST_F(SaveFailureTest, ANameThatIsNotARegularFileIsRefusedAndKeptAsItWas) {
  for (const Save& save : Saves()) {
    const SpecialTargets targets(save.ending);
    const std::vector<std::string> names = save_targets::NamesIn(targets.Folder());
    for (const SpecialTarget& target : targets.All()) {
      SCOPED_TRACE(std::string(save.what) + " to " + target.what);
      // The dialog gives a name without the ending its ending (the system's
      // /dev/null, where no device node could be made).
      if (target.path.size() < save.ending.size() ||
          target.path.compare(target.path.size() - save.ending.size(), save.ending.size(), save.ending) != 0)
        continue;
      const std::string before = SpecialTargets::Identity(target.path);
      // A reader, so that a save that opened the FIFO for writing would not
      // wait for one.
      const int reader = target.kind.find("FIFO") != std::string::npos
                             ? ::open(target.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                             : -1;
      const std::string error = ErrorOfSaving(save, target.path);
      EXPECT_NE(error.find("It is " + target.kind), std::string::npos) << error;
      EXPECT_EQ(SpecialTargets::Identity(target.path), before);
      if (reader >= 0) ::close(reader);
    }
    EXPECT_EQ(save_targets::NamesIn(targets.Folder()), names);
  }
}

}  // namespace
