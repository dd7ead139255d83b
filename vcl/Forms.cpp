#include "vcl/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QIcon>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstdio>

#include "vcl/ComponentClass_p.h"
#include "vcl/Events_p.h"
#include "vcl/Layout_p.h"
#include "vcl/Qt_p.h"
#include "vcl/Seams_p.h"

TApplication* Application = new TApplication();
TScreen* Screen = new TScreen();

namespace {
constexpr int kFrameWidth = 8;       // left and right borders together
constexpr int kCaptionHeight = 27;   // title bar and top and bottom borders
constexpr int kMenuLineHeight = 19;  // the menu line of a form with a menu
}  // namespace

// ---- TScrollingWinControl, TFrame ----

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner) : TWinControl(AOwner) {}

const THandler* TScrollingWinControl::FindHandler(const String& name) const {
  auto found = handlers_.find(name);
  return found == handlers_.end() ? nullptr : &found->second;
}

void TScrollingWinControl::PublishHandler(const String& name, THandler handler) {
  handlers_.insert_or_assign(name, std::move(handler));
}

void TScrollingWinControl::LoadLayout(const String& resourceName) { vcl::ReadLayout(*this, resourceName); }

void TScrollingWinControl::ThrowMissingChild(const String& name) const {
  throw Exception((Name().empty() ? String("form") : Name()) + ": the layout has no component '" + name +
                  "' of the expected class");
}

TFrame::TFrame(TComponent* AOwner) : TScrollingWinControl(AOwner) { vcl::SetWidget(*this, new QWidget()); }

// ---- the form's widgets ----

namespace vcl {

// The local files of a drag, or none when it carries anything else.
TFileNames DraggedFiles(const QMimeData* data) {
  TFileNames files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return {};
    files.push_back(FromQString(url.toLocalFile()));
  }
  return files;
}

// The rectangle moved, then shrunk, so that it lies within area: a window
// too far right or down moves left or up, one larger than the area keeps its
// left or top edge at the area's and loses the rest.
QRect FitInto(const QRect& rect, const QRect& area) {
  if (area.isEmpty()) return rect;
  int left = std::max(std::min(rect.left(), area.right() + 1 - rect.width()), area.left());
  int top = std::max(std::min(rect.top(), area.bottom() + 1 - rect.height()), area.top());
  return QRect(left, top, std::min(rect.width(), area.right() + 1 - left),
               std::min(rect.height(), area.bottom() + 1 - top));
}

// The top-level window: Qt's menu bar at the top, the client area below, and
// the vertical scroll bar at the client area's right while the form's
// scroll range is taller than the client area.
class FormWidget : public QWidget {
 public:
  explicit FormWidget(TForm* form) : form_(form) { setAcceptDrops(true); }
  void Detach() { form_ = nullptr; }

  void SetMenuBar(QMenuBar* bar) {
    if (bar_ && bar_ != bar) bar_->setParent(nullptr);
    bar_ = bar;
    if (bar_) {
      bar_->setParent(this);
      bar_->show();
    }
    PlaceChildren();
  }
  QMenuBar* MenuBar() const { return bar_; }
  int MenuBarHeight() const { return bar_ ? bar_->sizeHint().height() : 0; }

  void SetClient(QWidget* client) { client_ = client; }

