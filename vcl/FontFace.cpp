// The layer's font as a Qt font: the stand-in face for the layouts' gothic
// face, the pixel size and the styles; and the names of the font fields'
// values in the layouts.

#include <QFontDatabase>
#include <QGuiApplication>
#include <algorithm>

#include "vcl/ComponentClass_p.h"
#include "vcl/Qt_p.h"

QFont vcl::ToQFont(const TFont& layerFont) {
  // The layouts name the classic Japanese gothic face, in English or in
  // Japanese. Its stand-in is BIZ UDGothic: monospaced like it, with the same
  // 12-pixel cell at a height of -12, a plain zero and a true bold. A face
  // that is not installed gets the same stand-in; without it, any monospace
  // face will do.
  static const char* const kGothicNames[] = {
      "MS Gothic", "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"};
  static const char kStandIn[] = "BIZ UDGothic";
  QFont font;
  QString family = vcl::ToQString(layerFont.Name());
  if (QGuiApplication::instance()) {
    const bool gothic = std::find(std::begin(kGothicNames), std::end(kGothicNames), layerFont.Name()) !=
                        std::end(kGothicNames);
    if (gothic || !QFontDatabase::hasFamily(family)) {
      family = QFontDatabase::hasFamily(kStandIn)
                   ? QString(kStandIn)
                   : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }
  }
  font.setFamily(family);
  font.setStyleHint(QFont::TypeWriter);
  const int pixels = layerFont.Height() < 0 ? -layerFont.Height() : layerFont.Height();
  font.setPixelSize(pixels > 0 ? pixels : 12);
  font.setBold((layerFont.Style() & fsBold) != 0);
  font.setItalic((layerFont.Style() & fsItalic) != 0);
  font.setUnderline((layerFont.Style() & fsUnderline) != 0);
  font.setStrikeOut((layerFont.Style() & fsStrikeOut) != 0);
  return font;
}

namespace vcl {

const EnumNames& FontStyleNames() {
  static const EnumNames names = {
      {"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};
  return names;
}

const EnumNames& CharsetNames() {
  static const EnumNames names = {
      {"DEFAULT_CHARSET", DEFAULT_CHARSET}, {"ANSI_CHARSET", 0}, {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET}};
  return names;
}

}  // namespace vcl
