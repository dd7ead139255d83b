#pragma once
// The up-down control.
//
// Covers: Min, Max, Position, Increment, Wrap, Associate (an edit beside which
// it sits and into whose text an arrow click writes the new position), OnClick
// with the arrow pressed. SetPosition keeps the value within Min..Max and
// does not write into the associated edit; only an arrow click does. On
// screen: two arrow buttons, up (btNext) over down (btPrev), repeating while
// held.
// Leaves out: horizontal orientation, thousands separators, key handling.

#include "vcl/Controls.h"

class TEdit;

enum TUDBtnType { btNext, btPrev };
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;

class TUpDown : public TWinControl {
 public:
  explicit TUpDown(TComponent* AOwner);

  int Min() const { return min_; }
  void SetMin(int value) { min_ = value; }
  int Max() const { return max_; }
  void SetMax(int value) { max_ = value; }
  int Position() const { return position_; }
  void SetPosition(int value);
  int Increment() const { return increment_; }
  void SetIncrement(int value) { increment_ = value; }
  bool Wrap() const { return wrap_; }
  void SetWrap(bool wrap) { wrap_ = wrap; }
  TWinControl* Associate() const { return associate_; }
  // Sits beside the control: at its right edge, with its top and height.
  void SetAssociate(TWinControl* control);

  // What a click of an arrow does: step Position (wrapping or stopping at the
  // ends), write it into the associated edit, raise OnClick.
  void ArrowClick(TUDBtnType button);

  TUDClickEvent OnClick;

 private:
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int increment_ = 1;
  bool wrap_ = false;
  TWinControl* associate_ = nullptr;
};
