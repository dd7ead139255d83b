// The empty graph: its geometry for given sizes and text extents, and what
// the real window draws for it at the design size and at small sizes, read
// from the canvas's recorded operations.
#include <QWidget>
#include <string>

#include "GraphPixels.h"
#include "WindowFixture.h"
#include "gui/GraphGeometry.h"

namespace {

// The figures of the graph geometry at the paint box's design size and at
// small sizes, where the single-precision margin and the truncation toward
// zero decide the pixel.
TEST(GraphGeometry, EdgesDivisionsAndScaleAtGivenSizes) {
  using namespace GraphGeometry;
  EXPECT_EQ(LeftEdge(402), 40);
  EXPECT_EQ(TopEdge(378), 37);
  EXPECT_EQ(RightEdge(402), 361);
  EXPECT_EQ(BottomEdge(378), 340);
  EXPECT_EQ(CentreLine(378), 189);
  EXPECT_EQ(RightEdge(10), 8) << "W * (1 - m) is 8.99999998 with the single-precision margin";

  const int divisionsX[7] = {40, 93, 147, 201, 254, 308, 361};
  const int divisionsY[7] = {37, 88, 138, 189, 239, 289, 340};
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE("division " + std::to_string(k));
    EXPECT_EQ(static_cast<int>(DivisionX(402, k)), divisionsX[k]);
    EXPECT_EQ(static_cast<int>(DivisionY(378, k)), divisionsY[k]);
  }
  EXPECT_EQ(static_cast<int>(DivisionX(402, 3)), 402 / 2) << "the middle division meets the centre";
  EXPECT_EQ(static_cast<int>(DivisionY(378, 3)), CentreLine(378));

  EXPECT_EQ(static_cast<int>(LastColumn(402, 0)) + 1, 322) << "column count";
  EXPECT_EQ(static_cast<int>(LastColumn(402, 5)) + 1, 327);
  EXPECT_EQ(ColumnX(402, 0), 40);
  EXPECT_EQ(ColumnX(402, 321), 361);

  const struct {
    int value;
    int y;
  } scale[] = {{0, 189}, {3000, 37}, {-3000, 340}, {1000, 138}, {32767, -1462}, {-32768, 1840}};
  for (const auto& row : scale) {
    SCOPED_TRACE("sample " + std::to_string(row.value));
    EXPECT_EQ(SampleY(378, row.value), row.y);
  }
}

TEST(GraphGeometry, LabelPositionsForGivenTextSizes) {
  using namespace GraphGeometry;
  // A text 12 pixels high at 402 x 378.
  EXPECT_EQ(YLabelY(378, 0, 12), 31) << "\"3000\"";
  EXPECT_EQ(YLabelY(378, 3, 12), 183) << "\"0\"";
  EXPECT_EQ(YLabelY(378, 6, 13), 334) << "an odd height is halved to 6 before it is subtracted";
  EXPECT_EQ(XLabelY(378, 12), 357);
  EXPECT_EQ(YLabelX(402, 28), 7);
  // Negative coordinates truncate toward zero: trunc(10.0000001 - 28 - 5).
  EXPECT_EQ(YLabelX(100, 28), -22);
  EXPECT_EQ(XLabelX(402, 0, 36), 22);
  EXPECT_EQ(XLabelX(402, 0, 37), 22) << "cx / 2 drops the remainder before it enters the expression";
  EXPECT_EQ(XLabelX(402, 6, 36), 343);
}

TEST(GraphGeometry, XLabelValuesJustBelowTheRoundFigures) {
  // The single-precision margin puts every value a little below r * W * 0.8 / 6 * i.
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE("division " + std::to_string(i));
    const double value = GraphGeometry::XLabelValue(1, 402, i);
    EXPECT_LT(value, 53.6 * i);
    EXPECT_GT(value, 53.6 * i - 1e-5);
  }
  EXPECT_EQ(GraphGeometry::XLabelValue(7, 402, 0), 0.0);
  // r * W beyond the 32-bit range still gives the product.
  EXPECT_GT(GraphGeometry::XLabelValue(65535, 40000, 6), 2.0e9);
}

// The real window drawing its empty graph.
class GraphFrameTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (HasFatalFailure()) return;
    ShowAndSettle();
  }

  TSize Extent(const String& text) { return Form->ImageGraph->Canvas()->TextExtent(text); }

  static void ExpectPoint(const TCanvasOperation& operation, TCanvasOperation::Kind kind, int x, int y) {
    EXPECT_EQ(operation.kind, kind);
    ASSERT_EQ(operation.points.size(), 1u);
    EXPECT_EQ(operation.points[0], Point(x, y));
  }
};

