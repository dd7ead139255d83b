// File > Save Picture and File > Export Columns in the real window, answered
// through the save dialog's seam: the PNG is the graph's pixels on screen,
// the SVG is a document that Qt's SVG renderer draws like the graph, the CSV
// holds the columns drawn; Cancel writes nothing, a file that cannot be
// written is named in an error box, and saving leaves the graph as it was.
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <sstream>
#include <string>

#include "WindowFixture.h"
#include "tests/support/TestFolder.h"

namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

class KeepWhatIsShownTest : public ShownWindowFixture {
 protected:
  void TearDown() override {
    Seams::SaveDialogAnswer() = nullptr;
    ShownWindowFixture::TearDown();
  }

  // Chooses the menu item and answers its save dialog with path (Cancel
  // when empty); the number of dialogs that opened.
  int SaveThroughDialog(TMenuItem* item, const std::string& path) {
    int opened = 0;
    Seams::SaveDialogAnswer() = [&](QFileDialog& dialog) {
      ++opened;
      proposed = dialog.selectedFiles().value(0).toStdString();
      if (path.empty()) {
        dialog.reject();
        return;
      }
      dialog.selectFile(QString::fromStdString(path));
      static_cast<QDialog&>(dialog).accept();  // as the Save button does
    };
    ChooseMenuItem(item);
    Seams::SaveDialogAnswer() = nullptr;
    return opened;
  }

  // Catches the message and error boxes that the window shows.
  void CatchErrorBoxes() {
    Seams::MessageBoxAnswer() = [this](QMessageBox& box) {
      errors.push_back(box.text().toStdString());
      box.accept();
    };
  }

  // Ticks Show in the frames of these tags and lets the redraw run.
  void ShowTraces(std::initializer_list<int> tags) {
    for (int tag : tags) Frame(tag)->CheckBoxShowWave->SetChecked(true);
    Redraw();
  }

  TestFolder folder;
  std::string proposed;
  std::vector<std::string> errors;
};

TEST_F(KeepWhatIsShownTest, FileMenuHoldsTheSavesBetweenOpenAndExit) {
  const struct {
    TMenuItem* item;
    const char* caption;
  } expected[] = {{Form->MenuItemFileOpen, "&Open"},
                  {Form->MenuItemFileImport, "&Import..."},
                  {Form->MenuItemFileSavePicture, "Save &Picture..."},
                  {Form->MenuItemFileExportColumns, "&Export Columns..."},
                  {Form->MenuItemFileSeparator, "-"},
                  {Form->MenuItemFileExit, "E&xit"}};
  ASSERT_EQ(Form->MenuItemFile->Count(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(expected[i].caption);
    EXPECT_EQ(Form->MenuItemFile->Items(i), expected[i].item);
    EXPECT_EQ(expected[i].item->Caption(), expected[i].caption);
  }
  EXPECT_TRUE(Form->MenuItemFileSavePicture->Enabled()) << "also in demo mode";
  EXPECT_TRUE(Form->MenuItemFileExportColumns->Enabled());
}

// At the design size and a screen scale of 1 the saved PNG is the graph as
// the screen shows it, pixel for pixel; saving neither measures nor draws.
TEST_F(KeepWhatIsShownTest, PngIsTheGraphsPixelsOnScreen) {
  ShowTraces({0, 1, 2});
  ClearOperations();
  const std::string path = folder.PathOf("graph.png");
  ASSERT_EQ(SaveThroughDialog(Form->MenuItemFileSavePicture, path), 1);
  EXPECT_TRUE(Operations.empty()) << "saving drew on the graph";

  const QImage saved(QString::fromStdString(path), "PNG");
  ASSERT_EQ(saved.size(), QSize(402, 378));
  const QImage onScreen = vcl::WidgetOf(*Form->ImageGraph)->grab().toImage();
  ASSERT_EQ(onScreen.size(), QSize(402, 378));
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), onScreen.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
            vcl::ImageOf(*Form->ImageGraph->Canvas()).convertToFormat(QImage::Format_RGB32));
}

// The SVG draws the graph as vectors: rendered at its size, the frame,
// the axes and the traces' strokes lie where the graph has them.
TEST_F(KeepWhatIsShownTest, SvgIsAVectorDocumentOfTheGraph) {
  ShowTraces({0, 2});
  const std::string path = folder.PathOf("graph.svg");
  ASSERT_EQ(SaveThroughDialog(Form->MenuItemFileSavePicture, path), 1);
  const std::string svg = TestFolder::Read(path);
  EXPECT_NE(svg.find(">3000<"), std::string::npos) << "the labels are text";
  EXPECT_NE(svg.find(">3.2E+2<"), std::string::npos);
  EXPECT_EQ(svg.find("<image"), std::string::npos);

  QSvgRenderer renderer(QString::fromStdString(path));
  ASSERT_TRUE(renderer.isValid());
  EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 402, 378));
  QImage rendered(402, 378, QImage::Format_RGB32);
  rendered.fill(Qt::white);
  {
    QPainter painter(&rendered);
    painter.setRenderHint(QPainter::Antialiasing, false);
    renderer.render(&painter);
  }
  if (const char* keep = std::getenv("SIGMETRA_KEEP_RENDERED_SVG")) rendered.save(keep);
  // The renderer smooths the edges of what it draws: a pixel is alike when
  // no colour differs by more than a quarter.
  const QImage& graph = vcl::ImageOf(*Form->ImageGraph->Canvas());
  auto alike = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 64 && std::abs(qGreen(a) - qGreen(b)) <= 64 &&
           std::abs(qBlue(a) - qBlue(b)) <= 64;
  };
  int same = 0;
  for (int y = 0; y < 378; ++y)
    for (int x = 0; x < 402; ++x) same += alike(rendered.pixel(x, y), graph.pixel(x, y));
  EXPECT_GT(same, 402 * 378 * 97 / 100) << "pixels alike";
  for (const TPoint p : {Point(40, 100), Point(100, 37), Point(44, 88), Point(2, 2), Point(100, 100)}) {
    SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
    EXPECT_EQ(rendered.pixel(p.x, p.y), graph.pixel(p.x, p.y));
  }
}

