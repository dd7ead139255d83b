// The application object: the guard around every event, the error box, the
// beep and the busy cursor, creating and running forms, and a form that
// stays quiet when idle.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QMessageBox>
#include <QTimer>
#include <memory>
#include <new>
#include <stdexcept>

#include "LayerTestSupport.h"
#include "vcl/Dialogs.h"
#include "vcl/Seams_p.h"

namespace {

// Copies of the strings a box showed, so a test can compare them after the box has been answered.
struct ErrorBox {
  QString title;
  QString text;
};

// Answers each error box through the seam as it opens and records it in order. The icon and
// visibility checks run inside the hook, so they apply to every test here that raises a box.
class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Seams::MessageBoxAnswer() = [this](QMessageBox& box) {
      EXPECT_TRUE(box.isVisible());
      EXPECT_EQ(box.icon(), QMessageBox::Critical);
      boxes.push_back({box.windowTitle(), box.text()});
      // Without an answer the box would wait for a click that never comes in a test run.
      box.accept();
    };
  }
  // The hook captures this fixture, which is destroyed after each test; left in place, a later box
  // would call into a dead object.
  void TearDown() override { Seams::MessageBoxAnswer() = nullptr; }
  std::vector<ErrorBox> boxes;
};

// raise throws one kind of value; message is the text the box must then show.
struct ThrownCase {
  const char* name;
  std::function<void()> raise;
  const char* message;
};

TEST_F(ApplicationTest, ThrowingTimerHandlerGivesOneErrorBoxAndTheLoopGoesOn) {
  // The exception classes carry their own text, while a thrown int has none, so a fixed text is
  // expected for it.
  const ThrownCase cases[] = {
      {"Exception", [] { throw Exception("value out of range"); }, "value out of range"},
      {"EConvertError", [] { throw EConvertError("'x' is not a valid integer value"); },
       "'x' is not a valid integer value"},
      {"std::runtime_error", [] { throw std::runtime_error("standard failure"); }, "standard failure"},
      {"std::bad_alloc", [] { throw std::bad_alloc(); }, "std::bad_alloc"},
      {"int", [] { throw 42; }, "Unknown exception"},
  };
  for (const ThrownCase& thrown : cases) {
    SCOPED_TRACE(thrown.name);
    // One fixture serves all the cases, so boxes of the previous case must go before the count of
    // one is checked.
    boxes.clear();
    TTimer timer(nullptr);
    timer.SetInterval(20);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) {
      // Only the first tick throws. Ticks 2 and 3 can come only if both the timer and the loop
      // outlived the exception, and they add no box.
      if (++ticks == 1) thrown.raise();
    };
    timer.SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }, 3000)) << "the loop stopped after the exception";
    timer.SetEnabled(false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Layer Test");
    EXPECT_EQ(boxes[0].text, thrown.message);
  }
}

// These handlers run inside calls made by the test itself, so an exception that got past the guard
// would end the test at that call. The boxes are compared in the order of the three calls.
TEST_F(ApplicationTest, ThrowingClickAndChangeHandlersAreReportedToo) {
  TEdit edit(nullptr);
  edit.OnChange = [](TObject*) { throw Exception("change failed"); };
  edit.SetText("a");
  TMenuItem item(nullptr);
  item.OnClick = [](TObject*) { throw std::runtime_error("menu failed"); };
  item.Click();
  TColorDialog dialog(nullptr);
  dialog.OnClose = [](TObject*) { throw Exception("close failed"); };
  Seams::ColorDialogAnswer() = [](QColorDialog& qt) { qt.reject(); };
  EXPECT_FALSE(dialog.Execute());
  // TearDown clears only the message box hook, so this one is reset by hand.
  Seams::ColorDialogAnswer() = nullptr;
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "change failed");
  EXPECT_EQ(boxes[1].text, "menu failed");
  EXPECT_EQ(boxes[2].text, "close failed");
}

