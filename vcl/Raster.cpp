// The software rasteriser of the canvas: fills and lines of one colour in
// the pixel rules of the classic canvas (vcl/Graphics.h), written straight
// into the image's pixels.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "vcl/Qt_p.h"
#include "vcl/Raster_p.h"

vcl::Surface::Surface(QImage& image, const TRect* clip)
    : bits_(image.bits()),
      stride_(image.bytesPerLine()),
      width_(image.width()),
      height_(image.height()),
      ratio_(image.devicePixelRatio()),
      left_(0),
      top_(0),
      right_(width_),
      bottom_(height_) {
  if (!clip) return;
  left_ = std::max(left_, DevicePixel(clip->Left, ratio_));
  top_ = std::max(top_, DevicePixel(clip->Top, ratio_));
  right_ = std::min(right_, DevicePixel(clip->Right, ratio_));
  bottom_ = std::min(bottom_, DevicePixel(clip->Bottom, ratio_));
}

void vcl::Surface::FillDevice(long long left, long long top, long long right, long long bottom,
                              QRgb rgb) const {
  left = std::max(left, left_);
  top = std::max(top, top_);
  right = std::min(right, right_);
  bottom = std::min(bottom, bottom_);
  if (left >= right || top >= bottom) return;
  auto* pixel = reinterpret_cast<QRgb*>(bits_ + top * stride_) + left;
  const long long rows = bottom - top;
  // A trace is mostly runs one or two device pixels wide and many rows
  // tall: those are written down the column, without a fill per row.
  if (stride_ % static_cast<qsizetype>(sizeof(QRgb)) == 0 && right - left <= 2) {
    const qsizetype step = stride_ / static_cast<qsizetype>(sizeof(QRgb));
    if (right - left == 1) {
      for (long long y = 0; y < rows; ++y, pixel += step) pixel[0] = rgb;
    } else {
      for (long long y = 0; y < rows; ++y, pixel += step) pixel[0] = pixel[1] = rgb;
    }
    return;
  }
  for (long long y = 0; y < rows; ++y) {
    std::fill(pixel, pixel + (right - left), rgb);
    pixel = reinterpret_cast<QRgb*>(reinterpret_cast<uchar*>(pixel) + stride_);
  }
}

void vcl::Surface::Fill(long long left, long long top, long long right, long long bottom, QRgb rgb) const {
  FillDevice(DevicePixel(left, ratio_), DevicePixel(top, ratio_), DevicePixel(right, ratio_),
             DevicePixel(bottom, ratio_), rgb);
}

namespace {

// Wide enough for the products of a line across the whole coordinate range
// in device pixels.
__extension__ typedef __int128 Wide;

// Steps a line from a to b without b, one pixel along its longer axis,
// rounding the other coordinate to the nearest pixel (halves away from the
// start), with a width x width square reaching half up and left at each
// step, leaving out the last leaveOut steps (at least one step is painted).
// The squares of the steps that share their minor coordinate (a run) make
// up one rectangle, which is handed to fill. Only the steps that can reach
// [0, majorSize) along the longer axis are visited, so a line far outside
// costs nothing; the pixels painted do not depend on the clipping.
template <class Fill>
void StepLine(long long ax, long long ay, long long bx, long long by, long long width, long long half,
              long long leaveOut, long long majorSizeX, long long majorSizeY, Fill fill) {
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

  // The minor offset of step i is (2 i minorAbs + steps) / (2 steps), kept
  // as quotient and remainder: each step adds 2 minorAbs <= 2 steps to the
  // numerator, so the quotient grows by at most one. A run lasts until the
  // remainder reaches the denominator. Only the first numerator needs more
  // than 64 bits; the remainder stays below the denominator.
  const long long denominator = 2 * steps;
  const Wide numerator = Wide{2} * first * minorAbs + steps;
  long long quotient = static_cast<long long>(numerator / denominator);
  long long remainder = static_cast<long long>(numerator % denominator);
  const long long increment = 2 * minorAbs;
  for (long long i = first; i <= last;) {
    const long long run =
        increment == 0 ? last - i + 1 : (denominator - remainder + increment - 1) / increment;
    const long long j = std::min(i + run - 1, last);
    const long long from = majorStart + majorSign * i, to = majorStart + majorSign * j;
    const long long low = std::min(from, to) - half, high = std::max(from, to) - half + width;
    const long long across = minorStart + minorSign * quotient - half;
    if (xMajor)
      fill(low, across, high, across + width);
    else
      fill(across, low, across + width, high);
    remainder += run * increment - denominator;
    ++quotient;
    i += run;
  }
}

}  // namespace

