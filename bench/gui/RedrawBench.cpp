// Milliseconds per redraw of the real main window on Qt's offscreen platform:
// the caption, the graph frame and three traces (none, Type A, Type B).
//
//   Redraw/window/1920x1080/r:65535/file   a 10-million-sample signal as a
//                                          loaded file leaves it
//   Redraw/window/402x378/r:1/demo         the design size in demo mode
//   View/1920x1080/r:100/file:1e8/start    a 10^8-sample file at the view's
//   View/1920x1080/r:100/file:1e8/last     start and at its last page, at
//   View/1920x1080/r:4096/...              r = 100 and r = 4096: the last page
//                                          positions each trace first, in
//                                          about a filter's length of steps
//   Readout/1920x1080/r:65535/file         the readout for a pointer moved to
//                                          another column: the column's
//                                          samples of three traces measured
//
// Each row runs beside a row "plain": the window's own drawing of the frame
// and the traces (TGraphPlot) with the plain per-sample reference of the
// engine's tests put in for the window's CMeasureSignal (one virtual source
// and one virtual filter call per sample). The engine has no switch to its
// own per-sample path, so this reference stands in for it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ReferenceMeasureSignal.h"
#include "gui/GraphGeometry.h"
#include "gui/MainWindow.h"
#include "signalfile/SignalFile.h"
#include "vcl/Seams_p.h"

namespace {

constexpr int kFileSamples = 10000000;
constexpr int kLongFileSamples = 100000000;

TFormMainWindow* Form = nullptr;

void PumpEvents(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Random samples over the whole 16-bit range, given to the window the way
// LoadSignalFile leaves them: owned by SignalData, borrowed by the buffer
// source.
void LoadSamples(int count = kFileSamples) {
  if (Form->SignalDataCount == count) return;
  Form->SignalData.reset();
  TSignalSamples samples(static_cast<size_t>(count));
  int16_t* places;
  samples.Reserve(places);
  std::mt19937 random(1);
  for (int i = 0; i < count; ++i)
    places[static_cast<size_t>(i)] = static_cast<int16_t>(static_cast<int>(random() % 65536) - 32768);
  samples.Commit(static_cast<size_t>(count));
  Form->SignalData = samples.TakeExact();
  Form->SignalDataCount = count;
  Form->MeasureSignal->SetSignalData(Form->SignalDataCount, Form->SignalData.get());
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

// The window's redraw of three traces over the long file, with the view at
// its start or at the file's last page. The last page must cost no more
// than about the start: positioning a trace takes a filter's length of
// steps, not the samples before it.
void RedrawAtView(benchmark::State& state, const char* resolution, bool lastPage) {
  LoadSamples(kLongFileSamples);
  if (!Prepare(1920, 1080, false, resolution)) {
    state.SkipWithError("the window could not be brought to this size, mode or resolution");
    return;
  }
  const auto r = static_cast<std::uint16_t>(std::stoi(resolution));
  const int columns = static_cast<int>(GraphGeometry::LastColumn(1920, 0)) + 1;
  TGraphView& view = Form->GraphPlot.View;
  view.Reset();
  const TViewExtent extent(kLongFileSamples, columns);
  if (lastPage) view.MoveToEnd(r, extent);
  const std::uint32_t first = view.FirstSample(r, extent);
  const unsigned long beeps = Seams::BeepCount();
  for (auto _ : state) Form->TimerTimer(Form);
  if (Seams::BeepCount() != beeps) state.SkipWithError("the redraw failed and beeped");
  const TDrawnGraph& drawn = Form->GraphPlot.DrawnGraph;
  if (drawn.FirstSample != first || drawn.ColumnCount != columns)
    state.SkipWithError("the redraw did not draw the view");
  state.counters["first_sample"] = static_cast<double>(first);
  state.SetItemsProcessed(state.iterations() * SamplesPerRedraw(1920, resolution));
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
  for (const char* resolution : {"100", "4096"}) {
    for (bool lastPage : {false, true}) {
      const std::string name =
          std::string("View/1920x1080/r:") + resolution + "/file:1e8/" + (lastPage ? "last" : "start");
      benchmark::RegisterBenchmark(name.c_str(), RedrawAtView, resolution, lastPage)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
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

  RegisterRows();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  Form->BeforeDestruction();
  delete Form;
  FormMainWindow = nullptr;
  return 0;
}
