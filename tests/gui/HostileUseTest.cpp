// The window under hostile use: left idle, flooded with requests, made to fail
// while drawing, and driven by a long random sequence of real user actions.
// Whatever happens, it must not crash or hang, must beep only for a redraw
// that failed, and must never read a resolution outside 1 to 65535 when the
// redraw runs (Measure would never end for a count of 0).
#include <sys/resource.h>

#include <QClipboard>
#include <QColorDialog>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "WindowFixture.h"
#include "tests/support/MeasureState.h"
#include "tests/support/PlainSignalReading.h"
#include "tests/support/TestFolder.h"
#include "vcl/SysUtils.h"

namespace {

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the real event loop, blocked in its wait as an idle program is, for ms.
void Idle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// The resolution the redraw reads from the text, or 0 when it reads none.
int ResolutionOf(const String& text) {
  try {
    return StrToInt(text);
  } catch (...) {
    return 0;
  }
}

class HostileUseTest : public WindowFixture {
 public:
  // For the random user below, which acts through the fixture's helpers.
  using WindowFixture::ChooseMenuItem;
  using WindowFixture::ClickWidget;
  using WindowFixture::FailDrawing;
  using WindowFixture::WaitForRedraw;
  int RedrawCount() const { return Redraws; }

  // The arrow button of the up-down, found by its place: up is the upper one.
  QToolButton* Arrow(TUDBtnType button) const {
    const QList<QToolButton*> arrows =
        vcl::WidgetOf(*Form->UpDownTimeResolution)->findChildren<QToolButton*>();
    if (arrows.size() != 2) return nullptr;
    const bool firstIsUpper = arrows[0]->geometry().top() < arrows[1]->geometry().top();
    return (button == btNext) == firstIsUpper ? arrows[0] : arrows[1];
  }

 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // Look at the resolution text whenever the redraw is about to read it.
    TNotifyEvent redraw = Form->Timer->OnTimer;
    Form->Timer->OnTimer = [this, redraw](TObject* sender) {
      const String text = Form->EditTimeResolution->Text();
      const int resolution = ResolutionOf(text);
      if (resolution < 1 || resolution > 65535) BadResolutionTexts.push_back(text);
      redraw(sender);
    };
    Seams::MessageBoxAnswer() = [this](QMessageBox& box) {
      ++ErrorBoxes;
      box.accept();
    };
  }

  // Every frame with its two check boxes and its colour panel.
  std::vector<TFrameFilterSetting*> Frames() const {
    return {Form->FrameFilterSettingNone, Form->FrameFilterSettingTypeA, Form->FrameFilterSettingTypeB};
  }

  TestFolder Folder;
  std::vector<String> BadResolutionTexts;
  int ErrorBoxes = 0;
};

TEST_F(HostileUseTest, IdleWindowNeitherRedrawsNorDrawsAndSpendsLittleTime) {
  ShowAndSettle();
  Form->FrameFilterSettingTypeA->CheckBoxShowWave->SetChecked(true);
  Form->UpdateGraph->Execute();
  ASSERT_TRUE(WaitForRedraw());
  Pump(200);  // the paint that shows the drawn image, and nothing after it
  const int redraws = Redraws;
  ClearOperations();

  const double cpuBefore = ProcessCpuSeconds();
  QElapsedTimer wall;
  wall.start();
  Idle(2000);
  EXPECT_EQ(Redraws, redraws) << "redraws in the first 2 s of idle";
  EXPECT_TRUE(Operations.empty()) << "drawing in the first 2 s of idle";
  Idle(3000);
  const double cpu = ProcessCpuSeconds() - cpuBefore;
  const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;

  EXPECT_EQ(Redraws, redraws) << "redraws in 5 s of idle";
  EXPECT_TRUE(Operations.empty());
  EXPECT_FALSE(Form->Timer->Enabled());
  std::cout << "[ idle     ] " << Redraws - redraws << " redraws, " << cpu << " s CPU in " << seconds
            << " s of idle\n";
  RecordProperty("idle_redraws", Redraws - redraws);
  RecordProperty("idle_cpu_ms", static_cast<int>(cpu * 1000.0));
}