TEST_F(KeepWhatIsShownTest, CancelWritesNothingAndProposesTheSignalsName) {
  ShowTraces({0});
  EXPECT_EQ(SaveThroughDialog(Form->MenuItemFileSavePicture, ""), 1);
  EXPECT_EQ(proposed.substr(proposed.rfind('/') + 1), "noname.png");
  EXPECT_EQ(SaveThroughDialog(Form->MenuItemFileExportColumns, ""), 1);
  EXPECT_EQ(proposed.substr(proposed.rfind('/') + 1), "noname-columns.csv");
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
  EXPECT_FALSE(RedrawRequested());
}

TEST_F(KeepWhatIsShownTest, AFileThatCannotBeWrittenIsNamedInAnErrorBox) {
  ShowTraces({0});
  CatchErrorBoxes();
  const std::string png = folder.PathOf("missing/graph.png");
  const std::string csv = folder.PathOf("missing/columns.csv");
  ASSERT_EQ(SaveThroughDialog(Form->MenuItemFileSavePicture, png), 1);
  ASSERT_EQ(SaveThroughDialog(Form->MenuItemFileExportColumns, csv), 1);
  ASSERT_EQ(errors.size(), 2u);
  // The dialog gives the full path; the cause follows it.
  EXPECT_EQ(errors[0].rfind("Cannot create file \"/", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find("/missing/graph.png\". No such file or directory"), std::string::npos)
      << errors[0];
  EXPECT_EQ(errors[1].rfind("Cannot create file \"/", 0), 0u) << errors[1];
  EXPECT_NE(errors[1].find("/missing/columns.csv\". No such file or directory"), std::string::npos)
      << errors[1];
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// One line per plot column: its first sample, then Min and Max of each
// trace as drawn, the difference traces after the frames' traces.
TEST_F(KeepWhatIsShownTest, ExportWritesTheDrawnColumns) {
  Frame(1)->CheckBoxCorrectDelay->SetChecked(true);
  ChooseMenuItem(Form->MenuItemViewRawMinusTypeA);
  ShowTraces({0, 1});
  const std::string path = folder.PathOf("columns.csv");
  ASSERT_EQ(SaveThroughDialog(Form->MenuItemFileExportColumns, path), 1);

  const std::vector<std::string> lines = LinesOf(TestFolder::Read(path));
  ASSERT_EQ(lines.size(), 1u + 322u);
  EXPECT_EQ(lines[0],
            "First sample,FilterType : None Min,FilterType : None Max,"
            "FilterType : Type A (delay corrected: 3 columns on) Min,"
            "FilterType : Type A (delay corrected: 3 columns on) Max,"
            "Raw \xE2\x88\x92 Type A Min,Raw \xE2\x88\x92 Type A Max");
  const TDrawnGraph& drawn = Form->GraphPlot.DrawnGraph;
  for (std::size_t c = 0; c < 322; ++c) {
    SCOPED_TRACE(c);
    const TTraceColumn& none = drawn.Traces[0].Columns[c];
    const TTraceColumn& typeA = drawn.Traces[1].Columns[c];
    const TTraceColumn& difference = drawn.Difference(0).Columns[c];
    ASSERT_EQ(lines[c + 1], std::to_string(c) + "," + std::to_string(none.Min) + "," +
                                std::to_string(none.Max) + "," + std::to_string(typeA.Min) + "," +
                                std::to_string(typeA.Max) + "," + std::to_string(difference.Min) + "," +
                                std::to_string(difference.Max));
  }
  // The demo sine's first columns: 0 alone, then 0 to 309 (Part of the
  // drawn points (40, 189), (41, 189), (41, 173)).
  EXPECT_EQ(lines[1].substr(0, 6), "0,0,0,");
  EXPECT_EQ(lines[2].substr(0, 8), "1,0,309,");
}

TEST_F(KeepWhatIsShownTest, ExportWithNoTraceDrawnSaysSoAndOpensNoDialog) {
  CatchErrorBoxes();
  EXPECT_EQ(SaveThroughDialog(Form->MenuItemFileExportColumns, folder.PathOf("columns.csv")), 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("No trace is drawn"), std::string::npos) << errors[0];
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

}  // namespace
