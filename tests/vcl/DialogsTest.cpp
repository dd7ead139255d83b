// The colour and open-file dialogs, answered through the seams as a person
// would answer the real dialogs.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>

#include "LayerTestSupport.h"
#include "vcl/Seams_p.h"

namespace {

class DialogsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Seams::ColorDialogAnswer() = nullptr;
    Seams::OpenDialogAnswer() = nullptr;
  }
};

TEST_F(DialogsTest, ColorDialogStartsOnItsColourAndKeepsTheAcceptedOne) {
  TColorDialog dialog(nullptr);
  bool executing = false;
  int closes = 0;
  dialog.OnClose = [&](TObject* sender) {
    EXPECT_EQ(sender, &dialog);
    EXPECT_TRUE(executing) << "OnClose comes before Execute returns";
    ++closes;
  };
  QColor shown;
  Seams::ColorDialogAnswer() = [&](QColorDialog& qt) {
    EXPECT_TRUE(qt.isVisible());
    shown = qt.currentColor();
    qt.setCurrentColor(QColor(255, 0, 0));
    static_cast<QDialog&>(qt).accept();  // as the Open button does
  };
  executing = true;
  EXPECT_TRUE(dialog.Execute());
  executing = false;
  EXPECT_EQ(shown, QColor(0, 0, 0)) << "a new dialog starts on black";
  EXPECT_EQ(dialog.Color(), clRed);
  EXPECT_EQ(closes, 1);

  Seams::ColorDialogAnswer() = [&](QColorDialog& qt) {
    shown = qt.currentColor();
    qt.setCurrentColor(QColor(0, 0, 255));
    qt.reject();
  };
  executing = true;
  EXPECT_FALSE(dialog.Execute());
  executing = false;
  EXPECT_EQ(shown, QColor(255, 0, 0)) << "it opens on the colour last accepted";
  EXPECT_EQ(dialog.Color(), clRed) << "cancelling keeps the colour";
  EXPECT_EQ(closes, 2);
}

class OpenDialogTest : public DialogsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"a.txt", "b.csv", "C.CSV", "d.dat"}) {
      QFile file(folder.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    dialog.SetFilter("CSV files (*.csv)|*.csv|Text files (*.txt)|*.TXT");
    dialog.OnClose = [this](TObject*) { ++closes; };
  }

  // The file names the dialog lists in its folder under the current filter,
  // once its model has read the folder.
  QStringList Listed(QFileDialog& qt) {
    auto* model = qt.findChild<QFileSystemModel*>();
    EXPECT_NE(model, nullptr);
    if (!model) return {};
    QStringList names;
    PumpUntil([&] {
      const QModelIndex root = model->index(folder.path());
      if (model->canFetchMore(root)) model->fetchMore(root);
      names.clear();
      for (int row = 0; row < model->rowCount(root); ++row)
        names << model->index(row, 0, root).data().toString();
      return names.size() >= 2;
    });
    Pump(50);
    names.clear();
    const QModelIndex root = model->index(folder.path());
    for (int row = 0; row < model->rowCount(root); ++row)
      names << model->index(row, 0, root).data().toString();
    names.sort();
    return names;
  }

  QTemporaryDir folder;
  TOpenDialog dialog{nullptr};
  int closes = 0;
};

TEST_F(OpenDialogTest, ShowsTheFilterEntriesWithTheFirstSelectedMatchingWithoutCase) {
  dialog.SetFileName(folder.filePath("b.csv").toStdString());
  Seams::OpenDialogAnswer() = [&](QFileDialog& qt) {
    EXPECT_TRUE(qt.isVisible());
    EXPECT_TRUE(qt.testOption(QFileDialog::DontUseNativeDialog));
    ASSERT_EQ(qt.nameFilters().size(), 2);
    EXPECT_TRUE(qt.nameFilters()[0].startsWith("CSV files (*.csv) ("));
    EXPECT_TRUE(qt.nameFilters()[1].startsWith("Text files (*.txt) ("));
    EXPECT_EQ(qt.selectedNameFilter(), "CSV files (*.csv)") << "the first entry, shown by its description";
    EXPECT_EQ(QDir(qt.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
    EXPECT_EQ(qt.selectedFiles().value(0), folder.filePath("b.csv"));
    EXPECT_EQ(Listed(qt), (QStringList{"C.CSV", "b.csv"}));
    qt.selectNameFilter(qt.nameFilters()[1]);
    EXPECT_EQ(Listed(qt), (QStringList{"a.txt"})) << "*.TXT finds a.txt";
    qt.reject();
  };
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), folder.filePath("b.csv").toStdString()) << "Cancel keeps the name";
  EXPECT_EQ(dialog.FilterIndex(), 1);
  EXPECT_EQ(closes, 1);
}

TEST_F(OpenDialogTest, AcceptsANameOfAFileThatDoesNotExistAsAFullPath) {
  dialog.SetFileName(folder.filePath("noname.csv").toStdString());
  Seams::OpenDialogAnswer() = [&](QFileDialog& qt) {
    qt.selectNameFilter(qt.nameFilters()[1]);
    qt.selectFile("new file.csv");
    static_cast<QDialog&>(qt).accept();  // as the Open button does
  };
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), QDir(folder.path()).absoluteFilePath("new file.csv").toStdString());
  EXPECT_EQ(dialog.FilterIndex(), 2) << "the entry chosen last";
  EXPECT_EQ(closes, 1);
}

TEST_F(OpenDialogTest, BareProposedNameOpensInTheCurrentFolder) {
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  dialog.SetFileName("noname.csv");
  Seams::OpenDialogAnswer() = [&](QFileDialog& qt) {
    EXPECT_EQ(QDir(qt.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
    qt.selectFile("a.txt");
    static_cast<QDialog&>(qt).accept();  // as the Open button does
  };
  const bool accepted = dialog.Execute();
  QDir::setCurrent(before);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(QFileInfo(QString::fromStdString(dialog.FileName())).canonicalFilePath(),
            QFileInfo(folder.filePath("a.txt")).canonicalFilePath());
}

}  // namespace
