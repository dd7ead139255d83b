// The paint box's mouse, wheel and key events, the hint, and files dropped
// on a form: Qt's events sent to the real widgets, the layer's events read
// from handlers bound by a stored layout.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>
#include <memory>
#include <string>
#include <vector>

#include "LayerTestSupport.h"

namespace {

// One raised event, as its handler received it.
struct TRaised {
  // A row in a test may stop early: the fields it leaves out keep these defaults, so {"move", -1,
  // 0, 5, 6} also demands delta 0 and key 0. A button of -1 marks an event that carries no button.
  String event;
  int button = -1;
  unsigned shift = 0;
  int x = 0, y = 0, delta = 0;
  std::uint16_t key = 0;
  friend bool operator==(const TRaised& a, const TRaised& b) {
    return a.event == b.event && a.button == b.button && a.shift == b.shift && a.x == b.x && a.y == b.y &&
           a.delta == b.delta && a.key == b.key;
  }
};

// GoogleTest finds this through the argument's namespace and uses it to print both sides when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const TRaised& r) {
  return out << r.event << " button " << r.button << " shift " << r.shift << " at " << r.x << "," << r.y
             << " delta " << r.delta << " key " << r.key;
}

class TInputForm : public TForm {
 public:
  // The handlers are published before the layout is loaded because the layout binds them by name,
  // and a name that is not published makes the load throw. The component pointers are looked up
  // last, since the layout creates the components.
  explicit TInputForm(TComponent* owner) : TForm(owner) {
    PublishHandler("PaintBoxMouseDown",
                   TMouseEvent([this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
                     Raised.push_back({"down", b, s.Flags, x, y, 0, 0});
                   }));
    PublishHandler("PaintBoxMouseMove", TMouseMoveEvent([this](TObject*, TShiftState s, int x, int y) {
                     Raised.push_back({"move", -1, s.Flags, x, y, 0, 0});
                   }));
    PublishHandler("PaintBoxMouseUp",
                   TMouseEvent([this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
                     Raised.push_back({"up", b, s.Flags, x, y, 0, 0});
                   }));
    PublishHandler("PaintBoxMouseWheel",
                   TMouseWheelEvent([this](TObject*, TShiftState s, int delta, TPoint at, bool& handled) {
                     Raised.push_back({"wheel", -1, s.Flags, at.x, at.y, delta, 0});
                     // handled is a reference back to the layer. The wheel test reads the answer
                     // again as the accepted state of Qt's event.
                     handled = WheelHandled;
                   }));
    PublishHandler("PaintBoxKeyDown", TKeyEvent([this](TObject*, std::uint16_t& key, TShiftState s) {
                     // The code is recorded before it may be set to 0, so a taken key still shows
                     // up in Raised with its real value.
                     Raised.push_back({"key", -1, s.Flags, 0, 0, 0, key});
                     // Setting the key to 0 tells the layer that the key is used up. With TakeKeys
                     // false it stays as it was and Qt's event ends up not accepted.
                     if (TakeKeys) key = 0;
                   }));
    PublishHandler("PaintBoxClick", TNotifyEvent([this](TObject*) { Raised.push_back({"click"}); }));
    PublishHandler("PaintBoxFrame", TNotifyEvent([this](TObject*) {
                     ++Frames;
                     // The request is made from inside the frame handler, as a running drag would
                     // do. With FramesAsked at its default of 0 the condition is never true, so
                     // one request gives one frame and no chain.
                     if (Frames < FramesAsked) PaintBox->RequestFrame();
                   }));
    PublishHandler("FormDragOverFiles",
                   TDragOverFilesEvent([this](TObject*, const TFileNames& files, bool& accept) {
                     Offered.push_back(files);
                     // The answer decides whether the window accepts the drag. The offer is
                     // recorded first, so a refused drag can be told from one the form was never
                     // asked about.
                     accept = AcceptFiles;
                   }));
    PublishHandler("FormDropFiles",
                   TDropFilesEvent([this](TObject*, const TFileNames& files) { Dropped.push_back(files); }));
    LoadLayout("TINPUTFORM");
    PaintBox = FindChild<TPaintBox>("PaintBox1");
    Edit = FindChild<TEdit>("Edit1");
  }

  TPaintBox* PaintBox = nullptr;
  TEdit* Edit = nullptr;
  std::vector<TRaised> Raised;
  int Frames = 0;
  int FramesAsked = 0;  // OnFrame asks for the next frame until there were this many
  bool WheelHandled = true;
  bool TakeKeys = true;
  bool AcceptFiles = true;
  std::vector<TFileNames> Offered;
  std::vector<TFileNames> Dropped;
};

class InputEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TInputForm>(nullptr);
    form->Show();
    // A fatal failure here makes GoogleTest skip the test body, so no test runs with box still
    // null.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(vcl::WidgetOf(*form)->window(), 3000));
    box = vcl::WidgetOf(*form->PaintBox);
  }

  // Sends one event straight to the paint box's widget. As in Qt, button is the one that changed
  // and held is the set still down after the event, so a press lists its button in both and a
  // release leaves it out of held. sendEvent returns after delivery, so Raised can be read at
  // once.
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, at, box->mapToGlobal(at), button, held, modifiers);
    QApplication::sendEvent(box, &event);
  }

  // Drags data over the form's window and drops it there; true when the
  // window accepted the drag.
  bool DragAndDrop(QMimeData& data) {
    // Drag events go to the top-level window, not to the paint box, because the form is the one
    // that takes files.
    QWidget* window = vcl::WidgetOf(*form)->window();
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    const bool accepted = enter.isAccepted();
    // The drop is sent even when the drag was refused. This lets the tests check that a refused
    // drag also leads to no drop.
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    dropAccepted = drop.isAccepted();
    // Counted before the event loop runs again. The caller expects 0 here, and the form's handler
    // to run during processEvents below.
    droppedDuringTheDrop = form->Dropped.size();
    QCoreApplication::processEvents();
    return accepted;
  }

  // Results of the latest DragAndDrop call; each call overwrites them.
  bool dropAccepted = false;
  std::size_t droppedDuringTheDrop = 0;

  std::unique_ptr<TInputForm> form;
  QWidget* box = nullptr;
};

TEST_F(InputEventsTest, MouseButtonsMovesAndReleaseWithTheirShiftState) {
  Mouse(QEvent::MouseMove, QPoint(5, 6), Qt::NoButton, Qt::NoButton);
  Mouse(QEvent::MouseButtonPress, QPoint(10, 20), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  Mouse(QEvent::MouseMove, QPoint(30, 40), Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, QPoint(30, 40), Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
  Mouse(QEvent::MouseButtonPress, QPoint(1, 2), Qt::RightButton, Qt::RightButton, Qt::AltModifier);
  Mouse(QEvent::MouseButtonRelease, QPoint(1, 2), Qt::RightButton, Qt::NoButton);
  Mouse(QEvent::MouseButtonPress, QPoint(3, 4), Qt::MiddleButton, Qt::MiddleButton);
  Mouse(QEvent::MouseButtonDblClick, QPoint(3, 4), Qt::MiddleButton, Qt::MiddleButton);
  Mouse(QEvent::MouseButtonPress, QPoint(3, 4), Qt::BackButton, Qt::BackButton);
  // The whole list is compared, so order and absence count too. The click comes before its own
  // "up", and only the left button gives one. A press includes its own button in the shift state,
  // a release does not: the left release with Ctrl held gives ssCtrl alone. The middle button's
  // double click is a second "down" with ssDouble, and the back button's press adds nothing.
  const std::vector<TRaised> expected = {
      {"move", -1, 0, 5, 6},
      {"down", mbLeft, ssShift | ssLeft, 10, 20},
      {"move", -1, ssLeft, 30, 40},
      {"click"},
      {"up", mbLeft, ssCtrl, 30, 40},
      {"down", mbRight, ssAlt | ssRight, 1, 2},
      {"up", mbRight, 0, 1, 2},
      {"down", mbMiddle, ssMiddle, 3, 4},
      {"down", mbMiddle, ssMiddle | ssDouble, 3, 4},
  };
  EXPECT_EQ(form->Raised, expected);
}

// A click gives the paint box the keyboard focus; the Tab key does not.
TEST_F(InputEventsTest, ClickGivesThePaintBoxTheFocus) {
  EXPECT_EQ(box->focusPolicy(), Qt::ClickFocus);
  TEdit* edit = form->Edit;
  // The focus starts on the edit, so finding it on the paint box later can only come from the
  // click.
  edit->SetFocus();
  // The window's focusWidget is asked rather than hasFocus, because it holds even when the window
  // is not the active one.
  ASSERT_EQ(box->window()->focusWidget(), vcl::WidgetOf(*edit));
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));  // as the user's own click
  EXPECT_EQ(box->window()->focusWidget(), box);
}

