#pragma once
// Private to the layer: the Qt objects behind the public classes,
// and conversions between the layer's values and Qt's (the layer raises its
// events through vcl/Events_p.h). The layer's sources and
// the tests that drive a real widget include it; the window never does.

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cmath>
#include <functional>

#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"

class QAction;
class QMenu;
class QMenuBar;

namespace vcl {

// The widgets behind a control. The control owns its widget; a form places
// its children's widgets in its client area below the menu bar.
struct ControlWidgets {
  QWidget* widget = nullptr;
  QWidget* client = nullptr;  // where children's widgets go; the widget when null

  static ControlWidgets& Of(const TControl& control) { return *control.widgets_; }
};

// The Qt widget behind a control.
inline QWidget* WidgetOf(const TControl& control) { return ControlWidgets::Of(control).widget; }
template <class Widget>
Widget* WidgetAs(const TControl& control) {
  return static_cast<Widget*>(WidgetOf(control));
}
// The widget that the children's widgets are placed in (a form's client area).
inline QWidget* ClientWidgetOf(const TControl& control) {
  const ControlWidgets& widgets = ControlWidgets::Of(control);
  return widgets.client ? widgets.client : widgets.widget;
}
// The layer's control classes create their widget and hand it over once,
// hidden until the control is placed.
inline void SetWidget(TControl& control, QWidget* widget) {
  ControlWidgets::Of(control).widget = widget;
  widget->hide();
}

// The Qt objects behind a menu item: its action, the menu of the items below
// it, and on the root of a main menu the menu bar that its items go to.
struct MenuItemWidgets {
  QAction* action = nullptr;
  QMenu* menu = nullptr;
  QMenuBar* bar = nullptr;

  static MenuItemWidgets& Of(const TMenuItem& item) { return *item.widgets_; }
  static TMenuItem& Root(TMainMenu& menu) { return menu.items_; }
};

// The Qt action behind a menu item; an item with items below it carries a
// QMenu with their actions.
inline QAction* ActionOf(const TMenuItem& item) { return MenuItemWidgets::Of(item).action; }
// The menu bar that shows a main menu's items; a form with this menu places it.
inline QMenuBar* MenuBarOf(TMainMenu& menu) { return MenuItemWidgets::Of(MenuItemWidgets::Root(menu)).bar; }

// The image a canvas draws into; the paint box sizes and shows it.
class CanvasImage : public QImage {
 public:
  using QImage::QImage;

  static CanvasImage& Of(TCanvas& canvas) { return *canvas.image_; }
  // The image's size in logical pixels.
  static QSize LogicalSize(const QImage& image) { return image.deviceIndependentSize().toSize(); }
  // The paint box gave the image a new size or ratio, keeping what fits of
  // the old picture on the background colour.
  static void Resized(TCanvas& canvas, const QColor& background);
};
inline QImage& ImageOf(TCanvas& canvas) { return CanvasImage::Of(canvas); }

// The Qt font a layer font describes: "MS Gothic" and its Japanese name as
// the installed stand-in face, pixel size and styles.
QFont ToQFont(const TFont& font);

// Texts of the layer are bytes; layouts store non-ASCII text as UTF-8.
inline QString ToQString(const String& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline String FromQString(const QString& text) { return text.toUtf8().toStdString(); }

inline QColor ToQColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}
inline TColor FromQColor(const QColor& color) { return RGB(color.red(), color.green(), color.blue()); }

inline QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// Where logical coordinate v begins in device pixels on a surface drawn at
// the given device pixel ratio: logical pixel v covers the device pixels from
// DevicePixel(v) up to, not including, DevicePixel(v + 1), so logical areas
// that meet also meet in device pixels, and a ratio of 1 changes nothing.
inline long long DevicePixel(long long v, double ratio) {
  return ratio == 1.0 ? v : std::llround(static_cast<double>(v) * ratio);
}

// A caption with the classic access-key marks removed: "&&" is "&", a single
// "&" before a letter disappears (for widgets that show no mnemonics).
inline QString StripAccessKeys(const String& caption) {
  String plain;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    plain += caption[i];
  }
  return ToQString(plain);
}

// Shows a configured dialog modally and returns whether it was accepted.
// While a test's hook is set (vcl/Seams_p.h), the dialog is opened instead
// and the hook answers it as a person would; a hook that leaves it open
// cancels it.
template <class Dialog>
bool ExecDialog(Dialog& dialog, const std::function<void(Dialog&)>& testAnswer) {
  if (!testAnswer) return dialog.exec() == QDialog::Accepted;
  dialog.open();
  testAnswer(dialog);
  if (dialog.isVisible()) dialog.reject();
  return dialog.result() == QDialog::Accepted;
}

// The shift state of Qt's modifiers and buttons.
inline TShiftState ShiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState shift;
  if (modifiers & Qt::ShiftModifier) shift.Flags |= ssShift;
  if (modifiers & Qt::AltModifier) shift.Flags |= ssAlt;
  if (modifiers & Qt::ControlModifier) shift.Flags |= ssCtrl;
  if (buttons & Qt::LeftButton) shift.Flags |= ssLeft;
  if (buttons & Qt::RightButton) shift.Flags |= ssRight;
  if (buttons & Qt::MiddleButton) shift.Flags |= ssMiddle;
  return shift;
}

}  // namespace vcl