TEST_F(ApplicationTest, BeepCountsAndBusyCursorShowsUntilDefault) {
  // Compared as a difference, since earlier beeps may already have been counted.
  const unsigned long before = Seams::BeepCount();
  Beep();
  EXPECT_EQ(Seams::BeepCount(), before + 1);

  Screen->SetCursor(crHourGlass);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Qt stacks override cursors. Had this repeat pushed a second one, the single crDefault below
  // would leave one behind and the last check would fail.
  Screen->SetCursor(crHourGlass);
  Screen->SetCursor(crDefault);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Fixes the form name, leaving the owner as the only constructor argument, because CreateForm is
// handed just a pointer.
class TRunForm : public TTestForm {
 public:
  explicit TRunForm(TComponent* owner) : TTestForm(owner, "TTESTFORM") {}
};

class TFailingForm : public TTestForm {
 public:
  explicit TFailingForm(TComponent* owner) : TTestForm(owner, "TTESTFORM") {
    // Set in the constructor, so the handler is in place when the event is raised after
    // construction.
    OnCreate = [](TObject*) { throw Exception("cannot create"); };
  }
};

TEST_F(ApplicationTest, FailingCreateEventReachesTheCallerOfCreateForm) {
  TFailingForm* form = nullptr;
  EXPECT_THROW(Application->CreateForm(form), Exception);
  // The pointer is set although the event threw, and the form is already the main form; the test
  // deletes it, which must also clear MainForm.
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Application->MainForm(), form);
  delete form;
  EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(ApplicationTest, RunShowsTheMainFormUntilItClosesThenDestroysIt) {
  TRunForm* form = nullptr;
  Application->CreateForm(form);
  ASSERT_EQ(Application->MainForm(), form);
  EXPECT_EQ(form->Raised["TestForm"], 1) << "OnCreate after the constructor";
  bool shown = false, destroyed = false;
  form->OnShow = [&](TObject*) {
    shown = true;
    // Closing from a timer lets the show event finish first. With the form's widget as context,
    // the call is dropped if the widget is gone by then.
    QTimer::singleShot(100, vcl::WidgetOf(*form), [form] { form->Close(); });
  };
  form->OnDestroy = [&](TObject*) { destroyed = true; };
  // Ends the loop after five seconds if closing the form does not, so a failure is reported
  // instead of a hang.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  bool watchdogFired = false;
  QObject::connect(&watchdog, &QTimer::timeout, [&watchdogFired] {
    watchdogFired = true;
    Application->Terminate();
  });
  watchdog.start(5000);
  // The form is destroyed by the time this returns, so form dangles and only the local flags and
  // MainForm are read below.
  Application->Run();
  EXPECT_FALSE(watchdogFired) << "closing the main form did not end the loop";
  EXPECT_TRUE(shown);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(Application->MainForm(), nullptr);
}

// The form of the program redraws from a timer that its paint event enables;
// drawing must never bring the paint event back, or it redraws for ever.
TEST_F(ApplicationTest, IdleFormIsNotPaintedAgainAfterItsFirstRedraw) {
  auto form = std::make_unique<TTestForm>(nullptr, "TTESTFORM");
  auto* timer = form->Find<TTimer>("Timer1");
  auto* paintBox = form->Find<TPaintBox>("PaintBox1");
  int redraws = 0;
  form->OnPaintDraws = [timer] { timer->SetEnabled(true); };
  timer->OnTimer = [&](TObject*) {
    ++redraws;
    TCanvas* canvas = paintBox->Canvas();
    canvas->Brush()->SetColor(clGray);
    canvas->FillRect(Rect(0, 0, paintBox->Width(), paintBox->Height()));
    canvas->TextOut(10, 10, "3000");
    // Each paint thus gives one redraw: a further one needs OnPaint to enable the timer again.
    timer->SetEnabled(false);
  };
  form->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(vcl::WidgetOf(*form)->window(), 3000));
  form->Find<TEdit>("Edit1")->SetFocus();  // a blinking cursor repaints its edit
  ASSERT_TRUE(PumpUntil([&] { return redraws >= 1 && !timer->Enabled(); }));
  // Lets paints still due from showing and focusing arrive before the counts are taken as the
  // baseline.
  Pump(300);
  const int paints = form->Paints, settled = redraws;
  // The text starts at (10, 10), so this pixel shows the fill and proves that the redraw reached
  // the canvas.
  EXPECT_EQ(paintBox->Canvas()->Pixels(5, 5), clGray);
  Pump(2000);
  EXPECT_EQ(form->Paints, paints) << "OnPaint was raised while idle";
  EXPECT_EQ(redraws, settled);

  // A resize is the system asking for a paint.
  const int resizes = form->Resizes;
  form->SetClientWidth(500);
  ASSERT_TRUE(PumpUntil([&] { return redraws > settled; }));
  EXPECT_GT(form->Paints, paints);
  EXPECT_GT(form->Resizes, resizes);
}

}  // namespace
