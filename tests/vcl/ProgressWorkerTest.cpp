// TProgressWorker over a form: while the work runs, before its dialog has
// appeared or with it on screen, input to the form is refused and never
// carried out later, while paints and timers go on; Escape over the form
// cancels, and a request to close the form is held until the work has ended.
//
// The work lasts until what the test does during it has run on the GUI
// thread (or until a deadline, so that a fault fails instead of hanging).
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWheelEvent>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "LayerTestSupport.h"
#include "vcl/ProgressWorker.h"
#include "vcl/Seams_p.h"

namespace {

// Waits on the worker thread until done holds; false at the deadline.
bool WaitOnWorker(const std::atomic<bool>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

enum TPhase { kBeforeTheDialog, kWithTheDialog };

const char* PhaseName(TPhase phase) {
  return phase == kBeforeTheDialog ? "before the dialog" : "with the dialog";
}

class ProgressWorkerTest : public ::testing::Test {
 public:
  void SetUp() override {
    form = std::make_unique<TTestForm>(nullptr, "TTESTFORM");
    box = form->Find<TPaintBox>("PaintBox1");
    edit = form->Find<TEdit>("Edit1");
    box->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ++Input; };
    box->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { ++Input; };
    box->OnMouseWheel = [this](TObject*, TShiftState, int, TPoint, bool& handled) {
      ++Input;
      handled = true;
    };
    box->OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) {
      ++Input;
      key = 0;
    };
    form->OnDragOverFiles = [](TObject*, const TFileNames&, bool& accept) { accept = true; };
    form->OnDropFiles = [this](TObject*, const TFileNames&) { ++Input; };
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window(), 3000));
    Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window(), 3000));
  }
  void TearDown() override {
    Seams::ProgressDialogShown() = nullptr;
    ClosePopups();
  }

  QWidget* Window() const { return vcl::WidgetOf(*form)->window(); }
  QMenuBar* Bar() const { return vcl::MenuBarOf(*form->Menu()); }
  static void ClosePopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }

  // Runs the worker with work that lasts until during() has run on the GUI
  // thread: from the event loop at the start of the work, or once the dialog
  // has appeared. True when during() ran while the work ran.
  bool ExecuteWhile(TProgressWorker& worker, TPhase phase, const std::function<void()>& during) {
    std::atomic<bool> done{false};
    int dialogs = 0;
    Seams::ProgressDialogShown() = [&](QDialog&) {
      ++dialogs;
      if (phase != kWithTheDialog) return;
      during();
      done = true;
    };
    worker.SetMinimumDuration(phase == kWithTheDialog ? 0 : 600000);
    auto work = [&] {
      if (phase == kBeforeTheDialog)
        QMetaObject::invokeMethod(
            qApp,
            [&] {
              during();
              done = true;
            },
            Qt::QueuedConnection);
      WaitOnWorker(done);
    };
    worker.Execute(work);
    Seams::ProgressDialogShown() = nullptr;
    EXPECT_EQ(dialogs, phase == kWithTheDialog ? 1 : 0);
    return done;
  }

  std::unique_ptr<TTestForm> form;
  TPaintBox* box = nullptr;
  TEdit* edit = nullptr;
  int Input = 0;  // the paint box's mouse, wheel and key events, and drops on the form
};

// What the form's state says of an input: its handlers' count, the edit's
// text and the open menu.
struct TFormState {
  int input;
  String text;
  bool menuOpen;
  friend bool operator==(const TFormState& a, const TFormState& b) {
    return a.input == b.input && a.text == b.text && a.menuOpen == b.menuOpen;
  }
};

std::ostream& operator<<(std::ostream& out, const TFormState& s) {
  return out << "input " << s.input << ", text \"" << s.text << "\"" << (s.menuOpen ? ", a menu open" : "");
}

struct TInputCase {
  const char* name;
  std::function<void(ProgressWorkerTest&)> send;
};

class ProgressWorkerInputTest : public ProgressWorkerTest {
 public:
  TFormState State() const { return {Input, edit->Text(), QApplication::activePopupWidget() != nullptr}; }
  void Restore(const String& text) {
    ClosePopups();
    edit->SetText(text);
    Input = 0;
    Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window(), 3000));
  }
  static void Drop(QWidget* window) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/dropped.csv")});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
  }
};

const TInputCase kInputCases[] = {
    {"digits typed into the edit",
     [](ProgressWorkerTest& t) {
       QWidget* widget = vcl::WidgetOf(*t.edit);
       widget->setFocus();
       QTest::keyClicks(widget, "277");
     }},
    {"arrow keys on the paint box",
     [](ProgressWorkerTest& t) {
       QWidget* widget = vcl::WidgetOf(*t.box);
       widget->setFocus();
       QTest::keyClick(widget, Qt::Key_Right);
       QTest::keyClick(widget, Qt::Key_Left);
     }},
    {"a click on the paint box",
     [](ProgressWorkerTest& t) {
       QTest::mouseClick(vcl::WidgetOf(*t.box), Qt::LeftButton, {}, QPoint(5, 5));
     }},
    {"a wheel notch over the paint box",
     [](ProgressWorkerTest& t) {
       QWidget* widget = vcl::WidgetOf(*t.box);
       QWheelEvent wheel(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
       QApplication::sendEvent(widget, &wheel);
     }},
    {"the menu key Alt+F",
     [](ProgressWorkerTest& t) {
       vcl::WidgetOf(*t.box)->setFocus();
       QTest::keyClick(t.Window(), Qt::Key_F, Qt::AltModifier);
     }},
    {"a click on the menu bar",
     [](ProgressWorkerTest& t) {
       QMenuBar* bar = t.Bar();
       QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().value(0)).center());
     }},
    {"files dropped on the form", [](ProgressWorkerTest& t) { ProgressWorkerInputTest::Drop(t.Window()); }},
};

