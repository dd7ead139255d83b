// The main window on the offscreen platform: its state at start, demo mode,
// the redraw cycle, the resolution box with its up-down, and the layout as
// the stored layouts place it.
#include <QExposeEvent>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <functional>
#include <thread>

#include "WindowFixture.h"
#include "tests/support/MeasureState.h"

namespace {

const String kDemoCaption = "Sigmeter  [DEMO MODE]";

class MainWindowTest : public WindowFixture {};

TEST_F(MainWindowTest, StartsInDemoModeAndCaptionsAtTheFirstRedraw) {
  ASSERT_NE(Form->MeasureSignal, nullptr) << "FormCreate made no measuring object";
  EXPECT_FALSE(Form->Timer->Enabled());
  EXPECT_FALSE(Form->MenuItemModeDemo->Checked());

  Form->Show();
  EXPECT_TRUE(Form->MenuItemModeDemo->Checked());
  EXPECT_FALSE(Form->MenuItemFileOpen->Enabled());
  EXPECT_EQ(Form->FileName, "noname.csv");
  EXPECT_TRUE(Form->Timer->Enabled()) << "the show requests the first redraw";
  EXPECT_EQ(Form->Caption(), "SigmetraView");
  EXPECT_EQ(MeasureStateOf(*Form->MeasureSignal).Source, SOURCE_DEMO) << "the demo source";

  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Form->Caption(), kDemoCaption);
  EXPECT_EQ(Redraws, 1) << "the show, the first paint and resize join one redraw";
  EXPECT_TRUE(OperationsOf(TCanvasOperation::Polyline).empty()) << "no Show box is ticked";
}

TEST_F(MainWindowTest, DemoModeSwitchesBothWays) {
  ShowAndSettle();

  ChooseMenuItem(Form->MenuItemModeDemo);
  EXPECT_FALSE(Form->MenuItemModeDemo->Checked());
  EXPECT_TRUE(Form->MenuItemFileOpen->Enabled());
  EXPECT_EQ(MeasureStateOf(*Form->MeasureSignal).Source, SOURCE_BUFFER) << "the buffer source";
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Form->Caption(), "Sigmeter  [noname.csv]");

  ChooseMenuItem(Form->MenuItemModeDemo);
  EXPECT_TRUE(Form->MenuItemModeDemo->Checked());
  EXPECT_FALSE(Form->MenuItemFileOpen->Enabled());
  EXPECT_EQ(MeasureStateOf(*Form->MeasureSignal).Source, SOURCE_DEMO);
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Form->Caption(), kDemoCaption);
}

// Decided by the order of events, not by the clock: while the window handles
// no event the timer cannot fire, so a countdown that ran out during that
// time fires at the next look at the event queue, and a restarted one would
// still be a full interval away.
TEST_F(MainWindowTest, BurstOfRequestsGivesOneRedrawAfterTheFirstAndIdleGivesNone) {
  ShowAndSettle();
  Pump(300);
  ASSERT_FALSE(Form->Timer->Enabled()) << "a redraw is still pending";
  const int settled = Redraws;

  // The first request starts the countdown of one interval.
  ClickWidget(Form->FrameFilterSettingNone->CheckBoxShowWave);
  ASSERT_TRUE(Form->Timer->Enabled());
  ASSERT_EQ(Form->Timer->Interval(), 100u);
  // The window is busy past the end of that countdown, handling no event.
  std::this_thread::sleep_for(std::chrono::milliseconds(Form->Timer->Interval() + 50));
  // Later requests join the pending redraw; they must not start it afresh.
  ClickWidget(Form->FrameFilterSettingTypeA->CheckBoxShowWave);
  ClickWidget(Form->FrameFilterSettingTypeB->CheckBoxCorrectDelay);
  ASSERT_EQ(Redraws, settled) << "a redraw ran while no event was handled";
  ASSERT_TRUE(Form->Timer->Enabled());

  // What is due now runs without waiting: the first request's countdown.
  for (int look = 0; look < 3 && Redraws == settled; ++look) QCoreApplication::processEvents();
  EXPECT_EQ(Redraws, settled + 1) << "a later request postponed the redraw";
  EXPECT_FALSE(Form->Timer->Enabled());
  EXPECT_TRUE(Form->FrameFilterSettingNone->CheckBoxShowWave->Checked());
  EXPECT_TRUE(Form->FrameFilterSettingTypeA->CheckBoxShowWave->Checked());
  EXPECT_TRUE(Form->FrameFilterSettingTypeB->CheckBoxCorrectDelay->Checked());
  EXPECT_EQ(CursorWhileDrawing, crHourGlass);
  EXPECT_EQ(Screen->Cursor(), crDefault);

  Pump(1000);
  EXPECT_EQ(Redraws, settled + 1) << "an idle window redrew again";
  EXPECT_FALSE(Form->Timer->Enabled());
}

