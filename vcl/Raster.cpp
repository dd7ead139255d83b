// The software rasteriser of the canvas: fills and lines of one colour in
// the pixel rules of the classic canvas (vcl/Graphics.h), written straight
// into the image's pixels.

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "vcl/Qt_p.h"
#include "vcl/Raster_p.h"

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

}  // namespace

void vcl::FillPixels(QImage& image, long long left, long long top, long long right, long long bottom,
                     QRgb rgb) {
  const double ratio = image.devicePixelRatio();
  FillDevicePixels(image, DevicePixel(left, ratio), DevicePixel(top, ratio), DevicePixel(right, ratio),
                   DevicePixel(bottom, ratio), rgb);
}

namespace {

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

}  // namespace

// One line from a to b without b with the pen. Above a ratio of 1 a slanted
// line is stepped in device pixels with a square of the pen's width in
// device pixels, so it is as smooth as the device allows and still covers
// just the logical pixels between its ends along its longer axis; a line
// along an axis is stepped in logical pixels, covering exactly the device
// pixels of the logical pixels it covers at a ratio of 1.
void vcl::DrawLine(QImage& image, TPoint a, TPoint b, int penWidth, QRgb rgb) {
  const double ratio = image.devicePixelRatio();
  if (ratio == 1.0 || a.x == b.x || a.y == b.y) {
    const auto logicalSize = [ratio](int device) {
      return static_cast<long long>(std::ceil(device / ratio));
    };
    StepLine(a.x, a.y, b.x, b.y, penWidth, penWidth / 2, 0, logicalSize(image.width()),
             logicalSize(image.height()), [&](long long l, long long t, long long r, long long bottom) {
               FillPixels(image, l, t, r, bottom, rgb);
             });
    return;
  }
  const auto device = [ratio](long long v) { return vcl::DevicePixel(v, ratio); };
  StepLine(device(a.x), device(a.y), device(b.x), device(b.y), std::max(device(penWidth), 1LL),
           device(penWidth / 2), device(1) - 1, image.width(), image.height(),
           [&](long long l, long long t, long long r, long long bottom) {
             FillDevicePixels(image, l, t, r, bottom, rgb);
           });
}
