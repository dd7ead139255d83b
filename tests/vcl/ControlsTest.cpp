// Edit, check box and up-down: events on every real change, by code or by
// the user, and none for a change to the same value.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>
#include <memory>

#include "LayerTestSupport.h"

namespace {

// Builds a new form from the TTESTFORM layout for each test, so the event counts start at zero.
// The form owns the controls; the raw pointers are valid only while it lives.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TTestForm>(nullptr, "TTESTFORM");
    edit = form->Find<TEdit>("Edit1");
    upDown = form->Find<TUpDown>("UpDown1");
    // The check box sits inside a frame, so it is looked up there; the cast gives null if the
    // component is missing or of another class.
    check = dynamic_cast<TCheckBox*>(form->Find<TTestFrame>("Frame2")->FindComponent("CheckBoxInner"));
    ASSERT_NE(check, nullptr);
  }
  // Mouse and keyboard tests call this first, so that the simulated input reaches a window that is
  // really on screen.
  void ShowForm() {
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(vcl::WidgetOf(*form)->window(), 3000));
  }
  int Changes() { return form->Raised["Edit1"]; }
  int Clicks() { return form->Raised["CheckBoxInner"]; }

  std::unique_ptr<TTestForm> form;
  TEdit* edit = nullptr;
  TUpDown* upDown = nullptr;
  TCheckBox* check = nullptr;
};

