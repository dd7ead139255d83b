// The three filter setting frames of the main window: what each instance's
// layout sets, the redraw requests of their controls, and the colour choice
// with a dialog per frame that remembers its own last colour.
#include <QColor>
#include <QColorDialog>

#include "WindowFixture.h"

namespace {

// Drives the three filter setting frames through real widget clicks and compares their state with
// literal expected values. The fixture supplies the form, a lookup of frames by index, the count
// of redraws and the recorded canvas operations. The first test only reads properties. The other
// two note the redraw count, click, then wait and expect exactly one more redraw. The colour test
// also reads the pen colours of the traces, so it needs all three waves shown first.
class FilterSettingFrameTest : public WindowFixture {};

TEST_F(FilterSettingFrameTest, InstancesCarryTheirOwnTagCaptionColourAndPlace) {
  struct {
    const char* name;
    int tag;
    const char* caption;
    TColor colour;
    // The tops follow from stacking with alTop: each frame is 85 pixels high, so 65 + 85 = 150 and
    // 150 + 85 = 235. A changed height moves the frames below it.
    int top;
    int tabOrder;
  } const cases[] = {
      {"FrameFilterSettingNone", 0, "FilterType : None", clBlue, 65, 1},
      {"FrameFilterSettingTypeA", 1, "FilterType : Type A", clRed, 150, 2},
      {"FrameFilterSettingTypeB", 2, "FilterType : Type B", clLime, 235, 3},
  };
  ShowForm();
  for (int i = 0; i < 3; ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    TFrameFilterSetting* frame = Frame(i);
    EXPECT_EQ(frame->Name(), c.name);
    EXPECT_EQ(frame->Owner(), Form);
    EXPECT_EQ(frame->Parent(), Form->PanelControlArea);
    EXPECT_EQ(frame->Tag(), c.tag);
    EXPECT_EQ(frame->GroupBoxFilterType->Caption(), c.caption);
    EXPECT_EQ(frame->PanelColor->Color(), c.colour);
    EXPECT_EQ(frame->Top(), c.top);
    EXPECT_EQ(frame->TabOrder(), c.tabOrder);
    EXPECT_EQ(frame->Align(), alTop);

    // From here on the expected values are the same for all three instances, so they stand outside
    // the table.
    EXPECT_EQ(frame->GroupBoxFilterType->Align(), alClient);
    EXPECT_EQ(frame->GroupBoxFilterType->Width(), 198);
    EXPECT_EQ(frame->GroupBoxFilterType->Height(), 85);
    EXPECT_EQ(frame->LabelColor->Width(), 49);
    EXPECT_EQ(frame->LabelColor->Caption(), "Color :");
    EXPECT_EQ(frame->CheckBoxShowWave->Caption(), "Show");
    EXPECT_EQ(frame->CheckBoxCorrectDelay->Caption(), "Correct Delay");
    EXPECT_FALSE(frame->CheckBoxShowWave->Checked());
    EXPECT_FALSE(frame->CheckBoxCorrectDelay->Checked());
    EXPECT_EQ(frame->CheckBoxShowWave->TabOrder(), 0);
    EXPECT_EQ(frame->PanelColor->TabOrder(), 1);
    EXPECT_EQ(frame->CheckBoxCorrectDelay->TabOrder(), 2);
    EXPECT_EQ(frame->PanelColor->BevelOuter(), bvLowered);
    EXPECT_EQ(frame->PanelColor->Caption(), "");
    // The dialog starts black whatever the panel shows; it is not seeded from the panel's blue,
    // red or lime.
    EXPECT_EQ(frame->ColorDialog->Color(), clBlack);
    EXPECT_TRUE(frame->ColorDialog->Ctl3D());

    const TRect panel = frame->PanelColor->BoundsRect();
    EXPECT_EQ(panel, Rect(60, 36, 105, 53));
    EXPECT_EQ(frame->CheckBoxShowWave->BoundsRect(), Rect(12, 16, 109, 33));
    EXPECT_EQ(frame->CheckBoxCorrectDelay->BoundsRect(), Rect(12, 60, 129, 77));
  }
}

TEST_F(FilterSettingFrameTest, TickingEitherBoxRequestsARedrawAndChangesNothingElse) {
  ShowAndSettle();
  for (int i = 0; i < 3; ++i) {
    TFrameFilterSetting* frame = Frame(i);
    for (TCheckBox* box : {frame->CheckBoxShowWave, frame->CheckBoxCorrectDelay}) {
      SCOPED_TRACE(frame->Name() + "." + box->Name());
      TCheckBox* other =
          box == frame->CheckBoxShowWave ? frame->CheckBoxCorrectDelay : frame->CheckBoxShowWave;
      // Taken before the clicks, so that a handler which also altered the other box or the panel
      // would show up.
      const bool otherBefore = other->Checked();
      const TColor colourBefore = frame->PanelColor->Color();
      // The box starts unticked, so the first click must tick it and the second untick it. Each
      // direction has to request its own redraw, and the box ends as it began.
      for (bool expected : {true, false}) {
        const int before = Redraws;
        ClickWidget(box);
        EXPECT_EQ(box->Checked(), expected);
        EXPECT_EQ(other->Checked(), otherBefore);
        EXPECT_EQ(frame->PanelColor->Color(), colourBefore);
        EXPECT_TRUE(WaitForRedraw());
        EXPECT_EQ(Redraws, before + 1);
      }
    }
  }
}

// One click on a frame's colour panel, answered by the test: what the dialog
// showed when it opened, and what the panel holds after.
struct ColourStep {
  const char* name;
  int frame;
  // False cancels the dialog, after the chosen colour was already selected in it.
  bool accept;
  TColor chosen;      // selected in the dialog before it is answered
  TColor shown;       // the dialog's colour when it opened
  TColor panelAfter;  // the panel's colour after the dialog closed
};

// The steps depend on their order, since each frame's dialog keeps its state from one step to the
// next. None accepts teal in step one and cancels orange in step two, so its next opening must
// show teal again.
TEST_F(FilterSettingFrameTest, ColourDialogStartsBlackAndRemembersPerFrame) {
  const TColor teal = RGB(0, 128, 128);
  const TColor orange = RGB(255, 128, 0);
  const ColourStep steps[] = {
      {"first open of None shows black, accepted", 0, true, teal, clBlack, teal},
      {"None opens on its last accepted colour, cancelled", 0, false, orange, teal, teal},
      {"Type A's own dialog still starts black", 1, true, orange, clBlack, orange},
      {"Type B untouched by the others, cancelled", 2, false, teal, clBlack, clLime},
      {"None again after a cancel: the accepted colour", 0, true, clWhite, teal, clWhite},
      {"Type A remembers orange", 1, false, clBlack, orange, orange},
  };
  ShowAndSettle();
  // A trace is drawn for each shown wave, so all three are ticked to make the frame number usable
  // as the index of its polyline.
  for (int i = 0; i < 3; ++i) ClickWidget(Frame(i)->CheckBoxShowWave);
  // This redraw must be over before the loop takes its first count, or it would be added to the
  // first step's.
  ASSERT_TRUE(WaitForRedraw());
  for (const ColourStep& step : steps) {
    SCOPED_TRACE(step.name);
    QColor shown;
    int opened = 0;
    Seams::ColorDialogAnswer() = [&](QColorDialog& dialog) {
      ++opened;
      // Read before the next line replaces the dialog's current colour with the step's choice.
      shown = dialog.currentColor();
      dialog.setCurrentColor(QColor(GetRValue(step.chosen), GetGValue(step.chosen), GetBValue(step.chosen)));
      if (step.accept)
        dialog.accept();
      else
        dialog.reject();
    };
    const int before = Redraws;
    // Drops the operations of earlier redraws, so that the polylines found below come from this
    // step alone.
    ClearOperations();
    TFrameFilterSetting* frame = Frame(step.frame);
    ClickWidget(frame->PanelColor);
    ASSERT_EQ(opened, 1) << "the panel click opened no dialog";
    EXPECT_EQ(RGB(shown.red(), shown.green(), shown.blue()), step.shown);
    EXPECT_EQ(frame->PanelColor->Color(), step.panelAfter);
    EXPECT_TRUE(WaitForRedraw()) << "closing the dialog requests a redraw, accepted or not";
    EXPECT_EQ(Redraws, before + 1);
    // The redraw runs after the panel took the colour: the trace has it.
    const auto traces = OperationsOf(TCanvasOperation::Polyline);
    // Stops the test before the lookup by frame number could run past the end.
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(traces[static_cast<size_t>(step.frame)].penColor, step.panelAfter);
  }
}

}  // namespace
