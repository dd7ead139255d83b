// The installed tree: this build installed with `cmake --install` into a
// temporary root (DESTDIR), the programs started from there as a desktop
// starts them, and the desktop files checked where a desktop looks for them.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/ChildProcess.h"
#include "console/ExpectedDialogue.h"
#include "support/TestFolder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kAppId = "org.sigmetra.SigmetraView";
const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// Every wait on a child: generous for a loaded machine under the sanitizers.
constexpr auto kBound = std::chrono::seconds(60);

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct CommandResult {
  int status = -1;
  std::string output;  // standard output and error together
};

// Runs a shell command line, ended by timeout(1) if it outlasts kBound.
CommandResult RunCommand(const std::string& command) {
  const std::string line =
      "timeout -k 5 " + std::to_string(kBound.count()) + " sh -c " + Quoted(command) + " 2>&1";
  CommandResult result;
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool HaveCommand(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Width and height from a PNG file's header, or {0, 0} if it is none.
std::pair<unsigned, unsigned> PngSize(const fs::path& path) {
  const std::string data = ReadFile(path);
  if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || data.compare(12, 4, "IHDR") != 0)
    return {0, 0};
  auto number = [&](std::size_t at) {
    unsigned value = 0;
    for (std::size_t i = at; i < at + 4; ++i) value = value << 8 | static_cast<unsigned char>(data[i]);
    return value;
  };
  return {number(16), number(20)};
}

// The main window's client size, from its stored layout.
unsigned LayoutValue(const std::string& property) {
  const std::string layout = ReadFile(SIGMETRA_MAIN_LAYOUT);
  std::smatch match;
  if (!std::regex_search(layout, match, std::regex("\"" + property + "\"\\s*:\\s*([0-9]+)"))) return 0;
  return static_cast<unsigned>(std::stoul(match[1]));
}

class InstalledTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    try {
      folder_ = std::make_unique<TestFolder>();
    } catch (const std::exception&) {
      return;
    }
    root_ = folder_->Path();
    const CommandResult install =
        RunCommand("env DESTDIR=" + Quoted(DestDir().string()) + " " + Quoted(SIGMETRA_CMAKE) +
                   " --install " + Quoted(SIGMETRA_BUILD_DIR) + " --prefix /usr");
    installLog_ = install.output;
    installed_ = install.status == 0;
  }
  static void TearDownTestSuite() { folder_.reset(); }
  void SetUp() override { ASSERT_TRUE(installed_) << "cmake --install failed:\n" << installLog_; }

  // The installed tree, and a path in it under the prefix /usr. The
  // programs run in folders beside it.
  static fs::path DestDir() { return root_ / "destdir"; }
  static fs::path Installed(const std::string& relative) { return DestDir() / "usr" / relative; }

  static std::unique_ptr<TestFolder> folder_;
  static fs::path root_;
  static bool installed_;
  static std::string installLog_;
};

std::unique_ptr<TestFolder> InstalledTree::folder_;
fs::path InstalledTree::root_;
bool InstalledTree::installed_ = false;
std::string InstalledTree::installLog_;

std::set<std::string> ExpectedFiles() {
  std::set<std::string> files = {
      "usr/bin/SigmetraCon",
      "usr/bin/SigmetraView",
      "usr/bin/sigmetra",
      "usr/share/applications/" + kAppId + ".desktop",
      "usr/share/metainfo/" + kAppId + ".metainfo.xml",
      "usr/share/man/man1/SigmetraCon.1.gz",
      "usr/share/man/man1/SigmetraView.1.gz",
      "usr/share/man/man1/sigmetra.1.gz",
      "usr/share/bash-completion/completions/sigmetra",
      "usr/share/doc/sigmetra/copyright",
      "usr/share/doc/sigmetra/changelog.gz",
  };
  for (int size : kIconSizes) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    files.insert("usr/share/icons/hicolor/" + folder + "/apps/" + kAppId + ".png");
  }
  return files;
}

// Exactly the programs, desktop files and documentation, nothing from the
// tests, benchmarks or fuzzers, and nothing outside the prefix.
TEST_F(InstalledTree, HoldsExactlyTheProgramsAndTheirDesktopFiles) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(DestDir()))
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), DestDir()).string());
  EXPECT_EQ(files, ExpectedFiles());

  for (const char* program : {"bin/SigmetraCon", "bin/SigmetraView", "bin/sigmetra"}) {
    SCOPED_TRACE(program);
    EXPECT_EQ(access(Installed(program).c_str(), X_OK), 0) << "not executable";
  }
}

// The icon theme looks up an icon by its folder's size; each picture must
// have that size.
TEST_F(InstalledTree, IconsHaveTheSizeTheirFolderNames) {
  for (int size : kIconSizes) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    SCOPED_TRACE(folder);
    const auto [width, height] =
        PngSize(Installed("share/icons/hicolor/" + folder + "/apps/" + kAppId + ".png"));
    EXPECT_EQ(width, static_cast<unsigned>(size));
    EXPECT_EQ(height, static_cast<unsigned>(size));
  }
}

