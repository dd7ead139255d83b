#pragma once
// Standard controls: label, edit, check box, group box, button and combo box.
//
// Covers: TLabel (Caption, WordWrap), TEdit (Text, OnChange; takes no drops, which go
// to its form), TCheckBox (Caption, Checked, OnClick), TGroupBox (Caption),
// TButton (Caption, ModalResult, Default, Cancel, OnClick), TComboBox (a
// drop-down list: Items, ItemIndex, Text, OnChange).
// Setters change nothing and raise nothing when the value is unchanged.
// Leaves out: memo and list boxes, radio buttons, an editable combo box,
// AutoSize.

#include <vector>

#include "vcl/Controls.h"

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* AOwner);

  // Lines broken at blanks to fit the label's width.
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wordWrap);

 protected:
  void CaptionChanged() override;

 private:
  bool wordWrap_ = false;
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

// A push button. A click (the mouse, the space bar, or Enter for the
// Default button and Escape for the Cancel button while its window is
// active) raises OnClick and then, when ModalResult is not mrNone, ends its
// form's ShowModal with it. A disabled button takes none of them.
class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);

  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult result) { modalResult_ = result; }
  bool Default() const { return default_; }
  void SetDefault(bool isDefault);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool cancel);

 protected:
  void CaptionChanged() override;

 private:
  void Clicked();

  TModalResult modalResult_ = mrNone;
  bool default_ = false;
  bool cancel_ = false;
};

// A drop-down list of Items to choose one from. ItemIndex is the chosen
// item (-1 for none); Text is its text, and setting it chooses the item of
// that text (none when no item has it). A choice of the user raises
// OnChange; SetItemIndex, SetText and SetItems do not, as in the classic
// library. In a layout, Items is one text with an item a line, and Text
// names the item chosen.
class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TComponent* AOwner);

  std::vector<String> Items() const;
  void SetItems(const std::vector<String>& items);
  // The items as one text, an item a line (the layout's Items).
  String ItemsText() const;
  void SetItemsText(const String& text);
  int ItemIndex() const;
  void SetItemIndex(int index);
  String Text() const;
  void SetText(const String& text);

  TNotifyEvent OnChange;

 private:
  void Chosen();
};
