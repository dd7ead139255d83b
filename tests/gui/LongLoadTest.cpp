// A long load through the real window: File > Open of a file whose reading
// the test holds after its first chunk, so that the load lasts until the test
// lets it go. The progress dialog appears, the window repaints meanwhile but
// never redraws, input to the window goes nowhere, and Cancel, Escape or a
// close request end the reading with the samples of the chunks read. A short
// load shows no dialog. Input sent during a load, before its dialog or with
// it, is never carried out.
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "GraphInput.h"
#include "WindowFixture.h"
#include "gui/LoadSeams_p.h"
#include "signalfile/SignalFileSeams_p.h"
#include "tests/support/MeasureState.h"
#include "tests/support/TestFolder.h"

namespace {

constexpr int kLinesPerChunk = 1024;
constexpr int kChunks = 10;
constexpr std::size_t kLineLength = 4;  // "100\n"

class LongLoadTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    std::string text;
    for (int i = 0; i < kLinesPerChunk * kChunks; ++i) text += std::to_string(100 + i % 900) + "\n";
    Path = Folder.Write("long.csv", text);

    // Every chunk ends at a line end; the reading waits after the first
    // chunk until the test releases it (or, should the test never do so,
    // until a deadline, so that a fault fails instead of hanging).
    Seams::WindowLoadOptions() = [](TSignalFileOptions& options) {
      options.ChunkSize = kLinesPerChunk * kLineLength;
    };
    Seams::SignalFileChunkRead() = [this](std::uint64_t) {
      ++Chunks;
      // A key pressed over the window while the GUI thread only waits for
      // the reading (before the dialog can show): it waits in the queue.
      if (PressEscapeAfterAChunk.exchange(false))
        QCoreApplication::postEvent(Window(),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!Released && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    Form->ImageGraph->OnPaint = [this](TObject*) { ++Paints; };
  }

  void TearDown() override {
    Seams::ProgressDialogShown() = nullptr;
    Seams::SignalFileChunkRead() = nullptr;
    Seams::WindowLoadOptions() = nullptr;
    WindowFixture::TearDown();
  }

  // Shows the window in file mode with the unfiltered trace on.
  void StartInFileMode() {
    ShowAndSettle();
    ChooseMenuItem(Form->MenuItemModeDemo);
    Form->FrameFilterSettingNone->CheckBoxShowWave->SetChecked(true);
    ASSERT_TRUE(WaitForRedraw());
  }

  QWidget* Window() const { return vcl::WidgetOf(*Form)->window(); }

  TestFolder Folder;
  String Path;
  std::atomic<bool> Released{false};
  std::atomic<bool> PressEscapeAfterAChunk{false};
  std::atomic<int> Chunks{0};
  int Paints = 0;
};

TEST_F(LongLoadTest, DialogShowsWindowRepaintsAndTheLoadEndsAsAsked) {
  enum TAction { kNone, kCancelButton, kEscape, kEscapeBeforeTheDialog, kCloseWindow };
  struct {
    const char* name;
    TAction action;
    int chunks;  // read, the empty read at the end of the file included
    bool windowCloses;
    bool saysStopped;  // a message, and the readout, say how much was kept
  } const cases[] = {
      {"reading runs to the end", kNone, kChunks + 1, false, false},
      {"Cancel button", kCancelButton, 1, false, true},
      {"Escape", kEscape, 1, false, true},
      {"Escape over the window in the first half second", kEscapeBeforeTheDialog, 1, false, true},
      {"close request of the window", kCloseWindow, 1, true, false},
  };
  // One chunk of ten read: 10 % of the file, 1024 samples.
  const String stopped = "Loading stopped at 10 % of the file: the signal is its first 1,024 samples.";
  StartInFileMode();
  for (const auto& c : cases) {  // the window stays open until the last row
    SCOPED_TRACE(c.name);
    Released = false;
    Chunks = 0;
    PressEscapeAfterAChunk = c.action == kEscapeBeforeTheDialog;
    std::vector<std::pair<QString, QString>> messages;  // title, text
    Seams::MessageBoxAnswer() = [&messages](QMessageBox& box) {
      messages.emplace_back(box.windowTitle(), box.text());
      box.accept();
    };
    bool shown = false;
    std::vector<TCanvasOperation> drawnDuringLoad;
    Seams::ProgressDialogShown() = [&](QDialog& dialog) {
      shown = true;
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_EQ(dialog.windowTitle(), QString::fromStdString(Application->Title()));
      EXPECT_EQ(Screen->Cursor(), crHourGlass);
      // The bar: the first of ten chunks read.
      auto* bar = dialog.findChild<QProgressBar*>();
      ASSERT_NE(bar, nullptr);
      EXPECT_EQ(bar->value() * kChunks, bar->maximum());

      // The window repaints; redraw requests are taken, but nothing draws.
      ClearOperations();
      const int paints = Paints;
      vcl::WidgetOf(*Form->ImageGraph)->update();
      EXPECT_TRUE(PumpUntil([&] { return Paints > paints; })) << "the window did not repaint";
      const int timerEvents = Redraws;
      Form->UpdateGraph->Execute();
      EXPECT_TRUE(PumpUntil([&] { return Redraws > timerEvents; })) << "the timer did not run";
      // Input to the window goes nowhere.
      ClickWidget(Form->FrameFilterSettingNone->CheckBoxShowWave);
      Pump(50);
      EXPECT_TRUE(Form->FrameFilterSettingNone->CheckBoxShowWave->Checked());
      drawnDuringLoad = Operations;

      switch (c.action) {
        case kNone:
        case kEscapeBeforeTheDialog:  // already cancelled by the key that waited
          break;
        case kCancelButton: {
          QPushButton* cancel = nullptr;
          for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text().contains("Cancel")) cancel = button;
          ASSERT_NE(cancel, nullptr);
          QTest::mouseClick(cancel, Qt::LeftButton);
          break;
        }
        case kEscape:
          QTest::keyClick(&dialog, Qt::Key_Escape);
          break;
        case kCloseWindow:
          EXPECT_FALSE(Window()->close()) << "the window closed before the reading ended";
          break;
      }
      Released = true;
    };
    ClearOperations();
    ASSERT_EQ(OpenThroughDialog(Path), 1);
    Seams::ProgressDialogShown() = nullptr;

    EXPECT_TRUE(shown) << "no progress dialog";
    EXPECT_TRUE(drawnDuringLoad.empty()) << "a redraw ran during the load";
    EXPECT_EQ(Chunks, c.chunks) << "the reading did not stop at once";
    const int samples = std::min(c.chunks, kChunks) * kLinesPerChunk;
    ASSERT_EQ(Form->SignalDataCount, samples);
    for (int i = 0; i < samples; i += 97) ASSERT_EQ(Form->SignalData[i], 100 + i % 900) << i;
    EXPECT_EQ(MeasureStateOf(*Form->MeasureSignal).SystemData, Form->SignalData.get());
    EXPECT_EQ(Form->FileName, Path);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    for (QWidget* widget : QApplication::topLevelWidgets())
      EXPECT_FALSE(qobject_cast<QDialog*>(widget) && widget->isVisible()) << "the dialog stayed";

    // Exactly one redraw after the load, drawn from the samples kept.
    ASSERT_TRUE(WaitForRedraw());
    Pump(250);
    EXPECT_FALSE(Form->Timer->Enabled());
    EXPECT_EQ(OperationsOf(TCanvasOperation::FillRect).size(), 1u) << "not one redraw after the load";
    EXPECT_EQ(OperationsOf(TCanvasOperation::Polyline).size(), 1u);

    EXPECT_TRUE(PumpUntil([&] { return Window()->isVisible() != c.windowCloses; }))
        << (c.windowCloses ? "the window did not close" : "the window closed");

    // A stopped load says how much it kept: once in a message, and in the
    // readout for as long as its signal is shown.
    Seams::MessageBoxAnswer() = nullptr;
    if (c.saysStopped) {
      ASSERT_EQ(messages.size(), 1u);
      // Titled as the program's boxes are: the application's title.
      EXPECT_EQ(messages[0].first, QCoreApplication::applicationName());
      EXPECT_EQ(messages[0].second.toStdString(), stopped);
    } else {
      EXPECT_TRUE(messages.empty()) << messages.front().second.toStdString();
    }
    if (c.windowCloses) continue;
    GraphInput::Hover(Form->ImageGraph, 100, 100);
    const String readout = Form->ImageGraph->Hint();
    const bool saysEndsEarly = readout.find("\nThe signal ends early. " + stopped) != String::npos;
    EXPECT_EQ(saysEndsEarly, c.saysStopped) << readout;
  }
}