// The checks a distribution runs on these files, each where its tool is
// installed (scripts/setup.sh installs them all).
TEST_F(InstalledTree, ValidatorsAcceptDesktopEntryMetainfoAndManualPages) {
  struct Row {
    const char* name;
    const char* tool;
    std::string command;
    bool quiet;  // whether any output, even a hint, is a failure
  };
  auto manual = [](const std::string& page) {
    // As lintian reads a manual page: every groff warning is reported.
    return "env LC_ALL=C.UTF-8 MANROFFSEQ= MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z " +
           Quoted(Installed("share/man/man1/" + page).string()) + " >/dev/null";
  };
  const Row rows[] = {
      {"desktop entry", "desktop-file-validate",
       "desktop-file-validate " + Quoted(Installed("share/applications/" + kAppId + ".desktop").string()),
       true},
      {"metainfo", "appstreamcli",
       "appstreamcli validate --no-net " +
           Quoted(Installed("share/metainfo/" + kAppId + ".metainfo.xml").string()),
       false},
      {"SigmetraCon.1", "man", manual("SigmetraCon.1.gz"), true},
      {"SigmetraView.1", "man", manual("SigmetraView.1.gz"), true},
      {"sigmetra.1", "man", manual("sigmetra.1.gz"), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (!HaveCommand(row.tool)) {
      std::printf("skipped %s: %s is not installed\n", row.name, row.tool);
      continue;
    }
    const CommandResult result = RunCommand(row.command);
    EXPECT_EQ(result.status, 0) << result.output;
    if (row.quiet) {
      EXPECT_EQ(result.output, "");
    }
  }
}

TEST_F(InstalledTree, ConsolePrintsTheFirstBlockAndEndsAtZero) {
  std::string block;
  for (int k = 0; k < 10; ++k) block += ExpectedDialogueLine(k);
  block += "? ";

  ChildProcess console(Installed("bin/SigmetraCon").string(), ChildProcess::Input::Pipe);
  ASSERT_TRUE(console.ReadUntil("? ", kBound)) << "no prompt; output so far:\n" << console.Output();
  EXPECT_EQ(console.Output(), block);
  console.Write("0\n");
  console.CloseInput();
  ASSERT_TRUE(console.Wait(kBound)) << "did not end after the answer 0";
  EXPECT_EQ(console.ExitStatus(), 0);
  EXPECT_EQ(console.Output(), block);
  EXPECT_EQ(console.Errors(), "");
}

TEST_F(InstalledTree, CommandLineToolRunsAndCompletes) {
  const CommandResult version = RunCommand(Quoted(Installed("bin/sigmetra").string()) + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.rfind("sigmetra ", 0), 0u) << version.output;
  const CommandResult response =
      RunCommand(Quoted(Installed("bin/sigmetra").string()) + " response --filter B --points 1");
  EXPECT_EQ(response.output, "0.000000 1.000000 0.00\n0.500000 0.000000 -inf\n");

  // The completion as bash-completion loads it: the commands, then a
  // command's options, then the filters.
  struct Row {
    const char* words;
    const char* expected;
  };
  const Row rows[] = {
      {"sigmetra ''", "columns stats find spectrum response info --help --version"},
      {"sigmetra st", "stats"},
      {"sigmetra stats --j", "--json"},
      {"sigmetra columns --filter ''", "none A B"},
      {"sigmetra response --filter ''", "A B"},
      {"sigmetra find --m", "--max"},
      {"sigmetra find --difference ''", "raw-A raw-B A-B"},
      {"sigmetra sp", "spectrum"},
      {"sigmetra spectrum --se", "--segment"},
      {"sigmetra spectrum --difference ''", "raw-A raw-B A-B"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.words);
    const CommandResult result = RunCommand(
        "bash -c " + Quoted("shopt -s extglob; source " +
                            Quoted(Installed("share/bash-completion/completions/sigmetra").string()) +
                            "; COMP_WORDS=(" + row.words +
                            "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                            "_comp_sigmetra; echo \"${COMPREPLY[*]}\""));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, std::string(row.expected) + "\n");
  }
}

