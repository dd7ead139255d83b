#include "vcl/Graphics.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "vcl/CanvasRecord_p.h"
#include "vcl/Qt_p.h"
#include "vcl/Raster_p.h"

// The canvas font as text is drawn with it, resolved once: smoothed, in gray
// levels only (a 12-pixel bold drawn without smoothing fills in the counters
// of its digits; sub-pixel smoothing would fringe the labels with colour),
// and its metrics. Resolving a face goes through the font database, far
// dearer than drawing a label, so the canvas keeps it while the font's face,
// size and styles stay as they were.
class vcl::CanvasFont {
 public:
  explicit CanvasFont(const TFont& font) : font_(font), qfont_(Resolve(font)), metrics_(qfont_) {}

  bool Serves(const TFont& font) const {
    return font.Name() == font_.Name() && font.Height() == font_.Height() && font.Style() == font_.Style() &&
           font.Charset() == font_.Charset();
  }
  const QFont& Font() const { return qfont_; }
  const QFontMetrics& Metrics() const { return metrics_; }

 private:
  static QFont Resolve(const TFont& font) {
    QFont qfont = vcl::ToQFont(font);
    qfont.setStyleStrategy(
        static_cast<QFont::StyleStrategy>(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    return qfont;
  }

  TFont font_;
  QFont qfont_;
  QFontMetrics metrics_;
};

namespace {
// The canvas's pen as the rasteriser draws with it, for the lines of one call.
vcl::LinePen LinePenOf(QImage& image, const TPen& pen, const TRect* clip) {
  return vcl::LinePen(image, pen.Width(), vcl::ToQColor(pen.Color()).rgb(), clip);
}
}  // namespace

TCanvas::TCanvas()
    : image_(std::make_unique<vcl::CanvasImage>()), record_(std::make_unique<vcl::CanvasRecord>()) {}

TCanvas::~TCanvas() = default;

void TCanvas::Changed() {
  if (changed_) changed_();
}

void TCanvas::Report(TCanvasOperation::Kind kind, std::vector<TPoint> points, String text) const {
  hook_(TCanvasOperation{kind, std::move(points), std::move(text), pen_.Color(), pen_.Width(), pen_.Style(),
                         brush_.Color(), clipped_, clip_});
}

vcl::RecordedOperation& TCanvas::Record(TCanvasOperation::Kind kind, const TPoint* first,
                                        const TPoint* last) {
  vcl::RecordedOperation& operation = record_->Add(kind);
  operation.points.assign(first, last);
  operation.pen = vcl::ToQColor(pen_.Color()).rgb();
  operation.penWidth = pen_.Width();
  operation.brush = vcl::ToQColor(brush_.Color()).rgb();
  operation.clipped = clipped_;
  operation.clip = clip_;
  return operation;
}

void TCanvas::FillRect(const TRect& rect) {
  if (hook_) Report(TCanvasOperation::FillRect, {Point(rect.Left, rect.Top), Point(rect.Right, rect.Bottom)});
  const QRgb brush = vcl::ToQColor(brush_.Color()).rgb();
  vcl::FillPixels(*image_, rect.Left, rect.Top, rect.Right, rect.Bottom, brush, Clip());
  // A fill of the whole image is a new picture: what was drawn before it no
  // longer shows.
  const QSize size = vcl::CanvasImage::LogicalSize(*image_);
  if (!clipped_ && rect.Left <= 0 && rect.Top <= 0 && rect.Right >= size.width() &&
      rect.Bottom >= size.height())
    record_->Start(brush, size.width(), size.height());
  const TPoint corners[] = {Point(rect.Left, rect.Top), Point(rect.Right, rect.Bottom)};
  Record(TCanvasOperation::FillRect, corners, corners + 2);
  Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (hook_) Report(TCanvasOperation::Rectangle, {Point(x1, y1), Point(x2, y2)});
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  vcl::FillPixels(*image_, x1, y1, x2, y2, vcl::ToQColor(brush_.Color()).rgb(), Clip());
  const TPoint corners[] = {Point(x1, y1), Point(x2 - 1, y1), Point(x2 - 1, y2 - 1), Point(x1, y2 - 1)};
  vcl::LinePen line = LinePenOf(*image_, pen_, Clip());
  for (int i = 0; i < 4; ++i) line.Line(corners[i], corners[(i + 1) % 4]);
  const TPoint extent[] = {Point(x1, y1), Point(x2, y2)};
  Record(TCanvasOperation::Rectangle, extent, extent + 2);
  Changed();
}

void TCanvas::MoveTo(int x, int y) {
  if (hook_) Report(TCanvasOperation::MoveTo, {Point(x, y)});
  penPos_ = Point(x, y);
}

void TCanvas::LineTo(int x, int y) {
  if (hook_) Report(TCanvasOperation::LineTo, {Point(x, y)});
  LinePenOf(*image_, pen_, Clip()).Line(penPos_, Point(x, y));
  const TPoint ends[] = {penPos_, Point(x, y)};
  Record(TCanvasOperation::LineTo, ends, ends + 2);
  penPos_ = Point(x, y);
  Changed();
}

void TCanvas::Polyline(const TPoint* Points, int lastIndex) {
  if (hook_)
    Report(TCanvasOperation::Polyline,
           lastIndex >= 0 ? std::vector<TPoint>(Points, Points + lastIndex + 1) : std::vector<TPoint>());
  vcl::LinePen line = LinePenOf(*image_, pen_, Clip());
  for (int i = 0; i < lastIndex; ++i) line.Line(Points[i], Points[i + 1]);
  if (lastIndex >= 0) Record(TCanvasOperation::Polyline, Points, Points + lastIndex + 1);
  Changed();
}

void TCanvas::Segments(const TPoint* Points, int count) {
  if (count <= 0) return;
  if (hook_) Report(TCanvasOperation::Segments, std::vector<TPoint>(Points, Points + 2 * count));
  vcl::LinePen line = LinePenOf(*image_, pen_, Clip());
  for (int i = 0; i < count; ++i) line.Line(Points[2 * i], Points[2 * i + 1]);
  Record(TCanvasOperation::Segments, Points, Points + 2 * count);
  Changed();
}

const vcl::CanvasFont* TCanvas::TextFont() {
  if (!QGuiApplication::instance()) return nullptr;
  if (!textFont_ || !textFont_->Serves(font_)) textFont_ = std::make_unique<vcl::CanvasFont>(font_);
  return textFont_.get();
}

TSize TCanvas::TextExtent(const String& text) {
  // Without an application (no font engine) a cell of half the height per
  // byte.
  const vcl::CanvasFont* font = TextFont();
  if (!font) {
    const int height = font_.Height() < 0 ? -font_.Height() : font_.Height();
    return TSize{static_cast<int>(text.size()) * height / 2, height};
  }
  return TSize{font->Metrics().horizontalAdvance(vcl::ToQString(text)), font->Metrics().height()};
}

void TCanvas::TextOut(int x, int y, const String& text) {
  if (hook_) Report(TCanvasOperation::TextOut, {Point(x, y)}, text);
  const TSize extent = TextExtent(text);
  vcl::FillPixels(*image_, x, y, static_cast<long long>(x) + extent.cx, static_cast<long long>(y) + extent.cy,
                  vcl::ToQColor(brush_.Color()).rgb(), Clip());
  const vcl::CanvasFont* font = TextFont();
  if (!image_->isNull() && font) {
    // The painter works in logical pixels and renders the glyphs at the
    // image's device pixel ratio.
    QPainter painter(image_.get());
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (clipped_) painter.setClipRect(QRect(clip_.Left, clip_.Top, clip_.Width(), clip_.Height()));
    painter.setFont(font->Font());
    painter.setPen(vcl::ToQColor(font_.Color()));
    painter.drawText(x, y + font->Metrics().ascent(), vcl::ToQString(text));
  }
  const TPoint corner = Point(x, y);
  vcl::RecordedOperation& operation = Record(TCanvasOperation::TextOut, &corner, &corner + 1);
  operation.text = text;
  operation.extent = extent;
  if (font) {
    operation.hasFont = true;
    operation.font = font->Font();
    operation.fontColor = vcl::ToQColor(font_.Color()).rgb();
    operation.ascent = font->Metrics().ascent();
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
