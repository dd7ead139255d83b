// The real SigmetraView keeps nothing between runs: a run that opens a file
// through File > Open and picks a colour, custom colours included, writes no
// file. A probe loaded into the program uses the real dialogs as a person
// would; the program's home and XDG folders point into an empty temporary
// folder, which must stay empty, and where strace can watch the run, no call
// of the run may create, write, rename, link or remove anything.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

namespace {

// The calls through which a program changes the file system.
const char* const kChangingCalls =
    "open,openat,openat2,creat,truncate,rename,renameat,renameat2,link,linkat,symlink,symlinkat,"
    "mkdir,mkdirat,unlink,unlinkat,rmdir";

struct ProgramRun {
  bool ended = false;
  int exitCode = -1;
  std::string output;
  std::string errors;
};

// Runs the program with the probe, its home and XDG folders in root, under
// the given command in front of it (strace, or nothing).
ProgramRun RunWithTheDialogs(const QTemporaryDir& root, const QStringList& inFront) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QString home = root.filePath("home");
  environment.insert("HOME", home);
  environment.insert("XDG_CONFIG_HOME", home + "/config");
  environment.insert("XDG_CACHE_HOME", home + "/cache");
  environment.insert("XDG_DATA_HOME", home + "/data");
  environment.insert("XDG_STATE_HOME", home + "/state");
  // Qt's runtime folder exists beforehand, so that Qt need not make it.
  environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("LD_PRELOAD", SIGMETRA_DIALOGS_PROBE_PATH);
  environment.insert("SIGMETRA_PROBE_FILE", root.filePath("signal/samples.csv"));
  // In a sanitizer build the probe is loaded before the sanitizer's run
  // time, and the leak check cannot run under ptrace.
  environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0" +
                                         (inFront.isEmpty() ? "" : ":detect_leaks=0"));
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(root.filePath("signal"));
  QStringList command = inFront;
  command << SIGMETRA_VIEW_PATH;
  process.start(command.takeFirst(), command);
  ProgramRun run;
  if (!process.waitForStarted(5000)) return run;
  run.ended = process.waitForFinished(120000);
  if (!run.ended) process.kill();
  process.waitForFinished(5000);
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.output = process.readAllStandardOutput().toStdString();
  run.errors = process.readAllStandardError().toStdString();
  return run;
}

// A temporary folder with the empty home and runtime folders and the file
// to open.
void PrepareRoot(const QTemporaryDir& root) {
  ASSERT_TRUE(root.isValid());
  for (const char* folder : {"home", "home/config", "home/cache", "home/data", "home/state", "signal"})
    ASSERT_TRUE(QDir(root.path()).mkpath(folder));
  ASSERT_TRUE(QDir(root.path()).mkdir("runtime"));
  ASSERT_TRUE(QFile::setPermissions(root.filePath("runtime"),
                                    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  QFile samples(root.filePath("signal/samples.csv"));
  ASSERT_TRUE(samples.open(QIODevice::WriteOnly));
  samples.write("100\n-100\n0\n");
}

// Every entry below folder that the test did not make.
std::vector<std::string> NewEntries(const QString& folder) {
  const QStringList made = {"config", "cache", "data", "state"};
  std::vector<std::string> found;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString entry = QDir(folder).relativeFilePath(it.next());
    if (!made.contains(entry)) found.push_back(entry.toStdString());
  }
  return found;
}

void ExpectTheDialogsWereUsed(const ProgramRun& run) {
  ASSERT_TRUE(run.ended) << "still running; output so far: " << run.output;
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.output, "open dialog\nloaded\ncolour dialog\nclosing\n") << run.errors;
}

TEST(NothingKept, ARunThroughTheDialogsLeavesTheHomeFoldersEmpty) {
  QTemporaryDir root;
  PrepareRoot(root);
  const ProgramRun run = RunWithTheDialogs(root, {});
  ExpectTheDialogsWereUsed(run);
  for (const std::string& entry : NewEntries(root.filePath("home"))) ADD_FAILURE() << "written: " << entry;
}

// The successful calls of an strace log that change the file system, its
// split lines (a call of one thread interrupted by another's) joined.
std::vector<std::string> ChangingCalls(const QString& log) {
  QFile file(log);
  if (!file.open(QIODevice::ReadOnly)) return {"no strace log"};
  std::map<std::string, std::string> unfinished;  // by thread id
  std::vector<std::string> calls;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    std::string line = raw.toStdString();
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const std::string thread = line.substr(0, blank);
    if (const std::size_t cut = line.find(" <unfinished ...>"); cut != std::string::npos) {
      unfinished[thread] = line.substr(0, cut);
      continue;
    }
    if (const std::size_t resumed = line.find(" resumed>"); resumed != std::string::npos) {
      line = unfinished[thread] + line.substr(resumed + 9);
      unfinished.erase(thread);
    }
    // The thread id is padded to five places.
    const std::size_t start = line.find_first_not_of(' ', blank);
    const std::size_t paren = line.find('(');
    const std::size_t result = line.rfind(") = ");
    if (start == std::string::npos || paren == std::string::npos || result == std::string::npos) continue;
    if (line.compare(result + 4, 2, "-1") == 0) continue;  // failed: changed nothing
    const std::string call = line.substr(start, paren - start);
    const std::string arguments = line.substr(paren + 1, result - paren - 1);
    if (call.rfind("open", 0) == 0) {
      const bool writes =
          arguments.find("O_WRONLY") != std::string::npos || arguments.find("O_RDWR") != std::string::npos ||
          arguments.find("O_CREAT") != std::string::npos || arguments.find("O_TRUNC") != std::string::npos;
      // Devices (/dev/null, a terminal) are opened for writing without
      // writing a file.
      if (!writes || arguments.find("\"/dev/") != std::string::npos) continue;
    }
    calls.push_back(line.substr(start));
  }
  return calls;
}

TEST(NothingKept, ARunThroughTheDialogsCreatesWritesRenamesAndRemovesNothing) {
  const QString strace = QStandardPaths::findExecutable("strace");
  if (strace.isEmpty()) GTEST_SKIP() << "strace is not installed";
  if (QProcess::execute(strace, {"-o", "/dev/null", "true"}) != 0)
    GTEST_SKIP() << "strace cannot trace here (ptrace is not permitted)";
  QTemporaryDir root;
  PrepareRoot(root);
  const QString log = QDir(root.path()).filePath("strace.log");
  const ProgramRun run =
      RunWithTheDialogs(root, {strace, "-f", "-o", log, "-e", QString("trace=") + kChangingCalls});
  ExpectTheDialogsWereUsed(run);
  for (const std::string& call : ChangingCalls(log)) ADD_FAILURE() << "the run called " << call;
  for (const std::string& entry : NewEntries(root.filePath("home"))) ADD_FAILURE() << "written: " << entry;
}

}  // namespace
