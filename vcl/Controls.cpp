/*
 * Keeps the state of controls, mirrors it onto their Qt widgets and places aligned children. Most
 * setters store the new value and then call a virtual hook that updates the widget if there is
 * one, so a control without a widget still keeps its state. Changes of size, alignment or
 * visibility go up to the parent's AlignControls, which works down the tree again through
 * SetBounds; fonts go down through FontChanged. A parent's list does not own its controls:
 * deletion follows the owner in TComponent, and the destructors here undo the parent links.
 */
#include "vcl/Controls.h"

#include <QWidget>
#include <algorithm>

#include "vcl/ComponentClass_p.h"
#include "vcl/Events_p.h"
#include "vcl/Layout_p.h"
#include "vcl/Qt_p.h"

namespace vcl {

namespace {
// Built by hand because Property() takes a const getter and converts only bool, String, pointer
// and int-like values, while Font() is not const and SetFont takes a TFont. The getter returns a
// copy, so changing it leaves the control as it was.
PropertyRecord FontProperty() {
  PropertyRecord record;
  record.name = "Font";
  record.kind = PropertyKind::Font;
  record.get = [](TComponent& control) { return PropertyValue(*static_cast<TControl&>(control).Font()); };
  record.set = [](TComponent& control, const PropertyValue& font) {
    static_cast<TControl&>(control).SetFont(std::get<TFont>(font));
  };
  return record;
}
}  // namespace

const ComponentClass& ControlClass() {
  // Static because the Align property keeps a pointer to this list.
  static const EnumNames alignNames = {{"alNone", alNone}, {"alTop", alTop},     {"alBottom", alBottom},
                                       {"alLeft", alLeft}, {"alRight", alRight}, {"alClient", alClient}};
  static const ComponentClass record =
      Class<TControl>("TControl", BaseComponentClass,
                      {Property("Left", &TControl::Left, &TControl::SetLeft),
                       Property("Top", &TControl::Top, &TControl::SetTop),
                       Property("Width", PropertyKind::Count, &TControl::Width, &TControl::SetWidth),
                       Property("Height", PropertyKind::Count, &TControl::Height, &TControl::SetHeight),
                       Property("Align", &TControl::Align, &TControl::SetAlign, alignNames),
                       Property("Caption", &TControl::Caption, &TControl::SetCaption),
                       Property("Color", PropertyKind::Color, &TControl::Color, &TControl::SetColor),
                       FontProperty(), Property("Visible", &TControl::Visible, &TControl::SetVisible),
                       Property("Enabled", &TControl::Enabled, &TControl::SetEnabled),
                       Property("Hint", &TControl::Hint, &TControl::SetHint),
                       Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)},
                      {Event("OnClick", &TControl::OnClick)}, false)
          .Placed("a control must stand inside a form, frame or windowed control",
                  [](TComponent& control, TComponent* enclosing) {
                    auto* parent = dynamic_cast<TWinControl*>(enclosing);
                    if (parent) static_cast<TControl&>(control).SetParent(parent);
                    return parent != nullptr;
                  });
  return record;
}

const ComponentClass& WinControlClass() {
  static const ComponentClass record = Class<TWinControl>(
      "TWinControl", ControlClass, {Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder)},
      {}, false);
  return record;
}
}  // namespace vcl

// ---- TControl ----

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), widgets_(std::make_unique<vcl::ControlWidgets>()) {}

TControl::~TControl() {
  // Leaves the parent's list first, so that its re-alignment no longer sees this control and the
  // siblings take its room. A TWinControl has detached its children by now, so deleting the widget
  // takes no child control's widget along.
  if (parent_) parent_->RemoveControl(this);
  delete widgets_->widget;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  // The old parent closes the gap here and clears parent_, so the new value must be stored after
  // this call.
  if (parent_) parent_->RemoveControl(this);
  parent_ = parent;
  if (!parent_) {
    if (widgets_->widget) widgets_->widget->setParent(nullptr);
    return;
  }
  parent_->InsertControl(this);
  if (widgets_->widget) {
    widgets_->widget->setParent(vcl::ClientWidgetOf(*parent_));
    // Qt hides a widget and moves it to (0, 0) when its parent changes, so the stored bounds and
    // visibility are applied again.
    widgets_->widget->setGeometry(vcl::ToQRect(bounds_));
    widgets_->widget->setVisible(visible_);
  }
  SetFont(*parent_->Font());
  if (align_ != alNone) parent_->AlignControls();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // Negative sizes become 0: SetBounds(10, 20, -5, 30) stores the rectangle from (10, 20) to (10,
  // 50).
  const TRect bounds = Rect(left, top, left + std::max(width, 0), top + std::max(height, 0));
  if (bounds == bounds_) return;
  bounds_ = bounds;
  BoundsChanged();
  // An aligned control cannot keep bounds of its own choice; the parent places it again. When the
  // parent itself made this call, its aligning_ flag ends the nested request at once.
  if (parent_ && align_ != alNone) parent_->AlignControls();
}