TEST_F(InputEventsTest, WheelGivesItsDeltaAndPositionAndHandledStopsIt) {
  for (bool handled : {true, false}) {
    SCOPED_TRACE(handled ? "handled" : "not handled");
    form->Raised.clear();
    form->WheelHandled = handled;
    // Only the angle is filled in, and the pixel delta stays empty. The handler must get -240
    // unchanged, with the position in the paint box's own coordinates.
    QWheelEvent event(QPointF(12, 34), box->mapToGlobal(QPointF(12, 34)), QPoint(), QPoint(0, -240),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &event);
    ASSERT_EQ(form->Raised.size(), 1u);
    EXPECT_EQ(form->Raised[0], (TRaised{"wheel", -1, ssCtrl, 12, 34, -240}));
    EXPECT_EQ(event.isAccepted(), handled);
  }
}

TEST_F(InputEventsTest, KeysGiveTheirVirtualKeyCodes) {
  // The same Qt key can need different codes: Key_Plus gives VK_ADD with the keypad modifier but
  // VK_OEM_PLUS with Shift, the code "=" gives as well. The keypad modifier itself adds nothing to
  // the shift state.
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::uint16_t code;
    unsigned shift;
  } cases[] = {
      {"Left", Qt::Key_Left, Qt::NoModifier, VK_LEFT, 0},
      {"Right", Qt::Key_Right, Qt::NoModifier, VK_RIGHT, 0},
      {"Shift Up", Qt::Key_Up, Qt::ShiftModifier, VK_UP, ssShift},
      {"Shift Down", Qt::Key_Down, Qt::ShiftModifier, VK_DOWN, ssShift},
      {"Page Up", Qt::Key_PageUp, Qt::NoModifier, VK_PRIOR, 0},
      {"Page Down", Qt::Key_PageDown, Qt::NoModifier, VK_NEXT, 0},
      {"Home", Qt::Key_Home, Qt::NoModifier, VK_HOME, 0},
      {"End", Qt::Key_End, Qt::NoModifier, VK_END, 0},
      {"+ on the keypad", Qt::Key_Plus, Qt::KeypadModifier, VK_ADD, 0},
      {"- on the keypad", Qt::Key_Minus, Qt::KeypadModifier, VK_SUBTRACT, 0},
      {"+ (shift =)", Qt::Key_Plus, Qt::ShiftModifier, VK_OEM_PLUS, ssShift},
      {"=", Qt::Key_Equal, Qt::NoModifier, VK_OEM_PLUS, 0},
      {"-", Qt::Key_Minus, Qt::NoModifier, VK_OEM_MINUS, 0},
      {"Ctrl F", Qt::Key_F, Qt::ControlModifier, 'F', ssCtrl},
      {"Escape", Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE, 0},
  };
  box->setFocus();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form->Raised.clear();
    QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
    QApplication::sendEvent(box, &event);
    ASSERT_EQ(form->Raised.size(), 1u);
    EXPECT_EQ(form->Raised[0], (TRaised{"key", -1, c.shift, 0, 0, 0, c.code}));
    EXPECT_TRUE(event.isAccepted()) << "a key set to 0 is taken";
  }
  // A key the handler leaves goes on; a key without a code raises nothing.
  form->Raised.clear();
  // From here on the handler leaves its keys. Each test has a form of its own, so the setting need
  // not be put back.
  form->TakeKeys = false;
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QApplication::sendEvent(box, &left);
  EXPECT_EQ(form->Raised.size(), 1u);
  EXPECT_FALSE(left.isAccepted());
  // The handler records before anything else, so an empty Raised means it was not called at all,
  // not that it got a key of 0.
  for (Qt::Key key : {Qt::Key_F5, Qt::Key_7, Qt::Key_Insert}) {
    form->Raised.clear();
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(box, &event);
    EXPECT_TRUE(form->Raised.empty()) << key;
  }
}