// A load shorter than half a second shows no dialog, but the window's event
// loop runs meanwhile: an event posted to it is handled during the load, and
// input sent then is refused, also once the load has ended.
TEST_F(LongLoadTest, ShortLoadShowsNoDialogHandlesEventsAndRefusesInputMeanwhile) {
  StartInFileMode();
  SetResolutionTextUnchecked("1");
  int dialogs = 0;
  Seams::ProgressDialogShown() = [&](QDialog&) { ++dialogs; };
  std::atomic<bool> posted{false};
  bool handled = false, handledDuringLoad = false;
  // Posted to the window's thread from the reading thread, after the first chunk.
  Seams::SignalFileChunkRead() = [&](std::uint64_t) {
    if (posted.exchange(true)) return;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          handled = true;
          handledDuringLoad = Form->Loading;
          QWidget* resolution = vcl::WidgetOf(*Form->EditTimeResolution);
          resolution->setFocus();
          QTest::keyClicks(resolution, "277");
        },
        Qt::QueuedConnection);
  };

  ASSERT_EQ(OpenThroughDialog(Path), 1);
  ASSERT_TRUE(PumpUntil([&] { return handled; }));
  Pump(50);
  EXPECT_TRUE(handledDuringLoad) << "the window's events waited until the load had ended";
  EXPECT_EQ(Form->EditTimeResolution->Text(), "1") << "keys typed during the load were carried out";
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(Form->SignalDataCount, kLinesPerChunk * kChunks);
}