vcl::LinePen::LinePen(QImage& image, int penWidth, QRgb rgb, const TRect* clip)
    : surface_(image, clip), penWidth_(penWidth), rgb_(rgb) {}

vcl::LinePen::~LinePen() {
  if (runs_.size() < kFewRuns) {
    for (const Run& run : runs_) surface_.FillDevice(run.left, run.top, run.right, run.bottom, rgb_);
    return;
  }
  // The runs in the order of the band they start in (a counting sort), so
  // that each band visits only the runs that reach into it: those that
  // start there and those still open from the bands above. AddRun made the
  // room, so nothing here allocates.
  const auto bands = static_cast<std::size_t>(Bands());
  starts_.assign(bands + 1, 0);
  for (const Run& run : runs_) ++starts_[static_cast<std::size_t>(run.top / kBand) + 1];
  for (std::size_t b = 1; b <= bands; ++b) starts_[b] += starts_[b - 1];
  next_.assign(starts_.begin(), starts_.end() - 1);
  byBand_.resize(runs_.size());
  for (const Run& run : runs_) byBand_[next_[static_cast<std::size_t>(run.top / kBand)]++] = &run;
  open_.clear();
  for (std::size_t b = 0; b < bands; ++b) {
    const long long top = static_cast<long long>(b) * kBand, end = top + kBand;
    open_.insert(open_.end(), byBand_.begin() + static_cast<std::ptrdiff_t>(starts_[b]),
                 byBand_.begin() + static_cast<std::ptrdiff_t>(starts_[b + 1]));
    std::size_t kept = 0;
    for (const Run* run : open_) {
      surface_.FillDevice(run->left, std::max(run->top, top), run->right, std::min(run->bottom, end), rgb_);
      if (run->bottom > end) open_[kept++] = run;
    }
    open_.resize(kept);
  }
}

void vcl::LinePen::AddRun(long long left, long long top, long long right, long long bottom) {
  // Clipped to the image and the clip first: merging runs is the union of
  // their pixels either way.
  left = std::max(left, surface_.WritableLeft());
  top = std::max(top, surface_.WritableTop());
  right = std::min(right, surface_.WritableRight());
  bottom = std::min(bottom, surface_.WritableBottom());
  if (left >= right || top >= bottom) return;
  if (!runs_.empty()) {
    Run& last = runs_.back();
    if (left == last.left && right == last.right && top <= last.bottom && bottom >= last.top) {
      last.top = std::min(top, last.top);
      last.bottom = std::max(bottom, last.bottom);
      return;
    }
  }
  runs_.push_back(Run{left, top, right, bottom});
  // The room the destructor orders many runs in, made here, where running
  // out of memory can still be reported.
  if (runs_.size() >= kFewRuns && byBand_.capacity() < runs_.size()) {
    byBand_.reserve(runs_.capacity());
    open_.reserve(runs_.capacity());
    starts_.reserve(static_cast<std::size_t>(Bands()) + 1);
    next_.reserve(static_cast<std::size_t>(Bands()));
  }
}

// Above a ratio of 1 a slanted line is stepped in device pixels with a
// square of the pen's width in device pixels, so it is as smooth as the
// device allows and still covers just the logical pixels between its ends
// along its longer axis; a line along an axis is stepped in logical pixels,
// covering exactly the device pixels of the logical pixels it covers at a
// ratio of 1.
void vcl::LinePen::Line(TPoint a, TPoint b) {
  const double ratio = surface_.Ratio();
  const auto device = [ratio](long long v) { return DevicePixel(v, ratio); };
  const auto fillRun = [this](long long l, long long t, long long r, long long bottom) {
    AddRun(l, t, r, bottom);
  };
  if (ratio == 1.0 || a.x == b.x || a.y == b.y) {
    // Stepped in logical pixels: each run covers its device pixels.
    const auto logicalSize = [ratio](long long devicePixels) {
      return static_cast<long long>(std::ceil(static_cast<double>(devicePixels) / ratio));
    };
    StepLine(a.x, a.y, b.x, b.y, penWidth_, penWidth_ / 2, 0, logicalSize(surface_.DeviceWidth()),
             logicalSize(surface_.DeviceHeight()),
             [&](long long l, long long t, long long r, long long bottom) {
               fillRun(device(l), device(t), device(r), device(bottom));
             });
    return;
  }
  StepLine(device(a.x), device(a.y), device(b.x), device(b.y), std::max(device(penWidth_), 1LL),
           device(penWidth_ / 2), device(1) - 1, surface_.DeviceWidth(), surface_.DeviceHeight(), fillRun);
}
