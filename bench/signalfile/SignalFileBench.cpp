// Loading generated signal files of 10 and 100 million lines (LF and CR LF,
// random 16-bit samples) and a 16-bit mono WAV file of 100 million samples:
// ReadSignalFile on one thread and on every core (a sound file is read on one)
// plus taking the window's final array from the samples read, beside dd
// reading the same file to /dev/null (the page cache's own speed) and
// numpy.loadtxt.
//
// Every load runs in a fresh process (a forked child for ours, dd and
// python3 for the others), which times the load alone and reports its peak
// resident memory (VmHWM). The files are generated once into
// $SIGMETRA_BENCH_DIR (default /tmp/sigmetra-bench) and reused; the loads
// read them from the page cache.
//
//   bench_signalfile                       every row
//   bench_signalfile --benchmark_filter=10M

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "signalfile/SignalFile.h"
#include "tests/support/WavHeader.h"

namespace {

struct TBenchFile {
  const char* name;
  long lines;  // or samples of a sound file
  bool crlf;
  bool wav = false;  // a 16-bit mono WAV file instead of text
  // 1: text of three comma-separated columns, the second read by a layout;
  // 2: raw signed 24-bit little-endian stereo samples, the second channel.
  int layout = 0;
};

const TBenchFile kFiles[] = {
    {"10M-LF", 10'000'000, false},
    {"10M-CRLF", 10'000'000, true},
    {"100M-LF", 100'000'000, false},
    {"100M-CRLF", 100'000'000, true},
    {"100M-WAV16", 100'000'000, false, true},
    {"30M-CSV3", 30'000'000, false, false, 1},
    {"100M-S24x2", 100'000'000, false, false, 2},
};

std::string BenchDirectory() {
  const char* dir = std::getenv("SIGMETRA_BENCH_DIR");
  return dir && *dir ? dir : "/tmp/sigmetra-bench";
}

// The file of random samples, written on first use (under a temporary name,
// renamed when complete, so an interrupted run never leaves half a file).
std::string EnsureFile(const TBenchFile& file) {
  const std::string dir = BenchDirectory();
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/signal-" + file.name +
                           (file.wav           ? ".wav"
                            : file.layout == 2 ? ".bin"
                                               : ".csv");
  if (std::filesystem::exists(path)) return path;
  const std::string temporary = path + ".partial";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (!out) {
    std::perror(temporary.c_str());
    std::exit(1);
  }
  std::string buffer = file.wav ? Pcm16MonoWavHeader(static_cast<std::uint32_t>(file.lines)) : std::string();
  buffer.reserve(1 << 21);
  uint64_t state = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(file.lines);
  for (long i = 0; i < file.lines; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    if (file.wav) {
      buffer += static_cast<char>((state >> 48) & 0xFF);
      buffer += static_cast<char>((state >> 56) & 0xFF);
    } else if (file.layout == 2) {
      for (int b = 0; b < 6; ++b) buffer += static_cast<char>((state >> (8 * b + 8)) & 0xFF);
    } else if (file.layout == 1) {
      buffer += std::to_string(i) + "," + std::to_string(static_cast<int16_t>(state >> 48)) + "," +
                std::to_string((state >> 20) % 1000) + "\n";
    } else {
      buffer += std::to_string(static_cast<int16_t>(state >> 48));
      buffer += file.crlf ? "\r\n" : "\n";
    }
    if (buffer.size() >= (1 << 21) - 16) {
      std::fwrite(buffer.data(), 1, buffer.size(), out);
      buffer.clear();
    }
  }
  std::fwrite(buffer.data(), 1, buffer.size(), out);
  if (std::fclose(out) != 0) {
    std::perror(temporary.c_str());
    std::exit(1);
  }
  std::filesystem::rename(temporary, path);
  return path;
}

long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

struct TLoadResult {
  double seconds = 0;
  long peakKiB = 0;
  long samples = 0;
  double fileBytes = 0;
};

std::map<std::string, TLoadResult> oneThread, allThreads, dd, numpy;

// The figures of one load, ours or numpy's, in the benchmark's counters.
void Report(benchmark::State& state, const std::string& path, TLoadResult& result) {
  result.fileBytes = static_cast<double>(std::filesystem::file_size(path));
  state.SetBytesProcessed(static_cast<int64_t>(result.fileBytes) * state.iterations());
  state.counters["peak_RSS_MB"] = static_cast<double>(result.peakKiB) / 1024;
  state.counters["RSS/file"] = static_cast<double>(result.peakKiB) * 1024 / result.fileBytes;
  state.counters["samples"] = static_cast<double>(result.samples);
}

// Our load as the window does it: the streamed read, then the samples'
// buffer taken as the array of exactly the samples read.
void LoadInChild(const std::string& path, const TBenchFile& file, unsigned threads, int pipeOut) {
  const auto start = std::chrono::steady_clock::now();
  TSignalSamples samples;
  TSignalFileOptions options;
  options.Threads = threads;
  if (file.layout == 1) {
    options.Layout.Delimited = true;
    options.Layout.Column = 2;
  } else if (file.layout == 2) {
    options.Layout.Format = TSampleFormat::S24LE;
    options.Layout.Channels = 2;
    options.Layout.Channel = 2;
  }
  ReadSignalFile(path, samples, options);
  const size_t count = samples.Count();
  const TSampleArray data = samples.TakeExact();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  benchmark::DoNotOptimize(data.get());
  TLoadResult result;
  result.seconds = seconds;
  result.peakKiB = PeakResidentKiB();
  result.samples = static_cast<long>(count);
  if (write(pipeOut, &result, sizeof result) != static_cast<ssize_t>(sizeof result)) _exit(2);
  _exit(0);
}

// threads: 1, or 0 for the reader's own choice (every core for these files).
void BM_ReadSignalFile(benchmark::State& state, const TBenchFile& file, unsigned threads) {
  const std::string path = EnsureFile(file);
  TLoadResult result;
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) {
      state.SkipWithError("pipe failed");
      return;
    }
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      LoadInChild(path, file, threads, fds[1]);
    }
    close(fds[1]);
    const bool complete = read(fds[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the loading child failed");
      return;
    }
    state.SetIterationTime(result.seconds);
  }
  Report(state, path, result);
  (threads == 1 ? oneThread : allThreads)[file.name] = result;
}