// The window's state that input changes: the resolution box, where the view
// starts, a check box and an open menu.
struct TWindowState {
  String resolution;
  bool atStart;
  bool showWave;
  bool menuOpen;
  friend bool operator==(const TWindowState& a, const TWindowState& b) {
    return a.resolution == b.resolution && a.atStart == b.atStart && a.showWave == b.showWave &&
           a.menuOpen == b.menuOpen;
  }
};

std::ostream& operator<<(std::ostream& out, const TWindowState& s) {
  return out << "resolution \"" << s.resolution << "\""
             << (s.atStart ? ", view at the start" : ", view moved")
             << (s.showWave ? ", wave shown" : ", wave hidden") << (s.menuOpen ? ", a menu open" : "");
}

class LongLoadInputTest : public LongLoadTest {
 public:
  TWindowState State() const {
    return {Form->EditTimeResolution->Text(), Form->GraphPlot.View.AtStart(),
            Form->FrameFilterSettingNone->CheckBoxShowWave->Checked(),
            QApplication::activePopupWidget() != nullptr};
  }
  // The state before each input: resolution 1, the view at the start, the
  // unfiltered trace shown, no menu open, the window active.
  void Restore() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    SetResolutionTextUnchecked("1");
    GraphInput::Key(vcl::WidgetOf(*Form->ImageGraph), Qt::Key_Home);
    Form->FrameFilterSettingNone->CheckBoxShowWave->SetChecked(true);
    Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window(), 3000));
    ASSERT_TRUE(PumpUntil([&] { return !Form->Timer->Enabled(); }));
  }
};

