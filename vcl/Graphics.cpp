#include "vcl/Graphics.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cstdlib>

#include "vcl/ComponentClass_p.h"
#include "vcl/Qt_p.h"

namespace {

// The classic desktop's system colours, used when no Qt palette is at hand.
TColor ClassicSystemColor(int index) {
  switch (index) {
    case 5:
      return clWhite;  // window
    case 8:
      return clBlack;  // window text
    case 13:
      return RGB(0, 120, 215);  // highlight
    case 14:
      return clWhite;  // highlight text
    case 15:
      return RGB(240, 240, 240);  // button face
    case 16:
      return RGB(160, 160, 160);  // button shadow
    case 18:
      return clBlack;  // button text
    case 20:
      return clWhite;  // button highlight
    default:
      return RGB(240, 240, 240);
  }
}

}  // namespace

TColor ColorToRGB(TColor color) {
  if ((static_cast<std::uint32_t>(color) & 0xFF000000u) != static_cast<std::uint32_t>(clSystemColor))
    return color & 0x00FFFFFF;
  const int index = color & 0xFF;
  if (!QGuiApplication::instance()) return ClassicSystemColor(index);
  const QPalette palette = QGuiApplication::palette();
  QPalette::ColorRole role;
  switch (index) {
    case 5:
      role = QPalette::Base;
      break;
    case 8:
      role = QPalette::WindowText;
      break;
    case 13:
      role = QPalette::Highlight;
      break;
    case 14:
      role = QPalette::HighlightedText;
      break;
    case 15:
      role = QPalette::Window;
      break;
    case 16:
      role = QPalette::Dark;
      break;
    case 18:
      role = QPalette::ButtonText;
      break;
    case 20:
      role = QPalette::Light;
      break;
    default:
      return ClassicSystemColor(index);
  }
  return vcl::FromQColor(palette.color(QPalette::Active, role));
}

