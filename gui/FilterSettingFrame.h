#pragma once
// TFrameFilterSetting: the controls of one trace of the graph — whether it is
// shown, its colour and whether it is corrected for its filter's delay. The
// frame's Tag is the trace's filter selector (the engine's FILTER_NONE,
// FILTER_TYPE_A or FILTER_TYPE_B); the frame never reads it. Its only logic
// is the choice of the colour; the owner binds the check boxes' clicks and
// the dialog's close to its own handlers.

#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TFrameFilterSetting : public TFrame {
 public:
  TGroupBox* GroupBoxFilterType = nullptr;
  TCheckBox* CheckBoxShowWave = nullptr;
  TPanel* PanelColor = nullptr;
  TLabel* LabelColor = nullptr;
  TCheckBox* CheckBoxCorrectDelay = nullptr;
  TColorDialog* ColorDialog = nullptr;

  explicit TFrameFilterSetting(TComponent* Owner);

  // Opens the colour dialog; an accepted colour becomes the panel's colour.
  void PanelColorClick(TObject* Sender);
};
