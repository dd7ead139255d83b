// Seconds per load of a signal file through the real main window on Qt's
// offscreen platform: LoadSignalFile as File > Open calls it, from the release
// of the previous signal to the samples handed to the measuring object. A
// load that lasts longer than half a second shows its progress dialog, as it
// does on screen.
//
//   bench_window_load                  a file of 100 million lines (LF)
//
// The file, of pseudo-random 16-bit samples, is written on first use to
// $SIGMETRA_BENCH_DIR (default /tmp/sigmetra-bench) and reused; the loads
// read it from the page cache.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gui/MainWindow.h"

namespace {

TFormMainWindow* Form = nullptr;

constexpr long kLines = 100'000'000;

// The file of samples, written on first use (under a temporary name, renamed
// when complete); empty when it cannot be written.
std::string BenchFile() {
  const char* dir = std::getenv("SIGMETRA_BENCH_DIR");
  const std::filesystem::path directory = dir && *dir ? dir : "/tmp/sigmetra-bench";
  const std::filesystem::path path = directory / "window-load-100M-LF.csv";
  if (std::filesystem::exists(path)) return path.string();
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  const std::filesystem::path partial = path.string() + ".partial";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (!out) return {};
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (long i = 0; i < kLines; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    std::fprintf(out, "%d\n", static_cast<int16_t>(state >> 48));
  }
  if (std::fclose(out) != 0) return {};
  std::filesystem::rename(partial, path, error);
  return error ? std::string() : path.string();
}

void WindowLoad(benchmark::State& state) {
  const std::string path = BenchFile();
  if (path.empty()) {
    state.SkipWithError("the file of samples could not be written");
    return;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Form->LoadSignalFile(path);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
  }
  state.counters["samples"] = Form->SignalDataCount;
}
BENCHMARK(WindowLoad)
    ->Name("WindowLoad/100M-LF")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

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
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
