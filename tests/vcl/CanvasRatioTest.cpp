// The canvas on a screen of more than one device pixel per logical pixel:
// every coordinate stays logical, fills and lines along an axis cover
// exactly the device pixels of their logical pixels, slanted lines step in
// device pixels, text is rendered at the device resolution, and Pixels
// reads logical pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "LayerTestSupport.h"

namespace {

constexpr int kWidth = 40, kHeight = 24;

// Where logical coordinate v begins in device pixels at ratio.
int Device(int v, double ratio) { return static_cast<int>(std::llround(v * ratio)); }

TColor ColorOf(QRgb pixel) { return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)); }

// A canvas of kWidth x kHeight logical pixels drawn at the ratio, as the
// paint box makes it on such a screen.
void MakeImage(TCanvas& canvas, double ratio) {
  QImage image(Device(kWidth, ratio), Device(kHeight, ratio), QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  vcl::ImageOf(canvas) = image;
}

// Fills, a frame with a pen 2 wide and lines along both axes.
void DrawAxisAlignedPicture(TCanvas& canvas) {
  canvas.Brush()->SetColor(clWhite);
  canvas.FillRect(Rect(0, 0, kWidth, kHeight));
  canvas.Brush()->SetColor(clGray);
  canvas.Pen()->SetColor(clBlack);
  canvas.Pen()->SetWidth(2);
  canvas.Rectangle(3, 2, 30, 20);
  canvas.Pen()->SetWidth(1);
  canvas.Pen()->SetColor(clRed);
  canvas.MoveTo(4, 11);
  canvas.LineTo(29, 11);
  canvas.MoveTo(33, 1);
  canvas.LineTo(33, 23);
  canvas.Brush()->SetColor(clBlue);
  canvas.FillRect(Rect(35, 5, 38, 9));
}

TEST(CanvasRatio, AxisAlignedDrawingCoversTheDevicePixelsOfItsLogicalPixels) {
  TCanvas reference;
  MakeImage(reference, 1.0);
  DrawAxisAlignedPicture(reference);
  for (double ratio : {1.25, 1.5, 2.0}) {
    SCOPED_TRACE("ratio " + std::to_string(ratio));
    TCanvas canvas;
    MakeImage(canvas, ratio);
    DrawAxisAlignedPicture(canvas);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const TColor expected = reference.Pixels(x, y);
        ASSERT_EQ(canvas.Pixels(x, y), expected) << "logical " << x << "," << y;
        for (int dy = Device(y, ratio); dy < Device(y + 1, ratio); ++dy)
          for (int dx = Device(x, ratio); dx < Device(x + 1, ratio); ++dx)
            ASSERT_EQ(ColorOf(vcl::ImageOf(canvas).pixel(dx, dy)), expected)
                << "device " << dx << "," << dy << " of logical " << x << "," << y;
      }
    EXPECT_EQ(canvas.Pixels(kWidth, 0), clBlack) << "outside the image reads as black";
    EXPECT_EQ(canvas.Pixels(0, -1), clBlack);
  }
}

// At ratio 2 a one-pixel line is two device pixels wide; a slanted one steps
// one device pixel at a time instead of two, within the logical pixels
// between its ends.
TEST(CanvasRatio, SlantedLineStepsInDevicePixelsAtRatioTwo) {
  TCanvas canvas;
  MakeImage(canvas, 2.0);
  canvas.Brush()->SetColor(clWhite);
  canvas.FillRect(Rect(0, 0, kWidth, kHeight));
  canvas.MoveTo(1, 1);
  canvas.LineTo(5, 5);
  std::set<std::pair<int, int>> expected, drawn;
  for (int i = 0; i < 7; ++i)  // device steps from (2, 2) short of (10, 10)
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) expected.insert({2 + i + dx, 2 + i + dy});
  const QImage& image = vcl::ImageOf(canvas);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (ColorOf(image.pixel(x, y)) == clBlack) drawn.insert({x, y});
  EXPECT_EQ(drawn, expected);
  for (int k = 1; k < 5; ++k) EXPECT_EQ(canvas.Pixels(k, k), clBlack) << "logical " << k << "," << k;
}

// Text keeps its logical extent and position, and its glyphs are drawn at
// the device resolution, not as doubled logical pixels.
TEST(CanvasRatio, TextIsRenderedAtTheDeviceResolution) {
  TCanvas reference, canvas;
  MakeImage(reference, 1.0);
  MakeImage(canvas, 2.0);
  for (TCanvas* c : {&reference, &canvas}) {
    c->Font()->SetStyle(fsBold);
    c->Font()->SetColor(clBlack);
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, kWidth, kHeight));
    c->Brush()->SetColor(clGray);
    c->TextOut(3, 4, "3000");
  }
  const TSize extent = canvas.TextExtent("3000");
  EXPECT_EQ(extent.cx, reference.TextExtent("3000").cx);
  EXPECT_EQ(extent.cy, reference.TextExtent("3000").cy);
  EXPECT_EQ(canvas.PenPos(), Point(3 + extent.cx, 4));

  const QImage& image = vcl::ImageOf(canvas);
  int undoubled = 0, ink = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= 3 && x < 3 + extent.cx && y >= 4 && y < 4 + extent.cy;
      const QRgb corner = image.pixel(2 * x, 2 * y);
      if (!inside) {
        ASSERT_EQ(canvas.Pixels(x, y), clWhite) << "the text's background stays within its extent";
        continue;
      }
      ink += qGray(corner) < 64;
      undoubled += image.pixel(2 * x + 1, 2 * y) != corner || image.pixel(2 * x, 2 * y + 1) != corner ||
                   image.pixel(2 * x + 1, 2 * y + 1) != corner;
    }
  EXPECT_GT(ink, 20);
  EXPECT_GT(undoubled, 20) << "the glyphs' edges fall between logical pixels";
}

}  // namespace
