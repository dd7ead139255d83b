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
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "vcl/Events_p.h"
#include "vcl/Forms.h"
#include "vcl/ProgressWorkerSeams_p.h"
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
    Wake();
  }
  // Wakes the GUI thread's event loop, which may be waiting for events.
  void Wake() {
    if (dispatcher_) dispatcher_->wakeUp();
  }
  bool Ended() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
  }
  // True when the work ended before the deadline.
  bool WaitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    return ended_signal_.wait_until(lock, deadline, [this] { return ended_; });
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
    case QEvent::InputMethod:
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

// Refuses input while the work runs and shows the dialog once
// MinimumDuration has passed. It does what a modal dialog does from the
// first moment (input elsewhere is refused, never carried out later) except
// that the owner form's close request gets through, to cancel the work. Qt's
// own modality would drop the system's close request for the form.
//
// It is made with the worker, its filter on the application and its timer
// ready, so that until the dialog shows Execute makes no object of Qt's:
// memory running out during a short piece of work meets none half-made.
class TProgressWorker::TWait : public QObject {
 public:
  explicit TWait(TProgressWorker& dialog) : dialog_(dialog) {
    connect(&progressTimer_, &QTimer::timeout, this, [this] { Update(); });
    qApp->installEventFilter(this);
  }
  ~TWait() override {
    End();
    if (qApp) qApp->removeEventFilter(this);
  }

  // From now on input is refused.
  void Begin(QWidget* form, TWorkEnd& end) {
    form_ = form;
    end_ = &end;
    active_ = true;
  }
  void End() {
    active_ = false;
    progressTimer_.stop();
    if (window_) {
      window_.reset();
      QGuiApplication::restoreOverrideCursor();
    }
    form_ = nullptr;
    end_ = nullptr;
  }
  void Cancelling() {
    if (window_) window_->ShowCancelling();
  }
  bool Shown() const { return window_ != nullptr; }
  // Without memory for the dialog the work goes on without one.
  void Show() {
    if (!active_ || end_->Ended()) return;
    try {
      window_ = std::make_unique<ProgressWindow>(form_, [this] { dialog_.Cancel(); });
      window_->setWindowTitle(vcl::ToQString(dialog_.caption_));
      window_->SetText(vcl::ToQString(dialog_.text_));
      if (dialog_.cancelled_) window_->ShowCancelling();
      Update();
      progressTimer_.start(50);
      // Over the dialog the user may click: the cursor says busy, not blocked.
      QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    } catch (const std::bad_alloc&) {
      progressTimer_.stop();
      window_.reset();
      return;
    }
    window_->show();
    window_->activateWindow();
    if (const auto& shown = Seams::ProgressDialogShown()) shown(*window_);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!active_) return false;
    if (event->type() == QEvent::Close && form_ && watched == form_) {
      event->ignore();  // held: the form closes once the work has ended
      dialog_.closeRequested_ = true;
      dialog_.Cancel();
      return true;
    }
    if (!IsInput(event->type()) || InDialog(watched)) return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
      dialog_.Cancel();
    if (event->type() == QEvent::MouseButtonPress && window_) {
      window_->raise();
      window_->activateWindow();
    }
    return true;
  }

 private:
  void Update() {
    if (!window_) return;
    vcl::Raise(dialog_.OnProgress, &dialog_);
    window_->SetProgress(dialog_.position_, dialog_.max_);
  }
  bool InDialog(QObject* object) const {
    if (!window_) return false;
    for (; object; object = object->parent()) {
      if (object == window_.get() || object == window_->windowHandle()) return true;
    }
    return false;
  }

  TProgressWorker& dialog_;
  bool active_ = false;
  QWidget* form_ = nullptr;
  TWorkEnd* end_ = nullptr;
  QTimer progressTimer_;
  std::unique_ptr<ProgressWindow> window_;
};

TProgressWorker::TProgressWorker(TComponent* AOwner) : TComponent(AOwner) {
  if (!qobject_cast<QApplication*>(qApp)) return;
  try {
    wait_ = std::make_unique<TWait>(*this);
  } catch (const std::bad_alloc&) {
    // Without it the GUI thread only waits for the work.
  }
}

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

  if (wait_) {
    auto* form = dynamic_cast<TForm*>(Owner());
    QWidget* formWindow = form ? vcl::WidgetOf(*form)->window() : nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(minimumDuration_);
    const auto& loop = Seams::ProgressWorkerEventLoop();
    if (loop) loop(true);
    wait_->Begin(formWindow, end);
    // The event loop waits for events only: this clock wakes it when the
    // dialog is due. Without a thread for it no dialog shows.
    std::thread clock;
    try {
      clock = std::thread([&end, deadline] {
        if (!end.WaitUntil(deadline)) end.Wake();
      });
    } catch (...) {
      // No dialog, but the event loop runs and input is refused all the same.
    }
    struct TEnd {
      TWait& wait;
      std::thread& clock;
      const std::function<void(bool)>& loop;
      ~TEnd() {
        wait.End();
        if (clock.joinable()) clock.join();
        if (loop) loop(false);
      }
    } const ending{*wait_, clock, loop};
    try {
      while (!end.Ended()) {
        if (!wait_->Shown() && clock.joinable() && std::chrono::steady_clock::now() >= deadline)
          wait_->Show();
        if (cancelled_) wait_->Cancelling();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      }
      // Input that came as the work ended is refused too.
      QCoreApplication::processEvents();
    } catch (const std::bad_alloc&) {
      // Memory ran out in the event loop: the GUI thread waits for the work.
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

std::function<void(bool)>& Seams::ProgressWorkerEventLoop() {
  static std::function<void(bool)> loop;
  return loop;
}