// The whole sequence of operations at the design size with resolution 1:
// fill, frame, centre line, then label and tick for each division.
TEST_F(GraphFrameTest, DrawsFrameAxesAndLabelsAtDesignSize) {
  ASSERT_EQ(Form->ImageGraph->Width(), 402);
  ASSERT_EQ(Form->ImageGraph->Height(), 378);
  Redraw();
  ASSERT_EQ(Operations.size(), 4u + 7u * 3u + 7u * 3u);

  const TCanvasOperation& fill = Operations[0];
  EXPECT_EQ(fill.kind, TCanvasOperation::FillRect);
  EXPECT_EQ(fill.points, (std::vector<TPoint>{Point(0, 0), Point(402, 378)}));
  EXPECT_EQ(fill.brushColor, clGray);

  const TCanvasOperation& frame = Operations[1];
  EXPECT_EQ(frame.kind, TCanvasOperation::Rectangle);
  EXPECT_EQ(frame.points, (std::vector<TPoint>{Point(40, 37), Point(361, 340)}));
  EXPECT_EQ(frame.penColor, clBlack);
  EXPECT_EQ(frame.penWidth, 2);
  EXPECT_EQ(frame.penStyle, psSolid);
  EXPECT_EQ(frame.brushColor, clGray);

  ExpectPoint(Operations[2], TCanvasOperation::MoveTo, 40, 189);
  ExpectPoint(Operations[3], TCanvasOperation::LineTo, 361, 189);
  for (size_t k = 2; k < Operations.size(); ++k) {
    SCOPED_TRACE("operation " + std::to_string(k));
    EXPECT_EQ(Operations[k].penWidth, 1);
    EXPECT_EQ(Operations[k].penColor, clBlack);
    EXPECT_EQ(Operations[k].penStyle, psSolid);
    EXPECT_EQ(Operations[k].brushColor, clGray) << "labels on a gray background";
  }

  // Vertical axis: a label ending about 5 pixels left of x = 40.2, centred
  // on its division, and a tick from x = 40 to 45.
  const char* const yLabels[7] = {"3000", "2000", "1000", "0", "-1000", "-2000", "-3000"};
  const double divisionsY[7] = {37.8000006,  88.2000004,  138.6000002, 189.0,
                                239.3999998, 289.7999996, 340.1999994};
  for (int j = 0; j < 7; ++j) {
    SCOPED_TRACE(yLabels[j]);
    const TCanvasOperation& label = Operations[4 + 3 * j];
    const TSize extent = Extent(yLabels[j]);
    EXPECT_EQ(label.text, yLabels[j]);
    ExpectPoint(label, TCanvasOperation::TextOut, static_cast<int>(40.2000006 - extent.cx - 5),
                static_cast<int>(divisionsY[j] - extent.cy / 2));
    ExpectPoint(Operations[5 + 3 * j], TCanvasOperation::MoveTo, 40, static_cast<int>(divisionsY[j]));
    ExpectPoint(Operations[6 + 3 * j], TCanvasOperation::LineTo, 45, static_cast<int>(divisionsY[j]));
  }

  // Horizontal axis: a label centred on its division, one text height plus
  // 5 pixels below y = 340.2, and a tick from y = 335 up to the bottom side.
  const double divisionsX[7] = {40.2000006,  93.8000004,  147.4000002, 201.0,
                                254.5999998, 308.1999996, 361.7999994};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE("x division " + std::to_string(i));
    const TCanvasOperation& label = Operations[25 + 3 * i];
    const TSize extent = Extent(label.text);
    ExpectPoint(label, TCanvasOperation::TextOut, static_cast<int>(divisionsX[i] - extent.cx / 2),
                static_cast<int>(340.1999994 + extent.cy + 5));
    ExpectPoint(Operations[26 + 3 * i], TCanvasOperation::MoveTo, static_cast<int>(divisionsX[i]), 335);
    ExpectPoint(Operations[27 + 3 * i], TCanvasOperation::LineTo, static_cast<int>(divisionsX[i]), 340);
  }

  // What the traces rely on.
  TCanvas* canvas = Form->ImageGraph->Canvas();
  EXPECT_EQ(canvas->Pen()->Width(), 1);
  EXPECT_EQ(canvas->Pen()->Style(), psSolid);
  EXPECT_EQ(canvas->Pen()->Color(), clBlack);
  EXPECT_EQ(canvas->Brush()->Color(), clGray);
}

