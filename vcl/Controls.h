#pragma once
// TControl and TWinControl: position, size, alignment, caption, colour, font,
// visibility, enabled state and tab order of the controls on a form.
//
// Every control is backed by one widget, positioned by the layer itself
// (no Qt layouts): Left/Top are relative to the parent control, and
// AlignControls places aligned children as the classic library does: alTop
// controls stack downwards in the order of their Top, alBottom upwards in
// the order of their bottoms, alLeft and alRight inwards from the sides, and
// alClient takes what is left (never less than 0 wide or high); hidden
// controls take no room. A parent re-runs it whenever its size changes and
// when an aligned child changes; while a layout is read, alignment waits and
// runs once over the whole tree at the end. A panel's bevels shrink the area
// its children are aligned in.
// Covers: Parent, Left, Top, Width, Height, SetBounds, ClientWidth,
// ClientHeight, Align, Caption, Color, Font (every control uses its form's
// font: ParentFont), Visible, Enabled, Hint and ShowHint (the tooltip Qt
// shows while the pointer rests on the control), TabOrder, OnClick; the
// input event types that TPaintBox raises (TMouseButton, TShiftState, the
// virtual key codes of the keys the window takes). The widget itself is private to the layer (vcl/Qt_p.h).
// Leaves out: anchors, constraints, docking, drag and drop between controls,
// mouse and key events of controls other than the paint box.

#include <cstdint>
#include <functional>
#include <memory>

#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/Types.h"

class TWinControl;
namespace vcl {
struct ControlWidgets;
}

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TCursor { crDefault = 0, crHourGlass = -11 };

// How a modal form ended (TForm::ShowModal): a button's ModalResult, or
// mrCancel when the form was closed.
using TModalResult = int;
enum : TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

// The keys and buttons held during an input event (the classic set).
enum TShiftStateElement : unsigned {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64
};
struct TShiftState {
  unsigned Flags = 0;
  bool Contains(TShiftStateElement element) const { return (Flags & element) != 0; }
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Virtual key codes of the classic key events, for the keys the window
// takes; letters are their upper-case ASCII codes ('F').
enum : std::uint16_t {
  VK_ESCAPE = 0x1B,
  VK_PRIOR = 0x21,  // Page Up
  VK_NEXT = 0x22,   // Page Down
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_DELETE = 0x2E,
  VK_ADD = 0x6B,       // + on the keypad
  VK_SUBTRACT = 0x6D,  // - on the keypad
  VK_OEM_PLUS = 0xBB,  // the key of = and +
  VK_OEM_MINUS = 0xBD  // the key of - and _
};

// Positions are in the control's own pixels.
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
// WheelDelta: 120 per notch, positive away from the user. MousePos is in the
// control's pixels (the classic event gives screen pixels). A handler that
// sets Handled keeps the wheel from going on to the parent.
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
// A handler that sets Key to 0 has taken the key.
using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return bounds_.Left; }
  int Top() const { return bounds_.Top; }
  int Width() const { return bounds_.Width(); }
  int Height() const { return bounds_.Height(); }
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
  void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return bounds_; }
  virtual int ClientWidth() const { return Width(); }
  virtual int ClientHeight() const { return Height(); }

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);

  const String& Caption() const { return caption_; }
  void SetCaption(const String& caption);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFont* Font() { return &font_; }
  void SetFont(const TFont& font);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // The tooltip shown while the pointer rests on the control, when ShowHint
  // is set and the text is not empty; a new text shows at the next rest.
  const String& Hint() const { return hint_; }
  void SetHint(const String& hint);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool showHint);

  TNotifyEvent OnClick;

 protected:
  // Raises OnClick inside the layer's event guard.
  void Click();
  // Called after the caption, colour or font changed, to show the change.
  virtual void CaptionChanged() {}
  virtual void ColorChanged() {}
  virtual void FontChanged();
  // Called after Visible, Enabled or the bounds changed; the defaults show
  // the change on the widget.
  virtual void VisibleChanged();
  virtual void EnabledChanged();
  virtual void BoundsChanged();
  // Takes bounds the widget already has (a window resized by the user):
  // stores them and re-aligns, without moving the widget again.
  void AdoptBounds(const TRect& bounds);

 private:
  friend class TWinControl;
  friend struct vcl::ControlWidgets;
  TWinControl* parent_ = nullptr;
  TRect bounds_;
  TAlign align_ = alNone;
  String caption_;
  TColor color_ = clBtnFace;
  TFont font_;
  bool visible_ = true;
  bool enabled_ = true;
  String hint_;
  bool showHint_ = false;
  std::unique_ptr<vcl::ControlWidgets> widgets_;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int tabOrder);

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(static_cast<size_t>(index)); }

  // Places the aligned children; runs by itself after every change of size.
  void AlignControls();
  // The area children are aligned in, in this control's coordinates.
  virtual TRect AlignRect() const;

  void SetBounds(int left, int top, int width, int height) override;
  void SetFocus();
  bool Focused() const;

 protected:
  // Every control uses its parent's font (ParentFont): a new font goes down.
  void FontChanged() override;

 private:
  friend class TControl;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  // Orders the children's widgets in the keyboard focus chain by TabOrder.
  void UpdateTabChain();

  int tabOrder_ = -1;
  bool aligning_ = false;
  std::vector<TControl*> controls_;
};
