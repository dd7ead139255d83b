// View > Overview: the whole signal in a tool window that follows the view
// and moves it.

#include <algorithm>

#include "gui/MainWindow.h"

// The window is created and wired at the first click and kept for later ones. Show comes before
// UpdateOverview, which returns at once while the window is not visible.
void TFormMainWindow::MenuItemViewOverviewClick(TObject* /*Sender*/) {
  if (!FormOverview) {
    FormOverview = new TFormOverview(this);
    FormOverview->AfterConstruction();
    FormOverview->OnCentre = [this](TObject* /*sender*/, std::uint64_t sample) { CentreViewOn(sample); };
    FormOverview->OnZoom = [this](TObject* /*sender*/, std::uint64_t sample, int notches) {
      ZoomViewAbout(sample, notches);
    };
  }
  FormOverview->Show();
  UpdateOverview();
}

void TFormMainWindow::UpdateOverview() {
  if (!FormOverview || !FormOverview->Visible()) return;
  const TGraphRequest request = GraphRequest();
  const TGraphSignal& signal = request.Signal;
  if (signal.Demo)
    FormOverview->SetSignal(TTraceSignal::DemoSine(), 0, nullptr);
  else
    FormOverview->SetSignal(Signal.TraceSignal(), Signal.Generation(), &Signal.ExactSummaries());
  const std::uint16_t resolution = request.Resolution.Resolution();
  // With no resolution or no signal the range stays 0 to 0, an empty view for which the window
  // draws no frame.
  std::uint64_t first = 0, end = 0;
  if (resolution != 0 && signal.Present()) {
    first = GraphPlot.ViewFirstSample(resolution, signal);
    // The last page may reach past the signal: 500 columns of 10 samples from sample 2000 would
    // end at 7000, cut to 6000 if the signal has 6000 samples.
    end =
        std::min(first + std::uint64_t{resolution} * static_cast<std::uint64_t>(GraphPlot.PlotColumnCount()),
                 signal.Length());
  }
  FormOverview->SetView(first, end);
  std::array<bool, 2> placed{};
  std::array<std::uint64_t, 2> samples{};
  for (std::size_t which = 0; which < CURSOR_COUNT; ++which) {
    placed[which] = GraphPlot.CursorOn(which, signal);
    samples[which] = GraphPlot.Cursors.Cursor[which].Sample;
  }
  FormOverview->SetCursors(placed, samples);
  FormOverview->SetTraceColor(FrameFilterSettingNone->PanelColor->Color());
  FormOverview->Draw();
}

void TFormMainWindow::CentreViewOn(std::uint64_t sample) {
  const TGraphRequest request = GraphRequest();
  const std::uint16_t resolution = request.Resolution.Resolution();
  if (resolution == 0 || !request.Signal.Present()) return;
  const TViewExtent extent = GraphPlot.Extent(request.Signal);
  const std::uint32_t before = GraphPlot.View.Offset(resolution, extent);
  const bool atStart = GraphPlot.View.AtStart();
  // Half the plot is taken off the sample's column to put it in the middle: sample 50000 at
  // resolution 10 is column 5000, so with 800 columns the view is asked to start at 4600. The sum
  // is signed because a sample near the start gives a negative column.
  GraphPlot.View.MoveTo(static_cast<std::int64_t>(sample / resolution) - GraphPlot.PlotColumnCount() / 2,
                        resolution, extent);
  TGraphInput input;
  // A change of AtStart counts as a move even where the offset stays the same.
  input.Moved = GraphPlot.View.Offset(resolution, extent) != before || atStart != GraphPlot.View.AtStart();
  ApplyGraphInput(input);
}

// About the sample where the view shows it, so that it stays in its
// column; a sample outside the view is centred at the new resolution.
void TFormMainWindow::ZoomViewAbout(std::uint64_t sample, int notches) {
  const TGraphRequest request = GraphRequest();
  const std::uint16_t resolution = request.Resolution.Resolution();
  if (resolution == 0 || !request.Signal.Present()) return;
  const std::uint16_t zoomed = TGraphView::ZoomedResolution(resolution, notches);
  if (zoomed == resolution) return;
  const TViewExtent extent = GraphPlot.Extent(request.Signal);
  const std::uint64_t first = GraphPlot.ViewFirstSample(resolution, request.Signal);
  // A sample before the view gets the largest value, which fails the test below and so is centred;
  // the unsigned subtraction would wrap. With the view at 2000 and resolution 10, sample 2345 is
  // in column 34.
  const std::uint64_t column = sample >= first ? (sample - first) / resolution : ~std::uint64_t{0};
  if (column < static_cast<std::uint64_t>(GraphPlot.PlotColumnCount()))
    GraphPlot.View.Zoom(resolution, zoomed, static_cast<int>(column), extent);
  else
    GraphPlot.View.MoveTo(static_cast<std::int64_t>(sample / zoomed) - GraphPlot.PlotColumnCount() / 2,
                          zoomed, extent);
  TGraphInput input;
  // The view is already set for the new resolution, so both must be handed on together.
  input.Resolution = zoomed;
  input.Moved = true;
  ApplyGraphInput(input);
}
