#include "vcl/ExtCtrls.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>

#include "vcl/ComponentClass_p.h"
#include "vcl/Events_p.h"
#include "vcl/Qt_p.h"

namespace {

// A widget that reports a left click (press and release inside it).
class ClickableWidget : public QWidget {
 public:
  std::function<void()> clicked;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked)
      clicked();
  }
};

class PanelWidget : public ClickableWidget {
 public:
  explicit PanelWidget(TPanel* panel) : panel_(panel) { setAttribute(Qt::WA_OpaquePaintEvent); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), vcl::ToQColor(panel_->Color()));
    QRect frame = rect();
    auto bevel = [&](TBevelCut cut) {
      if (cut == bvNone) return;
      const QColor light = vcl::ToQColor(clBtnHighlight), dark = vcl::ToQColor(clBtnShadow);
      const QColor topLeft = cut == bvRaised ? light : dark, bottomRight = cut == bvRaised ? dark : light;
      for (int i = 0; i < panel_->BevelWidth() && frame.width() > 0 && frame.height() > 0; ++i) {
        if (cut != bvSpace) {
          painter.fillRect(QRect(frame.left(), frame.top(), frame.width(), 1), topLeft);
          painter.fillRect(QRect(frame.left(), frame.top(), 1, frame.height()), topLeft);
          painter.fillRect(QRect(frame.left(), frame.bottom(), frame.width(), 1), bottomRight);
          painter.fillRect(QRect(frame.right(), frame.top(), 1, frame.height()), bottomRight);
        }
        frame.adjust(1, 1, -1, -1);
      }
    };
    bevel(panel_->BevelOuter());
    bevel(panel_->BevelInner());
    if (!panel_->Caption().empty()) {
      painter.setPen(vcl::ToQColor(panel_->Font()->Color()));
      painter.drawText(frame, Qt::AlignCenter, vcl::StripAccessKeys(panel_->Caption()));
    }
  }

 private:
  TPanel* panel_;
};

// The virtual key code of a Qt key, 0 for a key without one.
std::uint16_t VirtualKey(int key, Qt::KeyboardModifiers modifiers) {
  const bool keypad = (modifiers & Qt::KeypadModifier) != 0;
  if (key >= Qt::Key_A && key <= Qt::Key_Z)
    return static_cast<std::uint16_t>(key);  // Qt's codes are the ASCII capitals
  switch (key) {
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Plus:
      return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Equal:
      return VK_OEM_PLUS;
    case Qt::Key_Minus:
      return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Underscore:
      return VK_OEM_MINUS;
    default:
      return 0;
  }
}

bool MouseButton(Qt::MouseButton button, TMouseButton& out) {
  switch (button) {
    case Qt::LeftButton:
      out = mbLeft;
      return true;
    case Qt::RightButton:
      out = mbRight;
      return true;
    case Qt::MiddleButton:
      out = mbMiddle;
      return true;
    default:
      return false;
  }
}

// Gives the image width x height logical pixels at the ratio; what was drawn
// stays where it fits (scaled to the new ratio) until the next drawing.
// Returns whether the image changed.
bool FitImage(QImage& image, int width, int height, double ratio, const QColor& background) {
  const long long deviceWidth = vcl::DevicePixel(width, ratio),
                  deviceHeight = vcl::DevicePixel(height, ratio);
  if (image.width() == deviceWidth && image.height() == deviceHeight && image.devicePixelRatio() == ratio)
    return false;
  QImage resized(static_cast<int>(deviceWidth), static_cast<int>(deviceHeight), QImage::Format_RGB32);
  if (!resized.isNull()) {
    resized.setDevicePixelRatio(ratio);
    resized.fill(background);
    if (!image.isNull()) {
      QPainter painter(&resized);
      painter.drawImage(QPoint(0, 0), image);
    }
  }
  image = std::move(resized);
  return true;
}

// The logical pixel that holds a pointer position. At a fractional screen
// scale a position falls between logical pixels; rounding it would give two
// device pixels of one logical pixel to two neighbours, so it is floored.
QPoint LogicalPixel(const QPointF& position) {
  return QPoint(static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y())));
}

// Shows the canvas image and raises the box's input events. Opaque, so that
// Qt never paints what lies beneath it (the form) when the box repaints.
// A tooltip (the box's hint) on screen follows every change of the hint and
// goes when the pointer leaves the box.
class PaintBoxWidget : public ClickableWidget {
 public:
  PaintBoxWidget(TPaintBox* box, TCanvas* canvas, std::function<void()> painted)
      : box_(box), canvas_(canvas), painted_(std::move(painted)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
  }