const char kNumpyScript[] = R"(
import sys, time
import numpy
start = time.perf_counter()
data = numpy.loadtxt(sys.argv[1], dtype=numpy.int16)
seconds = time.perf_counter() - start
peak = [l for l in open("/proc/self/status") if l.startswith("VmHWM:")][0].split()[1]
print(seconds, peak, data.size)
)";

// The first line that command prints, or "" when it prints nothing.
std::string Run(const std::string& command) {
  std::FILE* output = popen((command + " 2>/dev/null").c_str(), "r");
  if (!output) return "";
  char line[256] = {};
  const bool answered = std::fgets(line, sizeof line, output) != nullptr;
  pclose(output);
  return answered ? line : "";
}

// $SIGMETRA_PYTHON, Debian's /usr/bin/python3 (where python3-numpy installs)
// or the python3 on the path, whichever first imports numpy; "" for none.
std::string PythonWithNumpy() {
  const char* chosen = std::getenv("SIGMETRA_PYTHON");
  for (const std::string& python :
       {std::string(chosen ? chosen : ""), std::string("/usr/bin/python3"), std::string("python3")}) {
    if (!python.empty() && Run(python + " -c 'import numpy; print(1)'").rfind("1", 0) == 0) {
      return python;
    }
  }
  return "";
}

// dd copying the file from the page cache to /dev/null in 1 MiB blocks.
void BM_Dd(benchmark::State& state, const TBenchFile& file) {
  const std::string path = EnsureFile(file);
  const std::string command = "dd if='" + path + "' of=/dev/null bs=1M 2>/dev/null && echo done";
  TLoadResult result;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (Run(command).rfind("done", 0) != 0) {
      state.SkipWithError("dd failed");
      return;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(result.seconds);
  }
  Report(state, path, result);
  dd[file.name] = result;
}