  // The width the vertical scroll bar takes from the client area.
  int ScrollBarWidth() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this); }
  bool Scrolls() const { return scrolls_; }
  void SetPlacedFrame(const QMargins& frame) { placedFrame_ = frame; }
  int ScrollPosition() const { return scrolls_ ? scroll_->value() : 0; }
  void SetScrollPosition(int position) {
    if (scrolls_) scroll_->setValue(position);
  }

  // The scrolled client area is as tall as the range and moves up under the
  // menu bar, which stays above it.
  void PlaceChildren() {
    const int barHeight = MenuBarHeight();
    const int visible = std::max(height() - barHeight, 0);
    const int range = form_ ? form_->VertScrollBar()->Range() : 0;
    scrolls_ = range > visible;
    if (bar_) bar_->setGeometry(0, 0, width(), barHeight);
    if (scrolls_) {
      if (!scroll_) {
        scroll_ = new QScrollBar(Qt::Vertical, this);
        scroll_->setFocusPolicy(Qt::NoFocus);
        connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) {
          if (scrolls_ && client_) client_->move(0, MenuBarHeight() - value);
        });
      }
      const int barWidth = ScrollBarWidth();
      scroll_->setRange(0, range - visible);
      scroll_->setPageStep(std::max(visible, 1));
      scroll_->setSingleStep(std::max(visible / 10, 1));
      scroll_->setGeometry(width() - barWidth, barHeight, barWidth, visible);
      scroll_->show();
      scroll_->raise();
      if (client_)
        client_->setGeometry(0, barHeight - scroll_->value(), std::max(width() - barWidth, 0), range);
    } else {
      if (scroll_) {
        scroll_->hide();
        scroll_->setValue(0);
      }
      if (client_) client_->setGeometry(0, barHeight, width(), visible);
    }
    if (bar_) bar_->raise();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    PlaceChildren();
    if (form_ && event->size() != event->oldSize())
      form_->ClientResized(width(), std::max(height() - MenuBarHeight(), 0));
  }
  // The wheel over the client area scrolls it while the scroll bar shows.
  void wheelEvent(QWheelEvent* event) override {
    if (scrolls_)
      QCoreApplication::sendEvent(scroll_, event);
    else
      event->ignore();
  }
  void moveEvent(QMoveEvent*) override {
    if (form_) form_->WindowMoved(x(), y());
  }
  void showEvent(QShowEvent* event) override {
    if (!event->spontaneous()) {
      if (windowHandle()) windowHandle()->installEventFilter(exposeFilter());
      if (form_) form_->WindowShown();
    }
  }
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    if (form_) form_->WindowClosed();
  }
  void dragEnterEvent(QDragEnterEvent* event) override { DragOver(event); }
  void dragMoveEvent(QDragMoveEvent* event) override { DragOver(event); }
  void dropEvent(QDropEvent* event) override {
    const TFileNames files = DraggedFiles(event->mimeData());
    if (!Takes(files)) {
      event->ignore();
      return;
    }
    // The drop returns to the dragging program at once; the form hears of it
    // after this event, so that what it does with the files (a load with
    // its progress dialog) runs outside the drop.
    event->acceptProposedAction();
    QTimer::singleShot(0, this, [this, files] {
      if (form_) form_->FilesDropped(files);
    });
  }

 private:
  // Expose events go to the QWindow, not the widget: pass them on.
  QObject* exposeFilter() {
    if (!filter_) filter_ = new ExposeFilter(this);
    return filter_;
  }
  class ExposeFilter : public QObject {
   public:
    explicit ExposeFilter(FormWidget* window) : QObject(window), window_(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Expose && window_->form_ && window_->windowHandle() == watched &&
          window_->windowHandle()->isExposed()) {
        // A desktop that draws frames tells their size once the window is on
        // screen: placed again with it, the frame stays on the screen.
        if (window_->windowHandle()->frameMargins() != window_->placedFrame_)
          window_->form_->PlaceWidget(true);
        window_->form_->SchedulePaint();
      }
      return false;
    }

   private:
    FormWidget* window_;
  };

  // Whether the form takes these dragged files.
  bool Takes(const TFileNames& files) const {
    return form_ && !files.empty() && form_->FilesDraggedOver(files);
  }
  void DragOver(QDropEvent* event) {
    if (Takes(DraggedFiles(event->mimeData())))
      event->acceptProposedAction();
    else
      event->ignore();
  }

  TForm* form_;
  QMenuBar* bar_ = nullptr;
  QWidget* client_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  bool scrolls_ = false;
  // The frame that the last placement allowed for.
  QMargins placedFrame_;
  ExposeFilter* filter_ = nullptr;
};

// The client area; its size follows the window's (reported by the window, as
// the scrolled client area is taller than what shows).
class FormClientWidget : public QWidget {
 public:
  FormClientWidget(TForm* form, QWidget* parent) : QWidget(parent), form_(form) {
    setAutoFillBackground(true);
  }
  void Detach() { form_ = nullptr; }

 private:
  TForm* form_;
};

}  // namespace vcl

// ---- TForm ----

// The event loop that ShowModal runs.
class vcl::ModalLoop : public QEventLoop {};

