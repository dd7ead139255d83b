// View > Sample Rate and View > Time Axis: the shown signal's sample rate,
// from its file or typed, and the X labels as times at that rate.

#include "gui/MainWindow.h"
#include "gui/SampleRate.h"
#include "vcl/Dialogs.h"

double TFormMainWindow::SampleRate() const {
  return MenuItemModeDemo->Checked() ? DemoSampleRate : Signal.SampleRate();
}

void TFormMainWindow::SetSampleRate(double hertz) {
  if (MenuItemModeDemo->Checked())
    DemoSampleRate = hertz;
  else
    Signal.SetSampleRate(hertz);
  SampleRateChanged();
  RequestRedraw();
}

void TFormMainWindow::SampleRateChanged() {
  const double rate = SampleRate();
  MenuItemViewTimeAxis->SetEnabled(rate > 0);
  if (rate <= 0 && MenuItemViewTimeAxis->Checked()) MenuItemViewTimeAxis->SetChecked(false);
  if (FormFilterResponse) FormFilterResponse->SetSampleRate(rate);
}

// Asks until the text is a rate or none, or the user cancels; a text that
// is neither is said why, and offered again to be mended.
void TFormMainWindow::MenuItemViewSampleRateClick(TObject* /*Sender*/) {
  String text = SampleRateText(SampleRate());
  while (InputQuery("Sample Rate", "Samples a second, in hertz (48000, 48k, 2.5M; empty for none):", text)) {
    double rate = 0;
    try {
      rate = ReadSampleRate(text);
    } catch (const EConvertError& error) {
      ShowMessage(error.Message());
      continue;
    }
    SetSampleRate(rate);
    return;
  }
}

void TFormMainWindow::MenuItemViewTimeAxisClick(TObject* /*Sender*/) {
  if (!MenuItemViewTimeAxis->Enabled()) return;
  MenuItemViewTimeAxis->SetChecked(!MenuItemViewTimeAxis->Checked());
  RequestRedraw();
}
