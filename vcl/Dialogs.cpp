#include "vcl/Dialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "vcl/Qt_p.h"
#include "vcl/Seams_p.h"

namespace {

// Runs a configured dialog: answered by the test's hook when one is set
// (the dialog is open while the hook runs, as a person would see it),
// otherwise modally on screen. True when accepted.
template <class Dialog>
bool RunDialog(Dialog& dialog, const std::function<void(Dialog&)>& answer) {
  if (!answer) return dialog.exec() == QDialog::Accepted;
  dialog.open();
  answer(dialog);
  if (dialog.isVisible()) dialog.reject();  // a hook that did not answer cancels
  return dialog.result() == QDialog::Accepted;
}

// One pattern made to match without regard to case, for a dialog that
// matches case-sensitively: "*.TXT" becomes "*.[tT][xX][tT]".
QString CaseInsensitivePattern(const QString& pattern) {
  QString result;
  bool inBrackets = false;
  for (QChar c : pattern) {
    if (c == '[') inBrackets = true;
    if (c == ']') inBrackets = false;
    if (!inBrackets && c.isLetter() && c.toLower() != c.toUpper())
      result += QString("[%1%2]").arg(c.toLower(), c.toUpper());
    else
      result += c;
  }
  return result;
}

}  // namespace

namespace vcl {

// The classic filter "description|pattern;pattern|..." as Qt name filters:
// each entry "description (patterns)", the patterns made case-insensitive
// and separated by blanks. The dialog shows only the descriptions.
QStringList QtNameFilters(const String& filter) {
  const QStringList parts = ToQString(filter).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts))
      patterns << CaseInsensitivePattern(pattern.trimmed());
    filters << QString("%1 (%2)").arg(parts[i], patterns.join(' '));
  }
  return filters;
}

}  // namespace vcl

TColorDialog::TColorDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TColorDialog::Execute() {
  QColorDialog dialog(vcl::ToQColor(color_));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  const bool accepted = RunDialog<QColorDialog>(dialog, Seams::ColorDialogAnswer());
  if (accepted) color_ = vcl::FromQColor(dialog.selectedColor());
  vcl::Raise(OnClose, this);
  return accepted;
}

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TOpenDialog::Execute() {
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setOption(QFileDialog::ReadOnly);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  const QStringList filters = vcl::QtNameFilters(filter_);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int index = filterIndex_ >= 1 && filterIndex_ <= filters.size() ? filterIndex_ - 1 : 0;
    dialog.selectNameFilter(filters[index]);
  }
  // The proposed name: its folder (the current one for a bare name) and
  // the name itself.
  if (!fileName_.empty()) {
    const QFileInfo proposed(vcl::ToQString(fileName_));
    dialog.setDirectory(proposed.absolutePath());
    dialog.selectFile(proposed.fileName());
  } else {
    dialog.setDirectory(QDir::currentPath());
  }

  const bool accepted = RunDialog<QFileDialog>(dialog, Seams::OpenDialogAnswer());
  if (accepted && !dialog.selectedFiles().isEmpty()) {
    fileName_ = vcl::FromQString(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath());
    // The dialog names the chosen entry by what it shows, the description.
    const QString chosen = dialog.selectedNameFilter();
    for (qsizetype i = 0; i < filters.size(); ++i)
      if (filters[i] == chosen || filters[i].startsWith(chosen + " ("))
        filterIndex_ = static_cast<int>(i) + 1;
  }
  vcl::Raise(OnClose, this);
  return accepted;
}
