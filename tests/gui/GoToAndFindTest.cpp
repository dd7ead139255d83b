// View > Go to Sample, the Statistics window's double-click and View > Find
// Excursion with F3 and Shift+F3 through the real window: the view centred
// on the sample's column as far as the start and the last page allow, the
// column marked until the next move, and a file's excursions walked in
// order, forward and back, with the readout saying when there are no more.
#include <QInputDialog>
#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "GraphInput.h"
#include "WindowFixture.h"
#include "gui/ExcursionQuery.h"
#include "gui/GraphGeometry.h"

namespace {

class GoToAndFindTest : public ShownWindowFixture {
 protected:
  void TearDown() override {
    Seams::InputDialogAnswer() = nullptr;
    ShownWindowFixture::TearDown();
  }
  void LoadSamples(const std::vector<int>& samples) {
    if (Form->MenuItemModeDemo->Checked()) ChooseMenuItem(Form->MenuItemModeDemo);
    ASSERT_TRUE(Directory.isValid());
    const std::string path = Directory.filePath("signal.csv").toStdString();
    std::ofstream out(path, std::ios::binary);
    for (int sample : samples) out << sample << "\n";
    out.close();
    Form->LoadSignalFile(path);
    ASSERT_EQ(Form->SignalDataCount, static_cast<int>(samples.size()));
  }
  // Chooses a menu item whose dialog is answered with text.
  void AnswerWith(TMenuItem* item, const String& text) {
    // A message (the text refused) fails the test and cancels the next ask.
    int asked = 0;
    Seams::InputDialogAnswer() = [text, &asked](QInputDialog& dialog) {
      if (asked++ > 0) return;  // rejected: the dialog closes
      dialog.setTextValue(QString::fromStdString(text));
      dialog.accept();
    };
    Seams::MessageBoxAnswer() = [](QMessageBox& box) {
      ADD_FAILURE() << box.text().toStdString();
      box.reject();
    };
    ChooseMenuItem(item);
    Seams::InputDialogAnswer() = nullptr;
    Seams::MessageBoxAnswer() = nullptr;
  }
  // The column the view shows a sample in, -1 outside.
  std::int64_t ColumnOf(std::uint64_t sample) const {
    const TDrawnGraph& drawn = Form->GraphPlot.DrawnGraph;
    if (sample < drawn.FirstSample) return -1;
    const std::uint64_t column = (sample - drawn.FirstSample) / drawn.Resolution;
    return column < static_cast<std::uint64_t>(drawn.ColumnCount) ? static_cast<std::int64_t>(column) : -1;
  }
  // The white mark's line, if the last redraw drew one.
  int MarkX() const {
    for (std::size_t i = 1; i < Operations.size(); ++i)
      if (Operations[i].kind == TCanvasOperation::LineTo && Operations[i].penColor == clWhite)
        return Operations[i].points[0].x;
    return -1;
  }
  bool WaitForFind() {
    return PumpUntil([&] { return !Form->FindPending() && !RedrawRequested(); }, kDeadlineMs);
  }
  QWidget* Graph() const { return vcl::WidgetOf(*Form->ImageGraph); }

