#include "vcl/StdCtrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>

#include "vcl/ComponentClass_p.h"
#include "vcl/Events_p.h"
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

// The classic group box: an etched frame whose top line runs through the
// middle of the caption's line, broken by the caption 8 pixels from the left
// edge. Children keep their places measured from the box's top-left corner,
// the caption's line included.
class GroupBoxWidget : public QGroupBox {
 public:
  explicit GroupBoxWidget(TGroupBox* box) : box_(box) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int textHeight = metrics.height();
    // A groove: the shadow line, and the highlight line one pixel below and
    // right of it. Filled rather than stroked, so that each line covers its
    // logical pixels at any device pixel ratio.
    const int top = textHeight / 2 - 1;
    const QRect groove(0, top, width() - 1, height() - 1 - top);
    const auto outline = [&](const QRect& r, const QColor& color) {
      painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
      painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
      painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), color);
      painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), color);
    };
    outline(groove.translated(1, 1), vcl::ToQColor(clBtnHighlight));
    outline(groove, vcl::ToQColor(clBtnShadow));
    if (title().isEmpty()) return;
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
    const QRect caption = metrics.boundingRect(QRect(8, 0, width() - 8, textHeight), flags, title());
    painter.fillRect(caption, vcl::ToQColor(box_->Color()));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, flags, title());
  }

 private:
  TGroupBox* box_;
};

}  // namespace

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {
  auto* label = new QLabel();
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  vcl::SetWidget(*this, label);
}

void TLabel::SetWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  vcl::WidgetAs<QLabel>(*this)->setWordWrap(wordWrap);
}

void TLabel::CaptionChanged() { vcl::WidgetAs<QLabel>(*this)->setText(vcl::StripAccessKeys(Caption())); }

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
  auto* edit = new QLineEdit();
  // Dropped text would replace what was typed; a drop goes to the form
  // instead (which may take dropped files).
  edit->setAcceptDrops(false);
  // textEdited comes only from the user; SetText raises OnChange itself.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [this] { TextEdited(); });
  vcl::SetWidget(*this, edit);
}

String TEdit::Text() const {
  return vcl::WidgetOf(*this) ? vcl::FromQString(vcl::WidgetAs<QLineEdit>(*this)->text()) : String();
}

void TEdit::SetText(const String& text) {
  if (!vcl::WidgetOf(*this) || text == Text()) return;
  vcl::WidgetAs<QLineEdit>(*this)->setText(vcl::ToQString(text));
  vcl::Raise(OnChange, this);
}

void TEdit::TextEdited() { vcl::Raise(OnChange, this); }

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
  auto* box = new CheckBoxWidget();
  // clicked follows the box's own toggle, by mouse or by the space bar.
  QObject::connect(box, &QCheckBox::clicked, box, [this] { Click(); });
  vcl::SetWidget(*this, box);
}

bool TCheckBox::Checked() const {
  return vcl::WidgetOf(*this) && vcl::WidgetAs<QCheckBox>(*this)->isChecked();
}

void TCheckBox::SetChecked(bool checked) {
  if (!vcl::WidgetOf(*this) || checked == Checked()) return;
  vcl::WidgetAs<QCheckBox>(*this)->setChecked(checked);
  Click();
}

void TCheckBox::CaptionChanged() { vcl::WidgetAs<QCheckBox>(*this)->setText(vcl::ToQString(Caption())); }

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner) {
  vcl::SetWidget(*this, new GroupBoxWidget(this));
}

void TGroupBox::CaptionChanged() { vcl::WidgetAs<QGroupBox>(*this)->setTitle(vcl::ToQString(Caption())); }

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  auto* button = new QPushButton();
  // Enter and Escape are the form's keys (Default, Cancel), not Qt's
  // dialog default.
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, button, [this] { Clicked(); });
  // Active while the button's window is active and the button is shown and
  // enabled; click() does nothing on a disabled button.
  for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
    auto* shortcut = new QShortcut(key, button, button, &QPushButton::click, Qt::WindowShortcut);
    shortcut->setEnabled(false);
    shortcut->setObjectName("default");
  }
  auto* escape =
      new QShortcut(QKeySequence(Qt::Key_Escape), button, button, &QPushButton::click, Qt::WindowShortcut);
  escape->setEnabled(false);
  escape->setObjectName("cancel");
  vcl::SetWidget(*this, button);
}

