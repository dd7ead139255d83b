// View > Overview through the real window: its columns against the samples
// measured one by one, the main view's frame over them, the cursors' lines,
// and its click, drag and wheel moving the main view.

#include <algorithm>

#include "GraphInput.h"
#include "WindowFixture.h"
#include "gui/GraphGeometry.h"
#include "tests/support/RandomSamples.h"
#include "tests/support/TestFolder.h"

namespace {

class OverviewTest : public WindowFixture {
 protected:
  static constexpr std::uint64_t LENGTH = 200003;

  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(ShowAndSettle());
    std::string lines;
    for (std::int16_t s : RandomSamples(LENGTH, 9)) lines += std::to_string(s / 10) + "\n";
    // A spike, which the columns must hold however wide they are (one more
    // sample than LENGTH).
    lines.replace(lines.find('\n', lines.size() / 2) + 1, 0, "32000\n");
    ChooseMenuItem(Form->MenuItemModeDemo);
    Form->LoadSignalFile(Folder.Write("signal.csv", lines));
    Frame(0)->CheckBoxShowWave->SetChecked(true);
    Form->EditTimeResolution->SetText("20");
    ASSERT_TRUE(WaitForRedraw());
    ChooseMenuItem(Form->MenuItemViewOverview);
    ASSERT_NE(Form->FormOverview, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Form->FormOverview->Visible(); }));
    Overview = Form->FormOverview;
    Box = Overview->PaintBoxOverview;
  }

  // The view's samples, first ... end - 1, as the graph shows them.
  std::uint64_t ViewFirst() const { return Form->GraphPlot.DrawnGraph.FirstSample; }
  std::uint64_t ViewEnd() const {
    const TDrawnGraph& drawn = Form->GraphPlot.DrawnGraph;
    return std::min<std::uint64_t>(drawn.FirstSample + std::uint64_t{drawn.Resolution} * drawn.ColumnCount,
                                   Form->SignalDataCount);
  }
  std::uint64_t ViewCentre() const { return (ViewFirst() + ViewEnd()) / 2; }
  std::uint16_t Resolution() const { return Form->GraphPlot.DrawnGraph.Resolution; }

  TFormOverview* Overview = nullptr;
  TPaintBox* Box = nullptr;
  TestFolder Folder;
};

TEST_F(OverviewTest, ColumnsAreTheSamplesTrueRangesAtEveryWidth) {
  for (int width : {800, 333, 640}) {
    SCOPED_TRACE(width);
    QWidget* window = vcl::WidgetOf(*Overview)->window();
    window->resize(width + window->width() - Box->Width(), window->height());
    ASSERT_TRUE(PumpUntil([&] { return Box->Width() == width; })) << Box->Width();
    Overview->Draw();
    const std::vector<TOverviewColumn>& columns = Overview->Columns();
    ASSERT_EQ(columns.size(), static_cast<std::size_t>(width));
    bool spike = false;
    const auto length = static_cast<std::uint64_t>(Form->SignalDataCount);
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const std::uint64_t first = c * length / width, end = (c + 1) * length / width;
      ASSERT_EQ(columns[c].First, first);
      ASSERT_EQ(columns[c].End, end);
      const auto [min, max] = std::minmax_element(&Form->SignalData[first], &Form->SignalData[end]);
      ASSERT_EQ(columns[c].Min, *min) << "column " << c;
      ASSERT_EQ(columns[c].Max, *max) << "column " << c;
      spike = spike || *max == 32000;
    }
    EXPECT_TRUE(spike);
  }
}