// Requests for a frame: a burst of them gives one OnFrame, and so does each
// burst after it; a frame that asks for the next (a drag that goes on) gets
// it.
TEST_F(InputEventsTest, FrameRequestsOfABurstGiveOneFrame) {
  for (int burst = 1; burst <= 3; ++burst) {
    SCOPED_TRACE("burst " + std::to_string(burst));
    for (int i = 0; i < 5; ++i) form->PaintBox->RequestFrame();
    // Frames is never reset, so the second burst has to bring it to 2 and the third to 3.
    ASSERT_TRUE(PumpUntil([&] { return form->Frames == burst; }));
    // PumpUntil stops at the first frame; this extra time lets a surplus one arrive and be
    // counted.
    Pump(100);
    EXPECT_EQ(form->Frames, burst) << "one frame for the whole burst";
  }
  // Frames stands at 3 here. The request below brings 4, the handler asks again at 4, 5, 6 and 7,
  // and at 8 it stops, which the last check confirms after more waiting.
  form->FramesAsked = 8;
  form->PaintBox->RequestFrame();
  EXPECT_TRUE(PumpUntil([&] { return form->Frames == 8; }));
  Pump(100);
  EXPECT_EQ(form->Frames, 8);
}

// The hint is the widget's tooltip while ShowHint is set, shown when Qt asks
// for a tooltip, and follows a new text.
TEST_F(InputEventsTest, HintIsShownAsTheTooltip) {
  EXPECT_EQ(form->PaintBox->Hint(), "a hint") << "from the layout";
  EXPECT_EQ(box->toolTip(), "a hint");
  form->PaintBox->SetHint("Samples 0 - 9\nsecond line");
  EXPECT_EQ(box->toolTip(), "Samples 0 - 9\nsecond line");
  QHelpEvent help(QEvent::ToolTip, QPoint(20, 20), box->mapToGlobal(QPoint(20, 20)));
  QApplication::sendEvent(box, &help);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), "Samples 0 - 9\nsecond line");
  QToolTip::hideText();

  form->PaintBox->SetShowHint(false);
  EXPECT_TRUE(box->toolTip().isEmpty());
  // A hint set while hints are off must not show, but it must be kept: switching ShowHint on again
  // brings up "other", not the earlier text.
  form->PaintBox->SetHint("other");
  EXPECT_TRUE(box->toolTip().isEmpty());
  form->PaintBox->SetShowHint(true);
  EXPECT_EQ(box->toolTip(), "other");
}

// A drop reaches the form after the drop event has returned to the dragging
// program, and only when the form accepted the drag.
TEST_F(InputEventsTest, DroppedLocalFilesReachTheFormOnlyWhenAccepted) {
  // accept is what the form's handler will answer, offered says whether the form is asked at all,
  // and dropped whether the files arrive. One web address among local files rules out the whole
  // drag; the local file is not offered on its own.
  const struct {
    const char* name;
    QList<QUrl> urls;
    bool accept;
    bool offered;
    bool dropped;
  } cases[] = {
      {"one local file, accepted", {QUrl::fromLocalFile("/tmp/a b.csv")}, true, true, true},
      {"two local files, accepted",
       {QUrl::fromLocalFile("/tmp/a.csv"), QUrl::fromLocalFile("/tmp/b.csv")},
       true,
       true,
       true},
      {"one local file, refused", {QUrl::fromLocalFile("/tmp/a.csv")}, false, true, false},
      {"a web address", {QUrl("https://example.org/a.csv")}, true, false, false},
      {"a local file and a web address",
       {QUrl::fromLocalFile("/tmp/a.csv"), QUrl("https://example.org/a.csv")},
       true,
       false,
       false},
      {"no addresses at all", {}, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form->Offered.clear();
    form->Dropped.clear();
    form->AcceptFiles = c.accept;
    QMimeData data;
    // A path given as plain text is not a dropped file, so the form must not be asked.
    if (c.urls.isEmpty())
      data.setText("/tmp/a.csv");
    else
      data.setUrls(c.urls);
    const bool accepted = DragAndDrop(data);
    EXPECT_EQ(accepted, c.offered && c.accept);
    TFileNames paths;
    // For a web address toLocalFile gives an empty string, but paths is compared only in the cases
    // where the form is offered files, and those hold local files alone.
    for (const QUrl& url : c.urls) paths.push_back(url.toLocalFile().toStdString());
    EXPECT_EQ(!form->Offered.empty(), c.offered);
    if (!form->Offered.empty()) {
      EXPECT_EQ(form->Offered[0], paths);
    }
    // The drop returns first; the form hears of it afterwards.
    EXPECT_EQ(dropAccepted, c.dropped);
    EXPECT_EQ(droppedDuringTheDrop, 0u);
    // Asserted, because the line after it reads the first entry. The size also shows that one drop
    // is reported once.
    ASSERT_EQ(form->Dropped.size(), c.dropped ? 1u : 0u);
    if (c.dropped) {
      EXPECT_EQ(form->Dropped[0], paths);
    }
  }
}

}  // namespace
