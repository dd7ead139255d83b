// Loaded into the real SigmetraView by the test that the program keeps
// nothing between runs (LD_PRELOAD). It uses the window as a person would:
// once the first redraw has set the demo caption, it switches demo mode off,
// opens the file named by SIGMETRA_PROBE_FILE through File > Open, then opens
// the colour dialog of the unfiltered trace, adds a colour to the custom
// colours and accepts it, and closes the window. Each step is printed on
// standard output, so the test sees how far the program got.
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

void Say(const char* step) {
  std::printf("%s\n", step);
  std::fflush(stdout);
}

QWidget* MainWindow() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->findChild<QMenuBar*>()) return window;
  return nullptr;
}

QAction* FindAction(const QList<QAction*>& actions, const QString& text) {
  for (QAction* action : actions) {
    if (action->text() == text) return action;
    if (QMenu* menu = action->menu())
      if (QAction* found = FindAction(menu->actions(), text)) return found;
  }
  return nullptr;
}

QAction* MenuAction(QWidget* window, const QString& text) {
  return FindAction(window->findChild<QMenuBar*>()->actions(), text);
}

// Runs what may open a modal dialog after the polling step has returned, so
// that the polling goes on inside the dialog's event loop.
void Later(const std::function<void()>& work) { QTimer::singleShot(0, work); }

void ClickAtCentre(QWidget* widget) {
  const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
  const QPointF global = widget->mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QApplication::sendEvent(widget, &release);
}

enum class Step { WaitForWindow, WaitForOpenDialog, WaitForLoad, WaitForColorDialog, Done };

void UseTheDialogs() {
  auto* poll = new QTimer(QCoreApplication::instance());
  auto* step = new Step(Step::WaitForWindow);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, step] {
    QWidget* window = MainWindow();
    QWidget* modal = QApplication::activeModalWidget();
    switch (*step) {
      case Step::WaitForWindow: {
        if (!window || window->windowTitle() != "Sigmeter  [DEMO MODE]") return;
        QAction* demo = MenuAction(window, "Demo Mode");
        QAction* open = MenuAction(window, "&Open");
        if (!demo || !open) return;
        demo->trigger();
        *step = Step::WaitForOpenDialog;
        Later([open] { open->trigger(); });
        return;
      }
      case Step::WaitForOpenDialog: {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog || !dialog->isVisible()) return;
        Say("open dialog");
        // Typed into the name box, as a person would.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!name) return;
        name->setText(qEnvironmentVariable("SIGMETRA_PROBE_FILE"));
        QMetaObject::invokeMethod(dialog, "accept");
        *step = Step::WaitForLoad;
        return;
      }
      case Step::WaitForLoad: {
        if (modal || !window || !window->windowTitle().contains(qEnvironmentVariable("SIGMETRA_PROBE_FILE")))
          return;
        Say("loaded");
        QWidget* frame = window->findChild<QWidget*>("FrameFilterSettingNone");
        QWidget* panel = frame ? frame->findChild<QWidget*>("PanelColor") : nullptr;
        if (!panel) {
          Say("no colour panel");
          poll->stop();
          window->close();
          return;
        }
        *step = Step::WaitForColorDialog;
        Later([panel] { ClickAtCentre(panel); });
        return;
      }
      case Step::WaitForColorDialog: {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        if (!dialog || !dialog->isVisible()) return;
        Say("colour dialog");
        dialog->setCurrentColor(QColor(12, 34, 56));
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
          if (button->text().contains("Custom")) button->click();
        dialog->accept();
        *step = Step::Done;
        return;
      }
      case Step::Done:
        if (modal || !window) return;
        poll->stop();
        Say("closing");
        window->close();
        return;
    }
  });
  poll->start(20);
}

}  // namespace

// Runs when the program creates its Qt application.
Q_COREAPP_STARTUP_FUNCTION(UseTheDialogs)
