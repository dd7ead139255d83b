#include "vcl/Graphics.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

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

namespace {

// Fills a rectangle of device pixels (right column and bottom row excluded),
// clipped to the image.
void FillDevicePixels(QImage& image, long long left, long long top, long long right, long long bottom,
                      QRgb rgb) {
  left = std::max(left, 0LL);
  top = std::max(top, 0LL);
  right = std::min(right, static_cast<long long>(image.width()));
  bottom = std::min(bottom, static_cast<long long>(image.height()));
  for (long long y = top; y < bottom; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
    std::fill(line + left, line + std::max(left, right), rgb);
  }
}

// The same for a rectangle in logical pixels: every device pixel it covers.
void FillPixels(QImage& image, long long left, long long top, long long right, long long bottom, QRgb rgb) {
  const double ratio = image.devicePixelRatio();
  FillDevicePixels(image, vcl::DevicePixel(left, ratio), vcl::DevicePixel(top, ratio),
                   vcl::DevicePixel(right, ratio), vcl::DevicePixel(bottom, ratio), rgb);
}

// Wide enough for the products of a line across the whole coordinate range
// in device pixels.
__extension__ typedef __int128 Wide;

// Steps a line from a to b without b, one pixel along its longer axis,
// rounding the other coordinate to the nearest pixel (halves away from the
// start), and paints a width x width square reaching half up and left at
// each step, leaving out the last leaveOut steps (at least one step is
// painted). Only the steps that can reach [0, majorSize) along the longer
// axis are visited, so a line far outside costs nothing; the pixels painted
// do not depend on the clipping.
template <class Square>
void StepLine(long long ax, long long ay, long long bx, long long by, long long width, long long half,
              long long leaveOut, long long majorSizeX, long long majorSizeY, Square square) {
  const long long dx = bx - ax, dy = by - ay;
  const long long steps = std::max(std::llabs(dx), std::llabs(dy));
  if (steps == 0) return;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const long long majorStart = xMajor ? ax : ay;
  const long long minorStart = xMajor ? ay : ax;
  const long long majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const long long minorDelta = xMajor ? dy : dx;
  const long long minorSign = minorDelta < 0 ? -1 : 1;
  const long long minorAbs = std::llabs(minorDelta);
  const long long majorSize = xMajor ? majorSizeX : majorSizeY;
  const long long count = std::max(steps - leaveOut, 1LL);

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
  last = std::min(last, count - 1);

  if (first > last) return;

  if (minorAbs == 0) {
    // A line along an axis: its squares make up one rectangle.
    const long long from = majorStart + majorSign * first, to = majorStart + majorSign * last;
    const long long low = std::min(from, to) - half, high = std::max(from, to) - half + width;
    const long long across = minorStart - half;
    if (xMajor) {
      square(low, across, high, across + width);
    } else {
      square(across, low, across + width, high);
    }
    return;
  }

  // The minor offset of step i is (2 i minorAbs + steps) / (2 steps), kept
  // as quotient and remainder: each step adds 2 minorAbs <= 2 steps to the
  // numerator, so the quotient grows by at most one.
  const Wide denominator = Wide{2} * steps;
  const Wide numerator = Wide{2} * first * minorAbs + steps;
  long long quotient = static_cast<long long>(numerator / denominator);
  Wide remainder = numerator % denominator;
  const Wide increment = Wide{2} * minorAbs;
  for (long long i = first; i <= last; ++i) {
    const long long major = majorStart + majorSign * i;
    const long long minor = minorStart + minorSign * quotient;
    const long long x = xMajor ? major : minor;
    const long long y = xMajor ? minor : major;
    square(x - half, y - half, x - half + width, y - half + width);
    remainder += increment;
    if (remainder >= denominator) {
      remainder -= denominator;
      ++quotient;
    }
  }
}

// One line from a to b without b with the pen. Above a ratio of 1 a slanted
// line is stepped in device pixels with a square of the pen's width in
// device pixels, so it is as smooth as the device allows and still covers
// just the logical pixels between its ends along its longer axis; a line
// along an axis is stepped in logical pixels, covering exactly the device
// pixels of the logical pixels it covers at a ratio of 1.
void DrawSegment(QImage& image, TPoint a, TPoint b, const TPen& pen) {
  const QRgb rgb = vcl::ToQColor(pen.Color()).rgb();
  const double ratio = image.devicePixelRatio();
  if (ratio == 1.0 || a.x == b.x || a.y == b.y) {
    const auto logicalSize = [ratio](int device) {
      return static_cast<long long>(std::ceil(device / ratio));
    };
    StepLine(a.x, a.y, b.x, b.y, pen.Width(), pen.Width() / 2, 0, logicalSize(image.width()),
             logicalSize(image.height()), [&](long long l, long long t, long long r, long long bottom) {
               FillPixels(image, l, t, r, bottom, rgb);
             });
    return;
  }
  const auto device = [ratio](long long v) { return vcl::DevicePixel(v, ratio); };
  StepLine(device(a.x), device(a.y), device(b.x), device(b.y), std::max(device(pen.Width()), 1LL),
           device(pen.Width() / 2), device(1) - 1, image.width(), image.height(),
           [&](long long l, long long t, long long r, long long bottom) {
             FillDevicePixels(image, l, t, r, bottom, rgb);
           });
}

}  // namespace