void TControl::AdoptBounds(const TRect& bounds) {
  if (bounds == bounds_) return;
  // Children are placed relative to this control, so a mere move leaves them right and only a new
  // size re-aligns them.
  const bool resized = bounds.Width() != bounds_.Width() || bounds.Height() != bounds_.Height();
  bounds_ = bounds;
  if (resized)
    if (auto* self = dynamic_cast<TWinControl*>(this)) self->AlignControls();
}

void TControl::BoundsChanged() {
  if (widgets_->widget) widgets_->widget->setGeometry(vcl::ToQRect(bounds_));
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  // Also needed on a change to alNone: the siblings take the freed room, while this control keeps
  // its last bounds.
  if (parent_) parent_->AlignControls();
}

void TControl::SetCaption(const String& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  CaptionChanged();
}

void TControl::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  ColorChanged();
}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  FontChanged();
}

void TControl::FontChanged() {
  if (widgets_->widget) widgets_->widget->setFont(vcl::ToQFont(font_));
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  VisibleChanged();
  if (parent_ && align_ != alNone) parent_->AlignControls();
}

void TControl::VisibleChanged() {
  // Without a parent the widget would appear as a window of its own; SetParent applies the stored
  // flag later.
  if (widgets_->widget && parent_) widgets_->widget->setVisible(visible_);
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  EnabledChanged();
}

void TControl::EnabledChanged() {
  if (widgets_->widget) widgets_->widget->setEnabled(enabled_);
}

void TControl::SetHint(const String& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  // The text is stored even while ShowHint is off, so the two can be set in either order. Qt shows
  // no tooltip for an empty string.
  if (widgets_->widget) widgets_->widget->setToolTip(showHint_ ? vcl::ToQString(hint_) : QString());
}

void TControl::SetShowHint(bool showHint) {
  if (showHint == showHint_) return;
  showHint_ = showHint;
  if (widgets_->widget) widgets_->widget->setToolTip(showHint_ ? vcl::ToQString(hint_) : QString());
}

void TControl::Click() { vcl::Raise(OnClick, this); }

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  // The children may outlive this control (their owner deletes them later):
  // take their widgets out of ours before ours goes.
  for (TControl* child : controls_) {
    // Clears the link directly, since RemoveControl would erase from the list this loop walks.
    // Owned children are deleted only in ~TComponent, after this control's widget has gone, and
    // must not reach back to it.
    child->parent_ = nullptr;
    if (child->widgets_->widget) child->widgets_->widget->setParent(nullptr);
  }
  controls_.clear();
}

void TWinControl::InsertControl(TControl* control) { controls_.push_back(control); }

void TWinControl::RemoveControl(TControl* control) {
  auto found = std::find(controls_.begin(), controls_.end(), control);
  if (found == controls_.end()) return;
  // Only the list and the link change here; the callers, SetParent and ~TControl, deal with the
  // widget.
  controls_.erase(found);
  control->parent_ = nullptr;
  if (control->Align() != alNone) AlignControls();
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  const int oldWidth = Width(), oldHeight = Height();
  TControl::SetBounds(left, top, width, height);
  // Compares the stored sizes, after clamping, so a pure move or a width of -5 on a control
  // already 0 wide does not re-align.
  if (Width() != oldWidth || Height() != oldHeight) AlignControls();
}

TRect TWinControl::AlignRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }

void TWinControl::AlignControls() {
  // Each SetBounds below can call back into this method through the child; the flag drops such
  // requests instead of recursing.
  if (vcl::ReadingLayout() || aligning_) return;
  aligning_ = true;
  // Each pass cuts its strip off what the earlier ones left. In a 200 x 100 area, an alTop child
  // 20 high gets (0, 0, 200, 20), an alLeft child 50 wide gets (0, 20, 50, 80), and alClient gets
  // (50, 20, 150, 80), as left, top, width, height.
  TRect area = AlignRect();
  auto aligned = [this](TAlign align) {
    // Sorting this copy leaves controls_ in insertion order, which decides ties here and in
    // UpdateTabChain.
    std::vector<TControl*> found;
    for (TControl* control : controls_)
      if (control->Align() == align && control->Visible()) found.push_back(control);
    return found;
  };

  std::vector<TControl*> tops = aligned(alTop);
  std::stable_sort(tops.begin(), tops.end(), [](TControl* a, TControl* b) { return a->Top() < b->Top(); });
  for (TControl* control : tops) {
    control->SetBounds(area.Left, area.Top, area.Width(), control->Height());
    area.Top += control->Height();
  }
  std::vector<TControl*> bottoms = aligned(alBottom);
  // The lowest bottom edge comes first and lands at the very bottom: with area.Bottom at 100,
  // heights 20 and 30 are placed at tops 80 and 50.
  std::stable_sort(bottoms.begin(), bottoms.end(),
                   [](TControl* a, TControl* b) { return a->Top() + a->Height() > b->Top() + b->Height(); });
  for (TControl* control : bottoms) {
    area.Bottom -= control->Height();
    control->SetBounds(area.Left, area.Bottom, area.Width(), control->Height());
  }
  std::vector<TControl*> lefts = aligned(alLeft);
  std::stable_sort(lefts.begin(), lefts.end(),
                   [](TControl* a, TControl* b) { return a->Left() < b->Left(); });
  for (TControl* control : lefts) {
    control->SetBounds(area.Left, area.Top, control->Width(), area.Height());
    area.Left += control->Width();
  }
  std::vector<TControl*> rights = aligned(alRight);
  std::stable_sort(rights.begin(), rights.end(),
                   [](TControl* a, TControl* b) { return a->Left() + a->Width() > b->Left() + b->Width(); });
  for (TControl* control : rights) {
    area.Right -= control->Width();
    control->SetBounds(area.Right, area.Top, control->Width(), area.Height());
  }
  // The area is not reduced here, so several alClient children all get the same rectangle. If the
  // strips used up more than the area, the size comes out as 0, because SetBounds clamps it.
  for (TControl* control : aligned(alClient))
    control->SetBounds(area.Left, area.Top, area.Width(), area.Height());
  aligning_ = false;
}

void TWinControl::SetTabOrder(int tabOrder) {
  tabOrder_ = tabOrder;
  if (Parent()) Parent()->UpdateTabChain();
}

void TWinControl::UpdateTabChain() {
  std::vector<TWinControl*> ordered;
  // Children that are no TWinControl or have no widget are left out, as setTabOrder links two
  // widgets.
  for (TControl* control : controls_)
    if (auto* win = dynamic_cast<TWinControl*>(control); win && vcl::WidgetOf(*win)) ordered.push_back(win);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
  // Links neighbours pair by pair: TabOrder values 2, -1 and 0 sort to -1, 0, 2 and take two
  // calls. A child whose order was never set has -1 and so comes before those numbered from 0.
  for (size_t i = 1; i < ordered.size(); ++i)
    QWidget::setTabOrder(vcl::WidgetOf(*ordered[i - 1]), vcl::WidgetOf(*ordered[i]));
}

void TWinControl::FontChanged() {
  TControl::FontChanged();
  // Overwrites any font a child was given by itself, and a child that is a TWinControl passes it
  // on to its own children.
  for (TControl* control : controls_) control->SetFont(*Font());
}

void TWinControl::SetFocus() {
  if (QWidget* widget = vcl::WidgetOf(*this)) widget->setFocus();
}

bool TWinControl::Focused() const {
  const QWidget* widget = vcl::WidgetOf(*this);
  // A control without a widget counts as not focused, just as SetFocus does nothing for it.
  return widget && widget->hasFocus();
}
