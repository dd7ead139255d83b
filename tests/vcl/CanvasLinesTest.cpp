// The canvas's lines against their definition stepped one pixel at a time:
// random lines of every slope, width and device pixel ratio, and a table of
// whole pictures whose bytes are fixed.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "LayerTestSupport.h"

namespace {

// A canvas of width x height logical pixels drawn at the ratio, as the
// paint box makes it on such a screen, filled white.
void MakeImage(TCanvas& canvas, int width, int height, double ratio) {
  QImage image(static_cast<int>(vcl::DevicePixel(width, ratio)),
               static_cast<int>(vcl::DevicePixel(height, ratio)), QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  vcl::ImageOf(canvas) = image;
}

// Paints a square of device pixels, clipped to the image.
void Square(QImage& image, long long left, long long top, long long right, long long bottom, QRgb rgb) {
  for (long long y = std::max(top, 0LL); y < std::min(bottom, static_cast<long long>(image.height())); ++y)
    for (long long x = std::max(left, 0LL); x < std::min(right, static_cast<long long>(image.width())); ++x)
      image.setPixel(static_cast<int>(x), static_cast<int>(y), rgb);
}

// The line from a to b without b by its definition: a step along the longer
// axis, the other coordinate rounded to the nearest pixel (halves away from
// the start) by a division at every step, and a square of the pen's width at
// each step reaching half of it up and left. Lines along an axis step in
// logical pixels and cover their device pixels; slanted lines step in device
// pixels, their last device pixel's worth of steps left out.
void ReferenceLine(QImage& image, TPoint a, TPoint b, int penWidth, QRgb rgb) {
  const double ratio = image.devicePixelRatio();
  const bool axis = a.x == b.x || a.y == b.y;
  const auto device = [ratio](long long v) { return vcl::DevicePixel(v, ratio); };
  const bool logical = ratio == 1.0 || axis;
  const long long ax = logical ? a.x : device(a.x), ay = logical ? a.y : device(a.y);
  const long long bx = logical ? b.x : device(b.x), by = logical ? b.y : device(b.y);
  const long long width = logical ? penWidth : std::max(device(penWidth), 1LL);
  const long long half = logical ? penWidth / 2 : device(penWidth / 2);
  const long long leaveOut = logical ? 0 : device(1) - 1;
  const long long dx = bx - ax, dy = by - ay;
  const long long steps = std::max(std::llabs(dx), std::llabs(dy));
  if (steps == 0) return;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const long long minorDelta = xMajor ? dy : dx;
  for (long long i = 0; i < std::max(steps - leaveOut, 1LL); ++i) {
    const long long major = (xMajor ? ax : ay) + ((xMajor ? dx : dy) < 0 ? -i : i);
    const long long offset = (2 * i * std::llabs(minorDelta) + steps) / (2 * steps);
    const long long minor = (xMajor ? ay : ax) + (minorDelta < 0 ? -offset : offset);
    const long long x = xMajor ? major : minor, y = xMajor ? minor : major;
    const long long l = x - half, t = y - half, r = l + width, bottom = t + width;
    if (logical && ratio != 1.0)
      Square(image, device(l), device(t), device(r), device(bottom), rgb);
    else
      Square(image, l, t, r, bottom, rgb);
  }
}

TEST(CanvasLines, RandomLinesMatchTheirDefinitionAtEveryRatio) {
  constexpr int kWidth = 61, kHeight = 37;
  std::mt19937 random(20);
  const auto uniform = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (double ratio : {1.0, 1.25, 1.5, 2.0}) {
    TCanvas canvas;
    MakeImage(canvas, kWidth, kHeight, ratio);
    for (int n = 0; n < 600; ++n) {
      TPoint a, b;
      switch (n % 4) {
        case 0:  // anywhere near the image
          a = Point(uniform(-30, kWidth + 30), uniform(-30, kHeight + 30));
          b = Point(uniform(-30, kWidth + 30), uniform(-30, kHeight + 30));
          break;
        case 1:  // short
          a = Point(uniform(0, kWidth), uniform(0, kHeight));
          b = Point(a.x + uniform(-4, 4), a.y + uniform(-4, 4));
          break;
        case 2:  // steep, as a trace's column
          a = Point(uniform(0, kWidth), uniform(-10, kHeight + 10));
          b = Point(a.x + uniform(-1, 1), uniform(-10, kHeight + 10));
          break;
        default:  // from far outside
          a = Point(uniform(-100000, 100000), uniform(-3000, 3000));
          b = Point(uniform(0, kWidth), uniform(0, kHeight));
          break;
      }
      const int penWidth = n % 7 == 0 ? uniform(2, 5) : 1;
      SCOPED_TRACE("ratio " + std::to_string(ratio) + ", line " + std::to_string(n) + " from " +
                   std::to_string(a.x) + "," + std::to_string(a.y) + " to " + std::to_string(b.x) + "," +
                   std::to_string(b.y) + ", width " + std::to_string(penWidth));
      QImage& image = vcl::ImageOf(canvas);
      image.fill(Qt::white);
      QImage expected = image.copy();
      ReferenceLine(expected, a, b, penWidth, qRgb(0, 0, 0));
      canvas.Pen()->SetWidth(penWidth);
      canvas.MoveTo(a.x, a.y);
      canvas.LineTo(b.x, b.y);
      ASSERT_TRUE(vcl::ImageOf(canvas) == expected);
    }
  }
}

// FNV-1a over the image's pixels, row by row.
std::uint64_t PictureHash(const QImage& image) {
  std::uint64_t hash = 14695981039346656037ull;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = image.constScanLine(y);
    for (qsizetype i = 0; i < static_cast<qsizetype>(image.width()) * 4; ++i) {
      hash ^= line[i];
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

// A picture like the graph's: a frame with a pen 2 wide, a centre line,
// ticks and three traces of two points per column over random values.
void DrawTraces(TCanvas& canvas, int width, int height, int columns) {
  canvas.Brush()->SetColor(clGray);
  canvas.FillRect(Rect(0, 0, width, height));
  canvas.Pen()->SetColor(clBlack);
  canvas.Pen()->SetWidth(2);
  canvas.Rectangle(width / 10, height / 10, width * 9 / 10, height * 9 / 10);
  canvas.Pen()->SetWidth(1);
  canvas.MoveTo(width / 10, height / 2);
  canvas.LineTo(width * 9 / 10, height / 2);
  std::mt19937 random(static_cast<unsigned>(width * 7 + height));
  const TColor colors[] = {clBlack, clRed, clBlue};
  for (TColor color : colors) {
    std::vector<TPoint> points;
    for (int c = 0; c < columns; ++c) {
      const int low = static_cast<int>(random() % static_cast<unsigned>(height + 40)) - 20;
      const int high = low - static_cast<int>(random() % static_cast<unsigned>(height / 3 + 1));
      points.push_back(Point(width / 10 + c, low));
      points.push_back(Point(width / 10 + c, high));
    }
    canvas.Pen()->SetColor(color);
    canvas.Polyline(points.data(), static_cast<int>(points.size()) - 1);
  }
}

// A fan of lines of every slope from the middle, some with wide pens.
void DrawFan(TCanvas& canvas, int width, int height) {
  for (int k = 0; k < 90; ++k) {
    const double angle = k * 3.14159265358979 / 45;
    canvas.Pen()->SetWidth(1 + k % 3);
    canvas.Pen()->SetColor(RGB(k * 2, 255 - k * 2, k % 2 ? 255 : 0));
    canvas.MoveTo(width / 2, height / 2);
    canvas.LineTo(width / 2 + static_cast<int>(std::lround(std::cos(angle) * width)),
                  height / 2 + static_cast<int>(std::lround(std::sin(angle) * height)));
  }
}

// The bytes of these pictures as the canvas drew them when each slanted
// line was still stepped one square per pixel; drawing in runs must keep
// every one of them.
TEST(CanvasLines, PicturesKeepTheirBytes) {
  struct Case {
    const char* name;
    int width, height;
    double ratio;
    bool traces;
    std::uint64_t hash;
  };
  const Case cases[] = {
      {"traces at the design size", 402, 378, 1.0, true, 0xdf623857be967856},
      {"traces at the design size, ratio 2", 402, 378, 2.0, true, 0xa7a2b987678b21da},
      {"traces at 1920 x 1080", 1920, 1080, 1.0, true, 0x0458726d222818c5},
      {"traces at 1920 x 1080, ratio 1.5", 1920, 1080, 1.5, true, 0xefb06acc5e64f79e},
      {"fan", 200, 120, 1.0, false, 0x42f5774faf6037b6},
      {"fan, ratio 1.25", 200, 120, 1.25, false, 0x25d4cf3a6a916e01},
      {"fan, ratio 2", 200, 120, 2.0, false, 0x93ee2cb20525dab1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCanvas canvas;
    MakeImage(canvas, c.width, c.height, c.ratio);
    if (c.traces)
      DrawTraces(canvas, c.width, c.height, static_cast<int>(c.width * 0.8) + 1);
    else
      DrawFan(canvas, c.width, c.height);
    EXPECT_EQ(PictureHash(vcl::ImageOf(canvas)), c.hash) << std::hex << PictureHash(vcl::ImageOf(canvas));
  }
}

}  // namespace
