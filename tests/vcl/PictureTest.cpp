// TCanvas::SaveToFile: a PNG image that is the canvas's image pixel for
// pixel, an SVG document of the operations that drew the picture that Qt's
// SVG renderer reads and draws as the canvas drew it, and failures that name
// the file and leave an existing one as it was.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "LayerTestSupport.h"
#include "tests/support/TestFolder.h"
#include "vcl/IOUtils.h"

namespace {

// The SVG document drawn by Qt's renderer onto an image of its own size,
// without smoothing, on white.
QImage RenderedSvg(const std::string& path, QSize size) {
  QSvgRenderer renderer(QString::fromStdString(path));
  EXPECT_TRUE(renderer.isValid()) << path;
  EXPECT_EQ(renderer.viewBox(), QRect(QPoint(0, 0), size));
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  renderer.render(&painter);
  return image;
}

class PictureTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 60, kHeight = 40;

  void SetUp() override {
    box.SetBounds(0, 0, kWidth, kHeight);
    canvas = box.Canvas();
  }

  // A picture of every kind of operation: the background, a framed
  // rectangle with a pen 2 wide, lines along both axes, a polyline of
  // vertical strokes joined as a trace, and a label on the brush colour.
  void DrawPicture() {
    canvas->Brush()->SetColor(clGray);
    canvas->FillRect(Rect(0, 0, kWidth, kHeight));
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetWidth(2);
    canvas->Rectangle(6, 4, 54, 36);
    canvas->Pen()->SetWidth(1);
    canvas->MoveTo(6, 20);
    canvas->LineTo(54, 20);
    canvas->MoveTo(30, 30);
    canvas->LineTo(30, 34);
    const TPoint trace[] = {Point(10, 10), Point(10, 16), Point(11, 12), Point(11, 18),
                            Point(12, 14), Point(12, 25), Point(13, 25), Point(13, 8)};
    canvas->Pen()->SetColor(clBlue);
    canvas->Polyline(trace, 7);
    canvas->Font()->SetColor(clBlack);
    canvas->TextOut(20, 6, "30");
  }

  // The canvas's pixels, in logical pixels.
  QImage CanvasPixels() const {
    QImage pixels(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) pixels.setPixelColor(x, y, vcl::ToQColor(canvas->Pixels(x, y)));
    return pixels;
  }

  TestFolder folder;
  TPaintBox box{nullptr};
  TCanvas* canvas = nullptr;
};

TEST_F(PictureTest, PngIsTheImagePixelForPixel) {
  DrawPicture();
  for (const char* name : {"picture.png", "no extension", "picture.PNG"}) {
    SCOPED_TRACE(name);
    const std::string path = folder.PathOf(name);
    canvas->SaveToFile(path);
    EXPECT_EQ(TestFolder::Read(path).substr(1, 3), "PNG");
    const QImage saved(QString::fromStdString(path), "PNG");
    const QImage& image = vcl::ImageOf(*canvas);
    ASSERT_EQ(saved.size(), image.size());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32));
  }
}

TEST_F(PictureTest, SvgDrawsTheOperationsAsTheCanvasDrewThem) {
  DrawPicture();
  canvas->Pen()->SetColor(clRed);
  canvas->MoveTo(40, 8);  // drawn after the picture, before the save
  canvas->LineTo(50, 8);
  for (const char* name : {"picture.svg", "picture.SVG"}) {
    SCOPED_TRACE(name);
    const std::string path = folder.PathOf(name);
    canvas->SaveToFile(path);
    const std::string svg = TestFolder::Read(path);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find(">30<"), std::string::npos) << "the label is text";
    EXPECT_NE(svg.find("<polyline"), std::string::npos) << "the trace is one vector line";
    EXPECT_EQ(svg.find("<image"), std::string::npos) << "no pixels";

    // Lines along the axes, fills and the text's background land on the
    // canvas's pixels exactly; the trace's joins and the glyphs' smoothing
    // are the renderer's own.
    const QImage rendered = RenderedSvg(path, QSize(kWidth, kHeight));
    const QImage pixels = CanvasPixels();
    const struct {
      const char* what;
      int x, y;
    } exact[] = {{"background", 2, 2},
                 {"frame, left", 5, 20},
                 {"frame, top", 30, 3},
                 {"frame, inside", 7, 5},
                 {"frame, right", 53, 20},
                 {"inside", 40, 28},
                 {"line", 40, 20},
                 {"line's last pixel", 53, 20},
                 {"below the line", 40, 21},
                 {"vertical line", 30, 33},
                 {"after it", 30, 34},
                 {"red line", 49, 8},
                 {"past its end", 50, 8},
                 {"stroke", 12, 20},
                 {"beside the stroke", 14, 20},
                 {"label's background", 20, 6},
                 {"below the frame", 30, 37}};
    for (const auto& p : exact) {
      SCOPED_TRACE(p.what);
      EXPECT_EQ(rendered.pixelColor(p.x, p.y), pixels.pixelColor(p.x, p.y)) << p.x << ", " << p.y;
    }
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) differing += rendered.pixel(x, y) != pixels.pixel(x, y);
    EXPECT_LT(differing, kWidth * kHeight / 20) << "pixels that differ";
  }
}