  // Brings the image to the box's size at the screen's device pixel ratio
  // (before the box is shown, that of the screen it will show on).
  void Fit() {
    const QColor background = vcl::ToQColor(box_->Color());
    if (FitImage(vcl::ImageOf(*canvas_), box_->Width(), box_->Height(), devicePixelRatioF(), background))
      vcl::CanvasImage::Resized(*canvas_, background);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The window may have moved to a screen of another ratio.
    Fit();
    // OnPaint draws first, so that the image is copied to the screen once
    // with what it drew.
    painted_();
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(QPoint(0, 0), vcl::ImageOf(*canvas_));
  }

  bool event(QEvent* event) override {
    if (event->type() == QEvent::ToolTipChange && QToolTip::isVisible() && underMouse()) {
      // Qt leaves a shown tooltip as it is when the text changes.
      if (toolTip().isEmpty())
        QToolTip::hideText();
      else
        QToolTip::showText(mapToGlobal(pointer_), toolTip(), this);
    }
    return ClickableWidget::event(event);
  }
  void leaveEvent(QEvent* event) override {
    QToolTip::hideText();
    ClickableWidget::leaveEvent(event);
  }

  void mousePressEvent(QMouseEvent* event) override { Pressed(event, 0); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { Pressed(event, ssDouble); }
  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint at = LogicalPixel(event->position());
    pointer_ = at;
    vcl::Raise(box_->OnMouseMove, box_, vcl::ShiftState(event->modifiers(), event->buttons()), at.x(),
               at.y());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    ClickableWidget::mouseReleaseEvent(event);
    TMouseButton button;
    if (!MouseButton(event->button(), button)) return;
    const QPoint at = LogicalPixel(event->position());
    vcl::Raise(box_->OnMouseUp, box_, button, vcl::ShiftState(event->modifiers(), event->buttons()), at.x(),
               at.y());
  }
  void wheelEvent(QWheelEvent* event) override {
    bool handled = false;
    const QPoint at = LogicalPixel(event->position());
    vcl::Raise(box_->OnMouseWheel, box_, vcl::ShiftState(event->modifiers(), event->buttons()),
               event->angleDelta().y(), Point(at.x(), at.y()), handled);
    event->setAccepted(handled);
  }
  void keyPressEvent(QKeyEvent* event) override {
    const std::uint16_t code = VirtualKey(event->key(), event->modifiers());
    std::uint16_t key = code;
    if (code != 0) vcl::Raise(box_->OnKeyDown, box_, key, vcl::ShiftState(event->modifiers(), Qt::NoButton));
    event->setAccepted(code != 0 && key == 0);
  }

 private:
  void Pressed(QMouseEvent* event, unsigned extra) {
    TMouseButton button;
    if (!MouseButton(event->button(), button)) return;
    TShiftState shift = vcl::ShiftState(event->modifiers(), event->buttons());
    shift.Flags |= extra;
    const QPoint at = LogicalPixel(event->position());
    pointer_ = at;
    vcl::Raise(box_->OnMouseDown, box_, button, shift, at.x(), at.y());
  }

  TPaintBox* box_;
  TCanvas* canvas_;
  std::function<void()> painted_;
  QPoint pointer_;  // where the pointer was last seen over the box
};

}  // namespace

namespace vcl {
class TimerClock : public QTimer {};

// A one-shot timer that keeps when the last frame began.
class FrameClock : public QTimer {
 public:
  QElapsedTimer lastFrame;
};
}  // namespace vcl

// ---- TPanel ----

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) {
  auto* widget = new PanelWidget(this);
  widget->clicked = [this] { Click(); };
  vcl::SetWidget(*this, widget);
}

void TPanel::SetBevelOuter(TBevelCut bevel) {
  if (bevel == bevelOuter_) return;
  bevelOuter_ = bevel;
  vcl::WidgetOf(*this)->update();
  AlignControls();
}

void TPanel::SetBevelInner(TBevelCut bevel) {
  if (bevel == bevelInner_) return;
  bevelInner_ = bevel;
  vcl::WidgetOf(*this)->update();
  AlignControls();
}

void TPanel::SetBevelWidth(int width) {
  if (width < 1) width = 1;
  if (width == bevelWidth_) return;
  bevelWidth_ = width;
  vcl::WidgetOf(*this)->update();
  AlignControls();
}

