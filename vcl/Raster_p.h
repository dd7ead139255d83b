#pragma once
// Private to the layer: the canvas's fills and lines, written into an image
// of 32-bit pixels at its device pixel ratio (the pixel rules are those of
// vcl/Graphics.h).

#include <QImage>
#include <vector>

#include "vcl/Types.h"

namespace vcl {

// The pixels of an image as a fill or a line writes them: read from the
// image once, then written straight through.
class Surface {
 public:
  // Writes anywhere in the image, or only within clip (logical pixels,
  // right column and bottom row excluded) when one is given.
  explicit Surface(QImage& image, const TRect* clip = nullptr);

  // Fills a rectangle of device pixels (right column and bottom row
  // excluded), clipped to the image and the clip rectangle.
  void FillDevice(long long left, long long top, long long right, long long bottom, QRgb rgb) const;
  // The same for a rectangle in logical pixels: every device pixel it covers.
  void Fill(long long left, long long top, long long right, long long bottom, QRgb rgb) const;

  double Ratio() const { return ratio_; }
  long long DeviceWidth() const { return width_; }
  long long DeviceHeight() const { return height_; }
  // The device pixels that may be written: the image within the clip.
  long long WritableLeft() const { return left_; }
  long long WritableTop() const { return top_; }
  long long WritableRight() const { return right_; }
  long long WritableBottom() const { return bottom_; }

 private:
  uchar* bits_;
  qsizetype stride_;
  long long width_, height_;
  double ratio_;
  long long left_, top_, right_, bottom_;
};

// Fills a rectangle in logical pixels: every device pixel it covers within
// the image and the clip, when one is given.
inline void FillPixels(QImage& image, long long left, long long top, long long right, long long bottom,
                       QRgb rgb, const TRect* clip = nullptr) {
  Surface(image, clip).Fill(left, top, right, bottom, rgb);
}

// Solid lines of one pen, from a to b without b, each filled in runs: the
// steps of a line that share their minor coordinate make up one rectangle.
// Above a ratio of 1 a slanted line is stepped in device pixels. The lines
// of one pen are all of one colour, so the order in which their pixels are
// written does not matter: the runs are kept and filled when the pen goes,
// a run that covers the same columns as the run before it and meets it
// merged into it (a trace's columns and the slanted lines between them
// cover the same rows again), and many runs filled in bands of rows, so
// that the image's rows are visited a band at a time instead of column by
// column across the whole height.
class LinePen {
 public:
  LinePen(QImage& image, int penWidth, QRgb rgb, const TRect* clip = nullptr);
  ~LinePen();
  LinePen(const LinePen&) = delete;
  LinePen& operator=(const LinePen&) = delete;

  void Line(TPoint a, TPoint b);

 private:
  struct Run {
    long long left, top, right, bottom;  // device pixels, right and bottom excluded
  };
  // Rows of the image per band: enough runs share a band's pages of memory.
  static constexpr long long kBand = 16;
  // Fewer runs than this are filled one after the other.
  static constexpr std::size_t kFewRuns = 64;

  void AddRun(long long left, long long top, long long right, long long bottom);
  long long Bands() const { return (surface_.DeviceHeight() + kBand - 1) / kBand; }

  Surface surface_;
  int penWidth_;
  QRgb rgb_;
  std::vector<Run> runs_;
  // The destructor's room for ordering many runs by band.
  std::vector<std::size_t> starts_, next_;
  std::vector<const Run*> byBand_, open_;
};

}  // namespace vcl
