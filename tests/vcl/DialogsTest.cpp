// The colour and open-file dialogs, answered through the seams as a person
// would answer the real dialogs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "LayerTestSupport.h"
#include "vcl/Seams_p.h"

namespace {

class DialogsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Seams::ColorDialogAnswer() = nullptr;
    Seams::OpenDialogAnswer() = nullptr;
    Seams::SaveDialogAnswer() = nullptr;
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

// The names a file model lists in the folder path, in its order.
QStringList NamesIn(QFileSystemModel* model, const QString& path) {
  QStringList names;
  const QModelIndex root = model->index(path);
  for (int row = 0; row < model->rowCount(root); ++row) names << model->index(row, 0, root).data().toString();
  return names;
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
    PumpUntil([&] {
      const QModelIndex root = model->index(folder.path());
      if (model->canFetchMore(root)) model->fetchMore(root);
      return NamesIn(model, folder.path()).size() >= 2;
    });
    Pump(50);
    QStringList names = NamesIn(model, folder.path());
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

TEST_F(OpenDialogTest, OpensOnTheFirstFilterEntryEveryTime) {
  dialog.SetFileName(folder.filePath("b.csv").toStdString());
  Seams::OpenDialogAnswer() = [&](QFileDialog& qt) {
    qt.selectNameFilter(qt.nameFilters()[1]);
    qt.selectFile("a.txt");
    static_cast<QDialog&>(qt).accept();  // as the Open button does
  };
  ASSERT_TRUE(dialog.Execute());
  ASSERT_EQ(dialog.FilterIndex(), 2);

  QString shownFilter;
  QStringList listed;
  Seams::OpenDialogAnswer() = [&](QFileDialog& qt) {
    shownFilter = qt.selectedNameFilter();
    listed = Listed(qt);
    qt.reject();
  };
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(shownFilter, "CSV files (*.csv)") << "the second Execute kept the entry chosen before";
  // The proposed a.txt stays listed, as the dialog shows a proposed name.
  EXPECT_TRUE(listed.contains("C.CSV") && listed.contains("b.csv"))
      << "the .csv files vanished from the list: " << listed.join(", ").toStdString();
}

// Watches a folder for files in it being opened (by anyone in this
// process or another), as the kernel reports them.
class OpenWatch {
 public:
  explicit OpenWatch(const QString& folder) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
  }
  ~OpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  bool Valid() const { return fd_ >= 0; }
  // The names of the files in the folder opened or read since the last call
  // (the folder itself, opened to list it, is left out).
  QStringList OpenedFiles() {
    QStringList names;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        if (event->len > 0 && !names.contains(event->name)) names << event->name;
        p += sizeof(inotify_event) + event->len;
      }
    }
    return names;
  }

 private:
  int fd_ = -1;
};

// Runs the event loop until the dialog's model has listed path, at most
// deadlineMs; true if it did.
bool WaitUntilListed(QFileDialog& qt, const QString& path, int deadlineMs = 5000) {
  auto* model = qt.findChild<QFileSystemModel*>();
  if (!model) return false;
  bool loaded = false;
  QEventLoop loop;
  QObject::connect(model, &QFileSystemModel::directoryLoaded, &loop, [&](const QString& loadedPath) {
    if (QDir(loadedPath) == QDir(path)) {
      loaded = true;
      loop.quit();
    }
  });
  QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
  // The folder may already be listed by the time the loop starts.
  const QModelIndex root = model->index(path);
  if (model->canFetchMore(root)) model->fetchMore(root);
  if (!loaded) loop.exec();
  return loaded;
}

// True when the GUI thread serves a queued event within deadlineMs.
bool GuiThreadResponds(int deadlineMs = 2000) {
  bool served = false;
  QTimer::singleShot(0, [&] { served = true; });
  return PumpUntil([&] { return served; }, deadlineMs);
}

