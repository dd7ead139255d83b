// The paint box on a screen of two device pixels per logical pixel (the
// program's entry point sets QT_SCALE_FACTOR=2 before Qt starts): its image takes the
// screen's ratio, and what the box shows is that image unscaled, so a line
// one logical pixel wide is two device pixels wide on screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Qt_p.h"

namespace {

TColor ColorOf(QRgb pixel) { return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)); }

TEST(ScaledScreen, PaintBoxDrawsAndShowsAtTheScreensRatio) {
  ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
  TPaintBox box(nullptr);
  box.SetBounds(0, 0, 40, 24);
  TCanvas* canvas = box.Canvas();
  ASSERT_EQ(vcl::ImageOf(*canvas).width(), 80);
  ASSERT_EQ(vcl::ImageOf(*canvas).height(), 48);
  canvas->Brush()->SetColor(clGray);
  canvas->FillRect(Rect(0, 0, 40, 24));
  canvas->Pen()->SetColor(clRed);
  canvas->MoveTo(2, 10);
  canvas->LineTo(38, 10);
  canvas->Font()->SetColor(clBlack);
  canvas->TextOut(2, 12, "30");
  EXPECT_EQ(canvas->Pixels(5, 10), clRed);
  EXPECT_EQ(canvas->Pixels(5, 9), clGray);

  QWidget* widget = vcl::WidgetOf(box);
  widget->resize(40, 24);
  widget->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(widget, 3000));
  const QImage shown = widget->grab().toImage();
  ASSERT_EQ(shown.width(), 80) << "the box is shown in device pixels";
  for (int y = 18; y < 24; ++y) {
    SCOPED_TRACE("device row " + std::to_string(y));
    EXPECT_EQ(ColorOf(shown.pixel(10, y)), y == 20 || y == 21 ? clRed : clGray);
  }
  // The text's ink shows as drawn: device pixels of the image, unscaled.
  int same = 0, inked = 0;
  for (int y = 24; y < 48; ++y)
    for (int x = 4; x < 30; ++x) {
      inked += qGray(vcl::ImageOf(*canvas).pixel(x, y)) < 64;
      same += shown.pixel(x, y) == vcl::ImageOf(*canvas).pixel(x, y);
    }
  EXPECT_GT(inked, 20);
  EXPECT_EQ(same, 24 * 26);
  widget->hide();
}

}  // namespace
