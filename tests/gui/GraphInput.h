#pragma once
// Qt input events for the graph and the window, sent to the real widgets as
// the platform would deliver them: the pointer pressed, moved and released
// on the paint box, the wheel turned over it, a key, a tooltip request, and
// files dragged from a file manager and dropped on the window.

#include <QApplication>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <string>
#include <vector>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Qt_p.h"

namespace GraphInput {

inline void Mouse(TPaintBox* box, QEvent::Type type, int x, int y, Qt::MouseButton button,
                  Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* widget = vcl::WidgetOf(*box);
  const QPointF at(x, y);
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, modifiers);
  QApplication::sendEvent(widget, &event);
}

// A drag with the left button from (x0, y) through each x to the last one.
inline void Drag(TPaintBox* box, int x0, int y, const std::vector<int>& xs) {
  Mouse(box, QEvent::MouseButtonPress, x0, y, Qt::LeftButton, Qt::LeftButton);
  for (int x : xs) Mouse(box, QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton);
  Mouse(box, QEvent::MouseButtonRelease, xs.empty() ? x0 : xs.back(), y, Qt::LeftButton, Qt::NoButton);
}

// The pointer moved to (x, y) with no button held.
inline void Hover(TPaintBox* box, int x, int y) {
  Mouse(box, QEvent::MouseMove, x, y, Qt::NoButton, Qt::NoButton);
}

// delta: 120 per notch, positive away from the user (zooming in).
inline bool Wheel(TPaintBox* box, int x, int y, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* widget = vcl::WidgetOf(*box);
  const QPointF at(x, y);
  QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
  return event.isAccepted();
}

inline void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(widget, &press);
}

// Asks the paint box for its tooltip at (x, y), as Qt does when the pointer
// rests there.
inline void RequestTooltip(TPaintBox* box, int x, int y) {
  QWidget* widget = vcl::WidgetOf(*box);
  QHelpEvent help(QEvent::ToolTip, QPoint(x, y), widget->mapToGlobal(QPoint(x, y)));
  QApplication::sendEvent(widget, &help);
}

// What a drag and drop of files on a window told the dragging program.
struct DropAnswer {
  bool dragAccepted = false;  // while the drag was over the window
  bool dropAccepted = false;  // at the drop itself
};

// Drags the files (as a text/uri-list) over the form's window and drops
// them; returns the window's answers, before anything else runs.
inline DropAnswer DropFiles(TForm* form, const std::vector<std::string>& paths) {
  QList<QUrl> urls;
  for (const std::string& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
  QMimeData data;
  data.setUrls(urls);
  QWidget* window = vcl::WidgetOf(*form)->window();
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &enter);
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &drop);
  return {enter.isAccepted(), drop.isAccepted()};
}

// Drags the files over the window and drops them at (x, y) of control, the
// way the window system hands a drag to the window: Qt gives it to the
// widget there that takes drops, or else to the nearest parent that does.
// True when the drag was accepted.
inline bool DropFilesOn(TControl* control, int x, int y, const std::vector<std::string>& paths) {
  QList<QUrl> urls;
  for (const std::string& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
  QMimeData data;
  data.setUrls(urls);
  // File managers offer the names as plain text too.
  data.setText(QUrl::toStringList(urls).join('\n'));
  QWidget* widget = vcl::WidgetOf(*control);
  QWindow* window = widget->window()->windowHandle();
  const QPoint at = widget->mapTo(widget->window(), QPoint(x, y));
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &move);
  if (!move.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &drop);
  return true;
}

}  // namespace GraphInput
