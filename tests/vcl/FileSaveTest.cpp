// A save that fails leaves what was there byte for byte and says why: on a
// full file system, in a folder that takes no new file, past the file size
// limit, and at names that are not regular files, which are refused before
// anything is written. A link to a regular file stays a link, and the file
// it names is replaced.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <functional>

#include "LayerTestSupport.h"
#include "tests/support/SaveTargets.h"
#include "tests/support/TestFolder.h"
#include "vcl/IOUtils.h"

namespace {

using save_targets::NamesIn;

const std::string kOldBytes =
    "First sample,Min,Max\r\n0,1,2\n\xE2\x88\x92"
    "1,old,kept\n";

// Columns of more than a page, so that a write cut at a page boundary would
// show.
std::string NewColumns() {
  std::string text = "First sample,FilterType : None Min,FilterType : None Max\n";
  for (int c = 0; c < 2000; ++c)
    text += std::to_string(c) + ",-" + std::to_string(c) + "," + std::to_string(c) + "\n";
  return text;
}

class FileSaveTest : public ::testing::Test {
 protected:
  struct Saver {
    const char* what;
    std::string ending;
    std::function<void(const std::string&)> save;
  };

  void SetUp() override {
    box.SetBounds(0, 0, 120, 80);
    canvas = box.Canvas();
    canvas->Brush()->SetColor(clGray);
    canvas->FillRect(Rect(0, 0, 120, 80));
    canvas->Pen()->SetColor(clBlue);
    for (int x = 0; x < 120; x += 3) {
      canvas->MoveTo(x, (x * 7) % 80);
      canvas->LineTo(x + 2, (x * 13) % 80);
    }
  }

  std::vector<Saver> Savers() {
    return {
        {"columns as text", ".csv", [](const std::string& path) { TFile::WriteAllText(path, NewColumns()); }},
        {"a PNG picture", ".png", [this](const std::string& path) { canvas->SaveToFile(path); }},
        {"an SVG picture", ".svg", [this](const std::string& path) { canvas->SaveToFile(path); }}};
  }

  // The message of the EFCreateError that the save raised; a failure of the
  // test when it saved.
  static std::string FailureOf(const Saver& saver, const std::string& path) {
    try {
      saver.save(path);
    } catch (const EFCreateError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("Cannot create file \"" + path + "\". ", 0), 0u) << message;
      return message;
    }
    ADD_FAILURE() << "saved " << path;
    return std::string();
  }

  TPaintBox box{nullptr};
  TCanvas* canvas = nullptr;
};

TEST_F(FileSaveTest, AFullFileSystemKeepsTheOldFileAndSaysSo) {
  for (const Saver& saver : Savers()) {
    SCOPED_TRACE(saver.what);
    FullFileSystem disk("cols" + saver.ending, kOldBytes);
    if (!disk.Missing().empty()) GTEST_SKIP() << "no full file system: " << disk.Missing();
    const std::string message = FailureOf(saver, disk.OldFile());
    EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
    EXPECT_EQ(TestFolder::Read(disk.OldFile()), kOldBytes);
    EXPECT_EQ(NamesIn(disk.Path()), (std::vector<std::string>{"cols" + saver.ending, "filler"}))
        << "no temporary file is left";
  }
}

TEST_F(FileSaveTest, AFolderThatTakesNoNewFileKeepsTheOldFileAndSaysWhy) {
  for (const Saver& saver : Savers()) {
    SCOPED_TRACE(saver.what);
    TestFolder folder;
    const std::string path = folder.Write("cols" + saver.ending, kOldBytes);
    const FolderWithoutNewFiles readOnly(path);
    if (!readOnly.Missing().empty()) GTEST_SKIP() << "no folder without new files: " << readOnly.Missing();
    const std::string message = FailureOf(saver, path);
    EXPECT_NE(message.find("No new file can be made in its folder"), std::string::npos) << message;
    EXPECT_NE(message.find("Permission denied"), std::string::npos) << message;
    EXPECT_EQ(TestFolder::Read(path), kOldBytes) << "never written in place";

    const std::string fresh = folder.PathOf("new" + saver.ending);
    EXPECT_NE(FailureOf(saver, fresh).find("Permission denied"), std::string::npos);
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"cols" + saver.ending});
  }
}

// Where a file written in place would be cut at the first block that did
// not fit.
TEST_F(FileSaveTest, AFullFileSystemInAFolderThatTakesNoNewFileKeepsTheOldFile) {
  for (const Saver& saver : Savers()) {
    SCOPED_TRACE(saver.what);
    FullFileSystem disk("cols" + saver.ending, kOldBytes);
    if (!disk.Missing().empty()) GTEST_SKIP() << "no full file system: " << disk.Missing();
    const FolderWithoutNewFiles readOnly(disk.OldFile());
    if (!readOnly.Missing().empty()) GTEST_SKIP() << "no folder without new files: " << readOnly.Missing();
    const std::string message = FailureOf(saver, disk.OldFile());
    EXPECT_NE(message.find("Permission denied"), std::string::npos) << message;
    EXPECT_EQ(TestFolder::Read(disk.OldFile()), kOldBytes);
  }
}

