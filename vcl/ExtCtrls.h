#pragma once
// Panel, paint box and timer.
//
// Covers: TPanel (Caption, Color, BevelOuter, BevelInner, BevelWidth,
// OnClick), TPaintBox (Canvas: an image of the paint box's own size; on a
// change of size a new image in the box's colour keeps what fits of the old;
// shown when Qt paints the box, which never raises the form's OnPaint;
// OnClick, OnMouseDown, OnMouseMove (also with no button held), OnMouseUp,
// OnMouseWheel, OnKeyDown; a click gives the box the keyboard focus, the
// Tab key never does; RequestFrame and OnFrame, a redraw at the display's
// pace), TTimer (Enabled, Interval, OnTimer; periodic while enabled; a new
// Interval restarts the countdown).
// Leaves out: images, splitters, radio groups, shapes.

#include "vcl/Controls.h"

namespace vcl {
class TimerClock;
class FrameClock;
}  // namespace vcl

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* AOwner);

  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut bevel);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut bevel);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int width);

  // Inside the bevels.
  TRect AlignRect() const override;

 protected:
  void CaptionChanged() override;
  void ColorChanged() override;

 private:
  TBevelCut bevelOuter_ = bvRaised;
  TBevelCut bevelInner_ = bvNone;
  int bevelWidth_ = 1;
};

class TPaintBox : public TControl {
 public:
  explicit TPaintBox(TComponent* AOwner);
  ~TPaintBox() override;

  // Drawing here shows on screen at the next paint of the box.
  TCanvas* Canvas() { return &canvas_; }

  void SetBounds(int left, int top, int width, int height) override;
  // Gives the box the keyboard focus, as a click does.
  void SetFocus();

  // Raised when Qt paints the box, after the image is shown.
  TNotifyEvent OnPaint;
  // A press of the left, right or middle button (a double click raises a
  // second press with ssDouble), the pointer's moves over the box and, while
  // a button is held, beyond it, and the button's release; after a press
  // and release inside the box, OnClick comes before OnMouseUp.
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TMouseWheelEvent OnMouseWheel;
  // Keys while the box has the focus; keys without a virtual key code raise
  // nothing, and a key left non-zero goes on to the parent.
  TKeyEvent OnKeyDown;

  // Asks for OnFrame at the display's pace: at the next turn of the event
  // loop when the last OnFrame began at least one refresh interval of the
  // box's screen ago, else once that interval is up. Any number of requests
  // before it is raised give one OnFrame, so it comes at most once per
  // frame of the display.
  void RequestFrame();
  // Whether a requested OnFrame is still to come.
  bool FramePending() const;
  TNotifyEvent OnFrame;

 protected:
  void FontChanged() override;

 private:
  TCanvas canvas_;
  vcl::FrameClock* frame_;  // the Qt timer of the next frame
};

// Enabling an enabled timer neither restarts its countdown nor queues a
// second event. OnTimer runs inside the layer's event guard.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned milliseconds);

  TNotifyEvent OnTimer;

 private:
  // Starts the countdown afresh, or stops it.
  void Restart();

  bool enabled_ = true;
  unsigned interval_ = 1000;
  vcl::TimerClock* timer_;  // the Qt timer that counts down
};
