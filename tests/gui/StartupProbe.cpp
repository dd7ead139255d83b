// Loaded into the real SigmetraView by the start-up test (LD_PRELOAD), which
// cannot look at a window of another process on the offscreen platform.
// Once a window of the program shows a caption other than the design-time
// "SigmetraView" (the first redraw's caption, or an error box's title), the
// probe prints that caption on standard output and closes the window as a
// person would; the test then reads what the program showed and how it ended.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

void WatchTheWindows() {
  auto* poll = new QTimer(QCoreApplication::instance());
  QObject::connect(poll, &QTimer::timeout, poll, [poll] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      const QString caption = window->windowTitle();
      if (!window->isVisible() || caption.isEmpty() || caption == "SigmetraView") continue;
      poll->stop();
      std::printf("%s\n", caption.toUtf8().constData());
      std::fflush(stdout);
      window->close();
      return;
    }
  });
  poll->start(20);
}

}  // namespace

// Runs when the program creates its Qt application.
Q_COREAPP_STARTUP_FUNCTION(WatchTheWindows)
