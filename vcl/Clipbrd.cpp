/*
 * Exchanges UTF-8 text with Qt's system clipboard through one shared, stateless object, created at
 * the first Clipboard() call.
 */
#include "vcl/Clipbrd.h"

#include <QClipboard>
#include <QGuiApplication>

String TClipboard::AsText() const { return QGuiApplication::clipboard()->text().toStdString(); }

void TClipboard::SetAsText(const String& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}
