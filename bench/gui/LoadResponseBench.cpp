// How long the real main window stays away from its event loop during a
// load of a signal file on Qt's offscreen platform: a timer on the window's
// thread ticks every 10 ms, and the longest gap between ticks, from the call
// of LoadSignalFile (as File > Open calls it) to its return, is the longest
// the window did not answer. The gap is split where it falls:
//
//   before_reading_ms   the call to the start of the reading's worker (the
//                       old signal released, the statistics settled)
//   first_answer_ms     the start of the reading to the first tick in it
//   between_ms          the last tick of the reading to the start of the
//                       summaries' worker (the samples taken, handed over)
//   after_ms            the last tick to the return of LoadSignalFile
//   redraw_after_ms     the longest gap of the redraw that follows the load
//
// Each row loads the file three times; a counter is the largest of its
// three loads (the first has no old signal to release).
//
//   bench_load_response     files of 100 and 500 million lines (LF), the
//                           first with the statistics window open as well
//
// The files (the first is the window load bench's) are written on first use
// to $SIGMETRA_BENCH_DIR (default /tmp/sigmetra-bench) and reused; the 500
// million lines take 3.1 GB.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "gui/MainWindow.h"
#include "vcl/Seams_p.h"

namespace {

using TClock = std::chrono::steady_clock;

TFormMainWindow* Form = nullptr;

// The file of samples, written on first use (under a temporary name, renamed
// when complete); empty when it cannot be written.
std::string BenchFile(long lines) {
  const char* dir = std::getenv("SIGMETRA_BENCH_DIR");
  const std::filesystem::path directory = dir && *dir ? dir : "/tmp/sigmetra-bench";
  const std::filesystem::path path =
      directory / ("window-load-" + std::to_string(lines / 1'000'000) + "M-LF.csv");
  if (std::filesystem::exists(path)) return path.string();
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  const std::filesystem::path partial = path.string() + ".partial";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (!out) return {};
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (long i = 0; i < lines; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    std::fprintf(out, "%d\n", static_cast<int16_t>(state >> 48));
  }
  if (std::fclose(out) != 0) return {};
  std::filesystem::rename(partial, path, error);
  return error ? std::string() : path.string();
}

double Ms(TClock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// The ticks of a 10 ms timer on the window's thread while it lives.
class TTicks {
 public:
  TTicks() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { times_.push_back(TClock::now()); });
    timer_.start(10);
  }
  const std::vector<TClock::time_point>& Times() const { return times_; }

 private:
  QTimer timer_;
  std::vector<TClock::time_point> times_;
};

// The longest gap between from, the ticks and to.
double LongestGap(TClock::time_point from, const std::vector<TClock::time_point>& ticks,
                  TClock::time_point to) {
  double longest = 0;
  TClock::time_point last = from;
  for (const TClock::time_point tick : ticks) {
    if (tick < from || tick > to) continue;
    longest = std::max(longest, Ms(tick - last));
    last = tick;
  }
  return std::max(longest, Ms(to - last));
}

// The last tick before at (or from when there is none).
TClock::time_point LastTickBefore(const std::vector<TClock::time_point>& ticks, TClock::time_point from,
                                  TClock::time_point at) {
  TClock::time_point last = from;
  for (const TClock::time_point tick : ticks)
    if (tick >= from && tick <= at) last = tick;
  return last;
}

void RunEventsUntilRedrawn() {
  while (Form->Timer->Enabled()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents();
}

void LoadResponse(benchmark::State& state, long lines, bool statistics) {
  const std::string path = BenchFile(lines);
  if (path.empty()) {
    state.SkipWithError("the file of samples could not be written");
    return;
  }
  std::mutex mutex;
  std::vector<TClock::time_point> workerStarts;
  Seams::WorkerThreadStarted() = [&] {
    const std::lock_guard<std::mutex> lock(mutex);
    workerStarts.push_back(TClock::now());
  };
  if (statistics) {
    Form->EditTimeResolution->SetText("65535");  // the widest view: the most samples to settle
    Form->MenuItemViewStatisticsClick(Form);
  }
  double longest = 0, beforeReading = 0, firstAnswer = 0, between = 0, after = 0, redraw = 0;
  for (auto _ : state) {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      workerStarts.clear();
    }
    // A redraw just before the load, as after the last change of the view:
    // with the statistics window open it starts their computation.
    Form->UpdateGraph->Execute();
    RunEventsUntilRedrawn();

    TTicks ticks;
    const TClock::time_point start = TClock::now();
    Form->LoadSignalFile(path);
    const TClock::time_point end = TClock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());

    std::vector<TClock::time_point> starts;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      starts = workerStarts;
    }
    const std::vector<TClock::time_point>& times = ticks.Times();
    longest = std::max(longest, LongestGap(start, times, end));
    if (!starts.empty()) {
      beforeReading = std::max(beforeReading, Ms(starts[0] - start));
      const auto first = std::find_if(times.begin(), times.end(), [&](auto t) { return t >= starts[0]; });
      firstAnswer = std::max(firstAnswer, Ms((first == times.end() ? end : *first) - starts[0]));
    }
    if (starts.size() >= 2)
      between = std::max(between, Ms(starts[1] - LastTickBefore(times, start, starts[1])));
    after = std::max(after, Ms(end - LastTickBefore(times, start, end)));

    const TClock::time_point redrawStart = TClock::now();
    Form->UpdateGraph->Execute();  // as File > Open asks after the load
    RunEventsUntilRedrawn();
    redraw = std::max(redraw, LongestGap(redrawStart, ticks.Times(), TClock::now()));
  }
  Seams::WorkerThreadStarted() = nullptr;
  state.counters["longest_gap_ms"] = longest;
  state.counters["before_reading_ms"] = beforeReading;
  state.counters["first_answer_ms"] = firstAnswer;
  state.counters["between_ms"] = between;
  state.counters["after_ms"] = after;
  state.counters["redraw_after_ms"] = redraw;
  state.counters["samples"] = Form->SignalDataCount;
}

BENCHMARK_CAPTURE(LoadResponse, plain, 100'000'000, false)
    ->Name("LoadResponse/100M-LF")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(LoadResponse, statistics, 100'000'000, true)
    ->Name("LoadResponse/100M-LF/statistics-open-widest-view")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(LoadResponse, large, 500'000'000, false)
    ->Name("LoadResponse/500M-LF")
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
  Form->FrameFilterSettingNone->CheckBoxShowWave->SetChecked(true);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