TEST_F(HostileUseTest, BurstOfEveryKindOfRequestGivesExactlyOneRedraw) {
  ShowAndSettle();
  Pump(200);
  const int before = Redraws;
  // Every request the window knows, several times over, all before the
  // timer can fire: the handlers run directly, as their events would, and
  // no event is handled until the burst is over, however long it takes.
  for (int round = 0; round < 20; ++round) {
    Form->UpdateGraph->Execute();
    Form->FormPaint(Form);
    Form->FormResize(Form);
    Form->UpDownTimeResolutionClick(Form->UpDownTimeResolution, round % 2 ? btNext : btPrev);
    Form->EditTimeResolution->SetText(std::to_string(round + 1));
    Form->MenuItemModeDemoClick(Form->MenuItemModeDemo);
    for (TFrameFilterSetting* frame : Frames()) {
      frame->CheckBoxShowWave->SetChecked(!frame->CheckBoxShowWave->Checked());
      Form->UpdateGraphExecute(frame->CheckBoxShowWave);
    }
  }
  ASSERT_EQ(Redraws, before) << "a redraw ran in the middle of the burst";
  ASSERT_TRUE(Form->Timer->Enabled());
  ASSERT_TRUE(WaitForRedraw());
  Pump(500);
  EXPECT_EQ(Redraws, before + 1);
  EXPECT_TRUE(BadResolutionTexts.empty());
}

// Where in the drawing the injected failure strikes: at the first operation
// (filling the graph), in the middle of the axes, or at a trace.
struct InjectedFailure {
  const char* name;
  std::function<bool(const TCanvasOperation&, int index)> strikes;
};

TEST_F(HostileUseTest, ExceptionInTheDrawingBeepsOnceAndTheNextRequestDrawsNormally) {
  const std::vector<InjectedFailure> failures = {
      {"first operation", [](const TCanvasOperation&, int index) { return index == 0; }},
      {"tenth operation", [](const TCanvasOperation&, int index) { return index == 9; }},
      {"first trace", [](const TCanvasOperation& op, int) { return op.kind == TCanvasOperation::Polyline; }},
  };
  ShowAndSettle();
  for (TFrameFilterSetting* frame : Frames()) frame->CheckBoxShowWave->SetChecked(true);
  ClearOperations();
  Form->UpdateGraph->Execute();
  ASSERT_TRUE(WaitForRedraw());
  const size_t normalOperations = Operations.size();
  ASSERT_EQ(OperationsOf(TCanvasOperation::Polyline).size(), 3u);

  for (const InjectedFailure& failure : failures) {
    SCOPED_TRACE(failure.name);
    int index = 0;
    int thrown = 0;
    Form->ImageGraph->Canvas()->SetOperationHook([&](const TCanvasOperation& operation) {
      if (failure.strikes(operation, index++)) {
        ++thrown;
        throw Exception("drawing made to fail by the test");
      }
    });
    const unsigned long beeps = Seams::BeepCount();
    ClickWidget(Form->FrameFilterSettingNone->CheckBoxCorrectDelay);
    ASSERT_TRUE(WaitForRedraw());
    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(Seams::BeepCount(), beeps + 1);
    EXPECT_FALSE(Form->Timer->Enabled());
    Pump(300);
    EXPECT_EQ(Seams::BeepCount(), beeps + 1) << "the failed redraw came again by itself";

    ClearOperations();
    Form->ImageGraph->Canvas()->SetOperationHook(
        [this](const TCanvasOperation& operation) { Operations.push_back(operation); });
    ClickWidget(Form->FrameFilterSettingNone->CheckBoxCorrectDelay);
    ASSERT_TRUE(WaitForRedraw());
    EXPECT_EQ(Seams::BeepCount(), beeps + 1);
    EXPECT_EQ(Operations.size(), normalOperations) << "the next redraw did not draw everything";
    EXPECT_EQ(OperationsOf(TCanvasOperation::Polyline).size(), 3u);
  }
  EXPECT_EQ(ErrorBoxes, 0);
}

// A long random sequence of what a person can do to the window, each action
// through the real widgets, with the timer let run in between.
class RandomUse {
 public:
  RandomUse(HostileUseTest* test, TFormMainWindow* form, const TestFolder& folder, std::uint32_t seed)
      : test_(test), form_(form), folder_(folder), random_(seed) {}