void TButton::SetDefault(bool isDefault) {
  default_ = isDefault;
  for (QShortcut* shortcut : vcl::WidgetOf(*this)->findChildren<QShortcut*>("default"))
    shortcut->setEnabled(isDefault);
}

void TButton::SetCancel(bool cancel) {
  cancel_ = cancel;
  for (QShortcut* shortcut : vcl::WidgetOf(*this)->findChildren<QShortcut*>("cancel"))
    shortcut->setEnabled(cancel);
}

void TButton::CaptionChanged() { vcl::WidgetAs<QPushButton>(*this)->setText(vcl::ToQString(Caption())); }

void TButton::Clicked() {
  Click();
  if (modalResult_ == mrNone) return;
  for (TWinControl* parent = Parent(); parent; parent = parent->Parent()) {
    if (auto* form = dynamic_cast<TForm*>(parent)) {
      form->SetModalResult(modalResult_);
      return;
    }
  }
}

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner) {
  auto* box = new QComboBox();
  box->setEditable(false);
  // activated comes only from the user's choice.
  QObject::connect(box, &QComboBox::activated, box, [this] { Chosen(); });
  vcl::SetWidget(*this, box);
}

std::vector<String> TComboBox::Items() const {
  std::vector<String> items;
  const auto* box = vcl::WidgetAs<QComboBox>(*this);
  for (int i = 0; i < box->count(); ++i) items.push_back(vcl::FromQString(box->itemText(i)));
  return items;
}

void TComboBox::SetItems(const std::vector<String>& items) {
  if (items == Items()) return;
  auto* box = vcl::WidgetAs<QComboBox>(*this);
  const QSignalBlocker quiet(box);
  box->clear();
  for (const String& item : items) box->addItem(vcl::ToQString(item));
  box->setCurrentIndex(-1);
}

String TComboBox::ItemsText() const {
  String text;
  for (const String& item : Items()) text += (text.empty() ? "" : "\n") + item;
  return text;
}

void TComboBox::SetItemsText(const String& text) {
  std::vector<String> items;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == String::npos) end = text.size();
    items.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  SetItems(items);
}

int TComboBox::ItemIndex() const { return vcl::WidgetAs<QComboBox>(*this)->currentIndex(); }

void TComboBox::SetItemIndex(int index) {
  auto* box = vcl::WidgetAs<QComboBox>(*this);
  if (index < -1 || index >= box->count()) index = -1;
  box->setCurrentIndex(index);
}

String TComboBox::Text() const { return vcl::FromQString(vcl::WidgetAs<QComboBox>(*this)->currentText()); }

void TComboBox::SetText(const String& text) {
  auto* box = vcl::WidgetAs<QComboBox>(*this);
  box->setCurrentIndex(box->findText(vcl::ToQString(text), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TComboBox::Chosen() { vcl::Raise(OnChange, this); }

namespace vcl {
const ComponentClass& LabelClass() {
  static const ComponentClass record =
      Class<TLabel>("TLabel", ControlClass, {Property("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap)});
  return record;
}
const ComponentClass& EditClass() {
  static const ComponentClass record =
      Class<TEdit>("TEdit", WinControlClass, {Property("Text", &TEdit::Text, &TEdit::SetText)},
                   {Event("OnChange", &TEdit::OnChange)});
  return record;
}
const ComponentClass& CheckBoxClass() {
  static const ComponentClass record = Class<TCheckBox>(
      "TCheckBox", WinControlClass, {Property("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked)});
  return record;
}
const ComponentClass& GroupBoxClass() {
  static const ComponentClass record = Class<TGroupBox>("TGroupBox", WinControlClass);
  return record;
}
const ComponentClass& ButtonClass() {
  static const ComponentClass record =
      Class<TButton>("TButton", WinControlClass,
                     {Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult),
                      Property("Default", &TButton::Default, &TButton::SetDefault),
                      Property("Cancel", &TButton::Cancel, &TButton::SetCancel)});
  return record;
}
const ComponentClass& ComboBoxClass() {
  static const ComponentClass record =
      Class<TComboBox>("TComboBox", WinControlClass,
                       {Property("Items", &TComboBox::ItemsText, &TComboBox::SetItemsText),
                        Property("Text", &TComboBox::Text, &TComboBox::SetText)},
                       {Event("OnChange", &TComboBox::OnChange)});
  return record;
}
}  // namespace vcl
