// ShowModal with its buttons, and the combo box: a button's ModalResult
// ends the modal wait after its OnClick, closing the form cancels it, a
// disabled button ends nothing; the combo box raises OnChange for the
// user's choice only.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "LayerTestSupport.h"
#include "vcl/Seams_p.h"

namespace {

class ModalFormTest : public ::testing::Test {
 protected:
  void SetUp() override { form = std::make_unique<TTestForm>(nullptr, "TTESTMODAL"); }
  void TearDown() override { Seams::ModalFormShown() = nullptr; }

  static void Click(TButton* button) { QTest::mouseClick(vcl::WidgetOf(*button), Qt::LeftButton); }

  std::unique_ptr<TTestForm> form;
};

TEST_F(ModalFormTest, AButtonsModalResultEndsTheWaitAfterItsClick) {
  auto* ok = form->Find<TButton>("ButtonOK");
  auto* plain = form->Find<TButton>("ButtonPlain");
  EXPECT_EQ(ok->ModalResult(), mrOk);
  EXPECT_TRUE(ok->Default());
  EXPECT_TRUE(form->Find<TButton>("ButtonCancel")->Cancel());
  struct Row {
    const char* name;
    std::function<void()> answer;
    TModalResult result;
    int okClicks, plainClicks;
  } const rows[] = {
      {"OK", [&] { Click(ok); }, mrOk, 1, 0},
      {"Cancel", [&] { Click(form->Find<TButton>("ButtonCancel")); }, mrCancel, 0, 0},
      {"a button without a result, then OK", [&] { Click(plain), Click(ok); }, mrOk, 1, 1},
      {"the form closed", [&] { form->Close(); }, mrCancel, 0, 0},
      {"left open", [] {}, mrCancel, 0, 0},
      {"a disabled OK", [&] { ok->SetEnabled(false), Click(ok), ok->SetEnabled(true); }, mrCancel, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    form->Raised.clear();
    bool shown = false;
    Seams::ModalFormShown() = [&](TForm& modal) {
      EXPECT_EQ(&modal, form.get());
      shown = modal.Visible();
      row.answer();
    };
    EXPECT_EQ(form->ShowModal(), row.result);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(form->Raised["ButtonOK"], row.okClicks);
    EXPECT_EQ(form->Raised["ButtonPlain"], row.plainClicks);
  }
}

// Without the test's hook: the form's own event loop runs until a click.
TEST_F(ModalFormTest, TheModalLoopRunsUntilAButtonEndsIt) {
  auto* ok = form->Find<TButton>("ButtonOK");
  QWidget* window = vcl::WidgetOf(*form)->window();
  QTimer::singleShot(50, window, [&] {
    if (QApplication::activeModalWidget() == window) Click(ok);
  });
  QTimer::singleShot(3000, window, [&] { form->Close(); });  // a bound on the wait
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(form->Raised["ButtonOK"], 1);
  EXPECT_FALSE(form->Visible());
}

// Enter clicks the Default button, Escape the Cancel button, while the
// form is the active window.
TEST_F(ModalFormTest, EnterAndEscapeClickTheDefaultAndCancelButtons) {
  for (const auto& [key, result] : {std::pair{Qt::Key_Return, mrOk}, std::pair{Qt::Key_Escape, mrCancel}}) {
    SCOPED_TRACE(key);
    form->Raised.clear();
    Seams::ModalFormShown() = [&, key = key](TForm&) {
      QWidget* window = vcl::WidgetOf(*form)->window();
      window->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(window, 3000));
      vcl::WidgetOf(*form->Find<TComboBox>("ComboBox1"))->setFocus();
      QTest::keyClick(QApplication::focusWidget(), key);
      PumpUntil([&] { return form->ModalResult() != mrNone; });
    };
    EXPECT_EQ(form->ShowModal(), result);
    EXPECT_EQ(form->Raised["ButtonOK"], result == mrOk ? 1 : 0);
  }
}

TEST_F(ModalFormTest, ComboBoxRaisesOnChangeForTheUsersChoiceOnly) {
  auto* combo = form->Find<TComboBox>("ComboBox1");
  EXPECT_EQ(combo->Items(), (std::vector<String>{"one", "two", "three"}));
  EXPECT_EQ(combo->ItemIndex(), 1) << "the layout's Text chooses its item";
  EXPECT_EQ(combo->Text(), "two");
  combo->SetItemIndex(2);
  combo->SetText("one");
  EXPECT_EQ(combo->ItemIndex(), 0);
  combo->SetText("none of them");
  EXPECT_EQ(combo->ItemIndex(), -1);
  combo->SetItemIndex(7);
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(form->Raised["ComboBox1"], 0);

  form->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(vcl::WidgetOf(*form)->window(), 3000));
  QWidget* box = vcl::WidgetOf(*combo);
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Down);  // the next item, as a person chooses it
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(form->Raised["ComboBox1"], 1);
  combo->SetItems({"x", "y"});
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(form->Raised["ComboBox1"], 1);
}

}  // namespace