// A command's FILE completes to folders and to the files that the names say
// hold a signal (text, the sound files libsndfile reads, raw samples), the
// extension in any case, a name with a blank as one word; other files are
// left out.
TEST_F(InstalledTree, CompletionOffersSignalFilesAndFolders) {
  const fs::path folder = root_ / "completion";
  fs::create_directories(folder / "takes");
  fs::create_directories(folder / "old.wav");
  for (const char* name :
       {"signal.csv", "NOTES.TXT", "tone.wav", "Tone.FLAC", "voice.opus", "song.mp3", "take.aiff",
        "samples.raw", "capture.PCM", "two words.Wav", "readme.md", "data.json", "notes", "wav"}) {
    std::ofstream(folder / name) << "0\n";
  }
  struct Row {
    const char* words;
    const char* expected;  // the words offered, one a line, in byte order
  };
  const Row rows[] = {
      {"sigmetra stats ''",
       "NOTES.TXT\nTone.FLAC\ncapture.PCM\nold.wav\nsamples.raw\nsignal.csv\nsong.mp3\ntake.aiff\ntakes\n"
       "tone.wav\ntwo words.Wav\nvoice.opus\n"},
      {"sigmetra columns --filter B t", "take.aiff\ntakes\ntone.wav\ntwo words.Wav\n"},
      {"sigmetra stats --json N", "NOTES.TXT\n"},
      {"sigmetra stats not", ""},
      {"sigmetra columns takes/", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.words);
    const CommandResult result = RunCommand(
        "cd " + Quoted(folder.string()) + " && bash -c " +
        Quoted("source " + Quoted(Installed("share/bash-completion/completions/sigmetra").string()) +
               "; COMP_WORDS=(" + row.words +
               "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
               "_comp_sigmetra; for word in \"${COMPREPLY[@]}\"; do echo \"$word\"; done | LC_ALL=C sort"));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, row.expected);
  }
}

// The desktop entry's Exec line, the way a desktop starts SigmetraView.
std::string ExecLine(const fs::path& desktopFile) {
  std::istringstream lines(ReadFile(desktopFile));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Exec=", 0) == 0) return line.substr(5);
  return "";
}

// SigmetraView started as a child in its own working folder, standard output
// and error into a log there; killed if a test leaves it running.
class ViewProcess {
 public:
  ViewProcess(const fs::path& program, const fs::path& folder, const std::vector<std::string>& environment)
      : folder_(folder) {
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(126);
      for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
      if (!std::freopen("/dev/null", "r", stdin) || !std::freopen("view.log", "w", stdout) ||
          dup2(fileno(stdout), STDERR_FILENO) < 0)
        _exit(126);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~ViewProcess() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ViewProcess(const ViewProcess&) = delete;
  ViewProcess& operator=(const ViewProcess&) = delete;

  int Pid() const { return pid_; }
  bool Ended() {
    if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }
  int Status() const { return status_; }
  std::string Log() const { return ReadFile(folder_ / "view.log"); }

  // Polls until ready() holds; false if the program ends first or kBound passes.
  bool WaitUntil(const std::function<bool()>& ready) {
    for (const auto deadline = Clock::now() + kBound; Clock::now() < deadline;) {
      if (Ended()) return false;
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  bool WaitForEnd() {
    for (const auto deadline = Clock::now() + kBound; Clock::now() < deadline;) {
      if (Ended()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  fs::path folder_;
  int pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

// Whether the program's main thread sits in poll: Qt's event loop waiting
// for events, which it reaches only after the window is shown.
bool WaitsInEventLoop(int pid) {
  std::istringstream syscall(ReadFile("/proc/" + std::to_string(pid) + "/syscall"));
  long number = -1;
  if (!(syscall >> number)) return false;
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

// Qt's minimal platform saves every flush of a window to output<N>.png in
// the working folder when QT_DEBUG_BACKINGSTORE is set: the first one is
// the window as it was first painted.
bool PaintedMainWindow(const fs::path& folder) {
  const auto [width, height] = PngSize(folder / "output0000.png");
  return width >= LayoutValue("ClientWidth") && height >= LayoutValue("ClientHeight");
}

TEST_F(InstalledTree, ViewStartsFromItsDesktopEntryAndEndsOnTerminate) {
  const std::string exec = ExecLine(Installed("share/applications/" + kAppId + ".desktop"));
  ASSERT_EQ(exec, "SigmetraView") << "the program takes no arguments";
  ASSERT_GT(LayoutValue("ClientWidth"), 0u);

  struct Row {
    const char* platform;
    std::vector<std::string> environment;
    std::function<bool(const ViewProcess&, const fs::path&)> up;
  };
  const Row rows[] = {
      {"offscreen",
       {"QT_QPA_PLATFORM=offscreen"},
       [](const ViewProcess& view, const fs::path&) { return WaitsInEventLoop(view.Pid()); }},
      {"minimal",
       {"QT_QPA_PLATFORM=minimal", "QT_DEBUG_BACKINGSTORE=1"},
       [](const ViewProcess&, const fs::path& folder) { return PaintedMainWindow(folder); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.platform);
    const fs::path folder = root_ / (std::string("run-") + row.platform);
    fs::create_directories(folder);
    ViewProcess view(Installed("bin/" + exec), folder, row.environment);
    ASSERT_GT(view.Pid(), 0);
    EXPECT_TRUE(view.WaitUntil([&] { return row.up(view, folder); }))
        << "the window did not come up; status " << view.Status() << ", log:\n"
        << view.Log();
    if (view.Ended()) continue;
    ASSERT_EQ(kill(view.Pid(), SIGTERM), 0);
    ASSERT_TRUE(view.WaitForEnd()) << "still running after SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(view.Status()) && WTERMSIG(view.Status()) == SIGTERM)
        << "ended otherwise than by the signal, status " << view.Status() << ", log:\n"
        << view.Log();
  }
}

}  // namespace
