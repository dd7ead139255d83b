#include "vcl/ProgressWorker.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "vcl/Events_p.h"
#include "vcl/Forms.h"
#include "vcl/Qt_p.h"
#include "vcl/Seams_p.h"

namespace {

// The end of the work, as the worker thread reports it to the GUI thread.
class TWorkEnd {
 public:
  explicit TWorkEnd(QAbstractEventDispatcher* dispatcher) : dispatcher_(dispatcher) {}

  void Report(std::exception_ptr error) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
      error_ = error;
    }
    ended_signal_.notify_all();
    // Wakes the GUI thread's event loop, which may be waiting for events.
    if (dispatcher_) dispatcher_->wakeUp();
  }
  bool Ended() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
  }
  // True when the work ended within the time given.
  bool WaitFor(std::chrono::milliseconds time) {
    std::unique_lock<std::mutex> lock(mutex_);
    return ended_signal_.wait_for(lock, time, [this] { return ended_; });
  }
  std::exception_ptr Error() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return error_;
  }

 private:
  QAbstractEventDispatcher* dispatcher_;
  std::mutex mutex_;
  std::condition_variable ended_signal_;
  bool ended_ = false;
  std::exception_ptr error_;
};

// The dialog on screen. Cancel, Escape and the close box all come here as
// reject(), which cancels but leaves the dialog up until the work has ended.
class ProgressWindow : public QDialog {
 public:
  ProgressWindow(QWidget* parent, std::function<void()> cancel)
      : QDialog(parent, Qt::Dialog), cancel_(std::move(cancel)) {
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(this);
    label_->setMinimumWidth(320);
    bar_ = new QProgressBar(this);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::rejected, this, &ProgressWindow::reject);
  }

  void SetText(const QString& text) { label_->setText(text); }
  void SetProgress(std::uint64_t position, std::uint64_t max) {
    if (max == 0) {
      bar_->setRange(0, 0);  // a busy bar: the total is not known
      return;
    }
    bar_->setRange(0, kSteps);
    const double done = static_cast<double>(std::min(position, max)) / static_cast<double>(max);
    bar_->setValue(static_cast<int>(done * kSteps));
  }
  void ShowCancelling() { buttons_->button(QDialogButtonBox::Cancel)->setEnabled(false); }

  void reject() override { cancel_(); }

 private:
  static constexpr int kSteps = 1000;  // the bar's range: 64-bit positions do not fit its int

  std::function<void()> cancel_;
  QLabel* label_;
  QProgressBar* bar_;
  QDialogButtonBox* buttons_;
};

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The dialog shown and the event loop running until the work has ended. It
// does what a modal dialog does (input elsewhere goes nowhere) except that
// the owner form's close request gets through, to cancel the work. Qt's own
// modality would drop the system's close request for the form.
class TProgressWorker::TWait : public QObject {
 public:
  TWait(TProgressWorker& dialog, QWidget* form)
      : dialog_(dialog), form_(form), window_(form, [this] { dialog_.Cancel(); }) {
    window_.setWindowTitle(vcl::ToQString(dialog_.caption_));
    window_.SetText(vcl::ToQString(dialog_.text_));
    Update();
    connect(&timer_, &QTimer::timeout, this, [this] { Update(); });
    timer_.start(50);
    qApp->installEventFilter(this);
    // Over the dialog the user may click: the cursor says busy, not blocked.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    window_.show();
    window_.activateWindow();
  }
  ~TWait() override {
    QGuiApplication::restoreOverrideCursor();
    qApp->removeEventFilter(this);
  }

  QDialog& Window() { return window_; }
  void Cancelling() { window_.ShowCancelling(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close && form_ && watched == form_) {
      event->ignore();  // held: the form closes once the work has ended
      dialog_.closeRequested_ = true;
      dialog_.Cancel();
      return true;
    }
    if (!IsInput(event->type()) || InDialog(watched)) return false;
    // Escape cancels wherever it was pressed, also before the dialog showed:
    // a key pressed while the GUI thread only waited arrives here now.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
      dialog_.Cancel();
    if (event->type() == QEvent::MouseButtonPress) {
      window_.raise();
      window_.activateWindow();
    }
    return true;
  }

 private:
  void Update() {
    vcl::Raise(dialog_.OnProgress, &dialog_);
    window_.SetProgress(dialog_.position_, dialog_.max_);
  }
  bool InDialog(QObject* object) const {
    for (; object; object = object->parent()) {
      if (object == &window_ || object == window_.windowHandle()) return true;
    }
    return false;
  }

  TProgressWorker& dialog_;
  QWidget* form_;
  ProgressWindow window_;
  QTimer timer_;
};

TProgressWorker::TProgressWorker(TComponent* AOwner) : TComponent(AOwner) {}

TProgressWorker::~TProgressWorker() = default;

void TProgressWorker::Cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  vcl::Raise(OnCancel, this);
}

void TProgressWorker::Run(void (*work)(void*), void* context) {
  cancelled_ = false;
  closeRequested_ = false;
  TWorkEnd end(QAbstractEventDispatcher::instance());
  std::thread worker;
  try {
    worker = std::thread([&] {
      if (const auto& started = Seams::WorkerThreadStarted()) started();
      std::exception_ptr error;
      try {
        work(context);
      } catch (...) {
        error = std::current_exception();
      }
      end.Report(error);
    });
  } catch (...) {
    work(context);  // no thread to be had: in place, as work always ran
    return;
  }

  if (!end.WaitFor(std::chrono::milliseconds(minimumDuration_)) && qobject_cast<QApplication*>(qApp)) {
    try {
      auto* form = dynamic_cast<TForm*>(Owner());
      QWidget* formWindow = form ? vcl::WidgetOf(*form)->window() : nullptr;
      TWait wait(*this, formWindow);
      if (const auto& shown = Seams::ProgressDialogShown()) shown(wait.Window());
      while (!end.Ended()) {
        if (cancelled_) wait.Cancelling();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      }
    } catch (const std::bad_alloc&) {
      // No memory for the dialog: the work goes on without it.
    }
  }
  worker.join();
  if (closeRequested_) {
    auto* form = dynamic_cast<TForm*>(Owner());
    if (form)
      QMetaObject::invokeMethod(
          vcl::WidgetOf(*form), [form] { form->Close(); }, Qt::QueuedConnection);
  }
  if (const std::exception_ptr error = end.Error()) std::rethrow_exception(error);
}
