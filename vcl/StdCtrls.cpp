#include "vcl/StdCtrls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "vcl/Qt_p.h"

namespace {

// The classic check box toggles wherever its bounds are clicked, not only on
// the box and the text.
class CheckBoxWidget : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {
  auto* label = new QLabel();
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetHandle(label);
}

void TLabel::CaptionChanged() { static_cast<QLabel*>(Handle())->setText(vcl::StripAccessKeys(Caption())); }

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
  auto* edit = new QLineEdit();
  // textEdited comes only from the user; SetText raises OnChange itself.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [this] { TextEdited(); });
  SetHandle(edit);
}

String TEdit::Text() const {
  return Handle() ? vcl::FromQString(static_cast<QLineEdit*>(Handle())->text()) : String();
}

void TEdit::SetText(const String& text) {
  if (!Handle() || text == Text()) return;
  static_cast<QLineEdit*>(Handle())->setText(vcl::ToQString(text));
  vcl::Raise(OnChange, this);
}

void TEdit::TextEdited() { vcl::Raise(OnChange, this); }

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
  auto* box = new CheckBoxWidget();
  // clicked follows the box's own toggle, by mouse or by the space bar.
  QObject::connect(box, &QCheckBox::clicked, box, [this] { Click(); });
  SetHandle(box);
}

bool TCheckBox::Checked() const { return Handle() && static_cast<QCheckBox*>(Handle())->isChecked(); }

void TCheckBox::SetChecked(bool checked) {
  if (!Handle() || checked == Checked()) return;
  static_cast<QCheckBox*>(Handle())->setChecked(checked);
  Click();
}

void TCheckBox::CaptionChanged() { static_cast<QCheckBox*>(Handle())->setText(vcl::ToQString(Caption())); }

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner) { SetHandle(new QGroupBox()); }

void TGroupBox::CaptionChanged() { static_cast<QGroupBox*>(Handle())->setTitle(vcl::ToQString(Caption())); }