// The dialog shows what it lists by name only: listing a folder opens none of
// its files, so a FIFO without a writer (which would block a reader for good),
// a file with an unknown name or a device never stops the dialog.
TEST_F(OpenDialogTest, ListsAFolderWithAFifoWithoutOpeningAnyFile) {
  const QString fifo = folder.filePath("fifo-without-writer");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const char* name : {"notes", "readme.unknown-kind"}) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1\n2\n");
  }
  // Links are shown as what they point to, found by stat, never by opening.
  ASSERT_TRUE(QFile::link(fifo, folder.filePath("link-to-the-fifo")));
  ASSERT_TRUE(QFile::link(folder.filePath("notes"), folder.filePath("link-to-notes")));
  dialog.SetFileName(folder.filePath("b.csv").toStdString());
  dialog.SetFilter("All files (*)|*");
  // A first visit makes the folder the one visited last, which a new dialog
  // would list while it is being constructed.
  Seams::OpenDialogAnswer() = [&](QFileDialog& qt) {
    WaitUntilListed(qt, folder.path());
    qt.reject();
  };
  dialog.Execute();

  OpenWatch watch(folder.path());
  ASSERT_TRUE(watch.Valid());
  bool listed = false;
  bool responds = false;
  QStringList names;
  QStringList types;
  Seams::OpenDialogAnswer() = [&](QFileDialog& qt) {
    listed = WaitUntilListed(qt, folder.path());
    responds = GuiThreadResponds();
    auto* model = qt.findChild<QFileSystemModel*>();
    names = NamesIn(model, folder.path());
    for (const QString& name : names) types << model->type(model->index(folder.filePath(name)));
    if (!listed) {
      // Free the reader stuck on the FIFO, so that the dialog can go.
      const int writer = open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) close(writer);
    }
    qt.reject();
  };
  EXPECT_FALSE(dialog.Execute());
  EXPECT_TRUE(listed) << "the folder was never listed";
  EXPECT_TRUE(responds) << "the GUI thread stopped serving events";
  EXPECT_TRUE(names.contains("fifo-without-writer")) << names.join(", ").toStdString();
  EXPECT_TRUE(names.contains("notes")) << names.join(", ").toStdString();
  EXPECT_TRUE(names.contains("link-to-the-fifo")) << names.join(", ").toStdString();
  EXPECT_EQ(types.size(), names.size());
  EXPECT_EQ(watch.OpenedFiles().join(", ").toStdString(), "")
      << "files in the folder were opened to list them";
}

// Typing /proc/ into the name field lists /proc, as a person exploring the
// system would. As root, reading /proc/kmsg to guess its type would wait for
// the next kernel message for good, and the dialog could then never go.
TEST_F(OpenDialogTest, TypingProcIntoTheNameFieldListsItAndStaysResponsive) {
  if (!QFileInfo(QStringLiteral("/proc/self")).exists()) GTEST_SKIP() << "no /proc here";
  dialog.SetFileName(folder.filePath("b.csv").toStdString());
  bool listed = false;
  bool responds = false;
  QStringList names;
  Seams::OpenDialogAnswer() = [&](QFileDialog& qt) {
    auto* edit = qt.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("/proc/"));
    listed = WaitUntilListed(qt, QStringLiteral("/proc"), 10000);
    if (!listed) {
      // The dialog's reader is stuck, and the dialog would wait for it when
      // it goes: end here instead of hanging.
      std::fprintf(stderr, "The dialog never listed /proc after it was typed.\n");
      std::abort();
    }
    responds = GuiThreadResponds();
    names = NamesIn(qt.findChild<QFileSystemModel*>(), QStringLiteral("/proc"));
    qt.reject();
  };
  EXPECT_FALSE(dialog.Execute());
  EXPECT_TRUE(listed);
  EXPECT_TRUE(responds) << "the GUI thread stopped serving events";
  EXPECT_TRUE(names.contains("self")) << names.join(", ").toStdString();
}

// The save dialog: Qt's own, for a name to write, with its question before
// a file is replaced.
class SaveDialogTest : public DialogsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    dialog.SetFilter("PNG images (*.png)|*.png|SVG images (*.svg)|*.svg");
    dialog.SetDefaultExt("png");
    dialog.SetTitle("Save Picture");
    dialog.SetFileName(folder.filePath("graph.png").toStdString());
    dialog.OnClose = [this](TObject*) { ++closes; };
  }

  // Answers the dialog with a typed name, after choosing the entry `entry`
  // (1-based; 0 keeps the one it opened on) with the keyboard in its list of
  // file types, and presses Save.
  void AnswerWith(const QString& typed, int entry) {
    Seams::SaveDialogAnswer() = [typed, entry](QFileDialog& qt) {
      auto* types = qt.findChild<QComboBox*>("fileTypeCombo");
      ASSERT_NE(types, nullptr);
      while (entry > 0 && types->currentIndex() < entry - 1) QTest::keyClick(types, Qt::Key_Down);
      while (entry > 0 && types->currentIndex() > entry - 1) QTest::keyClick(types, Qt::Key_Up);
      auto* name = qt.findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      name->setText(typed);
      static_cast<QDialog&>(qt).accept();  // as the Save button does
    };
  }

  QTemporaryDir folder;
  TSaveDialog dialog{nullptr};
  int closes = 0;
};