TForm::TForm(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  window_ = new vcl::FormWidget(this);
  client_ = new vcl::FormClientWidget(this, window_);
  window_->SetClient(client_);
  vcl::SetWidget(*this, window_);
  vcl::ControlWidgets::Of(*this).client = client_;
  SetVisible(false);
  ColorChanged();
  if (!QApplication::windowIcon().isNull()) window_->setWindowIcon(QApplication::windowIcon());
}

TForm::~TForm() {
  if (Application) Application->FormGone(this);
  window_->Detach();
  client_->Detach();
  // The menu bar belongs to the menu component, which goes after the form.
  window_->SetMenuBar(nullptr);
}

String TForm::Caption() const { return TControl::Caption(); }

void TForm::SetCaption(const String& caption) { TControl::SetCaption(caption); }

void TForm::CaptionChanged() { window_->setWindowTitle(vcl::ToQString(TControl::Caption())); }

void TForm::ColorChanged() {
  QPalette palette = client_->palette();
  palette.setColor(QPalette::Window, vcl::ToQColor(Color()));
  client_->setPalette(palette);
}

int TForm::NonClientHeight() const { return kCaptionHeight + (menu_ ? kMenuLineHeight : 0); }

int TForm::ClientWidth() const { return std::max(Width() - kFrameWidth, 0); }

int TForm::ClientHeight() const { return std::max(Height() - NonClientHeight(), 0); }

void TForm::SetClientWidth(int width) {
  SetBounds(Left(), Top(), std::max(width, 0) + kFrameWidth, Height());
}

void TForm::SetClientHeight(int height) {
  SetBounds(Left(), Top(), Width(), std::max(height, 0) + NonClientHeight());
}

void TForm::SetMenu(TMainMenu* menu) {
  const int clientWidth = ClientWidth(), clientHeight = ClientHeight();
  menu_ = menu;
  window_->SetMenuBar(menu ? vcl::MenuBarOf(*menu) : nullptr);
  // The client area keeps its size; the window grows by the menu line.
  SetBounds(Left(), Top(), clientWidth + kFrameWidth, clientHeight + NonClientHeight());
  PlaceWidget(window_->isVisible());
}

void TForm::BoundsChanged() { PlaceWidget(window_->isVisible()); }

void TForm::PlaceWidget(bool adopt) {
  // Left and Top are the frame's; the platform tells the frame's size once
  // the window exists, a desktop that draws frames once it is on screen.
  const QMargins frame = window_->windowHandle() ? window_->windowHandle()->frameMargins() : QMargins();
  window_->SetPlacedFrame(frame);
  const QSize inside(ClientWidth(), ClientHeight() + window_->MenuBarHeight());
  QRect outer(QPoint(Left(), Top()), inside.grownBy(frame));
  // The screen Qt puts the window on: the one holding its centre. The
  // minimal platform, which only renders windows to images, has no screen
  // but a fixed stand-in of 240 x 320 that would shrink every window.
  QScreen* screen = QGuiApplication::screenAt(outer.center());
  if (!screen) screen = window_->screen();
  if (screen && QGuiApplication::platformName() != QLatin1String("minimal"))
    outer = vcl::FitInto(outer, screen->availableGeometry());
  // The area inside the frame: a window not yet shown takes a move as the
  // place of that area, not of its frame.
  const QRect inner = outer.marginsRemoved(frame);
  window_->setGeometry(inner.x(), inner.y(), std::max(inner.width(), 0), std::max(inner.height(), 0));
  window_->PlaceChildren();
  if (adopt) {
    const int width = window_->width() + kFrameWidth;
    const int height = window_->height() - window_->MenuBarHeight() + NonClientHeight();
    AdoptBounds(Rect(outer.left(), outer.top(), outer.left() + width, outer.top() + height));
  }
}

TRect TForm::AlignRect() const {
  const int range = vertScrollBar_.Range();
  if (range <= ClientHeight()) return TScrollingWinControl::AlignRect();
  return Rect(0, 0, std::max(ClientWidth() - window_->ScrollBarWidth(), 0), range);
}

void TForm::ScrollRangeChanged() {
  window_->PlaceChildren();
  AlignControls();
}

