#pragma once
// TProgressWorker: runs a piece of work on a worker thread while the GUI
// thread runs its event loop with input refused, and shows a progress bar
// with Cancel over the owner form when the work lasts longer than
// MinimumDuration.
//
// Covers: Caption (the dialog's title), Text (the line above the bar), Max
// and Position (the bar: Position of Max, any 64-bit unit; a Max of 0 shows
// a busy bar), MinimumDuration (milliseconds, 500 by default), Execute,
// Cancelled, OnProgress, OnCancel.
//
// While Execute waits, the GUI thread runs its event loop, from the start:
//   - the owner form repaints and its timers fire; events posted to the GUI
//     thread are handled;
//   - input (mouse buttons and moves, wheel, keys, shortcuts and menu keys,
//     drops, context menus) is refused as a modal dialog refuses it, to
//     every window of the application but the progress dialog: it is never
//     carried out, neither meanwhile nor once Execute has returned;
//   - after MinimumDuration the dialog shows, OnProgress is raised then and
//     about every 50 ms after to fetch Position and Max, and a click on the
//     form brings the dialog to the front. Work that ends sooner shows no
//     dialog;
//   - Cancel, Escape and the dialog's close box cancel the work, and so does
//     Escape pressed over the owner form, also before the dialog has
//     appeared, and so does a request to close the owner form (its close
//     box, Close()), which is held and carried out once Execute has
//     returned. Cancelling raises OnCancel once; the work itself must notice
//     it and stop. The dialog stays until the work has ended.
// Execute returns when the work has ended; an exception that left the work
// leaves Execute. When no worker thread can be started, the work runs on the
// GUI thread, without the dialog. Then, and without an application of
// widgets or memory for the wait, the GUI thread handles nothing meanwhile:
// its events, input included, wait until Execute has returned.
// Leaves out: a dialog that stays open after the work, more than one bar.

#include <cstdint>
#include <memory>

#include "vcl/Classes.h"

class TProgressWorker : public TComponent {
 public:
  explicit TProgressWorker(TComponent* AOwner);
  ~TProgressWorker() override;

  const String& Caption() const { return caption_; }
  void SetCaption(const String& caption) { caption_ = caption; }
  const String& Text() const { return text_; }
  void SetText(const String& text) { text_ = text; }
  std::uint64_t Max() const { return max_; }
  void SetMax(std::uint64_t max) { max_ = max; }
  std::uint64_t Position() const { return position_; }
  void SetPosition(std::uint64_t position) { position_ = position; }
  unsigned MinimumDuration() const { return minimumDuration_; }
  void SetMinimumDuration(unsigned milliseconds) { minimumDuration_ = milliseconds; }

  // Runs work() on a worker thread and returns once it has ended. work is
  // taken by reference: nothing of it is copied or allocated.
  template <class Work>
  void Execute(Work& work) {
    Run([](void* context) { (*static_cast<Work*>(context))(); }, &work);
  }
  // Whether the last Execute was cancelled.
  bool Cancelled() const { return cancelled_; }
  // Whether a request to close the owner form cancelled it (the form closes
  // once Execute has returned).
  bool CloseRequested() const { return closeRequested_; }

  // Both run on the GUI thread, inside the layer's event guard.
  TNotifyEvent OnProgress;
  TNotifyEvent OnCancel;

 private:
  class TWait;
  friend class TWait;

  void Run(void (*work)(void*), void* context);
  // Cancels once: raises OnCancel.
  void Cancel();

  String caption_;
  String text_;
  std::uint64_t max_ = 0;
  std::uint64_t position_ = 0;
  unsigned minimumDuration_ = 500;
  bool cancelled_ = false;
  bool closeRequested_ = false;
  std::unique_ptr<TWait> wait_;  // null without an application of widgets
};