struct TWindowInput {
  const char* name;
  void (*send)(TFormMainWindow&);
};

const TWindowInput kWindowInputs[] = {
    {"digits typed into the resolution box",
     [](TFormMainWindow& form) {
       QWidget* resolution = vcl::WidgetOf(*form.EditTimeResolution);
       resolution->setFocus();
       QTest::keyClicks(resolution, "277");
     }},
    {"arrow keys and End on the graph",
     [](TFormMainWindow& form) {
       QWidget* graph = vcl::WidgetOf(*form.ImageGraph);
       graph->setFocus();
       QTest::keyClick(graph, Qt::Key_Right);
       QTest::keyClick(graph, Qt::Key_End);
     }},
    {"a wheel notch over the graph",
     [](TFormMainWindow& form) { GraphInput::Wheel(form.ImageGraph, 100, 100, -120); }},
    {"a click on a check box",
     [](TFormMainWindow& form) {
       QTest::mouseClick(vcl::WidgetOf(*form.FrameFilterSettingNone->CheckBoxShowWave), Qt::LeftButton);
     }},
    {"the View menu's key Alt+V",
     [](TFormMainWindow& form) {
       vcl::WidgetOf(*form.ImageGraph)->setFocus();
       QTest::keyClick(vcl::WidgetOf(form)->window(), Qt::Key_V, Qt::AltModifier);
     }},
};

// Each input is first sent with no load running, to show that it changes
// the window; sent while a load reads, before its dialog has appeared or
// with the dialog on screen, it changes nothing, neither then nor after.
TEST_F(LongLoadInputTest, InputDuringALoadIsNeverCarriedOut) {
  StartInFileMode();
  Released = true;
  ASSERT_EQ(OpenThroughDialog(Path), 1);  // a signal longer than the graph at resolution 1
  ASSERT_EQ(Form->SignalDataCount, kLinesPerChunk * kChunks);
  for (bool withDialog : {false, true}) {
    for (const TWindowInput& input : kWindowInputs) {
      SCOPED_TRACE(std::string(input.name) + (withDialog ? ", with the dialog" : ", before the dialog"));
      Restore();
      const TWindowState before = State();
      input.send(*Form);
      Pump(20);
      ASSERT_FALSE(State() == before) << "the input does nothing even without a load";
      Restore();

      // The reading waits after its first chunk until the input has been
      // sent: from the window's event loop at once, or once the dialog shows.
      Released = false;
      std::atomic<bool> posted{false};
      bool sent = false;
      Seams::SignalFileChunkRead() = [&](std::uint64_t) {
        if (!withDialog && !posted.exchange(true))
          QMetaObject::invokeMethod(
              qApp,
              [&] {
                input.send(*Form);
                sent = true;
                Released = true;
              },
              Qt::QueuedConnection);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Released && std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      };
      int dialogs = 0;
      Seams::ProgressDialogShown() = [&](QDialog&) {
        ++dialogs;
        if (!withDialog) {
          // The reading waits for the input only; should the dialog show
          // even so, the input must have come first.
          EXPECT_TRUE(sent) << "the window's event loop waited for the dialog";
          return;
        }
        input.send(*Form);
        sent = true;
        Released = true;
      };
      ASSERT_EQ(OpenThroughDialog(Path), 1);
      Seams::ProgressDialogShown() = nullptr;
      EXPECT_TRUE(sent) << "the input was not sent during the load";
      if (withDialog) {
        EXPECT_EQ(dialogs, 1);
      }
      ASSERT_EQ(Form->SignalDataCount, kLinesPerChunk * kChunks) << "the load did not run to its end";
      Pump(50);
      EXPECT_EQ(State(), before);
    }
  }
}

}  // namespace