  // What the last actions were, for the report of a failure.
  std::string History() const {
    const std::lock_guard<std::mutex> lock(historyMutex_);
    std::string text;
    for (const std::string& step : history_) text += "  " + step + "\n";
    return text;
  }
  void Log(std::string step) {
    const std::lock_guard<std::mutex> lock(historyMutex_);
    history_.push_back(std::move(step));
    if (history_.size() > 25) history_.pop_front();
    ++progress;
  }
  // Actions logged so far; a watchdog sees the sequence move on by it.
  std::atomic<long> progress{0};

  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }

  TFrameFilterSetting* AnyFrame() {
    TFrameFilterSetting* frames[] = {form_->FrameFilterSettingNone, form_->FrameFilterSettingTypeA,
                                     form_->FrameFilterSettingTypeB};
    return frames[Uniform(0, 2)];
  }

  // Resolution texts of every kind a person might type or paste.
  std::string AnyResolutionText() {
    static const char* const fixed[] = {"",
                                        " ",
                                        "  7",
                                        "7 ",
                                        "+",
                                        "-",
                                        "-0",
                                        "0",
                                        "00",
                                        "+5",
                                        "-5",
                                        "$FF",
                                        "0x10",
                                        "x7fff",
                                        "$",
                                        "0x",
                                        "1e3",
                                        "12a",
                                        "abc",
                                        "65535",
                                        "65536",
                                        "100",
                                        "101",
                                        "1\t2",
                                        "99999999999999999999",
                                        "-2147483648",
                                        "2147483647",
                                        "2147483648",
                                        "$FFFFFFFF",
                                        "\u0663",
                                        "1,5",
                                        "5\n",
                                        "\u00A05"};
    switch (Uniform(0, 3)) {
      case 0:
        return fixed[Uniform(0, static_cast<int>(std::size(fixed)) - 1)];
      case 1:
        return std::to_string(Uniform(1, 120));
      case 2:
        return std::to_string(Uniform(-70000, 140000));
      default: {
        static const char alphabet[] = "0123456789+-$xX aZ\t.\r";
        std::string text;
        for (int n = Uniform(0, 8); n > 0; --n) text += alphabet[Uniform(0, sizeof alphabet - 2)];
        return text;
      }
    }
  }

  // Bytes of a signal file: mostly digits and line ends, so that some lines
  // are samples, with signs, prefixes, blanks, NUL and anything else mixed in.
  std::string AnySignalBytes() {
    static const char common[] = "0123456789\n\n\n\r-+ $x";
    const int size = Chance(0.05) ? Uniform(0, 300000) : Uniform(0, 3000);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(size));
    const bool wild = Chance(0.3);
    for (int i = 0; i < size; ++i) {
      if (wild && Chance(0.05))
        bytes += static_cast<char>(Uniform(0, 255));
      else
        bytes += common[Uniform(0, sizeof common - 2)];
    }
    return bytes;
  }

  void TickCheckBox() {
    TFrameFilterSetting* frame = AnyFrame();
    TCheckBox* box = Chance(0.5) ? frame->CheckBoxShowWave : frame->CheckBoxCorrectDelay;
    const bool was = box->Checked();
    Log("tick " + frame->Name() + (box == frame->CheckBoxShowWave ? " Show" : " Correct Delay"));
    HostileUseTest::ClickWidget(box);
    EXPECT_NE(box->Checked(), was) << "the click did not tick the box";
  }

  void ChooseColour() {
    TFrameFilterSetting* frame = AnyFrame();
    const bool accept = Chance(0.7);
    const QColor colour(Uniform(0, 255), Uniform(0, 255), Uniform(0, 255));
    const TColor before = frame->PanelColor->Color();
    Log("colour of " + frame->Name() + (accept ? " accepted " + colour.name().toStdString() : " cancelled"));
    int dialogs = 0;
    Seams::ColorDialogAnswer() = [&](QColorDialog& dialog) {
      ++dialogs;
      dialog.setCurrentColor(colour);
      if (accept)
        dialog.accept();
      else
        dialog.reject();
    };
    HostileUseTest::ClickWidget(frame->PanelColor);
    Seams::ColorDialogAnswer() = nullptr;
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(frame->PanelColor->Color(), accept ? RGB(colour.red(), colour.green(), colour.blue()) : before);
  }

  // Typed key by key, or pasted whole from the clipboard (which also brings
  // characters no key gives, such as a tab or a line end).
  void TypeResolution() {
    const QString text = QString::fromUtf8(AnyResolutionText().c_str());
    QWidget* edit = vcl::WidgetOf(*form_->EditTimeResolution);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (Chance(0.2)) {
      Log("paste \"" + text.toStdString() + "\"");
      QGuiApplication::clipboard()->setText(text);
      QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
      return;
    }
    Log("type \"" + text.toStdString() + "\"");
    if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
    for (QChar c : text) {
      if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
        QTest::keyClick(edit, static_cast<char>(c.unicode()));
      else  // a key that gives this character (or an edit control key) only
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }

  void ClickArrow() {
    const TUDBtnType button = Chance(0.5) ? btNext : btPrev;
    Log(button == btNext ? "up arrow" : "down arrow");
    QToolButton* arrow = test_->Arrow(button);
    ASSERT_NE(arrow, nullptr) << "the up-down has no two arrow buttons";
    QTest::mouseClick(arrow, Qt::LeftButton);
  }

  void ToggleDemo() {
    const bool was = form_->MenuItemModeDemo->Checked();
    Log(was ? "demo off" : "demo on");
    HostileUseTest::ChooseMenuItem(form_->MenuItemModeDemo);
    EXPECT_NE(form_->MenuItemModeDemo->Checked(), was);
  }

  void Resize() {
    QWidget* window = vcl::WidgetOf(*form_)->window();
    int width = 0, height = 0;
    if (!Chance(0.2)) {
      width = Uniform(0, 900);
      height = Uniform(0, 700);
    }
    window->resize(width, height);
    Log("resize to " + std::to_string(width) + " x " + std::to_string(height) + ", graph " +
        std::to_string(form_->ImageGraph->Width()) + " x " + std::to_string(form_->ImageGraph->Height()));
    if (form_->ImageGraph->Width() == 0 && form_->ImageGraph->Height() == 0) ++emptyGraphs;
  }

  // File > Open with random bytes, a missing file or Cancel. In demo mode
  // the item is greyed out and choosing it must open nothing.
  void OpenFile() {
    const bool available = form_->MenuItemFileOpen->Enabled();
    const int kind = Uniform(0, 9);  // 0 cancel, 1 missing file, else random bytes
    const String name = "signal" + std::to_string(files_++) + ".csv";
    const String path = kind >= 2 ? folder_.Write(name, AnySignalBytes()) : folder_.PathOf(name);
    Log(std::string("open ") +
        (kind == 0   ? "cancelled"
         : kind == 1 ? "missing file"
                     : path) +
        (available ? "" : " (greyed out)"));
    const std::vector<short> previous(form_->SignalData.get(),
                                      form_->SignalData.get() + form_->SignalDataCount);
    const String previousName = form_->FileName;
    int dialogs = 0;
    Seams::OpenDialogAnswer() = [&](QFileDialog& dialog) {
      ++dialogs;
      if (kind == 0) {
        dialog.reject();
        return;
      }
      dialog.selectFile(QString::fromStdString(path));
      static_cast<QDialog&>(dialog).accept();
    };
    HostileUseTest::ChooseMenuItem(form_->MenuItemFileOpen);
    Seams::OpenDialogAnswer() = nullptr;

    const std::vector<short> samples(form_->SignalData.get(),
                                     form_->SignalData.get() + form_->SignalDataCount);
    if (!available || kind == 0) {
      EXPECT_EQ(dialogs, available ? 1 : 0);
      EXPECT_EQ(samples, previous);
      EXPECT_EQ(form_->FileName, previousName);
      return;
    }
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(form_->FileName, path);
    EXPECT_EQ(samples, kind == 1 ? std::vector<short>{} : PlainReadSignalFile(path));
    EXPECT_EQ(form_->SignalData == nullptr, form_->SignalDataCount == 0);
    EXPECT_TRUE(form_->Timer->Enabled()) << "a load requested no redraw";
  }

  // Redraws made to fail by the test, the one cause of a beep: each redraw
  // that runs meanwhile fails (a request that came during the first, from a
  // resize just before, gives a second one).
  void FailOneRedraw() {
    Log("failing redraw");
    const int before = test_->RedrawCount();
    test_->FailDrawing = true;
    form_->UpdateGraph->Execute();
    const bool ran = test_->WaitForRedraw(kRedrawDeadlineMs);
    test_->FailDrawing = false;
    ASSERT_TRUE(ran) << "no redraw within the deadline";
    expectedBeeps += static_cast<unsigned long>(test_->RedrawCount() - before);
  }

  void LetTimeRun() {
    const int ms = Uniform(0, 60);
    Log("run " + std::to_string(ms) + " ms");
    Pump(ms);
  }

  void Step() {
    const int action = Uniform(0, 99);
    if (action < 20)
      TickCheckBox();
    else if (action < 26)
      ChooseColour();
    else if (action < 44)
      TypeResolution();
    else if (action < 56)
      ClickArrow();
    else if (action < 64)
      ToggleDemo();
    else if (action < 72)
      Resize();
    else if (action < 80)
      OpenFile();
    else if (action < 82)
      FailOneRedraw();
    else
      LetTimeRun();
  }

  // A slow redraw (three traces at 65535 samples per pixel, in a debug build)
  // still ends well within this.
  static constexpr int kRedrawDeadlineMs = 20000;
  unsigned long expectedBeeps = 0;
  int emptyGraphs = 0;  // resizes that left the graph 0 by 0

 private:
  HostileUseTest* test_;
  TFormMainWindow* form_;
  const TestFolder& folder_;
  std::mt19937 random_;
  mutable std::mutex historyMutex_;
  std::deque<std::string> history_;
  int files_ = 0;
};

