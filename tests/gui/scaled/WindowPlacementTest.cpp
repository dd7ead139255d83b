// Every window opens on the screen at any screen scale: at its design
// position and size in logical pixels when the screen's available area holds
// it (its frame included), else moved and then shrunk into that area. The
// program runs once for each screen of tests/ScaledScreenMain.cpp's table.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <string>

#include "StatisticsLines.h"
#include "WindowFixture.h"
#include "tests/ScaledScreen.h"

namespace {

// A window's Left, Top, ClientWidth and ClientHeight in its stored layout.
TRect DesignBounds(const char* resource) {
  QFile file(QString(":/resources/") + resource + ".json");
  if (!file.open(QIODevice::ReadOnly)) return TRect{};
  const QJsonObject properties = QJsonDocument::fromJson(file.readAll()).object()["properties"].toObject();
  const int left = properties["Left"].toInt(), top = properties["Top"].toInt();
  return Rect(left, top, left + properties["ClientWidth"].toInt(), top + properties["ClientHeight"].toInt());
}

class WindowPlacementTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    const TScaledScreen& screen = CurrentScaledScreen();
    ASSERT_EQ(qApp->devicePixelRatio(), std::stod(screen.Scale));
    ASSERT_EQ(QGuiApplication::primaryScreen()->size() * qApp->devicePixelRatio(),
              QSize(screen.Width, screen.Height));
  }

  // The form's window lies within the available area of its screen, frame
  // included; at its design bounds when they fit, else moved to the edge it
  // went past and shrunk only to the area's size. The form's bounds are
  // where the window is.
  static void ExpectPlaced(TForm* form, const TRect& design, int menuBarHeight) {
    QWidget* window = vcl::WidgetOf(*form);
    ASSERT_TRUE(window->isVisible());
    ASSERT_NE(window->windowHandle(), nullptr);
    const QRect available = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QMargins margins = window->windowHandle()->frameMargins();
    EXPECT_TRUE(available.contains(frame))
        << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
        << " on " << available.width() << "x" << available.height();
    EXPECT_EQ(form->Left(), frame.x());
    EXPECT_EQ(form->Top(), frame.y());
    EXPECT_EQ(form->ClientWidth(), window->width());
    EXPECT_EQ(form->ClientHeight() + menuBarHeight, window->height());

    const QRect designFrame =
        QRect(design.Left, design.Top, design.Width() + margins.left() + margins.right(),
              design.Height() + menuBarHeight + margins.top() + margins.bottom());
    if (available.contains(designFrame)) {
      EXPECT_EQ(frame.topLeft(), designFrame.topLeft());
      EXPECT_EQ(form->ClientWidth(), design.Width());
      EXPECT_EQ(form->ClientHeight(), design.Height());
      return;
    }
    if (frame.x() != design.Left) {
      EXPECT_TRUE(frame.x() == available.x() || frame.right() == available.right()) << "moved left";
    }
    if (frame.y() != design.Top) {
      EXPECT_TRUE(frame.y() == available.y() || frame.bottom() == available.bottom()) << "moved up";
    }
    if (form->ClientWidth() != design.Width()) {
      EXPECT_EQ(frame.width(), available.width());
    }
    if (form->ClientHeight() != design.Height()) {
      EXPECT_EQ(frame.height(), available.height());
    }
  }

  int MenuBarHeight() const { return vcl::WidgetOf(*Form)->findChild<QMenuBar*>()->height(); }
};

