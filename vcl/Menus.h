#pragma once
// The main menu and its items.
//
// Covers: TMainMenu (Items: the items of the menu bar), TMenuItem (Caption with
// "&" before the access key, "-" for a separator, Checked, Enabled, Visible,
// OnClick, the items below it, ShortCut). An item with a check mark shows it; a
// disabled item is greyed out and cannot be clicked. Choosing an item does not
// toggle its check mark (the handler does, as in the classic library).
// ShortCut is the text of a key ("Shift+Up"), shown beside the caption. It
// only shows the key: unlike the classic library's, the item does not take
// it from the window, so the key goes to the control that has the focus,
// whose handler gives it its meaning (a key that means something in an edit
// box stays the box's). An item with TakesShortCut set takes its key from
// the whole window instead, as the classic library's items do: for keys
// that mean nothing to the window's controls (Ctrl+Shift+O).
// Leaves out: images, radio items, pop-up menus, merging.

#include <memory>

#include "vcl/Classes.h"

namespace vcl {
struct MenuItemWidgets;
}

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  const String& Caption() const { return caption_; }
  void SetCaption(const String& caption);
  bool IsLine() const { return caption_ == "-"; }
  const String& ShortCut() const { return shortCut_; }
  void SetShortCut(const String& shortCut);
  bool TakesShortCut() const { return takesShortCut_; }
  void SetTakesShortCut(bool takes);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_.at(static_cast<size_t>(index)); }
  void Add(TMenuItem* item);
  TMenuItem* Parent() const { return parent_; }

  // What choosing the item does: nothing while disabled, else raises OnClick.
  void Click();

  TNotifyEvent OnClick;

 private:
  friend class TMainMenu;
  friend struct vcl::MenuItemWidgets;
  void Remove(TMenuItem* item);

  // The caption and the key as the Qt action shows them.
  void UpdateText();

  String caption_;
  String shortCut_;
  bool takesShortCut_ = false;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  std::unique_ptr<vcl::MenuItemWidgets> widgets_;  // private to the layer
};

class TMainMenu : public TComponent {
 public:
  explicit TMainMenu(TComponent* AOwner);
  ~TMainMenu() override;

  // The invisible root whose items are the menu bar's entries.
  TMenuItem* Items() { return &items_; }

 private:
  friend struct vcl::MenuItemWidgets;
  TMenuItem items_;  // its widgets hold the menu bar
};