namespace vcl {

const EnumNames& ColorNames() {
  static const EnumNames names = {{"clBlack", clBlack},
                                  {"clMaroon", clMaroon},
                                  {"clGreen", clGreen},
                                  {"clNavy", clNavy},
                                  {"clGray", clGray},
                                  {"clSilver", clSilver},
                                  {"clRed", clRed},
                                  {"clLime", clLime},
                                  {"clYellow", clYellow},
                                  {"clBlue", clBlue},
                                  {"clFuchsia", clFuchsia},
                                  {"clAqua", clAqua},
                                  {"clWhite", clWhite},
                                  {"clWindowText", clWindowText},
                                  {"clBtnFace", clBtnFace},
                                  {"clWindow", clSystemColor | 5},
                                  {"clBtnShadow", clSystemColor | 16},
                                  {"clBtnHighlight", clSystemColor | 20},
                                  {"clHighlight", clSystemColor | 13},
                                  {"clHighlightText", clSystemColor | 14},
                                  {"clBtnText", clSystemColor | 18}};
  return names;
}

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

QFont vcl::ToQFont(const TFont& layerFont) {
  // The layouts name the classic Japanese gothic face, in English or in
  // Japanese; IPAGothic is its installed stand-in, and so for any face that
  // is not installed. Without it, any monospace face will do.
  static const char* const kGothicNames[] = {
      "MS Gothic", "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"};
  QFont font;
  QString family = vcl::ToQString(layerFont.Name());
  if (QGuiApplication::instance()) {
    const bool gothic = std::find(std::begin(kGothicNames), std::end(kGothicNames), layerFont.Name()) !=
                        std::end(kGothicNames);
    if (gothic || !QFontDatabase::hasFamily(family)) {
      family = QFontDatabase::hasFamily("IPAGothic")
                   ? QString("IPAGothic")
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

namespace {

void FillPixels(QImage& image, long long left, long long top, long long right, long long bottom, QRgb rgb) {
  left = std::max(left, 0LL);
  top = std::max(top, 0LL);
  right = std::min(right, static_cast<long long>(image.width()));
  bottom = std::min(bottom, static_cast<long long>(image.height()));
  for (long long y = top; y < bottom; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
    std::fill(line + left, line + std::max(left, right), rgb);
  }
}

// The on/off runs of the classic cosmetic pen styles, in pixels.
const std::vector<int>& DashPattern(TPenStyle style) {
  static const std::vector<int> solid, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
      dashDotDot{9, 3, 3, 3, 3, 3};
  switch (style) {
    case psDash:
      return dash;
    case psDot:
      return dot;
    case psDashDot:
      return dashDot;
    case psDashDotDot:
      return dashDotDot;
    default:
      return solid;
  }
}

bool PatternOn(const std::vector<int>& pattern, long long step) {
  if (pattern.empty()) return true;
  long long total = 0;
  for (int run : pattern) total += run;
  long long at = step % total;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (at < pattern[i]) return i % 2 == 0;
    at -= pattern[i];
  }
  return true;
}

// One line from a to b without b. Only the steps that can reach the image
// are visited, so a line far outside it costs nothing; the pixels drawn do
// not depend on the clipping.
void DrawSegment(QImage& image, TPoint a, TPoint b, const TPen& pen) {
  if (pen.Style() == psClear) return;
  const long long dx = static_cast<long long>(b.x) - a.x;
  const long long dy = static_cast<long long>(b.y) - a.y;
  const long long steps = std::max(std::llabs(dx), std::llabs(dy));
  if (steps == 0) return;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const long long majorStart = xMajor ? a.x : a.y;
  const long long minorStart = xMajor ? a.y : a.x;
  const long long majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const long long minorDelta = xMajor ? dy : dx;
  const long long minorSign = minorDelta < 0 ? -1 : 1;
  const long long minorAbs = std::llabs(minorDelta);
  const long long width = pen.Width();
  const long long half = width / 2;
  const long long majorSize = xMajor ? image.width() : image.height();

  // Steps whose square can touch [0, majorSize) along the major axis.
  const long long lo = -width, hi = majorSize + width;
  long long first, last;  // inclusive range of i
  if (majorSign > 0) {
    first = lo - majorStart;
    last = hi - majorStart;
  } else {
    first = majorStart - hi;
    last = majorStart - lo;
  }
  first = std::max(first, 0LL);
  last = std::min(last, steps - 1);

  const QRgb rgb = vcl::ToQColor(pen.Color()).rgb();
  const std::vector<int>& pattern = DashPattern(pen.Style());
  for (long long i = first; i <= last; ++i) {
    if (!PatternOn(pattern, i)) continue;
    const long long major = majorStart + majorSign * i;
    const long long minor = minorStart + minorSign * ((2 * i * minorAbs + steps) / (2 * steps));
    const long long x = xMajor ? major : minor;
    const long long y = xMajor ? minor : major;
    FillPixels(image, x - half, y - half, x - half + width, y - half + width, rgb);
  }
}

}  // namespace

TCanvas::TCanvas() : image_(std::make_unique<vcl::CanvasImage>()) {}

TCanvas::~TCanvas() = default;

void TCanvas::Changed() {
  if (changed_) changed_();
}

TCanvasOperation TCanvas::MakeOperation(TCanvasOperation::Kind kind) const {
  return TCanvasOperation{kind, {}, {}, pen_.Color(), pen_.Width(), pen_.Style(), brush_.Color()};
}

void TCanvas::Notify(const TCanvasOperation& operation) {
  if (hook_) hook_(operation);
}

void TCanvas::FillRect(const TRect& rect) {
  TCanvasOperation operation = MakeOperation(TCanvasOperation::FillRect);
  operation.points = {Point(rect.Left, rect.Top), Point(rect.Right, rect.Bottom)};
  Notify(operation);
  if (brush_.Style() == bsClear) return;
  FillPixels(*image_, rect.Left, rect.Top, rect.Right, rect.Bottom, vcl::ToQColor(brush_.Color()).rgb());
  Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  TCanvasOperation operation = MakeOperation(TCanvasOperation::Rectangle);
  operation.points = {Point(x1, y1), Point(x2, y2)};
  Notify(operation);
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (brush_.Style() == bsSolid) FillPixels(*image_, x1, y1, x2, y2, vcl::ToQColor(brush_.Color()).rgb());
  const TPoint corners[] = {Point(x1, y1), Point(x2 - 1, y1), Point(x2 - 1, y2 - 1), Point(x1, y2 - 1)};
  for (int i = 0; i < 4; ++i) DrawSegment(*image_, corners[i], corners[(i + 1) % 4], pen_);
  Changed();
}

void TCanvas::MoveTo(int x, int y) {
  TCanvasOperation operation = MakeOperation(TCanvasOperation::MoveTo);
  operation.points = {Point(x, y)};
  Notify(operation);
  penPos_ = Point(x, y);
}

void TCanvas::LineTo(int x, int y) {
  TCanvasOperation operation = MakeOperation(TCanvasOperation::LineTo);
  operation.points = {Point(x, y)};
  Notify(operation);
  DrawSegment(*image_, penPos_, Point(x, y), pen_);
  penPos_ = Point(x, y);
  Changed();
}

void TCanvas::Polyline(const TPoint* Points, int lastIndex) {
  TCanvasOperation operation = MakeOperation(TCanvasOperation::Polyline);
  if (lastIndex >= 0) operation.points.assign(Points, Points + lastIndex + 1);
  Notify(operation);
  for (int i = 0; i < lastIndex; ++i) DrawSegment(*image_, Points[i], Points[i + 1], pen_);
  Changed();
}

TSize TCanvas::TextExtent(const String& text) {
  if (!QGuiApplication::instance()) {
    // No font engine without an application: a cell of half the height per byte.
    const int height = font_.Height() < 0 ? -font_.Height() : font_.Height();
    return TSize{static_cast<int>(text.size()) * height / 2, height};
  }
  QFont font = vcl::ToQFont(font_);
  font.setStyleStrategy(QFont::NoAntialias);
  const QFontMetrics metrics(font);
  return TSize{metrics.horizontalAdvance(vcl::ToQString(text)), metrics.height()};
}

void TCanvas::TextOut(int x, int y, const String& text) {
  TCanvasOperation operation = MakeOperation(TCanvasOperation::TextOut);
  operation.points = {Point(x, y)};
  operation.text = text;
  Notify(operation);
  const TSize extent = TextExtent(text);
  if (brush_.Style() == bsSolid)
    FillPixels(*image_, x, y, static_cast<long long>(x) + extent.cx, static_cast<long long>(y) + extent.cy,
               vcl::ToQColor(brush_.Color()).rgb());
  if (!image_->isNull() && QGuiApplication::instance()) {
    QFont font = vcl::ToQFont(font_);
    font.setStyleStrategy(QFont::NoAntialias);
    QPainter painter(image_.get());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(vcl::ToQColor(font_.Color()));
    painter.drawText(x, y + QFontMetrics(font).ascent(), vcl::ToQString(text));
  }
  penPos_ = Point(x + extent.cx, y);
  Changed();
}

TColor TCanvas::Pixels(int x, int y) const {
  if (!image_->valid(x, y)) return clBlack;
  return vcl::FromQColor(QColor(image_->pixel(x, y)));
}