// The pixels of the paint box after the redraw.
TEST_F(GraphFrameTest, PaintsGrayBackgroundAndBlackLines) {
  Redraw();
  ExpectEmptyGraphPixelsAtDesignSize(*Form->ImageGraph->Canvas());
}

TEST_F(GraphFrameTest, XLabelsGiveSamplesFromTheLeftSideAtEachResolution) {
  const struct {
    const char* resolution;
    const char* labels[7];
  } cases[] = {
      {"1", {"0.0E+0", "5.4E+1", "1.1E+2", "1.6E+2", "2.1E+2", "2.7E+2", "3.2E+2"}},
      {"2", {"0.0E+0", "1.1E+2", "2.1E+2", "3.2E+2", "4.3E+2", "5.4E+2", "6.4E+2"}},
  };
  ASSERT_EQ(FormatSettings.DecimalSeparator, '.') << "the tests run in a locale with a decimal point";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("resolution ") + c.resolution);
    Form->EditTimeResolution->SetText(c.resolution);
    Redraw();
    const std::vector<TCanvasOperation> texts = OperationsOf(TCanvasOperation::TextOut);
    ASSERT_EQ(texts.size(), 14u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(texts[7 + static_cast<size_t>(i)].text, c.labels[i]);
  }
}

// Small paint boxes: the single-precision margin and truncation toward zero
// of negative coordinates decide the pixel.
TEST_F(GraphFrameTest, SmallSizesTruncateTowardZero) {
  SetGraphSize(10, 50);
  Redraw();
  std::vector<TCanvasOperation> frames = OperationsOf(TCanvasOperation::Rectangle);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].points, (std::vector<TPoint>{Point(1, 5), Point(8, 44)})) << "right edge 8, not 9";

  SetGraphSize(100, 60);
  Redraw();
  const std::vector<TCanvasOperation> texts = OperationsOf(TCanvasOperation::TextOut);
  // The X labels would overlap at this width: only the first and the fifth
  // are drawn.
  ASSERT_EQ(texts.size(), 7u + 2u);
  for (int j = 0; j < 7; ++j) {
    SCOPED_TRACE(texts[static_cast<size_t>(j)].text);
    const int cx = Extent(texts[static_cast<size_t>(j)].text).cx;
    ASSERT_GT(cx, 5) << "the label must reach left of x = 0 for this case";
    // 10.0000001 - cx - 5 is negative and not whole: truncation moves it up.
    EXPECT_EQ(texts[static_cast<size_t>(j)].points[0].x, 5 - cx + 1);
  }
  frames = OperationsOf(TCanvasOperation::Rectangle);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].points, (std::vector<TPoint>{Point(10, 6), Point(89, 53)}));

  // H = 3: the horizontal ticks start at trunc(2.7 - 5) = -2, not at the
  // bottom edge 2 minus 5.
  SetGraphSize(100, 3);
  Redraw();
  const std::vector<TCanvasOperation> moves = OperationsOf(TCanvasOperation::MoveTo);
  ASSERT_EQ(moves.size(), 15u);
  for (size_t i = 8; i < 15; ++i) EXPECT_EQ(moves[i].points[0].y, -2) << "tick " << i - 8;
}

// A resolution text that is no integer (the window replaces such a text as
// soon as it is typed, so the test sets it with the change handler off): the
// frame, centre line and vertical axis are drawn, nothing of the horizontal
// axis and no trace, and the redraw beeps once.
TEST_F(GraphFrameTest, NonIntegerResolutionStopsAfterTheVerticalAxisWithOneBeep) {
  Form->FrameFilterSettingNone->CheckBoxShowWave->SetChecked(true);
  ASSERT_TRUE(WaitForRedraw());
  ASSERT_EQ(OperationsOf(TCanvasOperation::Polyline).size(), 1u);

  for (const char* text : {"abc", "", "1.5"}) {
    SCOPED_TRACE(std::string("text \"") + text + "\"");
    SetResolutionTextUnchecked(text);
    const unsigned long beeps = Seams::BeepCount();
    Redraw();
    EXPECT_EQ(Seams::BeepCount(), beeps + 1);
    ASSERT_EQ(Operations.size(), 4u + 7u * 3u);
    EXPECT_EQ(Operations.back().kind, TCanvasOperation::LineTo);
    const std::vector<TCanvasOperation> texts = OperationsOf(TCanvasOperation::TextOut);
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts.back().text, "-3000");
  }
}

}  // namespace
