#pragma once
// Standard controls: label, edit, check box and group box.
//
// Covers: TLabel (Caption), TEdit (Text, OnChange; takes no drops, which go
// to its form), TCheckBox (Caption, Checked, OnClick), TGroupBox (Caption).
// Setters change nothing and raise nothing when the value is unchanged.
// Leaves out: memo, combo and list boxes, radio buttons, buttons, AutoSize.

#include "vcl/Controls.h"

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* AOwner);

 protected:
  void CaptionChanged() override;
};

// A one-line edit. Changing Text, by typing or by SetText, raises OnChange.
class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* AOwner);

  String Text() const;
  void SetText(const String& text);

  TNotifyEvent OnChange;

 private:
  void TextEdited();
  friend class TEditBridge;
};

// A click of the user toggles Checked and raises OnClick; SetChecked with a
// new value raises OnClick as well, as the classic check box does.
class TCheckBox : public TWinControl {
 public:
  explicit TCheckBox(TComponent* AOwner);

  bool Checked() const;
  void SetChecked(bool checked);

 protected:
  void CaptionChanged() override;
};

// A border with a title. Children are placed relative to its top-left corner.
class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(TComponent* AOwner);

 protected:
  void CaptionChanged() override;
};