TEST_F(WindowPlacementTest, EveryWindowOpensWithinTheScreen) {
  ASSERT_NO_FATAL_FAILURE(ShowForm());
  // The main window first: the tool windows open beside it.
  struct Case {
    const char* name;
    const char* resource;
    std::function<TForm*()> open;
    bool menu;
  } const cases[] = {
      {"main window", "TFORMMAINWINDOW", [&]() -> TForm* { return Form; }, true},
      {"Statistics", "TFORMSTATISTICS",
       [&]() -> TForm* {
         ChooseMenuItem(Form->MenuItemViewStatistics);
         return Form->FormStatistics;
       },
       false},
      {"Filter Response", "TFORMFILTERRESPONSE",
       [&]() -> TForm* {
         ChooseMenuItem(Form->MenuItemViewFilterResponse);
         return Form->FormFilterResponse;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " on " + CurrentScaledScreen().Name);
    TForm* form = c.open();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(vcl::WidgetOf(*form), kDeadlineMs));
    // The Statistics window takes the height of its rows (a header alone
    // here); the layout's height stands for the others.
    TRect design = DesignBounds(c.resource);
    ASSERT_GT(design.Width(), 0);
    if (form == Form->FormStatistics) {
      ASSERT_TRUE(PumpUntil([&] { return !Form->FormStatistics->Pending(); }));
      design.Bottom = design.Top + Form->FormStatistics->VertScrollBar()->Range();
    }
    ExpectPlaced(form, design, c.menu ? MenuBarHeight() : 0);
  }
}

// With a row for each trace and each difference trace, the Statistics window
// shows every row on a screen tall enough, with as much room below the last
// as above the first; on a screen too short it is as tall as the screen
// allows and scrolls to its last row.
TEST_F(WindowPlacementTest, StatisticsShowsEveryRowOrScrollsToIt) {
  ASSERT_NO_FATAL_FAILURE(ShowAndSettle());
  for (int tag : {0, 1, 2}) Frame(tag)->CheckBoxShowWave->SetChecked(true);
  for (TMenuItem* item :
       {Form->MenuItemViewRawMinusTypeA, Form->MenuItemViewRawMinusTypeB, Form->MenuItemViewTypeAMinusTypeB})
    ChooseMenuItem(item);
  ASSERT_TRUE(WaitForRedraw());
  ChooseMenuItem(Form->MenuItemViewStatistics);
  TFormStatistics* statistics = Form->FormStatistics;
  ASSERT_NE(statistics, nullptr);
  StatisticsLines lines(statistics);
  ASSERT_TRUE(PumpUntil([&] { return !statistics->Pending(); }));
  QWidget* window = vcl::WidgetOf(*statistics);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kDeadlineMs));
  ASSERT_EQ(lines.Count(), 7u);
  const int rowsHeight = lines.LastBottom() + lines.FirstTop();
  EXPECT_EQ(statistics->VertScrollBar()->Range(), rowsHeight);
  EXPECT_EQ(statistics->PaintBoxStatistics->Height(), rowsHeight);
  const QRect available = window->screen()->availableGeometry();
  EXPECT_TRUE(available.contains(window->frameGeometry()));
  QScrollBar* bar = window->findChild<QScrollBar*>();

  if (!CurrentScaledScreen().ShortForStatistics) {
    EXPECT_FALSE(statistics->VertScrollBar()->IsScrollBarVisible());
    EXPECT_TRUE(bar == nullptr || !bar->isVisible());
    EXPECT_EQ(statistics->ClientHeight(), rowsHeight);
    EXPECT_EQ(window->height(), rowsHeight);
    return;
  }
  ASSERT_TRUE(statistics->VertScrollBar()->IsScrollBarVisible());
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(window->frameGeometry().height(), available.height()) << "as tall as the screen allows";
  EXPECT_LT(statistics->ClientHeight(), rowsHeight);
  EXPECT_EQ(bar->geometry().right(), window->width() - 1);
  EXPECT_LE(statistics->PaintBoxStatistics->Width(), window->width() - bar->width());
  // End scrolls to the last row: it ends inside the window.
  QWidget* box = vcl::WidgetOf(*statistics->PaintBoxStatistics);
  EXPECT_GT(box->mapTo(window, QPoint(0, lines.LastBottom())).y(), window->height());
  QTest::keyClick(box, Qt::Key_End);
  EXPECT_EQ(statistics->VertScrollBar()->Position(), rowsHeight - statistics->ClientHeight());
  EXPECT_EQ(box->mapTo(window, QPoint(0, rowsHeight)).y(), window->height());
  QTest::keyClick(box, Qt::Key_Home);
  EXPECT_EQ(statistics->VertScrollBar()->Position(), 0);
  EXPECT_EQ(box->mapTo(window, QPoint(0, 0)).y(), 0);
}

}  // namespace