TCanvas::TCanvas() : image_(std::make_unique<vcl::CanvasImage>()) {}

TCanvas::~TCanvas() = default;

void TCanvas::Changed() {
  if (changed_) changed_();
}

void TCanvas::Report(TCanvasOperation::Kind kind, std::vector<TPoint> points, String text) const {
  hook_(TCanvasOperation{kind, std::move(points), std::move(text), pen_.Color(), pen_.Width(), pen_.Style(),
                         brush_.Color()});
}

void TCanvas::FillRect(const TRect& rect) {
  if (hook_) Report(TCanvasOperation::FillRect, {Point(rect.Left, rect.Top), Point(rect.Right, rect.Bottom)});
  FillPixels(*image_, rect.Left, rect.Top, rect.Right, rect.Bottom, vcl::ToQColor(brush_.Color()).rgb());
  Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (hook_) Report(TCanvasOperation::Rectangle, {Point(x1, y1), Point(x2, y2)});
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  FillPixels(*image_, x1, y1, x2, y2, vcl::ToQColor(brush_.Color()).rgb());
  const TPoint corners[] = {Point(x1, y1), Point(x2 - 1, y1), Point(x2 - 1, y2 - 1), Point(x1, y2 - 1)};
  for (int i = 0; i < 4; ++i) DrawSegment(*image_, corners[i], corners[(i + 1) % 4], pen_);
  Changed();
}

void TCanvas::MoveTo(int x, int y) {
  if (hook_) Report(TCanvasOperation::MoveTo, {Point(x, y)});
  penPos_ = Point(x, y);
}

void TCanvas::LineTo(int x, int y) {
  if (hook_) Report(TCanvasOperation::LineTo, {Point(x, y)});
  DrawSegment(*image_, penPos_, Point(x, y), pen_);
  penPos_ = Point(x, y);
  Changed();
}

void TCanvas::Polyline(const TPoint* Points, int lastIndex) {
  if (hook_)
    Report(TCanvasOperation::Polyline,
           lastIndex >= 0 ? std::vector<TPoint>(Points, Points + lastIndex + 1) : std::vector<TPoint>());
  for (int i = 0; i < lastIndex; ++i) DrawSegment(*image_, Points[i], Points[i + 1], pen_);
  Changed();
}

namespace {

// The canvas font as text is drawn with it: smoothed, in gray levels only. A
// 12-pixel bold drawn without smoothing fills in the counters of its digits;
// sub-pixel smoothing would fringe the labels with colour.
QFont TextFont(const TFont& font) {
  QFont qfont = vcl::ToQFont(font);
  qfont.setStyleStrategy(
      static_cast<QFont::StyleStrategy>(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
  return qfont;
}

// The extent of a text: in the font's metrics, or without an application
// (no font engine) a cell of half the height per byte.
TSize Extent(const TFont& font, const QFontMetrics* metrics, const String& text) {
  if (!metrics) {
    const int height = font.Height() < 0 ? -font.Height() : font.Height();
    return TSize{static_cast<int>(text.size()) * height / 2, height};
  }
  return TSize{metrics->horizontalAdvance(vcl::ToQString(text)), metrics->height()};
}

}  // namespace

TSize TCanvas::TextExtent(const String& text) {
  if (!QGuiApplication::instance()) return Extent(font_, nullptr, text);
  const QFontMetrics metrics(TextFont(font_));
  return Extent(font_, &metrics, text);
}

void TCanvas::TextOut(int x, int y, const String& text) {
  if (hook_) Report(TCanvasOperation::TextOut, {Point(x, y)}, text);
  // One font serves the extent and the drawing.
  std::optional<QFont> font;
  std::optional<QFontMetrics> metrics;
  if (QGuiApplication::instance()) {
    font = TextFont(font_);
    metrics.emplace(*font);
  }
  const TSize extent = Extent(font_, metrics ? &*metrics : nullptr, text);
  FillPixels(*image_, x, y, static_cast<long long>(x) + extent.cx, static_cast<long long>(y) + extent.cy,
             vcl::ToQColor(brush_.Color()).rgb());
  if (!image_->isNull() && font) {
    // The painter works in logical pixels and renders the glyphs at the
    // image's device pixel ratio.
    QPainter painter(image_.get());
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(*font);
    painter.setPen(vcl::ToQColor(font_.Color()));
    painter.drawText(x, y + metrics->ascent(), vcl::ToQString(text));
  }
  penPos_ = Point(x + extent.cx, y);
  Changed();
}

TColor TCanvas::Pixels(int x, int y) const {
  // A logical pixel covers one or more device pixels; its first (top-left)
  // device pixel stands for it. Fills and lines paint all of them alike, so
  // only smoothed text can read differently at another ratio.
  const double ratio = image_->devicePixelRatio();
  if (x < 0 || y < 0 || vcl::DevicePixel(x + 1LL, ratio) > image_->width() ||
      vcl::DevicePixel(y + 1LL, ratio) > image_->height())
    return clBlack;
  return vcl::FromQColor(QColor(image_->pixel(static_cast<int>(vcl::DevicePixel(x, ratio)),
                                              static_cast<int>(vcl::DevicePixel(y, ratio)))));
}
