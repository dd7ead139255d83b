// Milliseconds per redraw of the real main window on Qt's offscreen platform:
// the caption, the graph frame and three traces (none, Type A, Type B).
//
//   Redraw/window/1920x1080/r:65535/file   a 10-million-sample signal as a
//                                          loaded file leaves it, with its
//                                          summaries
//   Redraw/window/402x378/r:1/demo         the design size in demo mode
//   View/1920x1080/r:R/file:1e8/start      a file of 10^8 and of 10^9 samples
//   View/1920x1080/r:R/file:1e8/last       (made in memory) at the view's
//   View/1920x1080/r:R/file:1e9/...        start and at its last page, at
//                                          r = 1, 100, 4096 and 65535, with
//                                          the samples' summaries built into
//                                          the window's SignalSummary and lent
//                                          to its measuring object as a load
//                                          does (here in one step); the
//                                          rows View/per-sample/... draw the
//                                          10^8 file without them
//                                          (counters: the summaries' build
//                                          time and memory)
//   View/differences/1920x1080/r:R/...     the same with the three
//                                          difference traces drawn too, over
//                                          their summary
//   View/true-extremes/1920x1080/r:R/...   the three traces with View >
//                                          True Extremes ticked: each
//                                          column's true range drawn under
//                                          its trace
//   FindNext/1920x1080/file:1e8/to-the-end F3 until the window has the
//                                          answer, over the whole file
//   Readout/1920x1080/r:65535/file         the readout for a pointer moved to
//                                          another column: the column's
//                                          samples of three traces measured
//   Key/402x378/Right/demo                 from a Right key posted to the
//   Key/1920x1080/Right/r:R/file:1e8       graph to the end of the paint that
//                                          shows the moved view, through the
//                                          window's own event handling and
//                                          its redraw at the display's pace;
//                                          median of the presses
//
// The rows Redraw/... run beside a row "plain": the window's own drawing of
// the frame and the traces (TGraphPlot) with the plain per-sample reference
// of the engine's tests put in for the window's CMeasureSignal (one virtual
// source and one virtual filter call per sample). The engine has no switch
// to its own per-sample path, so this reference stands in for it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryFile>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ReferenceMeasureSignal.h"
#include "engine/DifferenceSummary.h"
#include "engine/SignalSummary.h"
#include "gui/GraphGeometry.h"
#include "gui/MainWindow.h"
#include "signalfile/SignalFile.h"
#include "vcl/Qt_p.h"
#include "vcl/Seams_p.h"