TEST_F(MainWindowTest, FailingRedrawBeepsOnceLeavesTheTimerOffAndTheNextOneDraws) {
  ShowAndSettle();
  const unsigned long beeps = Seams::BeepCount();

  FailDrawing = true;
  ChooseMenuItem(Form->MenuItemModeDemo);
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Seams::BeepCount(), beeps + 1);
  EXPECT_FALSE(Form->Timer->Enabled());
  EXPECT_EQ(Screen->Cursor(), crDefault) << "the busy cursor stayed after the failure";
  Pump(300);
  EXPECT_EQ(Seams::BeepCount(), beeps + 1) << "the failed redraw was repeated";

  FailDrawing = false;
  ClearOperations();
  ChooseMenuItem(Form->MenuItemModeDemo);
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Seams::BeepCount(), beeps + 1);
  EXPECT_FALSE(Operations.empty()) << "the next redraw drew nothing";
  EXPECT_EQ(Form->Caption(), kDemoCaption);
}

// What the box holds once the change event has taken over a text, and the
// up-down's position then. Each row types its keys after selecting all;
// keysAtStart are typed after that at the start of the text.
struct ResolutionCase {
  const char* name;
  const char* keys;
  const char* keysAtStart;
  const char* text;
  int position;
};

TEST_F(MainWindowTest, ResolutionBoxKeepsAnIntegerFrom1To65535) {
  const ResolutionCase cases[] = {
      {"empty", "", "", "1", 1},
      {"letter", "a", "", "1", 1},
      {"zero", "0", "", "1", 1},
      {"minus five", "5", "-", "1", 1},
      {"500 kept, arrows at their end", "500", "", "500", 100},
      {"100000 above the 16-bit count", "100000", "", "65535", 100},
      {"seven", "7", "", "7", 7},
      {"65535 kept", "65535", "", "65535", 100},
      {"65536", "65536", "", "65535", 100},
  };
  ShowAndSettle();
  for (const ResolutionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = Redraws;
    TypeInto(Form->EditTimeResolution, c.keys);
    if (*c.keysAtStart) {
      QTest::keyClick(vcl::WidgetOf(*Form->EditTimeResolution), Qt::Key_Home);
      QTest::keyClicks(vcl::WidgetOf(*Form->EditTimeResolution), c.keysAtStart);
    }
    EXPECT_EQ(Form->EditTimeResolution->Text(), c.text);
    EXPECT_EQ(Form->UpDownTimeResolution->Position(), c.position);
    EXPECT_TRUE(WaitForRedraw()) << "no redraw requested";
    EXPECT_EQ(Redraws, before + 1);
  }
}

TEST_F(MainWindowTest, UpDownArrowsWrapBetween1And100) {
  struct {
    const char* name;
    const char* start;
    TUDBtnType arrow;
    const char* text;
  } const cases[] = {
      {"up at 100", "100", btNext, "1"},
      {"down at 1", "1", btPrev, "100"},
      {"up at 7", "7", btNext, "8"},
      {"down at 500, kept at 100 by the arrows", "500", btPrev, "99"},
  };
  ShowAndSettle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Form->EditTimeResolution->SetText(c.start);
    ASSERT_TRUE(PumpUntil([&] { return !Form->Timer->Enabled(); }));
    const int before = Redraws;
    Form->UpDownTimeResolution->ArrowClick(c.arrow);
    EXPECT_EQ(Form->EditTimeResolution->Text(), c.text);
    EXPECT_EQ(Form->UpDownTimeResolution->Position(), std::stoi(c.text));
    EXPECT_TRUE(WaitForRedraw());
    EXPECT_EQ(Redraws, before + 1);
  }
}

