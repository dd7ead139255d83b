/*
 * Implements the up-down control: a widget with two arrow buttons, and the stepping behind them. A
 * button's click runs ArrowClick inside Application->Guard, which moves the position, then writes
 * it into the associated edit, then raises OnClick. SetPosition only stores a clamped value.
 */
#include "vcl/ComCtrls.h"

#include <QResizeEvent>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

#include "vcl/ComponentClass_p.h"
#include "vcl/Forms.h"
#include "vcl/Qt_p.h"
#include "vcl/StdCtrls.h"

namespace {

// Two arrow buttons, up over down, that repeat while held. They take no
// focus, so the edit beside them keeps it.
class UpDownWidget : public QWidget {
 public:
  explicit UpDownWidget(TUpDown* upDown) {
    auto makeButton = [this, upDown](Qt::ArrowType arrow, TUDBtnType button) {
      auto* tool = new QToolButton(this);
      tool->setArrowType(arrow);
      tool->setAutoRepeat(true);
      tool->setFocusPolicy(Qt::NoFocus);
      QObject::connect(tool, &QToolButton::clicked, this,
                       [upDown, button] { Application->Guard([&] { upDown->ArrowClick(button); }); });
      return tool;
    };
    up_ = makeButton(Qt::UpArrow, btNext);
    down_ = makeButton(Qt::DownArrow, btPrev);
  }

  QToolButton* Up() const { return up_; }
  QToolButton* Down() const { return down_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    // With an odd height the lower button takes the extra row: 25 splits into 12 and 13.
    const int half = event->size().height() / 2;
    up_->setGeometry(0, 0, event->size().width(), half);
    down_->setGeometry(0, half, event->size().width(), event->size().height() - half);
  }

 private:
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace

TUpDown::TUpDown(TComponent* AOwner) : TWinControl(AOwner) { vcl::SetWidget(*this, new UpDownWidget(this)); }

void TUpDown::SetPosition(int value) {
  // SetMin and SetMax store their values unchecked, so the ends may be reversed; std::clamp
  // requires low <= high.
  const int low = std::min(min_, max_), high = std::max(min_, max_);
  position_ = std::clamp(value, low, high);
}

void TUpDown::SetAssociate(TWinControl* control) {
  associate_ = control;
  if (control) SetBounds(control->Left() + control->Width(), control->Top(), Width(), control->Height());
}

void TUpDown::ArrowClick(TUDBtnType button) {
  // Computed in long long because a step from near the largest int would overflow an int.
  const long long low = std::min(min_, max_), high = std::max(min_, max_);
  // Clamped again, since Min or Max may have changed after the position was stored.
  long long position = std::clamp(static_cast<long long>(position_), low, high);
  if (button == btNext) {
    position += increment_;
    // Wrapping lands on the other end and drops the excess: in 0..100, 98 plus 5 gives 0, or 100
    // without Wrap.
    if (position > high) position = wrap_ ? low : high;
  } else {
    position -= increment_;
    if (position < low) position = wrap_ ? high : low;
  }
  position_ = static_cast<int>(position);
  // An associate that is not a TEdit, or none at all, makes the cast null and is skipped.
  if (auto* edit = dynamic_cast<TEdit*>(associate_)) edit->SetText(std::to_string(position_));
  if (OnClick) Application->Guard([&] { OnClick(this, button); });
}

namespace vcl {
const ComponentClass& UpDownClass() {
  static const ComponentClass record = Class<TUpDown>(
      "TUpDown", WinControlClass,
      {Property("Min", &TUpDown::Min, &TUpDown::SetMin), Property("Max", &TUpDown::Max, &TUpDown::SetMax),
       Property("Increment", &TUpDown::Increment, &TUpDown::SetIncrement),
       Property("Wrap", &TUpDown::Wrap, &TUpDown::SetWrap),
       Property("Position", &TUpDown::Position, &TUpDown::SetPosition),
       Reference("Associate", &TUpDown::Associate, &TUpDown::SetAssociate, WinControlClass,
                 "windowed control")},
      {Event("OnClick", &TUpDown::OnClick)});
  return record;
}
}  // namespace vcl
