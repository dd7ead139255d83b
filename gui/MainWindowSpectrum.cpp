// View > Spectrum, the tool window that follows the view.

#include <algorithm>
#include <string>

#include "gui/MainWindow.h"

void TFormMainWindow::MenuItemViewSpectrumClick(TObject* /*Sender*/) {
  if (!FormSpectrum) {
    FormSpectrum = new TFormSpectrum(this);
    FormSpectrum->AfterConstruction();
  }
  FormSpectrum->Show();
  UpdateSpectrum();
}

void TFormMainWindow::UpdateSpectrum() {
  if (!FormSpectrum || !FormSpectrum->Following()) return;
  const TGraphRequest request = GraphRequest();
  const TDrawnGraph& drawn = GraphPlot.DrawnGraph;
  std::vector<TSpectrumTrace> traces;
  if (request.Signal.Present() && drawn.ColumnCount > 0) {
    const TTraceSignal signal =
        request.Signal.Demo
            ? TTraceSignal::DemoSine()
            : TTraceSignal::Buffer(request.Signal.Data, static_cast<std::uint64_t>(request.Signal.Count));
    for (std::size_t i = 0; i < drawn.Traces.size(); ++i) {
      const TDrawnTrace& drawnTrace = drawn.Traces[i];
      if (!drawnTrace.Shown) continue;
      TSpectrumTrace trace;
      trace.Caption = drawnTrace.Caption;
      trace.Color = request.Traces[i].Color;
      TTrace read = drawnTrace.Trace;
      // A delay-corrected trace's columns show the filter's outputs for the
      // samples d columns on, as the statistics take them.
      if (drawnTrace.Delay > 0) {
        read.CorrectDelay = false;
        trace.Offset = std::uint64_t{drawn.Resolution} * drawnTrace.Delay;
      }
      trace.Values = TTraceValues(signal, read);
      if (!read.IsDifference() && FindFilter(read.Filter)->Taps > 0) {
        trace.Filter = read.Filter;
        trace.Unfiltered = TTraceValues(signal, TTrace::Filtered(FILTER_NONE));
      }
      traces.push_back(trace);
    }
  }
  // The selected samples, else those of the view.
  std::uint64_t first = drawn.FirstSample;
  std::uint64_t last =
      first + std::uint64_t{drawn.Resolution} * static_cast<std::uint64_t>(drawn.ColumnCount);
  last = std::max(first, std::min(last, request.Signal.Length()));  // the last page ends at the signal's end
  String caption = "Spectrum";
  const bool selection = GraphPlot.SelectionOn(request.Signal);
  if (selection) {
    first = GraphPlot.Selection.First;
    last = GraphPlot.Selection.Last;
    caption += ": " + std::to_string(last - first) + " samples selected";
  } else {
    caption += ": samples " + std::to_string(first) + " to " + std::to_string(last - 1);
  }
  FormSpectrum->SetCaption(caption);
  FormSpectrum->Follow(std::move(traces), first, last, selection, SampleRate());
}