// A repaint of the window by the system always asks for a redraw; a resize
// only while the measuring object exists (from FormCreate to FormDestroy).
TEST_F(MainWindowTest, RepaintAlwaysAndResizeOnlyWithTheMeasuringObjectRequestARedraw) {
  ShowAndSettle();
  ASSERT_TRUE(Form->OnResize);
  // The system exposes the window again (uncovered, restored).
  const auto repaint = [&] {
    QWindow* window = vcl::WidgetOf(*Form)->window()->windowHandle();
    QExposeEvent expose(QRegion(QRect(QPoint(0, 0), window->size())));
    QCoreApplication::sendEvent(window, &expose);
  };
  const auto resize = [&] { Form->OnResize(Form); };
  struct {
    const char* name;
    bool measuringObject;
    std::function<void()> event;
    bool requests;
  } const cases[] = {
      {"repaint", true, repaint, true},
      {"resize", true, resize, true},
      {"resize after FormDestroy", false, resize, false},
      {"repaint after FormDestroy", false, repaint, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.measuringObject) Form->FormDestroy(Form);
    ASSERT_EQ(Form->MeasureSignal != nullptr, c.measuringObject);
    ASSERT_FALSE(Form->Timer->Enabled());
    c.event();
    Pump(20);
    EXPECT_EQ(Form->Timer->Enabled(), c.requests);
    Form->Timer->SetEnabled(false);
  }
}

TEST_F(MainWindowTest, ExitClosesTheWindow) {
  ShowAndSettle();
  QWidget* window = vcl::WidgetOf(*Form)->window();
  ASSERT_TRUE(window->isVisible());
  ChooseMenuItem(Form->MenuItemFileExit);
  EXPECT_TRUE(PumpUntil([&] { return !window->isVisible(); }));
}

// The stored layouts at design size: every position and size that the
// other parts of the window and a person rely on.
TEST_F(MainWindowTest, LayoutPlacesEveryControlAtDesignSize) {
  ShowForm();
  EXPECT_EQ(Form->ClientWidth(), 602);
  EXPECT_EQ(Form->ClientHeight(), 378);

  struct {
    const char* name;
    TControl* control;
    TRect bounds;
  } const cases[] = {
      {"ImageGraph", Form->ImageGraph, Rect(0, 0, 402, 378)},
      {"PanelControlArea", Form->PanelControlArea, Rect(402, 0, 602, 378)},
      {"GroupBoxConfig", Form->GroupBoxConfig, Rect(1, 1, 199, 65)},
      {"LabelTimeResolution", Form->LabelTimeResolution, Rect(8, 16, 169, 28)},
      {"EditTimeResolution", Form->EditTimeResolution, Rect(20, 36, 61, 56)},
      {"UpDownTimeResolution", Form->UpDownTimeResolution, Rect(61, 36, 77, 56)},
      {"LabelTimeResolutionUnit", Form->LabelTimeResolutionUnit, Rect(80, 40, 192, 52)},
      {"FrameFilterSettingNone", Form->FrameFilterSettingNone, Rect(1, 65, 199, 150)},
      {"FrameFilterSettingTypeA", Form->FrameFilterSettingTypeA, Rect(1, 150, 199, 235)},
      {"FrameFilterSettingTypeB", Form->FrameFilterSettingTypeB, Rect(1, 235, 199, 320)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.control->Left(), c.bounds.Left);
    EXPECT_EQ(c.control->Top(), c.bounds.Top);
    EXPECT_EQ(c.control->Width(), c.bounds.Width());
    EXPECT_EQ(c.control->Height(), c.bounds.Height());
  }
  EXPECT_EQ(Form->ImageGraph->Align(), alClient);
  EXPECT_EQ(Form->PanelControlArea->Align(), alRight);

  // The paint box takes what the right-aligned panel leaves.
  vcl::WidgetOf(*Form)->window()->resize(700, 300 + vcl::WidgetOf(*Form)->window()->height() - 378);
  ASSERT_TRUE(PumpUntil([&] { return Form->ImageGraph->Width() == 500; }))
      << "paint box width " << Form->ImageGraph->Width();
  EXPECT_EQ(Form->ImageGraph->Height(), 300);
  EXPECT_EQ(Form->PanelControlArea->Left(), 500);
}

