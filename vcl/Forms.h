#pragma once
// Forms, frames, the application object and the screen.
//
// A form or frame is built from its stored layout: a resource named like
// "TFORMMAINWINDOW", a JSON file embedded in the program at
// ":/resources/<name>.json" (the format is described in vcl/Layout.md). The
// layout holds every component with its class, name, properties and event
// bindings; the code of a form only publishes its handlers by name before
// loading, and fetches its components by name after.
//
// TForm covers: Caption (the window title), ClientWidth/ClientHeight (the area
// below the menu bar), Width/Height (the outer size), Left/Top, Color, Font,
// Menu, Show, ShowModal and ModalResult, Close, OnCreate (raised once the constructor has finished),
// OnDestroy (raised before the destructor runs), OnShow, OnPaint (raised when
// the system paints the form itself, never by drawing on a paint box),
// OnResize, OnDragOverFiles and OnDropFiles (files dragged from a file
// manager onto the window: a text/uri-list of local files only).
// OnDragOverFiles decides, while the drag is over the window and again at
// the drop, whether the window takes the files; OnDropFiles follows a taken
// drop once the drop has returned to the dragging program (queued after the
// drop event), so that it may run a dialog's loop.
// TApplication covers: Initialize, Title, CreateForm, Run, Terminate,
// ShowException (an error box titled with Title), MainForm, the icon MAINICON
// (":/resources/MAINICON.png") as application and window icon. Initialize
// creates the Qt application when there is none (the command line is not
// passed on), takes the decimal separator of FormatSettings from the
// user's locale, and gives Qt's own dialogs an empty, read-only store of
// settings, so that nothing they keep is written between runs. DesktopFileName
// names the desktop entry. Closing the main form ends Run's message loop.
// The window frame: the outer size is the client area plus 8 pixels of
// borders across and 27 of title bar and borders down, 19 more for a menu
// line, the metrics of the desktop the stored layouts were designed on; on
// screen the client area is exactly ClientWidth x ClientHeight below Qt's
// own menu bar. OnPaint is raised when the platform exposes or resizes the
// window, coalesced into one event; OnResize when the client area changes
// size, also when the window is first shown.
// Placement on the screen: a form opens at its Left/Top and size in logical
// pixels, moved and then shrunk as needed so that it lies wholly within the
// available area of the screen that holds its centre (the window frame
// included once the platform has told its size); every later SetBounds of
// the program keeps it so, while a move or resize by the user stands as made.
// Left/Top/Width/Height follow where the window actually is.
// Every event handler that the layer calls runs inside one guard that catches
// Exception and std::exception and reports them with
// Application->ShowException; no exception crosses Qt's event loop.

#include <functional>
#include <map>

#include "vcl/Controls.h"
#include "vcl/Menus.h"

class TMainMenu;

// The files of a drag from a file manager, as local paths.
using TFileNames = std::vector<String>;
// Whether the window takes a drop of these files (Accept starts false).
using TDragOverFilesEvent = std::function<void(TObject* Sender, const TFileNames& FileNames, bool& Accept)>;
using TDropFilesEvent = std::function<void(TObject* Sender, const TFileNames& FileNames)>;

namespace vcl {
class ModalLoop;
class FormWidget;
class FormClientWidget;
}  // namespace vcl

// Base of forms and frames: a control built from a stored layout.
class TScrollingWinControl : public TWinControl {
 public:
  explicit TScrollingWinControl(TComponent* AOwner);

  // The handler that a layout binds by this name; empty when not published.
  const THandler* FindHandler(const String& name) const;

 protected:
  // Makes a handler available to the layout under its name.
  void PublishHandler(const String& name, THandler handler);

  // Reads the layout resource: creates every component it lists (owned by
  // this form or frame), sets their properties and binds their events.
  // Throws Exception naming the resource and the cause when the resource is
  // missing or malformed, a class or handler is unknown, a property does not
  // exist for the class or has a value of the wrong kind.
  void LoadLayout(const String& resourceName);

  // The component of this name that the layout created, of class T.
  // Throws Exception when there is none or it is of another class.
  template <class T>
  T* FindChild(const String& name) const {
    T* found = dynamic_cast<T*>(FindComponent(name));
    if (!found) ThrowMissingChild(name);
    return found;
  }

 private:
  [[noreturn]] void ThrowMissingChild(const String& name) const;

  std::map<String, THandler> handlers_;
};

class TFrame : public TScrollingWinControl {
 public:
  explicit TFrame(TComponent* AOwner);
};

class TForm;

// A form's vertical scroll bar (VertScrollBar). Range is the height of what
// the client area holds, 0 (the default) when that is no more than the client
// area shows. While Range is taller than the client area, a scroll bar shows
// at the client area's right edge, the aligned controls are laid out in the
// width left of the bar and Range's height, and the bar and the mouse wheel
// scroll them.
class TControlScrollBar {
 public:
  explicit TControlScrollBar(TForm& form) : form_(form) {}
  int Range() const { return range_; }
  void SetRange(int range);
  // How far the controls are scrolled up, 0 while the bar is not shown.
  int Position() const;
  void SetPosition(int position);
  bool IsScrollBarVisible() const;

