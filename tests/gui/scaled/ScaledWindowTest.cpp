// The real window on a screen of two device pixels per logical pixel (the
// program's entry point sets QT_SCALE_FACTOR=2 before Qt starts): the layout, the drawing
// calls and the logical pixels of the graph are those of a screen of one,
// while the graph's image holds twice the pixels each way, so its lines are
// two device pixels wide per logical pixel and its labels are rendered at
// the device resolution.
#include <QFontMetrics>
#include <QImage>
#include <string>

#include "GraphPixels.h"
#include "WindowFixture.h"
#include "tests/support/TestFolder.h"
#include "vcl/Qt_p.h"

namespace {

TColor ColorOf(QRgb pixel) { return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)); }

class ScaledWindowTest : public WindowFixture {};

TEST_F(ScaledWindowTest, GraphKeepsItsLogicalPictureAtTwiceTheResolution) {
  ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
  ShowAndSettle();
  ASSERT_EQ(Form->ImageGraph->Width(), 402);
  ASSERT_EQ(Form->ImageGraph->Height(), 378);
  Redraw();
  ASSERT_EQ(Operations.size(), 4u + 7u * 3u + 7u * 3u);
  EXPECT_EQ(Operations[1].points, (std::vector<TPoint>{Point(40, 37), Point(361, 340)}));

  TCanvas* canvas = Form->ImageGraph->Canvas();
  const QImage& image = vcl::ImageOf(*canvas);
  ASSERT_EQ(image.width(), 804);
  ASSERT_EQ(image.height(), 756);
  ExpectEmptyGraphPixelsAtDesignSize(*canvas);
  // The frame's top side, 2 logical pixels from y = 36, and the centre line,
  // 1 logical pixel at y = 189, in device rows.
  for (int y = 70; y < 78; ++y)
    EXPECT_EQ(ColorOf(image.pixel(200, y)), y >= 72 && y < 76 ? clBlack : clGray) << "device row " << y;
  for (int y = 376; y < 382; ++y)
    EXPECT_EQ(ColorOf(image.pixel(300, y)), y == 378 || y == 379 ? clBlack : clGray) << "device row " << y;

  // The label "3000" where a screen of one puts it, drawn in device pixels.
  const TCanvasOperation& label = Operations[4];
  ASSERT_EQ(label.text, "3000");
  const TSize extent = canvas->TextExtent("3000");
  EXPECT_EQ(label.points[0], Point(static_cast<int>(40.2000006 - extent.cx - 5), 37 - extent.cy / 2));
  int ink = 0, undoubled = 0;
  for (int y = label.points[0].y; y < label.points[0].y + extent.cy; ++y)
    for (int x = label.points[0].x; x < label.points[0].x + extent.cx; ++x) {
      const QRgb corner = image.pixel(2 * x, 2 * y);
      ink += qGray(corner) < 64;
      undoubled += image.pixel(2 * x + 1, 2 * y) != corner || image.pixel(2 * x, 2 * y + 1) != corner ||
                   image.pixel(2 * x + 1, 2 * y + 1) != corner;
    }
  EXPECT_GT(ink, 20);
  EXPECT_GT(undoubled, 20);
}

TEST_F(ScaledWindowTest, GroupBoxCaptionBreaksTheFrameLineInDevicePixels) {
  ShowForm();
  QWidget* widget = vcl::WidgetOf(*Form->GroupBoxConfig);
  const QImage shown = widget->grab().toImage();
  ASSERT_EQ(shown.width(), 2 * Form->GroupBoxConfig->Width());
  const QFontMetrics metrics(widget->font());
  const int line = metrics.height() / 2 - 1;
  const int captionEnd = 8 + metrics.horizontalAdvance("General Setting");
  const TColor shadow = ColorToRGB(clBtnShadow);
  for (int x : {2, 10, 2 * captionEnd + 4, shown.width() - 6}) {
    SCOPED_TRACE("device column " + std::to_string(x));
    EXPECT_EQ(ColorOf(shown.pixel(x, 2 * line)), shadow);
    EXPECT_EQ(ColorOf(shown.pixel(x, 2 * line + 1)), shadow);
  }
  int lineUnderCaption = 0;
  for (int x = 16; x < 2 * captionEnd; ++x) lineUnderCaption += ColorOf(shown.pixel(x, 2 * line)) == shadow;
  EXPECT_LT(lineUnderCaption, (2 * captionEnd - 16) / 4);
}

// File > Save Picture at a screen scale of 2: the PNG holds the graph's
// device pixels, as the screen shows them.
TEST_F(ScaledWindowTest, SavedPictureHoldsTheDevicePixels) {
  ShowAndSettle();
  Form->FrameFilterSettingTypeA->CheckBoxShowWave->SetChecked(true);
  Redraw();
  TestFolder folder;
  const std::string path = folder.PathOf("graph.png");
  Seams::SaveDialogAnswer() = [&](QFileDialog& dialog) {
    dialog.selectFile(QString::fromStdString(path));
    static_cast<QDialog&>(dialog).accept();  // as the Save button does
  };
  ChooseMenuItem(Form->MenuItemFileSavePicture);
  Seams::SaveDialogAnswer() = nullptr;
  const QImage saved(QString::fromStdString(path), "PNG");
  ASSERT_EQ(saved.size(), QSize(804, 756));
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
            vcl::ImageOf(*Form->ImageGraph->Canvas()).convertToFormat(QImage::Format_RGB32));
  const QImage onScreen = vcl::WidgetOf(*Form->ImageGraph)->grab().toImage();
  ASSERT_EQ(onScreen.size(), QSize(804, 756));
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), onScreen.convertToFormat(QImage::Format_RGB32));
}

}  // namespace
