#pragma once
// The real main window for a test: created from its real layouts the way the
// program creates it, shown on Qt's offscreen platform, with helpers to run
// the event loop for a bounded time, to let the 100 ms redraw timer fire, to
// count redraws and to record (or fail) the drawing on the graph's canvas.
//
// Every wait has a deadline, so a window that never redraws fails the test
// instead of hanging it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <functional>
#include <vector>

#include "gui/MainWindow.h"
#include "tests/support/EventLoop.h"
#include "vcl/Qt_p.h"
#include "vcl/Seams_p.h"

class WindowFixture : public ::testing::Test {
 protected:
  // Longest wait for anything the window does by itself (a redraw comes
  // about 100 ms after its request).
  static constexpr int kDeadlineMs = 3000;

  void SetUp() override {
    RegisterClass<TFrameFilterSetting>("TFrameFilterSetting");
    Form = new TFormMainWindow(Application);
    Form->AfterConstruction();
    FormMainWindow = Form;

    // Count redraws by wrapping the timer's handler: each run is one redraw.
    TNotifyEvent redraw = Form->Timer->OnTimer;
    ASSERT_TRUE(redraw) << "the layout binds no handler to Timer.OnTimer";
    Form->Timer->OnTimer = [this, redraw](TObject* sender) {
      ++Redraws;
      redraw(sender);
    };
    // And navigation's redraws, at the display's pace.
    TNotifyEvent frame = Form->ImageGraph->OnFrame;
    ASSERT_TRUE(frame) << "the layout binds no handler to ImageGraph.OnFrame";
    Form->ImageGraph->OnFrame = [this, frame](TObject* sender) {
      ++Redraws;
      ++FrameRedraws;
      frame(sender);
    };
    Form->ImageGraph->Canvas()->SetOperationHook([this](const TCanvasOperation& operation) {
      Operations.push_back(operation);
      CursorWhileDrawing = Screen->Cursor();
      if (FailDrawing) throw Exception("drawing made to fail by the test");
    });
  }

  void TearDown() override {
    Seams::ColorDialogAnswer() = nullptr;
    Seams::OpenDialogAnswer() = nullptr;
    Seams::MessageBoxAnswer() = nullptr;
    if (Form) {
      Form->ImageGraph->Canvas()->SetOperationHook(nullptr);
      Form->BeforeDestruction();
      delete Form;
    }
    Form = nullptr;
    FormMainWindow = nullptr;
  }