TEST_F(MainWindowTest, LayoutSetsCaptionsFontMenuAndTimer) {
  EXPECT_EQ(Form->Caption(), "SigmetraView");
  EXPECT_EQ(Form->Color(), clBtnFace);
  EXPECT_EQ(Form->Font()->Name(),
            "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF");
  EXPECT_EQ(Form->Font()->Charset(), SHIFTJIS_CHARSET);
  EXPECT_EQ(Form->Font()->Height(), -12);
  EXPECT_EQ(Form->Font()->Style(), TFontStyles(fsBold));
  EXPECT_EQ(Form->Font()->Color(), clWindowText);
  EXPECT_EQ(Form->Menu(), Form->MainMenu);

  EXPECT_EQ(Form->GroupBoxConfig->Caption(), "General Setting");
  EXPECT_EQ(Form->LabelTimeResolution->Caption(), "X Axis Resolution(>0) :");
  EXPECT_EQ(Form->LabelTimeResolutionUnit->Caption(), "[samples/pixels]");
  EXPECT_EQ(Form->EditTimeResolution->Text(), "1");
  EXPECT_EQ(Form->UpDownTimeResolution->Associate(), Form->EditTimeResolution);
  EXPECT_EQ(Form->UpDownTimeResolution->Min(), 1);
  EXPECT_EQ(Form->UpDownTimeResolution->Max(), 100);
  EXPECT_EQ(Form->UpDownTimeResolution->Position(), 1);
  EXPECT_TRUE(Form->UpDownTimeResolution->Wrap());
  EXPECT_EQ(Form->PanelControlArea->TabOrder(), 0);
  EXPECT_EQ(Form->GroupBoxConfig->TabOrder(), 0);
  EXPECT_EQ(Form->UpDownTimeResolution->TabOrder(), 0);
  EXPECT_EQ(Form->EditTimeResolution->TabOrder(), 1);

  TMenuItem* bar = Form->MainMenu->Items();
  // The described File and Mode, then the additions View and Help (last).
  ASSERT_EQ(bar->Count(), 4);
  EXPECT_EQ(bar->Items(0), Form->MenuItemFile);
  EXPECT_EQ(bar->Items(1), Form->MenuItemMode);
  EXPECT_EQ(bar->Items(2), Form->MenuItemView);
  EXPECT_EQ(bar->Items(3), Form->MenuItemHelp);
  EXPECT_EQ(Form->MenuItemHelp->Caption(), "&Help");
  EXPECT_EQ(Form->MenuItemView->Caption(), "&View");
  EXPECT_EQ(Form->MenuItemViewStatistics->Caption(), "&Statistics");
  EXPECT_EQ(Form->MenuItemFile->Caption(), "&File");
  // The described Open, separator and Exit, with Import and the saves (the
  // additions) after Open.
  ASSERT_EQ(Form->MenuItemFile->Count(), 6);
  EXPECT_EQ(Form->MenuItemFile->Items(0), Form->MenuItemFileOpen);
  EXPECT_EQ(Form->MenuItemFile->Items(1), Form->MenuItemFileImport);
  EXPECT_EQ(Form->MenuItemFile->Items(4), Form->MenuItemFileSeparator);
  EXPECT_EQ(Form->MenuItemFile->Items(5), Form->MenuItemFileExit);
  EXPECT_EQ(Form->MenuItemFileOpen->Caption(), "&Open");
  EXPECT_TRUE(Form->MenuItemFileSeparator->IsLine());
  EXPECT_EQ(Form->MenuItemFileExit->Caption(), "E&xit");
  EXPECT_EQ(Form->MenuItemMode->Caption(), "Mode");
  ASSERT_EQ(Form->MenuItemMode->Count(), 1);
  EXPECT_EQ(Form->MenuItemModeDemo->Caption(), "Demo Mode");

  EXPECT_EQ(Form->Timer->Interval(), 100u);
  EXPECT_EQ(Form->UpdateGraph->Caption(), "UpdateGraph");
  EXPECT_EQ(Form->UpdateGraph->ActionList(), Form->ActionList);

  // The action is bound to the redraw request, though nothing links to it.
  EXPECT_TRUE(Form->UpdateGraph->Execute());
  EXPECT_TRUE(Form->Timer->Enabled());
}

}  // namespace
