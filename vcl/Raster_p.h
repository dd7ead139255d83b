#pragma once
// Private to the layer: the canvas's fills and lines, written into an image
// of 32-bit pixels at its device pixel ratio (the pixel rules are those of
// vcl/Graphics.h).

#include <QImage>

#include "vcl/Types.h"

namespace vcl {

// The pixels of an image as a fill or a line writes them: read from the
// image once, then written straight through.
class Surface {
 public:
  explicit Surface(QImage& image);

  // Fills a rectangle of device pixels (right column and bottom row
  // excluded), clipped to the image.
  void FillDevice(long long left, long long top, long long right, long long bottom, QRgb rgb) const;
  // The same for a rectangle in logical pixels: every device pixel it covers.
  void Fill(long long left, long long top, long long right, long long bottom, QRgb rgb) const;

  double Ratio() const { return ratio_; }
  long long DeviceWidth() const { return width_; }
  long long DeviceHeight() const { return height_; }

 private:
  uchar* bits_;
  qsizetype stride_;
  long long width_, height_;
  double ratio_;
};

// Fills a rectangle in logical pixels: every device pixel it covers.
inline void FillPixels(QImage& image, long long left, long long top, long long right, long long bottom,
                       QRgb rgb) {
  Surface(image).Fill(left, top, right, bottom, rgb);
}

// Solid lines of one pen, from a to b without b, each filled in runs: the
// steps of a line that share their minor coordinate make up one rectangle.
// Above a ratio of 1 a slanted line is stepped in device pixels.
class LinePen {
 public:
  LinePen(QImage& image, int penWidth, QRgb rgb);
  void Line(TPoint a, TPoint b) const;

 private:
  Surface surface_;
  int penWidth_;
  QRgb rgb_;
};

}  // namespace vcl
