#include "vcl/Menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "vcl/Qt_p.h"

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), action_(new QAction()) {
  QObject::connect(action_, &QAction::triggered, action_, [this] {
    // Qt toggles a checkable action by itself; the check mark is the item's.
    action_->setChecked(checked_);
    Click();
  });
}

TMenuItem::~TMenuItem() {
  for (TMenuItem* item : items_) item->parent_ = nullptr;
  if (parent_) parent_->Remove(this);
  delete action_;
  delete menu_;
}

void TMenuItem::SetCaption(const String& caption) {
  caption_ = caption;
  // A separator shows only its line: Qt would draw the "-" beside it.
  action_->setText(IsLine() ? QString() : vcl::ToQString(caption));
  action_->setSeparator(IsLine());
  if (menu_) menu_->setTitle(action_->text());
}

void TMenuItem::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  // Only a checked item is checkable, so an unchecked one shows no empty box.
  action_->setCheckable(checked);
  action_->setChecked(checked);
}

void TMenuItem::SetEnabled(bool enabled) {
  enabled_ = enabled;
  action_->setEnabled(enabled);
}

void TMenuItem::SetVisible(bool visible) {
  visible_ = visible;
  action_->setVisible(visible);
}

void TMenuItem::Add(TMenuItem* item) {
  if (item->parent_) item->parent_->Remove(item);
  items_.push_back(item);
  item->parent_ = this;
  if (bar_) {
    bar_->addAction(item->action_);
    return;
  }
  if (!menu_) {
    menu_ = new QMenu();
    menu_->setTitle(action_->text());
    action_->setMenu(menu_);
  }
  menu_->addAction(item->action_);
}

void TMenuItem::Remove(TMenuItem* item) {
  auto found = std::find(items_.begin(), items_.end(), item);
  if (found == items_.end()) return;
  items_.erase(found);
  item->parent_ = nullptr;
  if (bar_) bar_->removeAction(item->action_);
  if (menu_) menu_->removeAction(item->action_);
}

void TMenuItem::Click() {
  if (!enabled_) return;
  vcl::Raise(OnClick, this);
}

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner), bar_(new QMenuBar()), items_(nullptr) {
  items_.bar_ = bar_;
}

TMainMenu::~TMainMenu() {
  items_.bar_ = nullptr;
  delete bar_;
}
