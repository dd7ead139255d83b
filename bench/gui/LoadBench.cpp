// Seconds per load of a signal file through the real main window on Qt's
// offscreen platform: LoadSignalFile as File > Open calls it, from the release
// of the previous signal to the samples handed to the measuring object. A
// load that lasts longer than half a second shows its progress dialog, as it
// does on screen. The same 100 million pseudo-random 16-bit samples are
// loaded as text (one per line, LF), as a 16-bit mono WAV file and as raw
// samples, and dd reads each file to /dev/null in 1 MiB blocks beside them
// (the page cache's own speed), and each file is read by ReadSignalFile
// alone in the same process; the summary gives each load's and each
// reading's speed as a share of dd's on the same file.
//
//   bench_window_load                          every row
//   bench_window_load --benchmark_filter=WAV
//
// The files are written on first use to $SIGMETRA_BENCH_DIR (default
// /tmp/sigmetra-bench) and reused; the loads read them from the page cache.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "gui/MainWindow.h"
#include "signalfile/SignalFile.h"
#include "tests/support/WavHeader.h"

namespace {

TFormMainWindow* Form = nullptr;

constexpr long kSamples = 100'000'000;

struct TBenchFile {
  const char* Name;  // of the rows
  const char* FileName;
  enum { Text, Wav, Raw } Kind;
};

const TBenchFile kFiles[] = {
    {"100M-LF", "window-load-100M-LF.csv", TBenchFile::Text},
    {"100M-WAV16", "window-load-100M.wav", TBenchFile::Wav},
    {"100M-RAW16", "window-load-100M.raw", TBenchFile::Raw},
};

// The file of samples, written on first use (under a temporary name, renamed
// when complete); empty when it cannot be written.
std::string BenchFile(const TBenchFile& file) {
  const char* dir = std::getenv("SIGMETRA_BENCH_DIR");
  const std::filesystem::path directory = dir && *dir ? dir : "/tmp/sigmetra-bench";
  const std::filesystem::path path = directory / file.FileName;
  if (std::filesystem::exists(path)) return path.string();
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  const std::filesystem::path partial = path.string() + ".partial";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (!out) return {};
  if (file.Kind == TBenchFile::Wav) {
    const std::string header = Pcm16MonoWavHeader(static_cast<std::uint32_t>(kSamples));
    std::fwrite(header.data(), 1, header.size(), out);
  }
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (long i = 0; i < kSamples; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const auto sample = static_cast<int16_t>(state >> 48);
    if (file.Kind == TBenchFile::Text) {
      std::fprintf(out, "%d\n", sample);
    } else {
      std::fputc(static_cast<uint16_t>(sample) & 0xFF, out);
      std::fputc(static_cast<uint16_t>(sample) >> 8, out);
    }
  }
  if (std::fclose(out) != 0) return {};
  std::filesystem::rename(partial, path, error);
  return error ? std::string() : path.string();
}

std::map<std::string, double> loadSeconds, readSeconds, ddSeconds;  // the fastest of each row's loads

void WindowLoad(benchmark::State& state, const TBenchFile& file) {
  const std::string path = BenchFile(file);
  if (path.empty()) {
    state.SkipWithError("the file of samples could not be written");
    return;
  }
  double fastest = 1e30;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Form->LoadSignalFile(path);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    fastest = std::min(fastest, elapsed.count());
  }
  state.counters["samples"] = Form->SignalDataCount;
  state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(path)) * state.iterations());
  loadSeconds[file.Name] = fastest;
}

// The reading alone, as the window's load does it (ReadSignalFile with the
// default options, then the samples taken as the final array), in the same
// process: the rest of the window's time is its own (the samples' summary).
void ReadOnly(benchmark::State& state, const TBenchFile& file) {
  const std::string path = BenchFile(file);
  if (path.empty()) {
    state.SkipWithError("the file of samples could not be written");
    return;
  }
  double fastest = 1e30;
  size_t count = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    TSignalSamples samples;
    ReadSignalFile(path, samples);
    count = samples.Count();
    const TSampleArray data = samples.TakeExact();
    benchmark::DoNotOptimize(data.get());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    fastest = std::min(fastest, elapsed.count());
  }
  state.counters["samples"] = static_cast<double>(count);
  state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(path)) * state.iterations());
  readSeconds[file.Name] = fastest;
}

// dd copying the file from the page cache to /dev/null in 1 MiB blocks.
void Dd(benchmark::State& state, const TBenchFile& file) {
  const std::string path = BenchFile(file);
  if (path.empty()) {
    state.SkipWithError("the file of samples could not be written");
    return;
  }
  const std::string command = "dd if='" + path + "' of=/dev/null bs=1M 2>/dev/null";
  double fastest = 1e30;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("dd failed");
      return;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    fastest = std::min(fastest, elapsed.count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(path)) * state.iterations());
  ddSeconds[file.Name] = fastest;
}

void RegisterRows() {
  for (const TBenchFile& file : kFiles) {
    benchmark::RegisterBenchmark((std::string("WindowLoad/") + file.Name).c_str(), WindowLoad, file)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark((std::string("Read/") + file.Name).c_str(), ReadOnly, file)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark((std::string("Dd/") + file.Name).c_str(), Dd, file)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
}

// Each load's fastest time beside dd's on the same file and beside the text
// load of the same samples.
void PrintSummary() {
  if (loadSeconds.empty()) return;
  std::printf("\n%-12s %10s %10s %10s %10s %10s %10s\n", "file", "load ms", "read ms", "dd ms", "load/dd",
              "read/dd", "text/load");
  const double text = loadSeconds.count("100M-LF") ? loadSeconds["100M-LF"] : 0;
  for (const TBenchFile& file : kFiles) {
    if (!loadSeconds.count(file.Name)) continue;
    const double load = loadSeconds[file.Name];
    const double read = readSeconds.count(file.Name) ? readSeconds[file.Name] : 0;
    const double dd = ddSeconds.count(file.Name) ? ddSeconds[file.Name] : 0;
    std::printf("%-12s %10.1f %10.1f %10.1f %9.2fx %9.2fx %9.2fx\n", file.Name, load * 1e3, read * 1e3,
                dd * 1e3, dd > 0 ? dd / load : 0.0, dd > 0 && read > 0 ? dd / read : 0.0,
                text > 0 ? text / load : 0.0);
  }
  std::printf(
      "(load/dd, read/dd: the window's load's and the reading's speed as a share of dd's; text/load: how\n"
      "much faster than the text load of the same samples; the fastest of each row's loads)\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  QApplication app(argc, argv);
  Application->Initialize();
  Application->CreateForm(FormMainWindow);
  Form = FormMainWindow;
  Form->Show();
  Form->MenuItemModeDemoClick(Form);  // file mode: the buffer source takes the samples
  RegisterRows();
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}