void TControlScrollBar::SetRange(int range) {
  range = std::max(range, 0);
  if (range == range_) return;
  range_ = range;
  form_.ScrollRangeChanged();
}

int TControlScrollBar::Position() const { return form_.window_->ScrollPosition(); }

void TControlScrollBar::SetPosition(int position) { form_.window_->SetScrollPosition(position); }

bool TControlScrollBar::IsScrollBarVisible() const { return form_.window_->Scrolls(); }

void TForm::ClientResized(int width, int height) {
  if (width != ClientWidth() || height != ClientHeight())
    AdoptBounds(Rect(Left(), Top(), Left() + width + kFrameWidth, Top() + height + NonClientHeight()));
  vcl::Raise(OnResize, this);
  if (window_->isVisible()) SchedulePaint();
}

void TForm::WindowMoved(int left, int top) {
  if (left == Left() && top == Top()) return;
  AdoptBounds(Rect(left, top, left + Width(), top + Height()));
}

void TForm::Show() {
  if (Visible() && window_->isVisible()) {
    window_->raise();
    window_->activateWindow();
    return;
  }
  SetVisible(true);
}

void TForm::Close() {
  if (window_->isVisible())
    window_->close();
  else
    WindowClosed();
}

TModalResult TForm::ShowModal() {
  modalResult_ = mrNone;
  window_->setWindowModality(Qt::ApplicationModal);
  Show();
  if (const auto& answer = Seams::ModalFormShown()) {
    // A test answers as a person would; a form it leaves open is cancelled.
    answer(*this);
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
  } else if (Visible()) {
    vcl::ModalLoop loop;
    modalLoop_ = &loop;
    if (modalResult_ == mrNone) loop.exec();
    modalLoop_ = nullptr;
  }
  if (modalResult_ == mrNone) modalResult_ = mrCancel;
  SetVisible(false);
  window_->setWindowModality(Qt::NonModal);
  return modalResult_;
}

void TForm::SetModalResult(TModalResult result) {
  modalResult_ = result;
  if (result != mrNone && modalLoop_) modalLoop_->quit();
}

void TForm::VisibleChanged() {
  if (closing_) return;
  if (Visible()) {
    // The platform tells the frame's size, where it knows it, once the
    // window exists; the placement then keeps the frame on the screen too.
    // Placed at every opening: the screens may have changed since the last.
    window_->winId();
    PlaceWidget(true);
    window_->show();
  } else {
    window_->hide();
  }
}

void TForm::WindowShown() { vcl::Raise(OnShow, this); }

void TForm::WindowClosed() {
  closing_ = true;
  SetVisible(false);
  closing_ = false;
  if (modalLoop_) SetModalResult(modalResult_ == mrNone ? mrCancel : modalResult_);
  if (Application && Application->MainForm() == this) Application->Terminate();
}

bool TForm::FilesDraggedOver(const TFileNames& fileNames) {
  bool accept = false;
  vcl::Raise(OnDragOverFiles, this, fileNames, accept);
  return accept;
}

void TForm::FilesDropped(const TFileNames& fileNames) { vcl::Raise(OnDropFiles, this, fileNames); }

void TForm::SchedulePaint() {
  if (paintPending_) return;
  paintPending_ = true;
  QTimer::singleShot(0, client_, [this] {
    paintPending_ = false;
    vcl::Raise(OnPaint, this);
  });
}

void TForm::AfterConstruction() {
  // Not guarded: a failing create event fails the creation of the form.
  if (OnCreate) OnCreate(this);
}

void TForm::BeforeDestruction() {
  if (destroyed_) return;
  destroyed_ = true;
  vcl::Raise(OnDestroy, this);
}