TEST_F(SaveDialogTest, OpensForSavingOnItsEntryWithTheProposedNameAndTitle) {
  dialog.SetFilterIndex(2);
  dialog.SetFileName(folder.filePath("graph.svg").toStdString());
  Seams::SaveDialogAnswer() = [&](QFileDialog& qt) {
    EXPECT_EQ(qt.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(qt.windowTitle(), "Save Picture");
    // Each description as written, then the patterns that the dialog hides.
    EXPECT_EQ(qt.nameFilters(),
              (QStringList{"PNG images (*.png) (*.png *.PNG)", "SVG images (*.svg) (*.svg *.SVG)"}));
    EXPECT_TRUE(qt.selectedNameFilter().startsWith("SVG images"));
    EXPECT_EQ(QDir(qt.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
    EXPECT_EQ(qt.findChild<QLineEdit*>("fileNameEdit")->text(), "graph.svg");
    qt.reject();
  };
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), folder.filePath("graph.svg").toStdString()) << "Cancel keeps the name";
  EXPECT_EQ(closes, 1);
}

TEST_F(SaveDialogTest, ANameWithoutExtensionTakesTheChosenEntrys) {
  const struct {
    const char* typed;
    int entry;
    const char* saved;
    int filterIndex;
  } cases[] = {{"plain", 0, "plain.png", 1},
               {"vector", 2, "vector.svg", 2},
               {"back", 1, "back.png", 1},
               {"named.svg", 1, "named.svg", 1},
               {"Upper.SVG", 0, "Upper.SVG", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    AnswerWith(c.typed, c.entry);
    dialog.SetFilterIndex(1);
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), QDir(folder.path()).absoluteFilePath(c.saved).toStdString());
    EXPECT_EQ(dialog.FilterIndex(), c.filterIndex);
  }
  EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "the dialog writes nothing";
}

TEST_F(SaveDialogTest, AsksBeforeAFileIsReplaced) {
  QFile existing(folder.filePath("old.png"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("kept");
  existing.close();
  for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
    SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
    QString question;
    AnswerWith("old", 0);
    // The question is Qt's own modal box, shown while the Save button is
    // pressed: it is answered from the event loop that it runs.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr) << "no question";
      question = box->text();
      box->button(answer)->click();
    });
    closes = 0;
    EXPECT_EQ(dialog.Execute(), answer == QMessageBox::Yes);
    EXPECT_TRUE(question.contains("old.png")) << question.toStdString();
    EXPECT_TRUE(question.contains("replace")) << question.toStdString();
    EXPECT_EQ(closes, 1);
  }
  EXPECT_EQ(dialog.FileName(), QDir(folder.path()).absoluteFilePath("old.png").toStdString());
  ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
  EXPECT_EQ(existing.readAll(), "kept") << "the dialog only asks";
}

}  // namespace

namespace {

TEST_F(DialogsTest, InputQueryGivesTheTypedTextOnlyWhenAccepted) {
  struct TAnswer {
    const char* name;
    bool accept;
    const char* typed;
    bool result;
    const char* value;
  } rows[] = {{"OK with new text", true, "48k", true, "48k"},
              {"OK with the line emptied", true, "", true, ""},
              {"Cancel", false, "2.5M", false, "8000"}};
  for (const TAnswer& row : rows) {
    SCOPED_TRACE(row.name);
    QString title, label, startText;
    Seams::InputDialogAnswer() = [&](QInputDialog& dialog) {
      title = dialog.windowTitle();
      label = dialog.labelText();
      startText = dialog.textValue();
      dialog.setTextValue(QString::fromUtf8(row.typed));
      if (row.accept) dialog.accept();
    };
    String value = "8000";
    EXPECT_EQ(InputQuery("Sample Rate", "Samples a second:", value), row.result);
    EXPECT_EQ(value, row.value);
    EXPECT_EQ(title, "Sample Rate");
    EXPECT_EQ(label, "Samples a second:");
    EXPECT_EQ(startText, "8000");
  }
  Seams::InputDialogAnswer() = nullptr;
}

}  // namespace
