// View > Statistics, the tool window that follows the view, and View >
// Filter Response.

#include <algorithm>
#include <string>

#include "gui/MainWindow.h"

namespace {

// The window's title says, while a delay-corrected trace has a row, which
// samples that row covers.
const char* const CORRECTED_CAPTION = " - Correct Delay: the samples drawn, d columns on";

}  // namespace

void TFormMainWindow::MenuItemViewStatisticsClick(TObject* /*Sender*/) {
  if (!FormStatistics) {
    FormStatistics = new TFormStatistics(this);
    FormStatistics->AfterConstruction();
    FormStatistics->OnSelectCursorRange = [this](TObject* /*sender*/) { SelectCursorRange(); };
    FormStatistics->OnGoToSample = [this](TObject*, std::uint64_t sample) { GoToSample(sample); };
  }
  if (FormStatistics->Visible()) {
    FormStatistics->Show();
    UpdateStatistics();
    return;
  }
  // The rows are asked for before the window shows, so that it opens at
  // their height, wholly on the screen.
  struct TOpening {
    TFormStatistics* Form;
    ~TOpening() { Form->SetOpening(false); }
  } opening{FormStatistics};
  FormStatistics->SetOpening(true);
  UpdateStatistics();
  FormStatistics->Show();
}

void TFormMainWindow::MenuItemViewFilterResponseClick(TObject* /*Sender*/) {
  if (!FormFilterResponse) {
    FormFilterResponse = new TFormFilterResponse(this);
    FormFilterResponse->AfterConstruction();
  }
  // Each filter in the colour of its frame.
  FormFilterResponse->SetColors(FrameFilterSettingTypeA->PanelColor->Color(),
                                FrameFilterSettingTypeB->PanelColor->Color());
  FormFilterResponse->SetSampleRate(SampleRate());
  FormFilterResponse->Show();
}

void TFormMainWindow::UpdateStatistics() {
  if (!FormStatistics || !FormStatistics->Following()) return;
  const TGraphRequest request = GraphRequest();
  const TDrawnGraph& drawn = GraphPlot.DrawnGraph;
  std::vector<TStatisticsTrace> traces;
  bool anyCorrected = false;
  if (request.Signal.Present() && drawn.ColumnCount > 0) {
    const TTraceSignal signal =
        request.Signal.Demo
            ? TTraceSignal::DemoSine()
            : TTraceSignal::Buffer(request.Signal.Data, static_cast<std::uint64_t>(request.Signal.Count));
    for (const TDrawnTrace& drawnTrace : drawn.Traces) {
      if (!drawnTrace.Shown) continue;
      TStatisticsTrace trace;
      trace.Caption = drawnTrace.Caption;
      TTrace read = drawnTrace.Trace;
      // A delay-corrected trace draws in each column the filter's outputs
      // for the samples d columns on, d * r samples, so its row covers
      // those samples and those outputs: the values of the trace as drawn,
      // not the sample-exact shift by d of `sigmetra stats --correct-delay`.
      if (drawnTrace.Delay > 0) {
        read.CorrectDelay = false;
        trace.Offset = std::uint64_t{drawn.Resolution} * drawnTrace.Delay;
        anyCorrected = true;
      }
      trace.Values = TTraceValues(signal, read);
      traces.push_back(trace);
    }
  }
  // The selected samples, else those of the view: as many columns as the
  // plot shows, from its first sample.
  std::uint64_t first = drawn.FirstSample;
  std::uint64_t last =
      first + std::uint64_t{drawn.Resolution} * static_cast<std::uint64_t>(drawn.ColumnCount);
  String caption = "Statistics";
  if (GraphPlot.SelectionOn(request.Signal)) {
    first = GraphPlot.Selection.First;
    last = GraphPlot.Selection.Last;
    caption += ": " + std::to_string(last - first) + " samples selected";
  }
  if (anyCorrected) caption += CORRECTED_CAPTION;
  FormStatistics->SetCaption(caption);
  TStatisticsCursors cursors;
  if (drawn.ColumnCount > 0) {
    for (std::size_t which = 0; which < CURSOR_COUNT; ++which) {
      cursors.Placed[which] = GraphPlot.CursorOn(which, request.Signal);
      cursors.Sample[which] = GraphPlot.Cursors.Cursor[which].Sample;
    }
  }
  cursors.Resolution = drawn.Resolution;
  cursors.SampleRate = SampleRate();
  FormStatistics->SetCursors(cursors);
  FormStatistics->Follow(std::move(traces), first, last);
}

// The samples A ... B (either cursor may be the later) become the
// selection, as a right drag over them would make it.
void TFormMainWindow::SelectCursorRange() {
  const TGraphSignal signal = GraphRequest().Signal;
  if (!GraphPlot.CursorOn(CURSOR_A, signal) || !GraphPlot.CursorOn(CURSOR_B, signal)) return;
  const std::uint64_t a = GraphPlot.Cursors.Cursor[CURSOR_A].Sample;
  const std::uint64_t b = GraphPlot.Cursors.Cursor[CURSOR_B].Sample;
  TGraphSelection& selection = GraphPlot.Selection;
  selection.Active = true;
  selection.First = std::min(a, b);
  selection.Last = std::max(a, b) + 1;
  selection.Signal = signal;
  RequestRedraw();
}
