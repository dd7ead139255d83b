// TCanvas::SaveToFile: the canvas's picture as a PNG image of its pixels, or
// as an SVG document of the operations that drew it.
#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPolygonF>
#include <QSvgGenerator>
#include <algorithm>
#include <cstdlib>

#include "vcl/CanvasRecord_p.h"
#include "vcl/FileWrite_p.h"
#include "vcl/Graphics.h"
#include "vcl/Qt_p.h"

namespace {

bool NamesSvg(const String& fileName) {
  return QFileInfo(vcl::ToQString(fileName)).suffix().compare("svg", Qt::CaseInsensitive) == 0;
}

// The canvas paints a w x w square of pixels at every step of a line,
// reaching w / 2 pixels up and left of it: the vector line runs through the
// squares' centres, half a pixel right and down of the point for an odd
// width.
double CentreOffset(int penWidth) { return penWidth % 2 ? 0.5 : 0.0; }

QPointF Centre(const TPoint& p, int penWidth) {
  const double offset = CentreOffset(penWidth);
  return QPointF(p.x + offset, p.y + offset);
}

// The last step of a line from a to b, which leaves b out: one pixel back
// from b along the longer axis. False for a line of no steps.
bool LastStep(const TPoint& a, const TPoint& b, int penWidth, QPointF& last) {
  const long long dx = static_cast<long long>(b.x) - a.x, dy = static_cast<long long>(b.y) - a.y;
  const long long steps = std::max(std::llabs(dx), std::llabs(dy));
  if (steps == 0) return false;
  const double back = static_cast<double>(steps - 1) / static_cast<double>(steps);
  const QPointF start = Centre(a, penWidth);
  last = QPointF(start.x() + static_cast<double>(dx) * back, start.y() + static_cast<double>(dy) * back);
  return true;
}

// A solid pen whose square caps cover the first and last pixel of a line.
QPen LinePen(QRgb colour, int width) {
  return QPen(QColor(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

// Fills the pixels from (left, top) up to, not including, (right, bottom).
void FillPixels(QPainter& painter, long long left, long long top, long long right, long long bottom,
                QRgb colour) {
  if (right <= left || bottom <= top) return;
  painter.fillRect(QRectF(static_cast<double>(left), static_cast<double>(top),
                          static_cast<double>(right - left), static_cast<double>(bottom - top)),
                   QColor(colour));
}

// The points of a line through `points`, the last one left out as the canvas
// leaves it out.
QPolygonF PolylinePoints(const std::vector<TPoint>& points, int penWidth) {
  QPolygonF line;
  if (points.size() < 2) return line;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) line << Centre(points[i], penWidth);
  QPointF last;
  if (LastStep(points[points.size() - 2], points.back(), penWidth, last)) line << last;
  return line;
}

// The part of the segment a-b inside rect (Liang and Barsky's clipping);
// false when none of it is.
bool ClipSegment(const QRectF& rect, QPointF& a, QPointF& b) {
  double t0 = 0, t1 = 1;
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(), rect.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const QPointF start = a;
  a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
  b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
  return true;
}

// Draws a line through points, only its parts within the clip when the
// operation had one: the SVG generator keeps no clip of its own.
void DrawClippedPolyline(QPainter& painter, const QPolygonF& line, const vcl::RecordedOperation& operation) {
  if (!operation.clipped) {
    painter.drawPolyline(line);
    return;
  }
  const TRect& c = operation.clip;
  const QRectF rect(c.Left, c.Top, c.Width(), c.Height());
  QPolygonF part;
  for (int i = 0; i + 1 < line.size(); ++i) {
    QPointF a = line[i], b = line[i + 1];
    if (!ClipSegment(rect, a, b)) {
      if (part.size() > 1) painter.drawPolyline(part);
      part.clear();
      continue;
    }
    if (part.isEmpty() || part.back() != a) {
      if (part.size() > 1) painter.drawPolyline(part);
      part.clear();
      part << a;
    }
    part << b;
  }
  if (part.size() > 1) painter.drawPolyline(part);
}

// The fill of (left, top) ... (right, bottom) within the operation's clip.
void FillClipped(QPainter& painter, long long left, long long top, long long right, long long bottom,
                 const vcl::RecordedOperation& operation, QRgb colour) {
  if (operation.clipped) {
    left = std::max<long long>(left, operation.clip.Left);
    top = std::max<long long>(top, operation.clip.Top);
    right = std::min<long long>(right, operation.clip.Right);
    bottom = std::min<long long>(bottom, operation.clip.Bottom);
  }
  FillPixels(painter, left, top, right, bottom, colour);
}

void Replay(QPainter& painter, const vcl::RecordedOperation& operation) {
  const std::vector<TPoint>& p = operation.points;
  switch (operation.kind) {
    case TCanvasOperation::FillRect:
      FillClipped(painter, p[0].x, p[0].y, p[1].x, p[1].y, operation, operation.brush);
      break;
    case TCanvasOperation::Rectangle: {
      const int x1 = std::min(p[0].x, p[1].x), x2 = std::max(p[0].x, p[1].x);
      const int y1 = std::min(p[0].y, p[1].y), y2 = std::max(p[0].y, p[1].y);
      FillClipped(painter, x1, y1, x2, y2, operation, operation.brush);
      const int w = operation.penWidth;
      QPolygonF outline;
      outline << Centre(Point(x1, y1), w) << Centre(Point(x2 - 1, y1), w) << Centre(Point(x2 - 1, y2 - 1), w)
              << Centre(Point(x1, y2 - 1), w);
      painter.setPen(LinePen(operation.pen, w));
      painter.setBrush(Qt::NoBrush);
      if (operation.clipped)
        DrawClippedPolyline(painter, outline << Centre(Point(x1, y1), w), operation);
      else
        painter.drawPolygon(outline);
      break;
    }
    case TCanvasOperation::LineTo: {
      QPointF last;
      if (!LastStep(p[0], p[1], operation.penWidth, last)) break;
      painter.setPen(LinePen(operation.pen, operation.penWidth));
      DrawClippedPolyline(painter, QPolygonF({Centre(p[0], operation.penWidth), last}), operation);
      break;
    }
    case TCanvasOperation::Segments: {
      painter.setPen(LinePen(operation.pen, operation.penWidth));
      for (std::size_t i = 0; i + 1 < p.size(); i += 2) {
        QPointF last;
        if (!LastStep(p[i], p[i + 1], operation.penWidth, last)) continue;
        DrawClippedPolyline(painter, QPolygonF({Centre(p[i], operation.penWidth), last}), operation);
      }
      break;
    }
    case TCanvasOperation::Polyline: {
      const QPolygonF line = PolylinePoints(p, operation.penWidth);
      if (line.size() < 2) break;
      painter.setPen(LinePen(operation.pen, operation.penWidth));
      DrawClippedPolyline(painter, line, operation);
      break;
    }
    case TCanvasOperation::TextOut: {
      // On an opaque background of the brush colour, as the canvas draws it.
      const long long right = static_cast<long long>(p[0].x) + operation.extent.cx;
      const long long bottom = static_cast<long long>(p[0].y) + operation.extent.cy;
      FillClipped(painter, p[0].x, p[0].y, right, bottom, operation, operation.brush);
      // Glyphs cannot be cut here: a clipped text is drawn only where it
      // lies wholly within its clip.
      const TRect& c = operation.clip;
      if (!operation.hasFont ||
          (operation.clipped && (p[0].x < c.Left || p[0].y < c.Top || right > c.Right || bottom > c.Bottom)))
        break;
      painter.setFont(operation.font);
      painter.setPen(QColor(operation.fontColor));
      painter.drawText(QPointF(p[0].x, p[0].y + operation.ascent), vcl::ToQString(operation.text));
      break;
    }
    case TCanvasOperation::MoveTo:
      break;
  }
}

}  // namespace

void vcl::CanvasImage::Resized(TCanvas& canvas, const QColor& background) {
  const QSize size = LogicalSize(*canvas.image_);
  canvas.record_->Resized(background.rgb(), size.width(), size.height());
}

void TCanvas::SaveToFile(const String& fileName) {
  const QImage& image = *image_;
  if (!NamesSvg(fileName)) {
    vcl::WriteWholeFile(fileName, [&image](QIODevice& device, String& cause) {
      if (image.isNull()) {
        cause = "The picture has no pixels.";
        return false;
      }
      if (image.save(&device, "PNG")) return true;
      cause = "The picture could not be encoded as PNG.";
      return false;
    });
    return;
  }

  const QSize size = vcl::CanvasImage::LogicalSize(image);
  const vcl::CanvasRecord& record = *record_;
  vcl::WriteWholeFile(fileName, [&](QIODevice& device, String& cause) {
    QSvgGenerator svg;
    svg.setOutputDevice(&device);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setResolution(96);
    svg.setTitle(QCoreApplication::applicationName());
    svg.setDescription(QString());
    QPainter painter;
    if (!painter.begin(&svg)) {
      cause = "The picture could not be converted to SVG.";
      return false;
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (record.Replays(size.width(), size.height())) {
      FillPixels(painter, 0, 0, size.width(), size.height(), record.Background());
      for (const vcl::RecordedOperation& operation : record) Replay(painter, operation);
    } else if (!image.isNull()) {
      // The image took a new size since it was drawn: what it shows no longer
      // follows from its operations, so the SVG holds the image itself.
      painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), image);
    }
    if (painter.end()) return true;
    cause = "The picture could not be converted to SVG.";
    return false;
  });
}