  QTemporaryDir Directory;
  static constexpr int MIDDLE = (321 + 1 - 1) / 2;  // the plot's 322 columns at the design size
};

TEST_F(GoToAndFindTest, GoToSampleCentresItsColumnAsFarAsTheSignalAllows) {
  LoadSamples(std::vector<int>(100000, 7));
  Frame(0)->CheckBoxShowWave->SetChecked(true);
  Form->EditTimeResolution->SetText("10");
  Redraw();
  const int columns = Form->GraphPlot.PlotColumnCount();
  ASSERT_EQ((columns - 1) / 2, MIDDLE);
  const struct {
    const char* name;
    const char* typed;
    std::uint64_t sample;
    std::int64_t column;  // where the view shows it
  } cases[] = {
      {"at the start", "5", 5, 0},
      {"in the first half page", "1234", 1234, 123},
      {"in the middle", "50005", 50005, MIDDLE},
      {"on the last page", "99999", 99999, columns - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearOperations();
    AnswerWith(Form->MenuItemViewGoToSample, c.typed);
    ASSERT_TRUE(WaitForRedraw());
    EXPECT_EQ(ColumnOf(c.sample), c.column);
    EXPECT_EQ(MarkX(), GraphGeometry::ColumnX(402, static_cast<int>(c.column))) << "the column is marked";
  }
  // The next move removes the mark.
  ClickWidget(Form->ImageGraph);
  ClearOperations();
  GraphInput::Key(Graph(), Qt::Key_Left);
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(MarkX(), -1);
}

TEST_F(GoToAndFindTest, StatisticsDoubleClickGoesToTheMinimum) {
  std::vector<int> samples(200000, 0);
  samples[20321] = -1234;  // in the view's column 203 at r = 100
  samples[170000] = 999;
  LoadSamples(samples);
  Frame(0)->CheckBoxShowWave->SetChecked(true);
  Form->EditTimeResolution->SetText("100");
  Redraw();
  ChooseMenuItem(Form->MenuItemViewStatistics);
  ASSERT_TRUE(PumpUntil([&] { return !Form->FormStatistics->Pending(); }, kDeadlineMs));
  ASSERT_NE(Form->FormStatistics->Text().find("20321"), String::npos) << Form->FormStatistics->Text();
  // The "Min at" cell of the first row: find it by its text's place.
  TPaintBox* box = Form->FormStatistics->PaintBoxStatistics;
  TCanvas* canvas = box->Canvas();
  int minAtX = -1, rowY = -1;
  // Record where the window draws the cell.
  canvas->SetOperationHook([&](const TCanvasOperation& operation) {
    if (operation.kind == TCanvasOperation::TextOut && operation.text == "20321") {
      minAtX = operation.points[0].x;
      rowY = operation.points[0].y;
    }
  });
  Form->FormStatistics->FormResize(nullptr);
  canvas->SetOperationHook(nullptr);
  ASSERT_GE(minAtX, 0);
  ClearOperations();
  QTest::mouseDClick(vcl::WidgetOf(*box), Qt::LeftButton, Qt::NoModifier, QPoint(minAtX + 2, rowY + 2));
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(ColumnOf(20321), MIDDLE);
  EXPECT_EQ(MarkX(), GraphGeometry::ColumnX(402, MIDDLE));
}

TEST_F(GoToAndFindTest, F3WalksTheExcursionsInOrderAndSaysWhenThereAreNoMore) {
  std::vector<int> samples(1000000, 10);
  const std::uint64_t spikes[] = {1000, 250000, 250001, 600000, 999990};
  for (std::uint64_t s : spikes) samples[s] = -2900;
  LoadSamples(samples);
  Frame(0)->CheckBoxShowWave->SetChecked(true);
  Form->EditTimeResolution->SetText("256");
  Redraw();
  AnswerWith(Form->MenuItemViewFindExcursion, "filtertype : none -100 ... 100");
  // The view starts at 0: its middle column lies past the first spike.
  const std::uint64_t forward[] = {250000, 600000, 999990};
  for (std::uint64_t s : forward) {
    SCOPED_TRACE(s);
    ASSERT_TRUE(WaitForFind());
    EXPECT_NE(Form->FindNote.find("at sample " + std::to_string(s)), String::npos) << Form->FindNote;
    EXPECT_GE(ColumnOf(s), 0);
    ChooseMenuItem(Form->MenuItemViewFindNext);
  }
  ASSERT_TRUE(WaitForFind());
  EXPECT_NE(Form->FindNote.find("to the end"), String::npos) << Form->FindNote;
  const std::uint64_t backward[] = {600000, 250000, 1000};
  for (std::uint64_t s : backward) {
    SCOPED_TRACE(s);
    ChooseMenuItem(Form->MenuItemViewFindPrevious);
    ASSERT_TRUE(WaitForFind());
    EXPECT_NE(Form->FindNote.find("at sample " + std::to_string(s)), String::npos) << Form->FindNote;
    EXPECT_GE(ColumnOf(s), 0);
  }
  ChooseMenuItem(Form->MenuItemViewFindPrevious);
  ASSERT_TRUE(WaitForFind());
  EXPECT_NE(Form->FindNote.find("back to the start"), String::npos) << Form->FindNote;
}

TEST(ExcursionQueryTest, ReadsATraceAndItsBand) {
  const std::vector<String> captions = {"None", "Type A", "Raw \u2212 Type A"};
  const struct {
    const char* text;
    const char* caption;
    bool hasBelow;
    int below;
    bool hasAbove;
    int above;
  } rows[] = {
      {"Type A -2000 ... 2000", "Type A", true, -2000, true, 2000},
      {"  none ... 2900 ", "None", false, 0, true, 2900},
      {"Raw \u2212 Type A -5 ...", "Raw \u2212 Type A", true, -5, false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const TExcursionQuery query = ReadExcursionQuery(row.text, captions);
    EXPECT_EQ(query.Caption, row.caption);
    EXPECT_EQ(query.Bounds.HasBelow, row.hasBelow);
    if (row.hasBelow) EXPECT_EQ(query.Bounds.Below, row.below);
    EXPECT_EQ(query.Bounds.HasAbove, row.hasAbove);
    if (row.hasAbove) EXPECT_EQ(query.Bounds.Above, row.above);
  }
  for (const char* bad :
       {"Type A -2000 2000", "Type B -1 ... 1", "None ...", "None 5 ... 1", "None x ... 1"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ReadExcursionQuery(bad, captions), EConvertError);
  }
}

}  // namespace