  // Shows the form as Application->Run does and waits until Qt exposed it.
  void ShowForm() {
    Form->Show();
    QWidget* window = vcl::WidgetOf(*Form)->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kDeadlineMs));
  }

  // Shows the form and waits for its first redraw to finish.
  void ShowAndSettle() {
    ShowForm();
    ASSERT_TRUE(WaitForRedraw()) << "no first redraw after the show";
  }

  // Whether a redraw is on its way: the timer's, or navigation's next frame.
  bool RedrawRequested() const { return Form->Timer->Enabled() || Form->ImageGraph->FramePending(); }
  // Whether navigation asked for its redraw at the display's pace and left
  // the timer off.
  bool FrameRequested() const { return Form->ImageGraph->FramePending() && !Form->Timer->Enabled(); }

  // Lets a pending redraw run: true once a new redraw has run and none is on
  // its way any more.
  bool WaitForRedraw(int deadlineMs = kDeadlineMs) {
    const int before = Redraws;
    return PumpUntil([&] { return Redraws > before && !RedrawRequested(); }, deadlineMs);
  }

  // One redraw through the timer, recording only what it draws.
  void Redraw() {
    ASSERT_TRUE(PumpUntil([&] { return !RedrawRequested(); }));
    ClearOperations();
    Form->Timer->SetEnabled(true);
    ASSERT_TRUE(WaitForRedraw());
  }

  // Resizes the window so that the paint box is width x height.
  void SetGraphSize(int width, int height) {
    QWidget* window = vcl::WidgetOf(*Form)->window();
    window->resize(width + Form->PanelControlArea->Width(),
                   height + window->height() - Form->ImageGraph->Height());
    ASSERT_TRUE(PumpUntil([&] {
      return Form->ImageGraph->Width() == width && Form->ImageGraph->Height() == height;
    })) << "paint box "
        << Form->ImageGraph->Width() << " x " << Form->ImageGraph->Height();
  }

  // Sets the resolution text without its change handler, which would replace
  // a text it cannot take at once; the drawing must cope with it anyway.
  void SetResolutionTextUnchecked(const String& text) {
    TNotifyEvent change = Form->EditTimeResolution->OnChange;
    Form->EditTimeResolution->OnChange = nullptr;
    Form->EditTimeResolution->SetText(text);
    Form->EditTimeResolution->OnChange = change;
    ASSERT_EQ(Form->EditTimeResolution->Text(), text);
  }

  // The filter setting frame of a filter type (its tag): none, Type A, Type B.
  TFrameFilterSetting* Frame(int tag) const {
    TFrameFilterSetting* const frames[] = {Form->FrameFilterSettingNone, Form->FrameFilterSettingTypeA,
                                           Form->FrameFilterSettingTypeB};
    return frames[tag];
  }

  // Forgets the operations recorded so far.
  void ClearOperations() { Operations.clear(); }

  // The recorded operations of one kind, in drawing order.
  std::vector<TCanvasOperation> OperationsOf(TCanvasOperation::Kind kind) const {
    std::vector<TCanvasOperation> found;
    for (const TCanvasOperation& operation : Operations)
      if (operation.kind == kind) found.push_back(operation);
    return found;
  }

  // Chooses a menu item as a person would: through its Qt action, which does
  // nothing while the item is disabled.
  static void ChooseMenuItem(TMenuItem* item) {
    ASSERT_NE(vcl::ActionOf(*item), nullptr);
    vcl::ActionOf(*item)->trigger();
  }

  // Chooses File > Open and answers the dialog with path, or with Cancel when
  // path is empty. Returns how many dialogs opened (0 while Open is disabled).
  int OpenThroughDialog(const String& path) {
    int opened = 0;
    Seams::OpenDialogAnswer() = [&](QFileDialog& dialog) {
      ++opened;
      if (path.empty()) {
        dialog.reject();
        return;
      }
      dialog.selectFile(QString::fromStdString(path));
      static_cast<QDialog&>(dialog).accept();  // QFileDialog's own accept, as its Open button
    };
    ChooseMenuItem(Form->MenuItemFileOpen);
    Seams::OpenDialogAnswer() = nullptr;
    return opened;
  }

  // Clicks a control's widget with the mouse, as a person would.
  static void ClickWidget(TControl* control) {
    ASSERT_NE(vcl::WidgetOf(*control), nullptr);
    QTest::mouseClick(vcl::WidgetOf(*control), Qt::LeftButton);
  }

  // Replaces the text of an edit by typing: select all, then the keys.
  static void TypeInto(TEdit* edit, const QString& text) {
    QWidget* widget = vcl::WidgetOf(*edit);
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
      QTest::keyClick(widget, Qt::Key_Delete);
    else
      QTest::keyClicks(widget, text);
  }

  TFormMainWindow* Form = nullptr;
  int Redraws = 0;
  int FrameRedraws = 0;  // of them, navigation's
  std::vector<TCanvasOperation> Operations;
  // While true, every drawing operation on the graph throws.
  bool FailDrawing = false;
  // The screen's cursor at the last drawing operation.
  TCursor CursorWhileDrawing = crDefault;
};

// The window shown at its design size (a graph of 402 x 378), after its
// first redraw.
class ShownWindowFixture : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (HasFatalFailure()) return;
    ShowAndSettle();
    ASSERT_EQ(Form->ImageGraph->Width(), 402);
    ASSERT_EQ(Form->ImageGraph->Height(), 378);
  }
};