TEST_F(PictureTest, SvgStartsAtTheLastFillOfTheWholeImage) {
  DrawPicture();
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect(Rect(-5, -5, kWidth + 5, kHeight + 5));
  canvas->Brush()->SetColor(clWhite);
  canvas->Font()->SetColor(clBlack);
  canvas->TextOut(4, 4, "only");
  const std::string path = folder.PathOf("second.svg");
  canvas->SaveToFile(path);
  const std::string svg = TestFolder::Read(path);
  EXPECT_EQ(svg.find(">30<"), std::string::npos) << "the first picture is gone";
  EXPECT_EQ(svg.find("<polyline"), std::string::npos);
  EXPECT_NE(svg.find(">only<"), std::string::npos);
}

// A picture drawn with a clip rectangle: the SVG's renderer draws nothing
// outside it either.
TEST_F(PictureTest, SvgKeepsTheClipRectangle) {
  canvas->Brush()->SetColor(clGray);
  canvas->FillRect(Rect(0, 0, kWidth, kHeight));
  canvas->SetClipRect(Rect(10, 10, 50, 30));
  canvas->Pen()->SetColor(clBlue);
  const TPoint trace[] = {Point(20, 0), Point(20, 39), Point(21, 0), Point(21, 39)};
  canvas->Polyline(trace, 3);
  canvas->Brush()->SetColor(clRed);
  canvas->FillRect(Rect(0, 0, 15, 15));
  canvas->RemoveClipRect();
  const std::string path = folder.PathOf("clipped.svg");
  canvas->SaveToFile(path);
  const QImage rendered = RenderedSvg(path, QSize(kWidth, kHeight));
  const struct {
    const char* what;
    int x, y;
  } points[] = {{"the trace inside", 20, 20}, {"the trace above", 20, 5}, {"the trace below", 20, 35},
                {"the fill inside", 12, 12},  {"the fill outside", 5, 5}, {"the background", 40, 35}};
  for (const auto& p : points) {
    SCOPED_TRACE(p.what);
    EXPECT_EQ(rendered.pixelColor(p.x, p.y), vcl::ToQColor(canvas->Pixels(p.x, p.y)));
  }
  EXPECT_EQ(canvas->Pixels(20, 5), clGray);
  EXPECT_EQ(canvas->Pixels(12, 12), clRed);
}

// After the box took a new size the picture is what fitted of the old one,
// which its operations no longer give: the SVG holds the image instead,
// until the picture is drawn again as a whole.
TEST_F(PictureTest, SvgOfAPictureThatLostItsSizeHoldsTheImage) {
  DrawPicture();
  box.SetBounds(0, 0, kWidth / 2, kHeight);
  const std::string path = folder.PathOf("resized.svg");
  canvas->SaveToFile(path);
  EXPECT_NE(TestFolder::Read(path).find("<image"), std::string::npos);
  const QImage rendered = RenderedSvg(path, QSize(kWidth / 2, kHeight));
  EXPECT_EQ(rendered.pixelColor(5, 20), QColor(Qt::black));
  EXPECT_EQ(rendered.pixelColor(2, 2), QColor(128, 128, 128));

  canvas->Brush()->SetColor(clGray);
  canvas->FillRect(Rect(0, 0, kWidth / 2, kHeight));
  canvas->SaveToFile(path);
  EXPECT_EQ(TestFolder::Read(path).find("<image"), std::string::npos);
}

TEST_F(PictureTest, FailuresNameTheFileAndKeepWhatWasThere) {
  DrawPicture();
  const std::string kept = folder.Write("kept.png", "old bytes");
  const std::string missing = folder.PathOf("no such folder/picture.png");
  struct Case {
    const char* what;
    std::string path;
  } cases[] = {{"a folder that does not exist", missing},
               {"a name that is a folder", folder.Path()},
               {"an SVG in a folder that does not exist", folder.PathOf("no such folder/picture.svg")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      canvas->SaveToFile(c.path);
      ADD_FAILURE() << "saved";
    } catch (const EFCreateError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"" + c.path + "\". ", 0), 0u) << e.what();
      EXPECT_GT(std::string(e.what()).size(), c.path.size() + 24) << "a cause follows";
    }
  }
  EXPECT_EQ(TestFolder::Read(kept), "old bytes");

  TPaintBox empty(nullptr);
  empty.SetBounds(0, 0, 0, 0);
  try {
    empty.Canvas()->SaveToFile(kept);
    ADD_FAILURE() << "saved a picture of no pixels";
  } catch (const EFCreateError& e) {
    EXPECT_NE(std::string(e.what()).find("The picture has no pixels."), std::string::npos) << e.what();
  }
  EXPECT_EQ(TestFolder::Read(kept), "old bytes") << "a failed save leaves the file as it was";
}

TEST(FileWriteAllText, WritesTheBytesAsTheyAreAndReplacesAFile) {
  TestFolder folder;
  const std::string path = folder.Write("text.csv", "old");
  TFile::WriteAllText(path,
                      "a,b\r\n\xE2\x88\x92"
                      "1\n");
  EXPECT_EQ(TestFolder::Read(path),
            "a,b\r\n\xE2\x88\x92"
            "1\n");
  TFile::WriteAllText(path, "");
  EXPECT_EQ(TestFolder::Read(path), "");
  EXPECT_THROW(TFile::WriteAllText(folder.PathOf("missing/text.csv"), "x"), EFCreateError);
}

}  // namespace