 private:
  TForm& form_;
  int range_ = 0;
};

class TForm : public TScrollingWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  // The window title.
  String Caption() const;
  void SetCaption(const String& caption);
  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetClientWidth(int width);
  void SetClientHeight(int height);
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* menu);
  TControlScrollBar* VertScrollBar() { return &vertScrollBar_; }
  const TControlScrollBar* VertScrollBar() const { return &vertScrollBar_; }
  TRect AlignRect() const override;

  void Show();
  void Close();
  // Shows the form modal to the program's other windows and waits, running
  // the event loop, until SetModalResult (a button's ModalResult) ends it
  // with a result other than mrNone, or until it is closed (mrCancel); then
  // hides it and returns the result.
  TModalResult ShowModal();
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult result);

  // Called by TApplication::CreateForm after the constructor: raises OnCreate.
  void AfterConstruction();
  // Called before the form is deleted: raises OnDestroy.
  void BeforeDestruction();

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnPaint;
  TNotifyEvent OnResize;
  // Asked while files are dragged over the window; a drop follows only
  // when the handler accepted them.
  TDragOverFilesEvent OnDragOverFiles;
  TDropFilesEvent OnDropFiles;

 protected:
  void CaptionChanged() override;
  void ColorChanged() override;
  void VisibleChanged() override;
  void BoundsChanged() override;

 private:
  friend class vcl::FormWidget;
  friend class vcl::FormClientWidget;
  friend class TControlScrollBar;
  // The height of the window frame above and below the client area: title
  // bar and borders, and the menu line when the form has a menu.
  int NonClientHeight() const;
  // Places the Qt window at the form's bounds, kept within the screen; the
  // form takes the bounds it got when adopt is set (while it is shown or
  // opens: a hidden form keeps its design bounds until it opens).
  void PlaceWidget(bool adopt);
  // The scroll bar's range changed: the client area and its controls follow.
  void ScrollRangeChanged();
  // From the widgets: the window got a new size (by the user or by
  // SetBounds), the window was moved, shown, closed or exposed.
  void ClientResized(int width, int height);
  void WindowMoved(int left, int top);
  void WindowShown();
  void WindowClosed();
  // From the window: files dragged over it (true when taken) and dropped.
  bool FilesDraggedOver(const TFileNames& fileNames);
  void FilesDropped(const TFileNames& fileNames);
  // Raises OnPaint once for any number of requests before it runs, as the
  // system's paint message is coalesced.
  void SchedulePaint();

  TMainMenu* menu_ = nullptr;
  TControlScrollBar vertScrollBar_{*this};
  vcl::FormWidget* window_ = nullptr;
  vcl::FormClientWidget* client_ = nullptr;
  bool paintPending_ = false;
  TModalResult modalResult_ = mrNone;
  vcl::ModalLoop* modalLoop_ = nullptr;
  bool destroyed_ = false;
  bool closing_ = false;
};

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Creates the Qt application when none exists yet.
  void Initialize();
  const String& Title() const { return title_; }
  void SetTitle(const String& title);
  // The name of the application's desktop entry without ".desktop", by
  // which a desktop (a Wayland compositor's application id) matches the
  // windows to the entry's name and icon. Set before the first window shows.
  const String& DesktopFileName() const { return desktopFileName_; }
  void SetDesktopFileName(const String& name);

  // Creates a form owned by the application; the first becomes the main form.
  template <class T>
  void CreateForm(T*& reference) {
    T* form = new T(this);
    reference = form;
    AddForm(form);
  }
  TForm* MainForm() const { return mainForm_; }

  // Shows the main form and runs the message loop until it closes; then the
  // application's forms are destroyed (OnDestroy first).
  void Run();
  void Terminate();

  // An error box with the exception's message, titled with Title.
  void ShowException(const std::exception* e);

  // Runs an event handler inside the guard: an Exception or std::exception
  // that leaves it is reported with ShowException (anything else as an
  // unknown error); nothing leaves the guard.
  void Guard(const std::function<void()>& handler);

 private:
  friend class TForm;
  void AddForm(TForm* form);
  void FormGone(TForm* form);

  String title_;
  String desktopFileName_;
  bool terminated_ = false;
  TForm* mainForm_ = nullptr;
  std::vector<TForm*> forms_;
};

extern TApplication* Application;

class TScreen {
 public:
  TCursor Cursor() const { return cursor_; }
  // crHourGlass shows the busy cursor over every window until crDefault.
  void SetCursor(TCursor cursor);

 private:
  TCursor cursor_ = crDefault;
};

extern TScreen* Screen;