TEST_F(ControlsTest, EditRaisesOnChangeForEveryChangedText) {
  edit->SetText("12");
  EXPECT_EQ(Changes(), 1);
  EXPECT_EQ(static_cast<QLineEdit*>(vcl::WidgetOf(*edit))->text(), "12");
  edit->SetText("12");
  EXPECT_EQ(Changes(), 1) << "the same text is no change";

  ShowForm();
  vcl::WidgetOf(*edit)->setFocus();
  // Ctrl+A selects the old "12", so the first typed key replaces it. The text becomes "3", "34"
  // and "345": three changes on top of the one made by code.
  QTest::keyClick(vcl::WidgetOf(*edit), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(vcl::WidgetOf(*edit), "345");
  EXPECT_EQ(edit->Text(), "345");
  EXPECT_EQ(Changes(), 4) << "one change per typed key";
}

// The handler calls SetText from within its own event. "x" raises the first call, which sets "1"
// and raises the second; that one sets "1" again, which is no change, so the recursion ends.
TEST_F(ControlsTest, EditHandlerThatReplacesTheTextEndsAfterOneEcho) {
  int calls = 0;
  edit->OnChange = [&](TObject*) {
    ++calls;
    edit->SetText("1");
  };
  edit->SetText("x");
  EXPECT_EQ(edit->Text(), "1");
  EXPECT_EQ(calls, 2) << "x, then the replacement 1, which changes nothing more";
}

TEST_F(ControlsTest, CheckBoxRaisesOnClickWhenCheckedChanges) {
  check->SetChecked(true);
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(Clicks(), 1);
  check->SetChecked(true);
  EXPECT_EQ(Clicks(), 1) << "the same state is no change";

  ShowForm();
  // A person clicking anywhere in the box's bounds toggles it.
  QTest::mouseClick(vcl::WidgetOf(*check), Qt::LeftButton, {},
                    QPoint(check->Width() - 3, check->Height() / 2));
  EXPECT_FALSE(check->Checked());
  EXPECT_EQ(Clicks(), 2);
  // Without a position, mouseClick hits the centre of the widget, so both the edge and the middle
  // are covered.
  QTest::mouseClick(vcl::WidgetOf(*check), Qt::LeftButton);
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(Clicks(), 3);
}

// One arrow press: the starting position, the button, whether the range wraps, and the position
// expected afterwards.
struct ArrowCase {
  const char* name;
  int position;
  TUDBtnType button;
  bool wrap;
  int expected;
};

class UpDownArrows : public ControlsTest, public ::testing::WithParamInterface<ArrowCase> {};

// Checks that the edit already holds the new text when OnClick is raised. The handlers log into
// one list, so a wrong order, a missing event or an extra one all fail the same comparison.
TEST_P(UpDownArrows, StepWriteTheEditThenRaiseOnClick) {
  const ArrowCase& arrow = GetParam();
  upDown->SetWrap(arrow.wrap);
  // Setting the position leaves the edit at "7", so the edit and the up-down may disagree before
  // the press.
  upDown->SetPosition(arrow.position);
  std::vector<String> order;
  edit->OnChange = [&](TObject*) { order.push_back("change " + edit->Text()); };
  upDown->OnClick = [&](TObject* sender, TUDBtnType button) {
    EXPECT_EQ(sender, upDown);
    EXPECT_EQ(button, arrow.button);
    order.push_back("click");
  };
  upDown->ArrowClick(arrow.button);
  EXPECT_EQ(upDown->Position(), arrow.expected);
  EXPECT_EQ(edit->Text(), std::to_string(arrow.expected));
  // A change is expected when the edit's text differs, not when the position moves. UpAtMaxStops
  // stays at 10 but still turns "7" into "10", so both events come; UpTo7KeepsText moves from 6 to
  // 7 and raises only the click.
  const bool changed = std::to_string(arrow.expected) != "7";  // the edit starts at "7"
  std::vector<String> expected;
  if (changed) expected.push_back("change " + std::to_string(arrow.expected));
  expected.push_back("click");
  EXPECT_EQ(order, expected);
}

// The layout's range is 5 to 10.
INSTANTIATE_TEST_SUITE_P(Arrows, UpDownArrows,
                         ::testing::Values(ArrowCase{"UpFrom7", 7, btNext, true, 8},
                                           ArrowCase{"DownFrom7", 7, btPrev, true, 6},
                                           ArrowCase{"UpAtMaxWraps", 10, btNext, true, 5},
                                           ArrowCase{"DownAtMinWraps", 5, btPrev, true, 10},
                                           ArrowCase{"UpAtMaxStops", 10, btNext, false, 10},
                                           ArrowCase{"DownAtMinStops", 5, btPrev, false, 5},
                                           ArrowCase{"UpTo7KeepsText", 6, btNext, true, 7}),
                         [](const ::testing::TestParamInfo<ArrowCase>& row) {
                           return std::string(row.param.name);
                         });

// Values outside 5 to 10 land on the nearer end: 500 gives 10 and -3 gives 5. Only an arrow press
// writes to the edit, so its text and change count stay as they were.
TEST_F(ControlsTest, UpDownPositionIsClampedAndNotWrittenToTheEdit) {
  upDown->SetPosition(500);
  EXPECT_EQ(upDown->Position(), 10);
  upDown->SetPosition(-3);
  EXPECT_EQ(upDown->Position(), 5);
  EXPECT_EQ(edit->Text(), "7");
  EXPECT_EQ(Changes(), 0);
}

TEST_F(ControlsTest, UpDownArrowButtonsAreRealControls) {
  ShowForm();
  auto buttons = vcl::WidgetOf(*upDown)->findChildren<QToolButton*>();
  ASSERT_EQ(buttons.size(), 2);
  // The buttons are told apart by their arrow, so the test does not depend on the order in which
  // findChildren returns them.
  QToolButton* up = buttons[0]->arrowType() == Qt::UpArrow ? buttons[0] : buttons[1];
  QToolButton* down = up == buttons[0] ? buttons[1] : buttons[0];
  EXPECT_LT(up->geometry().top(), down->geometry().top());
  // One press up and two down take the edit from 7 to 8, then through 7 to 6.
  QTest::mouseClick(up, Qt::LeftButton);
  EXPECT_EQ(edit->Text(), "8");
  QTest::mouseClick(down, Qt::LeftButton);
  QTest::mouseClick(down, Qt::LeftButton);
  EXPECT_EQ(edit->Text(), "6");
  // The form's own handler records the button of each press, which shows that real clicks raise
  // the same event as ArrowClick.
  EXPECT_EQ(form->ArrowClicks, (std::vector<TUDBtnType>{btNext, btPrev, btPrev}));
}

}  // namespace
