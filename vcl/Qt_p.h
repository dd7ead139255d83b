#pragma once
// Private to the layer: conversions between the layer's values and Qt's, and
// the one way the layer raises an event (inside the application's guard).

#include <QColor>
#include <QRect>
#include <QString>

#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Layout_p.h"

namespace vcl {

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

// A caption with the classic access-key marks removed: "&&" is "&", a single
// "&" before a letter disappears (for widgets that show no mnemonics).
QString StripAccessKeys(const String& caption);

// Raises a notify event inside the application's guard; nothing when unset
// or while a layout is read (setting a property there is not a change).
inline void Raise(const TNotifyEvent& event, TObject* sender) {
  if (!event || ReadingLayout()) return;
  Application->Guard([&] { event(sender); });
}

}  // namespace vcl
