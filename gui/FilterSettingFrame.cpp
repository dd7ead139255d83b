#include "gui/FilterSettingFrame.h"

TFrameFilterSetting::TFrameFilterSetting(TComponent* Owner) : TFrame(Owner) {
  PublishHandler("PanelColorClick", [this](TObject* sender) { PanelColorClick(sender); });
  LoadLayout("TFRAMEFILTERSETTING");
  GroupBoxFilterType = FindChild<TGroupBox>("GroupBoxFilterType");
  CheckBoxShowWave = FindChild<TCheckBox>("CheckBoxShowWave");
  PanelColor = FindChild<TPanel>("PanelColor");
  LabelColor = FindChild<TLabel>("LabelColor");
  CheckBoxCorrectDelay = FindChild<TCheckBox>("CheckBoxCorrectDelay");
  ColorDialog = FindChild<TColorDialog>("ColorDialog");
}

void TFrameFilterSetting::PanelColorClick(TObject* /*Sender*/) {
  // The dialog is not preset from the panel: it opens on the colour it last
  // accepted (black at first), so each frame remembers its own choice.
  if (ColorDialog->Execute()) PanelColor->SetColor(ColorDialog->Color());
}