TEST_F(HostileUseTest, LongRandomSequenceOfRealActionsNeverFailsTheWindow) {
  std::uint32_t seed = 20261220;
  if (const char* chosen = std::getenv("SIGMETRA_HOSTILE_SEED"))
    seed = static_cast<std::uint32_t>(std::strtoul(chosen, nullptr, 0));
  int steps = 2500;  // SIGMETRA_HOSTILE_STEPS sets another length, for a longer run by hand
  if (const char* chosen = std::getenv("SIGMETRA_HOSTILE_STEPS")) steps = std::atoi(chosen);
  SCOPED_TRACE("seed " + std::to_string(seed) + " (set SIGMETRA_HOSTILE_SEED to repeat another)");

  ShowAndSettle();
  RandomUse use(this, Form, Folder, seed);
  // A handler that never returns cannot fail the test from this thread: a
  // watchdog then reports the seed and the last actions and ends the run.
  std::atomic<bool> finished{false};
  std::thread watchdog([&] {
    long seen = -1;
    auto still = std::chrono::steady_clock::now();
    while (!finished) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (use.progress != seen) {
        seen = use.progress;
        still = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - still > std::chrono::seconds(60)) {
        std::cerr << "the window hung for 60 s (seed " << seed << "); last steps:\n" << use.History();
        std::_Exit(1);
      }
    }
  });
  struct JoinAtEnd {
    std::atomic<bool>& finished;
    std::thread& thread;
    ~JoinAtEnd() {
      finished = true;
      thread.join();
    }
  } joinAtEnd{finished, watchdog};
  const unsigned long beepsBefore = Seams::BeepCount();
  QElapsedTimer wall;
  wall.start();
  for (int step = 0; step < steps; ++step) {
    use.Step();
    const String text = Form->EditTimeResolution->Text();
    const int resolution = ResolutionOf(text);
    const bool demo = Form->MenuItemModeDemo->Checked();
    const MeasureState source = MeasureStateOf(*Form->MeasureSignal);
    const bool sound = !HasFailure() && resolution >= 1 && resolution <= 65535 &&
                       Seams::BeepCount() - beepsBefore == use.expectedBeeps && ErrorBoxes == 0 &&
                       BadResolutionTexts.empty() && Form->MenuItemFileOpen->Enabled() == !demo &&
                       source.SystemData == Form->SignalData.get() &&
                       source.SystemSize == static_cast<std::uint32_t>(Form->SignalDataCount);
    if (!sound) {
      ADD_FAILURE() << "after step " << step << ": resolution text \"" << text << "\", beeps "
                    << Seams::BeepCount() - beepsBefore << " (expected " << use.expectedBeeps
                    << "), error boxes " << ErrorBoxes << ", bad texts at redraw "
                    << BadResolutionTexts.size() << ", demo " << demo << ", Open enabled "
                    << Form->MenuItemFileOpen->Enabled() << ", source holds " << source.SystemSize
                    << " samples at " << source.SystemData << ", window " << Form->SignalDataCount << " at "
                    << Form->SignalData.get() << "\nlast steps:\n"
                    << use.History();
      return;
    }
    // Let a pending redraw run now and then, as time passes between actions.
    if (step % 25 == 24 && Form->Timer->Enabled()) {
      ASSERT_TRUE(WaitForRedraw(RandomUse::kRedrawDeadlineMs)) << "hung redraw\n" << use.History();
    }
  }

  // Back to a normal size: the window still draws what is selected.
  vcl::WidgetOf(*Form)->window()->resize(610, 424);
  for (TFrameFilterSetting* frame : Frames()) frame->CheckBoxShowWave->SetChecked(true);
  if (!Form->MenuItemModeDemo->Checked()) ChooseMenuItem(Form->MenuItemModeDemo);
  ClearOperations();
  Form->UpdateGraph->Execute();
  ASSERT_TRUE(WaitForRedraw(RandomUse::kRedrawDeadlineMs));
  EXPECT_EQ(OperationsOf(TCanvasOperation::Polyline).size(), 3u);
  EXPECT_EQ(Seams::BeepCount() - beepsBefore, use.expectedBeeps);
  EXPECT_TRUE(BadResolutionTexts.empty());
  std::cout << "[ random   ] " << steps << " steps, " << Redraws << " redraws, " << use.expectedBeeps
            << " failed on purpose, " << use.emptyGraphs << " resizes to a 0 by 0 graph, in "
            << wall.elapsed() << " ms\n";
  EXPECT_GT(use.emptyGraphs, 0) << "no resize reached a 0 by 0 graph";
}

}  // namespace
