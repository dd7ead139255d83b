/*
 * Backs menu items and the main menu with Qt actions, menus and a menu bar, and describes both
 * classes for layout reading. Each item keeps its state in its own fields, and its setters push
 * that state to its QAction, so the getters never ask Qt. A choice travels the other way: the
 * action's triggered signal calls Click, which raises OnClick. Items form a tree through Add and
 * Remove, which keep the item lists, the parent pointers and the Qt widgets in step.
 */
#include "vcl/Menus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "vcl/ComponentClass_p.h"
#include "vcl/Events_p.h"
#include "vcl/Qt_p.h"

TMenuItem::TMenuItem(TComponent* AOwner)
    : TComponent(AOwner), widgets_(std::make_unique<vcl::MenuItemWidgets>()) {
  QAction* action = widgets_->action = new QAction();
  QObject::connect(action, &QAction::triggered, action, [this, action] {
    // Qt toggles a checkable action by itself; the check mark is the item's.
    action->setChecked(checked_);
    // By now the action agrees with checked_ again. SetChecked relies on that when the handler
    // calls it, since it leaves the action alone if the value is unchanged.
    Click();
  });
}

TMenuItem::~TMenuItem() {
  // Items below are detached, not deleted. Without this, their own destructors would call Remove
  // on an item that is gone.
  for (TMenuItem* item : items_) item->parent_ = nullptr;
  // Must come before the deletes: Remove still hands this item's action to the parent's bar or
  // menu.
  if (parent_) parent_->Remove(this);
  delete widgets_->action;
  delete widgets_->menu;
}

void TMenuItem::SetCaption(const String& caption) {
  caption_ = caption;
  UpdateText();
}

void TMenuItem::SetShortCut(const String& shortCut) {
  shortCut_ = shortCut;
  UpdateText();
}

void TMenuItem::SetTakesShortCut(bool takes) {
  takesShortCut_ = takes;
  UpdateText();
}

void TMenuItem::UpdateText() {
  // A separator shows only its line: Qt would draw the "-" beside it. A menu
  // shows the text after a tab as the item's key, right-aligned, without
  // binding the key to the item.
  QAction* action = widgets_->action;
  QString text;
  if (!IsLine()) {
    text = vcl::ToQString(caption_);
    // Caption "&Open" with key "Ctrl+O" gives "&Open", a tab, then "Ctrl+O".
    if (!shortCut_.empty()) text += '\t' + vcl::ToQString(shortCut_);
  }
  action->setText(text);
  action->setSeparator(IsLine());
  // The text after the tab only shows the key; a taken key is bound, for the
  // window the menu bar stands in.
  action->setShortcut(takesShortCut_ && !IsLine() ? QKeySequence(vcl::ToQString(shortCut_)) : QKeySequence());
  action->setShortcutContext(Qt::WindowShortcut);
  // The menu's title is the caption without the key. Before the first Add there is no menu, and
  // Add sets the title itself.
  if (widgets_->menu) widgets_->menu->setTitle(vcl::ToQString(IsLine() ? String() : caption_));
}

void TMenuItem::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  // Only a checked item is checkable, so an unchecked one shows no empty box.
  widgets_->action->setCheckable(checked);
  widgets_->action->setChecked(checked);
}

void TMenuItem::SetEnabled(bool enabled) {
  enabled_ = enabled;
  widgets_->action->setEnabled(enabled);
}

void TMenuItem::SetVisible(bool visible) {
  visible_ = visible;
  widgets_->action->setVisible(visible);
}

void TMenuItem::Add(TMenuItem* item) {
  // An item has one parent at most. Adding it again to the same parent moves it to the end.
  if (item->parent_) item->parent_->Remove(item);
  items_.push_back(item);
  item->parent_ = this;
  if (widgets_->bar) {
    widgets_->bar->addAction(item->widgets_->action);
    return;
  }
  // The first item added turns this one into a submenu; until then it stays a plain entry that can
  // be chosen.
  if (!widgets_->menu) {
    widgets_->menu = new QMenu();
    widgets_->menu->setTitle(IsLine() ? QString() : vcl::ToQString(caption_));
    widgets_->action->setMenu(widgets_->menu);
  }
  widgets_->menu->addAction(item->widgets_->action);
}

// Only unlinks the item, and does nothing if it is not directly below this one.
void TMenuItem::Remove(TMenuItem* item) {
  auto found = std::find(items_.begin(), items_.end(), item);
  if (found == items_.end()) return;
  items_.erase(found);
  item->parent_ = nullptr;
  if (widgets_->bar) widgets_->bar->removeAction(item->widgets_->action);
  if (widgets_->menu) widgets_->menu->removeAction(item->widgets_->action);
}

void TMenuItem::Click() {
  // Covers calls made directly from code, which do not pass through the action.
  if (!enabled_) return;
  vcl::Raise(OnClick, this);
}

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner), items_(nullptr) {
  vcl::MenuItemWidgets::Of(items_).bar = new QMenuBar();
}

TMainMenu::~TMainMenu() {
  vcl::MenuItemWidgets& root = vcl::MenuItemWidgets::Of(items_);
  delete root.bar;
  // The root item outlives this body, and its methods test bar before using it.
  root.bar = nullptr;
}

namespace vcl {
const ComponentClass& MainMenuClass() {
  static const ComponentClass record = Class<TMainMenu>("TMainMenu", BaseComponentClass);
  return record;
}
const ComponentClass& MenuItemClass() {
  static const ComponentClass record =
      Class<TMenuItem>("TMenuItem", BaseComponentClass,
                       {Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption),
                        Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked),
                        Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled),
                        Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible),
                        Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut),
                        Property("TakesShortCut", &TMenuItem::TakesShortCut, &TMenuItem::SetTakesShortCut)},
                       {Event("OnClick", &TMenuItem::OnClick)})
          .Placed("a menu item must stand inside a main menu or a menu item",
                  [](TComponent& item, TComponent* enclosing) {
                    // The enclosing component decides the parent: the root item for a main menu,
                    // the item itself for a menu item. Anything else, null included, gives false.
                    auto& menuItem = static_cast<TMenuItem&>(item);
                    if (auto* menu = dynamic_cast<TMainMenu*>(enclosing))
                      menu->Items()->Add(&menuItem);
                    else if (auto* parent = dynamic_cast<TMenuItem*>(enclosing))
                      parent->Add(&menuItem);
                    else
                      return false;
                    return true;
                  });
  return record;
}
}  // namespace vcl
