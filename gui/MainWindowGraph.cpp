// The window's side of the graph (TGraphPlot): the request that every redraw
// and every input hands the graph, read from the controls, and the handlers
// of the inputs on the graph and of the View menu. The graph says what an input means (the view
// moved, a new resolution, nothing); these handlers do it: they write the box
// and request the redraw, like every other change. The readout under the
// pointer comes from the columns last drawn, without measuring or drawing.

#include <iterator>
#include <string>

#include "gui/MainWindow.h"

TGraphRequest TFormMainWindow::GraphRequest() const {
  TGraphRequest request;
  request.Resolution = TResolutionText::Read(EditTimeResolution->Text());
  request.Signal.Demo = MenuItemModeDemo->Checked();
  request.Signal.Data = SignalData.get();
  request.Signal.Count = SignalDataCount;
  request.Signal.Generation = Signal.Generation();
  request.Signal.DifferenceSummary = Signal.DifferenceSummary();
  request.Signal.Exact = &Signal.ExactSummaries();
  request.TrueExtremes = MenuItemViewTrueExtremes->Checked();
  const TFrameFilterSetting* const frames[] = {FrameFilterSettingNone, FrameFilterSettingTypeA,
                                               FrameFilterSettingTypeB};
  static_assert(std::size(frames) == FRAME_TRACE_COUNT, "a frame for each filter");
  for (std::size_t index = 0; index < FRAME_TRACE_COUNT; ++index) {
    const TFrameFilterSetting* frame = frames[index];
    TTraceRequest& trace = request.Traces[index];
    trace.Show = frame->CheckBoxShowWave->Checked();
    trace.Trace =
        TTrace::Filtered(static_cast<std::uint16_t>(frame->Tag()), frame->CheckBoxCorrectDelay->Checked());
    trace.Color = frame->PanelColor->Color();
    trace.Caption = frame->GroupBoxFilterType->Caption();
  }
  const TMenuItem* const differences[] = {MenuItemViewRawMinusTypeA, MenuItemViewRawMinusTypeB,
                                          MenuItemViewTypeAMinusTypeB};
  static_assert(std::size(differences) == DIFFERENCE_COUNT, "a menu item for each difference");
  for (std::size_t d = 0; d < DIFFERENCE_COUNT; ++d) {
    TTraceRequest& trace = request.Traces[FRAME_TRACE_COUNT + d];
    trace.Show = differences[d]->Checked();
    trace.Trace = TTrace::OfDifference(static_cast<std::uint16_t>(d));
    trace.Color = DIFFERENCE_COLORS[d];
    trace.Caption = differences[d]->Caption();
  }
  if (MenuItemViewTimeAxis->Checked()) request.TimeAxisRate = SampleRate();
  return request;
}

void TFormMainWindow::ApplyGraphInput(const TGraphInput& input) {
  if (input.Resolution == 0 && !input.Moved) return;
  const bool timerPending = Timer->Enabled();
  if (input.Resolution != 0) EditTimeResolution->SetText(std::to_string(input.Resolution));
  if (!timerPending) Timer->SetEnabled(false);
  ImageGraph->RequestFrame();
}

void TFormMainWindow::UpdateReadout() {
  String readout = GraphPlot.Readout(GraphRequest().Signal);
  // A stopped load's signal ends early: the readout says so with its numbers,
  // and where the reading stopped, for as long as the signal is shown.
  if (!readout.empty() && !MenuItemModeDemo->Checked()) {
    if (!LoadStopped.empty()) readout += "\nThe signal ends early. " + LoadStopped;
    for (const String& note : Signal.Notes())
      if (note != LoadStopped) readout += "\n" + note;
  }
  if (!FindNote.empty()) readout += (readout.empty() ? "" : "\n") + FindNote;
  ImageGraph->SetHint(readout);
}

void TFormMainWindow::ImageGraphMouseDown(TObject* /*Sender*/, TMouseButton Button, TShiftState Shift, int X,
                                          int Y) {
  ApplyGraphInput(GraphPlot.MouseDown(Button, Shift, X, Y, GraphRequest()));
  UpdateReadout();
}

void TFormMainWindow::ImageGraphMouseMove(TObject* /*Sender*/, TShiftState Shift, int X, int Y) {
  ApplyGraphInput(GraphPlot.MouseMove(Shift, X, Y, GraphRequest()));
  UpdateReadout();
}

void TFormMainWindow::ImageGraphMouseUp(TObject* /*Sender*/, TMouseButton Button, TShiftState /*Shift*/,
                                        int /*X*/, int /*Y*/) {
  ApplyGraphInput(GraphPlot.MouseUp(Button));
  UpdateReadout();
}

void TFormMainWindow::ImageGraphMouseWheel(TObject* /*Sender*/, TShiftState Shift, int WheelDelta,
                                           TPoint MousePos, bool& Handled) {
  Handled = true;
  ApplyGraphInput(GraphPlot.MouseWheel(Shift, WheelDelta, MousePos.x, MousePos.y, GraphRequest()));
}

void TFormMainWindow::ImageGraphKeyDown(TObject* /*Sender*/, std::uint16_t& Key, TShiftState Shift) {
  const TGraphInput input = GraphPlot.KeyDown(Key, Shift, GraphRequest());
  ApplyGraphInput(input);
  if (input.Taken) Key = 0;
}

void TFormMainWindow::MenuItemViewDifferenceClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item) return;
  item->SetChecked(!item->Checked());
  RequestRedraw();
}

void TFormMainWindow::MenuItemViewTrueExtremesClick(TObject* /*Sender*/) {
  MenuItemViewTrueExtremes->SetChecked(!MenuItemViewTrueExtremes->Checked());
  RequestRedraw();
}

void TFormMainWindow::MenuItemViewScaleInClick(TObject* /*Sender*/) { ApplyGraphInput(GraphPlot.ScaleIn()); }
void TFormMainWindow::MenuItemViewScaleOutClick(TObject* /*Sender*/) {
  ApplyGraphInput(GraphPlot.ScaleOut());
}
void TFormMainWindow::MenuItemViewScaleFitClick(TObject* /*Sender*/) {
  ApplyGraphInput(GraphPlot.FitScale());
}
void TFormMainWindow::MenuItemViewScaleResetClick(TObject* /*Sender*/) {
  ApplyGraphInput(GraphPlot.ResetScale());
}
