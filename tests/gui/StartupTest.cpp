// The start-up of SigmetraView: in process through RunApplication, the body
// of the program's main, and once as the real program in a child process.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <new>
#include <stdexcept>

#include "gui/MainWindow.h"
#include "gui/Startup.h"
#include "vcl/Qt_p.h"
#include "vcl/Seams_p.h"

namespace {

// Replaces the factory of a registered class for the life of the object.
class ScopedClassFactory {
 public:
  ScopedClassFactory(const String& className, TComponentFactory factory)
      : className_(className),
        savedFactory_(FindComponentClass(className)),
        savedCheck_(FindComponentClassCheck(className)) {
    RegisterComponentClass(className, std::move(factory), savedCheck_);
  }
  ~ScopedClassFactory() { RegisterComponentClass(className_, savedFactory_, savedCheck_); }

 private:
  String className_;
  TComponentFactory savedFactory_;
  TComponentClassCheck savedCheck_;
};

struct ShownBox {
  int count = 0;
  QString title;
  QString text;
};

// Answers every error box, recording the last one.
void AnswerMessageBoxes(ShownBox& shown) {
  Seams::MessageBoxAnswer() = [&shown](QMessageBox& box) {
    ++shown.count;
    shown.title = box.windowTitle();
    shown.text = box.text();
    box.accept();
  };
}

// What a start-up showed and returned when the creation of the window failed.
struct FailedStart {
  int status = -1;
  ShownBox shown;
};

// Runs the start-up with the creation of the window's action list made to
// fail by raise, answering every error box.
FailedStart StartWithFailingCreation(const std::function<void()>& raise) {
  ScopedClassFactory failing("TActionList", [&](TComponent*) -> TComponent* {
    raise();
    return nullptr;
  });
  FailedStart start;
  AnswerMessageBoxes(start.shown);
  FormMainWindow = nullptr;
  start.status = RunApplication();
  Seams::MessageBoxAnswer() = nullptr;
  return start;
}

TEST(Startup, ExceptionWhileTheWindowIsCreatedShowsTheErrorBoxAndReturns0) {
  ASSERT_TRUE(FindComponentClass("TActionList")) << "the layer registers its classes";
  const FailedStart start =
      StartWithFailingCreation([] { throw Exception("creation made to fail by the test"); });

  EXPECT_EQ(start.status, 0);
  EXPECT_EQ(start.shown.count, 1);
  EXPECT_EQ(start.shown.title, "Sigmeter");
  EXPECT_TRUE(start.shown.text.contains("creation made to fail by the test"))
      << start.shown.text.toStdString();
  EXPECT_EQ(FormMainWindow, nullptr) << "no window was created";
  EXPECT_EQ(Application->MainForm(), nullptr) << "the message loop would have shown a window";
}

// A failure of another kind than Exception while the window is created: the
// same error box, but the program reports the failure in its exit status.
struct OtherFailure {
  const char* name;
  std::function<void()> raise;
  const char* message;
};

TEST(Startup, OtherFailureWhileTheWindowIsCreatedShowsTheErrorBoxAndReturnsNonZero) {
  const OtherFailure failures[] = {
      {"allocation failure", [] { throw std::bad_alloc(); }, "std::bad_alloc"},
      {"standard exception", [] { throw std::runtime_error("made to fail by the test"); },
       "made to fail by the test"},
      {"exception of unknown kind", [] { throw 42; }, "Unknown exception"},
  };
  for (const OtherFailure& failure : failures) {
    SCOPED_TRACE(failure.name);
    const FailedStart start = StartWithFailingCreation(failure.raise);

    EXPECT_NE(start.status, 0);
    EXPECT_EQ(start.shown.count, 1);
    EXPECT_EQ(start.shown.title, "Sigmeter");
    EXPECT_TRUE(start.shown.text.contains(failure.message)) << start.shown.text.toStdString();
    EXPECT_EQ(FormMainWindow, nullptr) << "no window was created";
    EXPECT_EQ(Application->MainForm(), nullptr);
  }
}

TEST(Startup, RunsInDemoModeUntilFileExitAndReturns0) {
  ShownBox shown;
  AnswerMessageBoxes(shown);
  String captionAtExit;
  QIcon iconAtExit;
  bool watchdogFired = false;

  // While the message loop runs: wait for the first redraw, then File > Exit.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    TFormMainWindow* form = FormMainWindow;
    if (!form || form->Caption() == "SigmetraView") return;
    poll.stop();
    captionAtExit = form->Caption();
    iconAtExit = vcl::WidgetOf(*form)->window()->windowIcon();
    form->MenuItemFileExit->Click();
  });
  poll.start(20);
  QTimer::singleShot(10000, [&] {
    watchdogFired = true;
    Application->Terminate();
  });

  EXPECT_EQ(RunApplication(), 0);

  Seams::MessageBoxAnswer() = nullptr;
  FormMainWindow = nullptr;  // the application destroyed it
  EXPECT_FALSE(watchdogFired) << "the message loop did not end with the window";
  EXPECT_EQ(Application->Title(), "Sigmeter");
  // The desktop entry's name, which Wayland compositors take for the application id.
  EXPECT_EQ(QGuiApplication::desktopFileName(), "org.sigmetra.SigmetraView");
  EXPECT_EQ(captionAtExit, "Sigmeter  [DEMO MODE]");
  // The program's own icon, MAINICON, on the window.
  EXPECT_TRUE(iconAtExit.availableSizes().contains(QSize(32, 32)));
  EXPECT_EQ(shown.count, 0);
}

// The real program, started with arguments that it must ignore: had it passed
// them on to Qt, "-platform" would ask for a platform that does not exist and
// end it at once. A probe loaded into it reads the caption of the window it
// shows and closes that window, as a person would.
TEST(Startup, RealProgramWithArgumentsShowsTheDemoCaptionAndExits0WhenClosed) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("LD_PRELOAD", SIGMETRA_STARTUP_PROBE_PATH);
  // In a sanitizer build the probe is loaded before the sanitizer's run time.
  environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
  process.setProcessEnvironment(environment);
  process.start(SIGMETRA_VIEW_PATH, {"--unknown-option", "some file.csv", "-platform", "no-such-platform"});
  ASSERT_TRUE(process.waitForStarted(5000)) << process.errorString().toStdString();

  const bool ended = process.waitForFinished(60000);
  if (!ended) process.kill();
  ASSERT_TRUE(ended) << "still running; output so far: " << process.readAllStandardOutput().toStdString();
  const std::string errors = process.readAllStandardError().toStdString();
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << errors;
  EXPECT_EQ(process.exitCode(), 0) << errors;
  EXPECT_EQ(process.readAllStandardOutput().toStdString(), "Sigmeter  [DEMO MODE]\n") << errors;
}

}  // namespace