// ---- TApplication ----

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() {
  if (!QCoreApplication::instance()) {
    // One argument, the program's name: the command line means nothing here.
    static int argc = 1;
    static char name[] = "SigmetraView";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  // Nothing is kept between runs: the settings that Qt's own dialogs keep
  // for a user (the file dialog's history, last folder and view, the colour
  // dialog's custom colours) are read from an empty file built into the
  // program. It cannot be written, so the dialogs work as on a first run
  // every time and write no file.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral(":/vcl/resources"));
  const QString decimal = QLocale::system().decimalPoint();
  if (decimal.size() == 1 && decimal[0].unicode() < 128)
    FormatSettings.DecimalSeparator = decimal[0].toLatin1();
  if (QFile::exists(":/resources/MAINICON.png"))
    QApplication::setWindowIcon(QIcon(":/resources/MAINICON.png"));
  // The application name, not the display name: Qt appends a display name
  // to every window title, and the caption must read exactly as set.
  if (!title_.empty()) QCoreApplication::setApplicationName(vcl::ToQString(title_));
  if (!desktopFileName_.empty()) QGuiApplication::setDesktopFileName(vcl::ToQString(desktopFileName_));
}

void TApplication::SetTitle(const String& title) {
  title_ = title;
  if (QCoreApplication::instance()) QCoreApplication::setApplicationName(vcl::ToQString(title_));
}

void TApplication::SetDesktopFileName(const String& name) {
  desktopFileName_ = name;
  if (QCoreApplication::instance()) QGuiApplication::setDesktopFileName(vcl::ToQString(name));
}

void TApplication::AddForm(TForm* form) {
  forms_.push_back(form);
  if (!mainForm_) mainForm_ = form;
  form->AfterConstruction();
}

void TApplication::FormGone(TForm* form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  if (mainForm_ == form) mainForm_ = nullptr;
}

void TApplication::Run() {
  if (mainForm_ && QCoreApplication::instance()) {
    qApp->setQuitOnLastWindowClosed(false);
    if (!terminated_) mainForm_->Show();
    if (!terminated_ && mainForm_ && mainForm_->Visible()) QApplication::exec();
  }
  // Newest form first, each with its destroy event before it goes.
  while (!forms_.empty()) {
    TForm* form = forms_.back();
    form->BeforeDestruction();
    delete form;  // leaves forms_ through FormGone
  }
  terminated_ = false;
}

void TApplication::Terminate() {
  terminated_ = true;
  QCoreApplication::quit();
}

void TApplication::ShowException(const std::exception* e) {
  const String message = e ? e->what() : "Unknown error";
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    std::fprintf(stderr, "%s: %s\n", title_.c_str(), message.c_str());
    return;
  }
  const QString title = title_.empty() ? QCoreApplication::applicationName() : vcl::ToQString(title_);
  QMessageBox box(QMessageBox::Critical, title, vcl::ToQString(message), QMessageBox::Ok);
  vcl::ExecDialog<QMessageBox>(box, Seams::MessageBoxAnswer());
}

void TApplication::Guard(const std::function<void()>& handler) {
  try {
    try {
      handler();
    } catch (const Exception& e) {
      ShowException(&e);
    } catch (const std::exception& e) {
      ShowException(&e);
    } catch (...) {
      const Exception unknown("Unknown exception");
      ShowException(&unknown);
    }
  } catch (...) {
    // Even the report failed (no memory left for the box): the event loop
    // must still not see the exception.
  }
}

// ---- TScreen ----

void TScreen::SetCursor(TCursor cursor) {
  if (cursor == cursor_) return;
  const bool busy = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
  if (busy && cursor_ == crHourGlass) QGuiApplication::restoreOverrideCursor();
  cursor_ = cursor;
  if (busy && cursor_ == crHourGlass) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

namespace vcl {
const ComponentClass& FormClass() {
  static const ComponentClass record =
      Class<TForm>("TForm", WinControlClass,
                   {Property("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth),
                    Property("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight),
                    Reference("Menu", &TForm::Menu, &TForm::SetMenu, MainMenuClass, "TMainMenu")},
                   {Event("OnCreate", &TForm::OnCreate), Event("OnDestroy", &TForm::OnDestroy),
                    Event("OnShow", &TForm::OnShow), Event("OnPaint", &TForm::OnPaint),
                    Event("OnResize", &TForm::OnResize), Event("OnDragOverFiles", &TForm::OnDragOverFiles),
                    Event("OnDropFiles", &TForm::OnDropFiles)},
                   false);
  return record;
}
const ComponentClass& FrameClass() {
  static const ComponentClass record = Class<TFrame>("TFrame", WinControlClass);
  return record;
}
}  // namespace vcl