void BM_NumpyLoadtxt(benchmark::State& state, const TBenchFile& file) {
  const std::string path = EnsureFile(file);
  const std::string script = BenchDirectory() + "/loadtxt.py";
  std::ofstream(script) << kNumpyScript;
  const std::string python = PythonWithNumpy();
  if (python.empty()) {
    state.SkipWithError("no python3 with numpy (Debian's python3-numpy): numpy.loadtxt row skipped");
    return;
  }
  TLoadResult result;
  for (auto _ : state) {
    const std::string reply = Run(python + " '" + script + "' '" + path + "'");
    if (!(std::istringstream(reply) >> result.seconds >> result.peakKiB >> result.samples)) {
      state.SkipWithError("numpy.loadtxt failed");
      return;
    }
    state.SetIterationTime(result.seconds);
  }
  Report(state, path, result);
  numpy[file.name] = result;
}

double MegabytesPerSecond(const TLoadResult& r) { return r.fileBytes / 1e6 / r.seconds; }

void PrintSummary() {
  std::printf("\n%-10s %6s %11s %11s %9s %11s %11s %9s %9s\n", "file", "MB", "1 thread", "all threads", "dd",
              "vs dd", "numpy", "peak MB", "RSS/file");
  for (const TBenchFile& file : kFiles) {
    const auto all = allThreads.find(file.name);
    if (all == allThreads.end()) continue;
    const TLoadResult& r = all->second;
    char one[32] = "-", copy[32] = "-", times[32] = "-", loadtxt[32] = "-";
    if (const auto it = oneThread.find(file.name); it != oneThread.end())
      std::snprintf(one, sizeof one, "%.0f", MegabytesPerSecond(it->second));
    if (const auto it = dd.find(file.name); it != dd.end()) {
      std::snprintf(copy, sizeof copy, "%.0f", MegabytesPerSecond(it->second));
      std::snprintf(times, sizeof times, "%.2fx", r.seconds / it->second.seconds);
    }
    if (const auto it = numpy.find(file.name); it != numpy.end())
      std::snprintf(loadtxt, sizeof loadtxt, "%.0f", MegabytesPerSecond(it->second));
    std::printf("%-10s %6.0f %11s %11.0f %9s %11s %11s %9.0f %9.2f\n", file.name, r.fileBytes / 1e6, one,
                MegabytesPerSecond(r), copy, times, loadtxt, static_cast<double>(r.peakKiB) / 1024,
                static_cast<double>(r.peakKiB) * 1024 / r.fileBytes);
  }
  std::printf(
      "MB/s; \"vs dd\": the time of all threads over dd's. Targets on the 100M files: all threads at least "
      "4500 MB/s and at most 3x dd's time, RSS/file at most 0.36; the WAV file at least half dd's speed, "
      "peak "
      "about its samples; the three-column text at least 1000 MB/s, the raw 24-bit stereo file at least half "
      "dd's speed.\n");
}

}  // namespace

int main(int argc, char** argv) {
  for (const TBenchFile& file : kFiles) {
    const int repeats = file.lines > 10'000'000 ? 1 : 3;
    for (unsigned threads : {1u, 0u}) {
      const std::string name = std::string("ReadSignalFile/") + (threads == 1 ? "1-thread/" : "all-threads/");
      benchmark::RegisterBenchmark((name + file.name).c_str(), BM_ReadSignalFile, file, threads)
          ->UseManualTime()
          ->Iterations(3)
          ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark((std::string("Dd/") + file.name).c_str(), BM_Dd, file)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    if (file.wav || file.layout != 0) continue;  // numpy.loadtxt reads one-column text only
    benchmark::RegisterBenchmark((std::string("NumpyLoadtxt/") + file.name).c_str(), BM_NumpyLoadtxt, file)
        ->UseManualTime()
        ->Iterations(repeats)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary();
  return 0;
}