TRect TPanel::AlignRect() const {
  const int inset = (bevelOuter_ != bvNone ? bevelWidth_ : 0) + (bevelInner_ != bvNone ? bevelWidth_ : 0);
  return Rect(inset, inset, ClientWidth() - inset, ClientHeight() - inset);
}

void TPanel::CaptionChanged() { vcl::WidgetOf(*this)->update(); }
void TPanel::ColorChanged() { vcl::WidgetOf(*this)->update(); }

// ---- TPaintBox ----

TPaintBox::TPaintBox(TComponent* AOwner) : TControl(AOwner), frame_(new vcl::FrameClock()) {
  frame_->setSingleShot(true);
  frame_->setTimerType(Qt::PreciseTimer);
  QObject::connect(frame_, &QTimer::timeout, frame_, [this] {
    frame_->lastFrame.start();
    vcl::Raise(OnFrame, this);
  });
  auto* widget = new PaintBoxWidget(this, &canvas_, [this] {
    // Drawing from OnPaint shows in this same paint; it must not ask for
    // another one.
    std::function<void()> changed = std::move(canvas_.changed_);
    canvas_.changed_ = nullptr;
    vcl::Raise(OnPaint, this);
    canvas_.changed_ = std::move(changed);
  });
  widget->clicked = [this] { Click(); };
  vcl::SetWidget(*this, widget);
  canvas_.changed_ = [widget] { widget->update(); };
  canvas_.Font()->Assign(*Font());
}

TPaintBox::~TPaintBox() {
  canvas_.changed_ = nullptr;
  delete frame_;
}

void TPaintBox::RequestFrame() {
  if (frame_->isActive() || !QCoreApplication::instance()) return;
  const QScreen* screen = vcl::WidgetOf(*this)->screen();
  const double rate = screen && screen->refreshRate() > 0 ? screen->refreshRate() : 60.0;
  const double interval = 1000.0 / rate;
  const double since =
      frame_->lastFrame.isValid() ? static_cast<double>(frame_->lastFrame.nsecsElapsed()) / 1e6 : interval;
  frame_->start(since >= interval ? 0 : static_cast<int>(std::ceil(interval - since)));
}

bool TPaintBox::FramePending() const { return frame_->isActive(); }

void TPaintBox::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
  static_cast<PaintBoxWidget*>(vcl::WidgetOf(*this))->Fit();
}

void TPaintBox::SetFocus() { vcl::WidgetOf(*this)->setFocus(); }

void TPaintBox::FontChanged() {
  TControl::FontChanged();
  canvas_.Font()->Assign(*Font());
}

// ---- TTimer ----

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), timer_(new vcl::TimerClock()) {
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_, &QTimer::timeout, timer_, [this] { vcl::Raise(OnTimer, this); });
  Restart();
}

TTimer::~TTimer() { delete timer_; }

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Restart();
}

void TTimer::SetInterval(unsigned milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  Restart();
}

void TTimer::Restart() {
  if (enabled_ && interval_ > 0 && QCoreApplication::instance())
    timer_->start(static_cast<int>(std::min(interval_, 0x7FFFFFFFu)));
  else
    timer_->stop();
}

namespace vcl {
const ComponentClass& PanelClass() {
  static const EnumNames bevelNames = {
      {"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}, {"bvSpace", bvSpace}};
  static const ComponentClass record =
      Class<TPanel>("TPanel", WinControlClass,
                    {Property("BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter, bevelNames),
                     Property("BevelInner", &TPanel::BevelInner, &TPanel::SetBevelInner, bevelNames),
                     Property("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth)});
  return record;
}
const ComponentClass& PaintBoxClass() {
  static const ComponentClass record = Class<TPaintBox>(
      "TPaintBox", ControlClass, {},
      {Event("OnPaint", &TPaintBox::OnPaint), Event("OnMouseDown", &TPaintBox::OnMouseDown),
       Event("OnMouseMove", &TPaintBox::OnMouseMove), Event("OnMouseUp", &TPaintBox::OnMouseUp),
       Event("OnMouseWheel", &TPaintBox::OnMouseWheel), Event("OnKeyDown", &TPaintBox::OnKeyDown),
       Event("OnFrame", &TPaintBox::OnFrame)});
  return record;
}
const ComponentClass& TimerClass() {
  static const ComponentClass record =
      Class<TTimer>("TTimer", BaseComponentClass,
                    {Property("Interval", PropertyKind::Count, &TTimer::Interval, &TTimer::SetInterval),
                     Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled)},
                    {Event("OnTimer", &TTimer::OnTimer)});
  return record;
}
}  // namespace vcl
