// View > Statistics, the tool window that follows the view, and View >
// Filter Response.

#include <string>

#include "gui/MainWindow.h"

void TFormMainWindow::MenuItemViewStatisticsClick(TObject* /*Sender*/) {
  if (!FormStatistics) {
    FormStatistics = new TFormStatistics(this);
    FormStatistics->AfterConstruction();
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
  FormFilterResponse->Show();
}

void TFormMainWindow::UpdateStatistics() {
  if (!FormStatistics || !FormStatistics->Following()) return;
  const TGraphRequest request = GraphRequest();
  const TDrawnGraph& drawn = GraphPlot.DrawnGraph;
  std::vector<TStatisticsTrace> traces;
  if (request.Signal.Present() && drawn.ColumnCount > 0) {
    const TTraceSignal signal =
        request.Signal.Demo
            ? TTraceSignal::DemoSine()
            : TTraceSignal::Buffer(request.Signal.Data, static_cast<std::uint64_t>(request.Signal.Count));
    for (std::size_t index = 0; index < request.Traces.size(); ++index) {
      if (!drawn.Traces[index].Shown) continue;
      TStatisticsTrace trace;
      trace.Caption = drawn.Traces[index].Caption;
      trace.Stream.Signal = signal;
      trace.Stream.Filter = request.Traces[index].Filter;
      trace.Stream.CorrectDelay = request.Traces[index].CorrectDelay;
      traces.push_back(trace);
    }
    for (std::size_t index = 0; index < request.Differences.size(); ++index) {
      if (!drawn.Differences[index].Shown) continue;
      TStatisticsTrace trace;
      trace.Caption = drawn.Differences[index].Caption;
      trace.IsDifference = true;
      trace.Difference.Signal = signal;
      trace.Difference.Difference = static_cast<std::uint16_t>(index);
      traces.push_back(trace);
    }
  }
  // The selected samples, else those of the view: as many columns as the
  // plot shows, from its first sample.
  std::uint64_t first = drawn.FirstSample;
  std::uint64_t last =
      first + std::uint64_t{drawn.Resolution} * static_cast<std::uint64_t>(drawn.ColumnCount);
  if (GraphPlot.SelectionOn(request.Signal)) {
    first = GraphPlot.Selection.First;
    last = GraphPlot.Selection.Last;
    FormStatistics->SetCaption("Statistics: " + std::to_string(last - first) + " samples selected");
  } else {
    FormStatistics->SetCaption("Statistics");
  }
  FormStatistics->Follow(std::move(traces), first, last);
}