// The file size limit cuts a write short after its first bytes, as a disk
// that fills up during the write does: the cause is the system's, never
// "Unknown error".
TEST_F(FileSaveTest, AWriteCutShortSaysWhyAndKeepsTheOldFile) {
  for (const Saver& saver : Savers()) {
    SCOPED_TRACE(saver.what);
    TestFolder folder;
    const std::string path = folder.Write("cols" + saver.ending, kOldBytes);
    std::string message;
    {
      rlimit previous{};
      ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
      rlimit limit = previous;
      limit.rlim_cur = 100;
      const sighandler_t handler = ::signal(SIGXFSZ, SIG_IGN);
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
      message = FailureOf(saver, path);
      ::setrlimit(RLIMIT_FSIZE, &previous);
      ::signal(SIGXFSZ, handler);
    }
    EXPECT_NE(message.find(std::strerror(EFBIG)), std::string::npos) << message;
    EXPECT_EQ(message.find("Unknown error"), std::string::npos) << message;
    EXPECT_EQ(TestFolder::Read(path), kOldBytes);
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"cols" + saver.ending});
  }
}

TEST_F(FileSaveTest, NamesThatAreNotRegularFilesAreRefusedBeforeAnythingIsWritten) {
  for (const Saver& saver : Savers()) {
    const SpecialTargets targets(saver.ending);
    ASSERT_GE(targets.All().size(), 4u) << "FIFO, device, link to a device, folder at least";
    const std::vector<std::string> names = NamesIn(targets.Folder());
    for (const SpecialTarget& target : targets.All()) {
      SCOPED_TRACE(std::string(saver.what) + " to " + target.what);
      const std::string before = SpecialTargets::Identity(target.path);
      // A reader, so that a save that opened the FIFO for writing would not
      // wait for one, and would be seen.
      const int reader = target.kind.find("FIFO") != std::string::npos
                             ? ::open(target.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                             : -1;
      const std::string message = FailureOf(saver, target.path);
      EXPECT_NE(message.find("It is " + target.kind), std::string::npos) << message;
      EXPECT_NE(message.find("only a regular file can be saved over"), std::string::npos) << message;
      EXPECT_EQ(SpecialTargets::Identity(target.path), before);
      if (reader >= 0) {
        char byte;
        EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing was written to the FIFO";
        ::close(reader);
      }
    }
    EXPECT_EQ(NamesIn(targets.Folder()), names) << "no temporary file is left";
  }
}

// A link is followed, as in a shell's redirection: the link stays where it
// is and the file it names takes the new contents, its new file made in that
// file's own folder.
TEST_F(FileSaveTest, ALinkToARegularFileStaysAndTheFileItNamesIsReplaced) {
  for (const Saver& saver : Savers()) {
    SCOPED_TRACE(saver.what);
    TestFolder links, files;
    const std::string file = files.Write("real" + saver.ending, kOldBytes);
    const std::string link = links.PathOf("cols" + saver.ending);
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    const std::string dangling = links.PathOf("new" + saver.ending);
    ASSERT_EQ(::symlink(files.PathOf("new" + saver.ending).c_str(), dangling.c_str()), 0);

    saver.save(link);
    saver.save(dangling);
    EXPECT_EQ(SpecialTargets::Identity(link),
              std::to_string(S_IFLNK) + " 0 -> " + file + " " + std::to_string(S_IFREG) + " 0");
    const std::string saved = TestFolder::Read(file);
    EXPECT_NE(saved, kOldBytes);
    EXPECT_EQ(saved, TestFolder::Read(files.PathOf("new" + saver.ending))) << "the same save twice";
    EXPECT_EQ(NamesIn(links.Path()), (std::vector<std::string>{"cols" + saver.ending, "new" + saver.ending}));
    EXPECT_EQ(NamesIn(files.Path()), (std::vector<std::string>{"new" + saver.ending, "real" + saver.ending}));
  }
}

}  // namespace

namespace {

// A name that holds control characters is quoted in the message: one line,
// and nothing that a terminal or a log would take for a control sequence.
TEST(FileSaveMessage, NamesAreQuotedInTheMessage) {
  const std::string path = "/nonexistent folder/cols\n\x1b[2J.csv";
  try {
    TFile::WriteAllText(path, "1\n");
    ADD_FAILURE() << "saved " << path;
  } catch (const EFCreateError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.rfind("Cannot create file \"/nonexistent folder/cols\\n\\x1b[2J.csv\". ", 0), 0u)
        << message;
    EXPECT_EQ(message.find_first_of("\n\x1b"), std::string::npos) << message;
  }
}

}  // namespace