// The frame surrounds the columns of the view's samples and follows every
// move and zoom, which only draw: the columns are measured once per signal
// and width. The cursors are lines of their colours.
TEST_F(OverviewTest, FrameAndCursorsFollowTheView) {
  const std::uint64_t measured = Overview->Measurings();
  QWidget* graph = vcl::WidgetOf(*Form->ImageGraph);
  const std::function<void()> inputs[] = {
      [] {},
      [&] {
        Form->GraphPlot.View.MoveTo(3000, 20, TViewExtent(LENGTH, 322));
        Form->Timer->SetEnabled(true);
      },
      [&] { GraphInput::Key(graph, Qt::Key_Right); },
      [&] { GraphInput::Wheel(Form->ImageGraph, 100, 100, -240); },
      [&] { GraphInput::Key(graph, Qt::Key_End); },
  };
  for (std::size_t i = 0; i < std::size(inputs); ++i) {
    SCOPED_TRACE(i);
    inputs[i]();
    if (i > 0) {
      ASSERT_TRUE(WaitForRedraw());
    }
    EXPECT_EQ(Overview->FrameLeft(), Overview->XOf(ViewFirst()));
    EXPECT_EQ(Overview->FrameRight(), Overview->XOf(ViewEnd() - 1));
    EXPECT_EQ(Box->Canvas()->Pixels(Overview->FrameLeft(), Box->Height() / 4), clBlack);
    EXPECT_EQ(Box->Canvas()->Pixels(Overview->FrameRight(), Box->Height() / 4), clBlack);
  }
  EXPECT_EQ(Overview->Measurings(), measured);

  GraphInput::Hover(Form->ImageGraph, 100, 100);
  GraphInput::Key(graph, Qt::Key_A);
  ASSERT_TRUE(WaitForRedraw());
  const int x = Overview->XOf(Form->GraphPlot.Cursors.Cursor[CURSOR_A].Sample);
  EXPECT_EQ(Box->Canvas()->Pixels(x, Box->Height() - 3), CURSOR_COLORS[CURSOR_A]);
}

TEST_F(OverviewTest, ClickDragAndWheelMoveTheView) {
  // A click centres the view on the clicked place.
  GraphInput::Mouse(Box, QEvent::MouseButtonPress, 500, 40, Qt::LeftButton, Qt::LeftButton);
  GraphInput::Mouse(Box, QEvent::MouseButtonRelease, 500, 40, Qt::LeftButton, Qt::NoButton);
  ASSERT_TRUE(WaitForRedraw());
  const std::uint64_t clicked = Overview->SampleAt(500);
  EXPECT_LE(std::max(ViewCentre(), clicked) - std::min(ViewCentre(), clicked), 20u);
  EXPECT_EQ((Overview->FrameLeft() + Overview->FrameRight()) / 2, 500);

  // Dragging the frame by 100 pixels moves the view by 100 pixels' samples.
  const std::uint64_t before = ViewCentre();
  GraphInput::Drag(Box, 500, 40, {530, 570, 600});
  ASSERT_TRUE(WaitForRedraw());
  const std::uint64_t moved = Overview->SampleAt(600) - Overview->SampleAt(500);
  EXPECT_LE(std::max(ViewCentre() - before, moved) - std::min(ViewCentre() - before, moved), 20u);
  EXPECT_EQ((Overview->FrameLeft() + Overview->FrameRight()) / 2, 600);

  // A notch in about a place inside the view keeps it in its column; about
  // one outside, the view is centred on it.
  const int x = (Overview->FrameLeft() + Overview->FrameRight()) / 2 + 1;
  const std::uint64_t about = Overview->SampleAt(x);
  const std::uint64_t column = (about - ViewFirst()) / 20;
  EXPECT_TRUE(GraphInput::Wheel(Box, x, 40, 120));
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Form->EditTimeResolution->Text(), "16");
  EXPECT_EQ((about - ViewFirst()) / 16, column);
  EXPECT_TRUE(GraphInput::Wheel(Box, 50, 40, -120));
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Form->EditTimeResolution->Text(), "32");
  const std::uint64_t outside = Overview->SampleAt(50);
  EXPECT_LE(std::max(ViewCentre(), outside) - std::min(ViewCentre(), outside), 32u);
}

// A new signal is measured anew; its old columns are never shown.
TEST_F(OverviewTest, FollowsEveryLoad) {
  Form->LoadSignalFile(Folder.Write("short.csv", "5\n-7\n9\n"));
  Form->Timer->SetEnabled(true);
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Overview->Length(), 3u);
  const std::vector<TOverviewColumn>& columns = Overview->Columns();
  ASSERT_FALSE(columns.empty());
  EXPECT_EQ(columns.back().Max, 9);
  ChooseMenuItem(Form->MenuItemModeDemo);
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Overview->Length(), DEMO_OVERVIEW_LENGTH);
}

}  // namespace