namespace {

constexpr int kFileSamples = 10000000;
constexpr int kLongFileSamples = 100000000;
constexpr int kHugeFileSamples = 1000000000;

TFormMainWindow* Form = nullptr;

void PumpEvents(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The seconds the last build of the summaries took.
double SummaryBuildSeconds = 0;

// Random samples over the whole 16-bit range, given to the window the way
// LoadSignalFile leaves them: owned by SignalData, borrowed by the buffer
// source. The summaries of the samples before are dropped with them. In file
// mode only, as File > Open: each source keeps what it was given, so
// samples given in demo mode would leave the buffer source on freed ones.
void LoadSamples(int count = kFileSamples) {
  if (Form->MenuItemModeDemo->Checked()) Form->MenuItemModeDemoClick(Form);
  if (Form->SignalDataCount == count) return;
  Form->ReleaseSignal();
  TSignalSamples samples(static_cast<size_t>(count));
  int16_t* places;
  samples.Reserve(places);
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < count; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    places[static_cast<size_t>(i)] = static_cast<int16_t>(state >> 48);
  }
  samples.Commit(static_cast<size_t>(count));
  Form->AdoptSignal(samples.TakeExact(), count, String());
}

// Builds the summaries of the loaded samples (once per signal) and lends
// them to the window's measuring object, or takes them back; returns the
// seconds the build took (0 when they were built before).
double LendSummary(bool lend) {
  TLoadedSignal& signal = Form->Signal;
  if (!lend) {
    Form->MeasureSignal->SetSignalSummary(nullptr);
    signal.DropSummaries();
    return 0;
  }
  // Built as the window's load builds them: on the cores.
  double seconds = 0;
  if (!signal.Summary()) {
    const auto start = std::chrono::steady_clock::now();
    const std::atomic<bool> cancel{false};
    std::atomic<std::uint32_t> built{0};
    if (signal.PrepareSummary()) signal.BuildSummary(cancel, built);
    signal.FinishSummary(built);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Form->MeasureSignal->SetSignalSummary(signal.Summary());
  // The differences' summary, which the graph is lent with the samples
  // while it is complete.
  if (!signal.DifferenceSummary()) {
    const auto start = std::chrono::steady_clock::now();
    signal.SummariseDifferences();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return seconds;
}

// Puts the window into the state of one row: paint box size, mode,
// resolution, all three traces shown. Returns false when the layer could not
// give the paint box that size.
bool Prepare(int width, int height, bool demo, const char* resolution) {
  if (Form->MenuItemModeDemo->Checked() != demo) Form->MenuItemModeDemoClick(Form);
  Form->SetClientWidth(width + Form->PanelControlArea->Width());
  Form->SetClientHeight(height);
  Form->EditTimeResolution->SetText(resolution);
  for (TFrameFilterSetting* frame :
       {Form->FrameFilterSettingNone, Form->FrameFilterSettingTypeA, Form->FrameFilterSettingTypeB})
    frame->CheckBoxShowWave->SetChecked(true);
  for (TMenuItem* item :
       {Form->MenuItemViewRawMinusTypeA, Form->MenuItemViewRawMinusTypeB, Form->MenuItemViewTypeAMinusTypeB})
    item->SetChecked(false);
  PumpEvents(300);  // let the requested redraw and the resize settle
  Form->Timer->SetEnabled(false);
  return Form->ImageGraph->Width() == width && Form->ImageGraph->Height() == height &&
         Form->EditTimeResolution->Text() == resolution;
}

std::int64_t SamplesPerRedraw(int width, const char* resolution) {
  const std::int64_t columns = static_cast<std::int64_t>(GraphGeometry::LastColumn(width, 0)) + 1;
  return 3 * columns * std::stoll(resolution);
}

void Redraw(benchmark::State& state, int width, int height, bool demo, const char* resolution, bool plain) {
  if (!Prepare(width, height, demo, resolution)) {
    state.SkipWithError("the window could not be brought to this size, mode or resolution");
    return;
  }
  reference::MeasureSignal measure;
  if (plain && !demo) {
    measure.SetBehavior(0);
    measure.SetSignalData(Form->SignalDataCount, Form->SignalData.get());
  }
  const unsigned long beeps = Seams::BeepCount();
  for (auto _ : state) {
    if (plain) {
      Form->UpdateCaption();
      const TGraphRequest request = Form->GraphRequest();
      Form->GraphPlot.DrawGraphFrame(request);
      Form->GraphPlot.DrawWaves(request, measure, Form->DisplayData, Form->DisplayDataList);
    } else {
      Form->TimerTimer(Form);  // the window's redraw: caption, frame, traces
    }
  }
  if (Seams::BeepCount() != beeps) state.SkipWithError("the redraw failed and beeped");
  if (Form->DisplayDataList.size() != static_cast<size_t>(GraphGeometry::LastColumn(width, 0)) + 1)
    state.SkipWithError("the redraw did not measure one column per pixel column");
  state.SetItemsProcessed(state.iterations() * SamplesPerRedraw(width, resolution));
}

// The two drawing steps of one row on their own, to see where a redraw's
// time goes.
void DrawingStep(benchmark::State& state, int width, int height, bool demo, const char* resolution,
                 bool traces) {
  if (!Prepare(width, height, demo, resolution)) {
    state.SkipWithError("the window could not be brought to this size, mode or resolution");
    return;
  }
  for (auto _ : state) {
    const TGraphRequest request = Form->GraphRequest();
    if (traces)
      Form->GraphPlot.DrawWaves(request, *Form->MeasureSignal, Form->DisplayData, Form->DisplayDataList);
    else
      Form->GraphPlot.DrawGraphFrame(request);
  }
}

// The window's redraw of three traces over a long file, with the view at
// its start or at the file's last page, the summaries lent or not. The last
// page must cost no more than about the start: positioning a trace takes a
// filter's length of steps, not the samples before it.
void RedrawAtView(benchmark::State& state, int samples, const char* resolution, bool lastPage,
                  bool summarised, bool differences, bool trueExtremes) {
  LoadSamples(samples);
  const double buildSeconds = LendSummary(summarised);
  if (buildSeconds > 0) SummaryBuildSeconds = buildSeconds;
  if (!Prepare(1920, 1080, false, resolution)) {
    state.SkipWithError("the window could not be brought to this size, mode or resolution");
    return;
  }
  for (TMenuItem* item :
       {Form->MenuItemViewRawMinusTypeA, Form->MenuItemViewRawMinusTypeB, Form->MenuItemViewTypeAMinusTypeB})
    item->SetChecked(differences);
  Form->MenuItemViewTrueExtremes->SetChecked(trueExtremes);
  const auto r = static_cast<std::uint16_t>(std::stoi(resolution));
  const int columns = static_cast<int>(GraphGeometry::LastColumn(1920, 0)) + 1;
  TGraphView& view = Form->GraphPlot.View;
  view.Reset();
  const TViewExtent extent(static_cast<std::uint32_t>(samples), columns);
  if (lastPage) view.MoveToEnd(r, extent);
  const std::uint32_t first = view.FirstSample(r, extent);
  const unsigned long beeps = Seams::BeepCount();
  for (auto _ : state) Form->TimerTimer(Form);
  if (Seams::BeepCount() != beeps) state.SkipWithError("the redraw failed and beeped");
  const TDrawnGraph& drawn = Form->GraphPlot.DrawnGraph;
  if (drawn.FirstSample != first || drawn.ColumnCount != columns)
    state.SkipWithError("the redraw did not draw the view");
  state.counters["first_sample"] = static_cast<double>(first);
  if (summarised) {
    // The summaries' build, once per signal, and their memory beside the
    // samples' (two bytes each).
    state.counters["summary_build_ms"] = SummaryBuildSeconds * 1e3;
    const auto entries = static_cast<double>(CSignalSummary::StorageLength(samples));
    state.counters["summary_MB"] = entries * sizeof(std::int16_t) / 1e6;
    state.counters["summary/samples"] = entries / static_cast<double>(samples);
  }
  state.SetItemsProcessed(state.iterations() * SamplesPerRedraw(1920, resolution));
}

// F3 over a whole long file: Find Next from the view's start, through the
// exact summaries on the worker, until the window has the answer. The band
// holds every 16-bit value, so the search runs to the file's end: the
// longest a search takes.
void FindNextToAnswer(benchmark::State& state, int samples) {
  LoadSamples(samples);
  LendSummary(true);
  if (!Prepare(1920, 1080, false, "1")) {
    state.SkipWithError("the window could not be brought to this size, mode or resolution");
    return;
  }
  Form->GraphPlot.View.Reset();
  const TGraphRequest request = Form->GraphRequest();
  for (auto _ : state) {
    Form->Find = TFormMainWindow::TFindSetup();
    Form->Find.Set = true;
    Form->Find.Caption = request.Traces[0].Caption;
    Form->Find.Read = TTrace::Filtered(FILTER_NONE);
    Form->Find.Bounds.HasBelow = true;
    Form->Find.Bounds.Below = -32768;
    Form->Find.BandText = "-32768 ...";
    Form->Find.Generation = request.Signal.Generation;
    Form->FindNote.clear();
    QElapsedTimer timer;
    timer.start();
    Form->MenuItemViewFindNextClick(Form);
    while (Form->FindNote.empty()) QApplication::processEvents(QEventLoop::AllEvents, 1);
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
  }
  if (Form->FindNote.find("no value") == String::npos) state.SkipWithError(Form->FindNote.c_str());
}

// Sees the paint of the graph that shows a view other than the one before a
// key was pressed.
class PaintProbe : public QObject {
 public:
  std::uint32_t before = 0;
  bool seen = false;
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint && Form->GraphPlot.DrawnGraph.FirstSample != before) seen = true;
    return false;
  }
};

// From a Right key posted to the graph to the end of the paint that shows
// the moved view: the window's own key handling, its redraw at the display's
// pace and the paint. Each press comes after a quiet frame, as a person's
// presses do. Reports the median press.
void KeyToPicture(benchmark::State& state, int width, int height, int samples, const char* resolution) {
  const bool demo = samples == 0;
  if (!demo) {
    LoadSamples(samples);
    LendSummary(true);
  }
  if (!Prepare(width, height, demo, resolution)) {
    state.SkipWithError("the window could not be brought to this size, mode or resolution");
    return;
  }
  Form->GraphPlot.View.Reset();
  Form->TimerTimer(Form);
  PumpEvents(50);
  QWidget* graph = vcl::WidgetOf(*Form->ImageGraph);
  PaintProbe probe;
  graph->installEventFilter(&probe);
  std::vector<double> milliseconds;
  for (auto _ : state) {
    probe.before = Form->GraphPlot.DrawnGraph.FirstSample;
    probe.seen = false;
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::postEvent(graph, new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
    QCoreApplication::postEvent(graph, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier));
    while (!probe.seen && clock.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    if (!probe.seen) {
      state.SkipWithError("no new picture within two seconds of the key");
      break;
    }
    state.SetIterationTime(seconds);
    milliseconds.push_back(seconds * 1e3);
    PumpEvents(40);  // a quiet frame before the next press
  }
  graph->removeEventFilter(&probe);
  if (milliseconds.empty()) return;
  std::sort(milliseconds.begin(), milliseconds.end());
  state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
  state.counters["max_ms"] = milliseconds.back();
}

// The readout under the pointer after the 1920 x 1080 redraw of three
// traces over the file at r = 65535: every move to another column measures
// that column's samples for each trace (3 x 65535 samples).
void ReadoutOnPointerMove(benchmark::State& state) {
  if (!Prepare(1920, 1080, false, "65535")) {
    state.SkipWithError("the window could not be brought to this size, mode or resolution");
    return;
  }
  Form->TimerTimer(Form);
  const TGraphRequest request = Form->GraphRequest();
  const TDrawnGraph& drawn = Form->GraphPlot.DrawnGraph;
  int column = 0;
  for (auto _ : state) {
    Form->GraphPlot.MouseMove(TShiftState{}, drawn.Left + column, drawn.Top + 1, request);
    const String readout = Form->GraphPlot.Readout(request.Signal);
    if (readout.empty()) state.SkipWithError("no readout under the pointer");
    benchmark::DoNotOptimize(readout.data());
    column = (column + 1) % drawn.ColumnCount;
  }
  state.SetItemsProcessed(state.iterations() * 3 * 65535);
}

void RegisterRows() {
  struct Row {
    int width, height;
    bool demo;
    const char* resolution;
  };
  for (const Row& row : {Row{1920, 1080, false, "65535"}, Row{402, 378, true, "1"}}) {
    for (bool plain : {false, true}) {
      const std::string name = std::string("Redraw/") + (plain ? "plain/" : "window/") +
                               std::to_string(row.width) + "x" + std::to_string(row.height) +
                               "/r:" + row.resolution + (row.demo ? "/demo" : "/file");
      benchmark::RegisterBenchmark(name.c_str(), Redraw, row.width, row.height, row.demo, row.resolution,
                                   plain)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
    for (bool traces : {false, true}) {
      const std::string name = std::string(traces ? "DrawWaves/" : "DrawGraphFrame/") +
                               std::to_string(row.width) + "x" + std::to_string(row.height) +
                               "/r:" + row.resolution + (row.demo ? "/demo" : "/file");
      benchmark::RegisterBenchmark(name.c_str(), DrawingStep, row.width, row.height, row.demo, row.resolution,
                                   traces)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  benchmark::RegisterBenchmark("Readout/1920x1080/r:65535/file", ReadoutOnPointerMove)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  for (int samples : {kLongFileSamples, kHugeFileSamples}) {
    const std::string file = samples == kLongFileSamples ? "/file:1e8/" : "/file:1e9/";
    for (bool summarised : {true, false}) {
      if (!summarised && samples != kLongFileSamples) continue;
      for (const char* resolution : {"1", "100", "4096", "65535"}) {
        for (bool lastPage : {false, true}) {
          const std::string name = std::string(summarised ? "View/" : "View/per-sample/") +
                                   "1920x1080/r:" + resolution + file + (lastPage ? "last" : "start");
          benchmark::RegisterBenchmark(name.c_str(), RedrawAtView, samples, resolution, lastPage, summarised,
                                       false, false)
              ->Unit(benchmark::kMillisecond)
              ->UseRealTime();
        }
      }
      // With True Extremes each column's true range is drawn under its
      // trace: what that adds to the three traces' redraw.
      if (summarised) {
        for (const char* resolution : {"1", "100", "4096", "65535"}) {
          const std::string name =
              "View/true-extremes/1920x1080/r:" + std::string(resolution) + file + "start";
          benchmark::RegisterBenchmark(name.c_str(), RedrawAtView, samples, resolution, false, true, false,
                                       true)
              ->Unit(benchmark::kMillisecond)
              ->UseRealTime();
        }
      }
      // With a difference shown the window builds its summary at the first
      // redraw: these rows run summarised only.
      if (samples != kLongFileSamples || !summarised) continue;
      for (const char* resolution : {"1", "100", "4096", "65535"}) {
        const std::string name = "View/differences/1920x1080/r:" + std::string(resolution) + file + "start";
        benchmark::RegisterBenchmark(name.c_str(), RedrawAtView, samples, resolution, false, summarised, true,
                                     false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
    }
    benchmark::RegisterBenchmark((std::string("FindNext/1920x1080") + file + "to-the-end").c_str(),
                                 FindNextToAnswer, samples)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(10);
    // A page at r = 65535 is about 10^8 samples: the key moves it on the
    // longer file only.
    struct KeyRow {
      int width, height, samples;
      const char* resolution;
    };
    for (const KeyRow& row :
         {KeyRow{402, 378, 0, "1"}, KeyRow{402, 378, kLongFileSamples, "100"},
          KeyRow{1920, 1080, kLongFileSamples, "1"}, KeyRow{1920, 1080, kLongFileSamples, "100"},
          KeyRow{1920, 1080, kLongFileSamples, "4096"}, KeyRow{1920, 1080, kHugeFileSamples, "65535"}}) {
      // The demo row runs among the rows of the shorter file.
      if ((row.samples == 0 ? kLongFileSamples : row.samples) != samples) continue;
      const std::string name = "Key/" + std::to_string(row.width) + "x" + std::to_string(row.height) +
                               "/Right/r:" + row.resolution +
                               (row.samples == 0                  ? std::string("/demo")
                                : row.samples == kLongFileSamples ? "/file:1e8"
                                                                  : "/file:1e9");
      benchmark::RegisterBenchmark(name.c_str(), KeyToPicture, row.width, row.height, row.samples,
                                   row.resolution)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(15);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform's own screen is smaller than the largest window
  // measured here, and a window stays within its screen: give it one of
  // 3840 x 2160.
  QTemporaryFile screen;
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if ((platform.isEmpty() || platform == "offscreen") && screen.open()) {
    screen.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 3840, "height": 2160}]})");
    screen.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screen.fileName().toLocal8Bit());
  }
  QApplication app(argc, argv);
  Application->Initialize();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  RegisterClass<TFrameFilterSetting>("TFrameFilterSetting");
  Form = new TFormMainWindow(Application);
  Form->AfterConstruction();
  FormMainWindow = Form;
  Form->Show();  // the start sequence: demo mode on
  PumpEvents(300);
  Form->MenuItemModeDemoClick(Form);  // file mode, the buffer source selected
  LoadSamples();
  LendSummary(true);  // as a load leaves the window

  RegisterRows();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  Form->BeforeDestruction();
  delete Form;
  FormMainWindow = nullptr;
  return 0;
}