// Each input is first sent with no work running, to show that it does
// change the form; during the work the same input changes nothing, neither
// then nor after.
TEST_F(ProgressWorkerInputTest, InputDuringTheWorkIsNeverCarriedOut) {
  for (TPhase phase : {kBeforeTheDialog, kWithTheDialog}) {
    for (const TInputCase& c : kInputCases) {
      SCOPED_TRACE(std::string(c.name) + ", " + PhaseName(phase));
      Restore("7");
      const TFormState before = State();
      c.send(*this);
      Pump(20);
      ASSERT_FALSE(State() == before) << "the input does nothing even without work";
      Restore("7");

      TProgressWorker worker(form.get());
      int cancels = 0;
      worker.OnCancel = [&](TObject*) { ++cancels; };
      EXPECT_TRUE(ExecuteWhile(worker, phase, [&] { c.send(*this); }));
      Pump(50);
      EXPECT_EQ(State(), before);
      EXPECT_EQ(cancels, 0);
      EXPECT_FALSE(worker.Cancelled());
      EXPECT_TRUE(Window()->isVisible());
    }
  }
}

// Input the window system queued for the form while a short piece of work
// ran (here posted from the work itself, which then ends at once) is
// refused too: it never arrives once Execute has returned.
TEST_F(ProgressWorkerInputTest, InputQueuedDuringShortWorkIsRefused) {
  QWidget* editWidget = vcl::WidgetOf(*edit);
  QWidget* boxWidget = vcl::WidgetOf(*box);
  auto post = [&] {
    for (const char* digit : {"2", "7"}) {
      QCoreApplication::postEvent(editWidget, new QKeyEvent(QEvent::KeyPress, Qt::Key_0 + (digit[0] - '0'),
                                                            Qt::NoModifier, QString::fromLatin1(digit)));
    }
    QCoreApplication::postEvent(boxWidget, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5),
                                                           boxWidget->mapToGlobal(QPointF(5, 5)),
                                                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(boxWidget, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5),
                                                           boxWidget->mapToGlobal(QPointF(5, 5)),
                                                           Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  };
  editWidget->setFocus();
  Restore("7");
  post();
  Pump(20);
  ASSERT_EQ(State(), (TFormState{2, "727", false})) << "the posted input does nothing even without work";

  Restore("7");
  TProgressWorker worker(form.get());
  auto work = [&] { post(); };
  worker.Execute(work);
  Pump(50);
  EXPECT_EQ(State(), (TFormState{0, "7", false}));
}

// Escape over the form cancels the work once, and a request to close the
// form cancels it and is carried out after the work; before the dialog has
// appeared as well as with it.
TEST_F(ProgressWorkerTest, EscapeCancelsAndACloseRequestClosesAfterTheWork) {
  for (TPhase phase : {kBeforeTheDialog, kWithTheDialog}) {
    for (bool close : {false, true}) {
      SCOPED_TRACE(std::string(close ? "close request" : "Escape") + ", " + PhaseName(phase));
      if (!Window()->isVisible()) {
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window(), 3000));
      }
      TProgressWorker worker(form.get());
      int cancels = 0;
      worker.OnCancel = [&](TObject*) { ++cancels; };
      bool closedMeanwhile = false;
      EXPECT_TRUE(ExecuteWhile(worker, phase, [&] {
        if (close) {
          closedMeanwhile = Window()->close();
        } else {
          QTest::keyClick(vcl::WidgetOf(*box), Qt::Key_Escape);
          QTest::keyClick(vcl::WidgetOf(*box), Qt::Key_Escape);
        }
      }));
      EXPECT_TRUE(worker.Cancelled());
      EXPECT_EQ(cancels, 1);
      EXPECT_EQ(worker.CloseRequested(), close);
      EXPECT_FALSE(closedMeanwhile) << "the form closed while the work ran";
      EXPECT_TRUE(Window()->isVisible());
      if (close) {
        EXPECT_TRUE(PumpUntil([&] { return !Window()->isVisible(); }))
            << "the held close was not carried out";
      } else {
        Pump(50);
        EXPECT_TRUE(Window()->isVisible());
      }
    }
  }
}

// Before the dialog appears the event loop runs: the form's controls repaint and its
// timers fire while the work still runs, and no dialog shows.
TEST_F(ProgressWorkerTest, FormPaintsAndTimersRunBeforeTheDialog) {
  auto* timer = form->Find<TTimer>("Timer1");
  ASSERT_NE(timer, nullptr);
  std::atomic<bool> painted{false}, fired{false};
  box->OnPaint = [&](TObject*) { painted = true; };
  timer->OnTimer = [&](TObject*) { fired = true; };
  Pump(50);
  painted = false;
  int dialogs = 0;
  Seams::ProgressDialogShown() = [&](QDialog&) { ++dialogs; };

  TProgressWorker worker(form.get());
  worker.SetMinimumDuration(600000);
  std::atomic<bool> asked{false};
  bool bothDuringTheWork = false;
  auto work = [&] {
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          vcl::WidgetOf(*box)->update();
          timer->SetInterval(10);
          timer->SetEnabled(true);
          asked = true;
        },
        Qt::QueuedConnection);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(asked && painted && fired) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bothDuringTheWork = painted && fired;
  };
  worker.Execute(work);
  timer->SetEnabled(false);
  EXPECT_TRUE(bothDuringTheWork) << (painted ? "" : "no paint; ") << (fired ? "" : "no timer event");
  EXPECT_EQ(dialogs, 0);
}

}  // namespace
