#include "vcl/Dialogs.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeDatabase>
#include <algorithm>

#include "vcl/ComponentClass_p.h"
#include "vcl/Events_p.h"
#include "vcl/Forms.h"
#include "vcl/Qt_p.h"
#include "vcl/Seams_p.h"

namespace {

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

// Icons and types of the listed entries, decided by name and by what stat
// tells, never by reading a file: Qt's own provider reads a file whose name
// says nothing (an unknown extension, no extension) to guess its type, which
// blocks for good on /proc/kmsg or a FIFO without a writer, and stalls on a
// slow mount. No per-file icons either: each kind of entry has one icon, made
// once on the GUI thread, since the model asks from its reader thread too.
class NameOnlyIconProvider : public QFileIconProvider {
 public:
  NameOnlyIconProvider()
      : drive_(QFileIconProvider::icon(Drive)),
        folder_(QFileIconProvider::icon(Folder)),
        file_(QFileIconProvider::icon(File)) {}

  QIcon icon(IconType type) const override {
    switch (type) {
      case Drive:
        return drive_;
      case Folder:
        return folder_;
      case File:
        return file_;
      default:
        return QFileIconProvider::icon(type);
    }
  }
  QIcon icon(const QFileInfo& info) const override {
    if (info.isRoot()) return drive_;
    return info.isDir() ? folder_ : file_;
  }
  QString type(const QFileInfo& info) const override {
    if (info.isRoot()) return QFileDialog::tr("Drive");
    // By the name only; stat tells folders, FIFOs, devices and sockets.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
  }

 private:
  QIcon drive_, folder_, file_;
};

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

void ShowMessage(const String& text) {
  const QString title = Application && !Application->Title().empty() ? vcl::ToQString(Application->Title())
                                                                     : QCoreApplication::applicationName();
  QMessageBox box(QMessageBox::Information, title, vcl::ToQString(text), QMessageBox::Ok);
  vcl::ExecDialog<QMessageBox>(box, Seams::MessageBoxAnswer());
}

bool InputQuery(const String& caption, const String& prompt, String& value) {
  QInputDialog dialog;
  dialog.setWindowTitle(vcl::ToQString(caption));
  dialog.setLabelText(vcl::ToQString(prompt));
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setTextValue(vcl::ToQString(value));
  if (!vcl::ExecDialog<QInputDialog>(dialog, Seams::InputDialogAnswer())) return false;
  value = vcl::FromQString(dialog.textValue());
  return true;
}

TColorDialog::TColorDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TColorDialog::Execute() {
  QColorDialog dialog(vcl::ToQColor(color_));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  const bool accepted = vcl::ExecDialog<QColorDialog>(dialog, Seams::ColorDialogAnswer());
  if (accepted) color_ = vcl::FromQColor(dialog.selectedColor());
  vcl::Raise(OnClose, this);
  return accepted;
}

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TOpenDialog::Execute() { return Run(false); }

namespace {

// The classic filter as the save dialog's Qt name filters: each pattern as
// written and in capitals, so that the first pattern's extension stays one
// that the dialog can put on a typed name when another entry is chosen.
QStringList QtSaveNameFilters(const String& filter) {
  const QStringList parts = vcl::ToQString(filter).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
      patterns << pattern.trimmed();
      if (pattern.trimmed().toUpper() != pattern.trimmed()) patterns << pattern.trimmed().toUpper();
    }
    filters << QString("%1 (%2)").arg(parts[i], patterns.join(' '));
  }
  return filters;
}

// The extension of each entry's first pattern ("*.svg": "svg"), empty where
// it gives none.
QStringList FilterExtensions(const String& filter) {
  const QStringList parts = vcl::ToQString(filter).split('|');
  QStringList extensions;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString first = parts[i + 1].split(';', Qt::SkipEmptyParts).value(0).trimmed();
    QString extension = first.startsWith("*.") ? first.mid(2) : QString();
    for (QChar c : extension)
      if (!c.isLetterOrNumber()) extension.clear();
    extensions << extension;
  }
  return extensions;
}

// The entry of the filters that the dialog names by its description; -1
// for none.
qsizetype FilterEntry(const QStringList& filters, const QString& shown) {
  for (qsizetype i = 0; i < filters.size(); ++i)
    if (filters[i] == shown || filters[i].startsWith(shown + " (")) return i;
  return -1;
}

}  // namespace

bool TOpenDialog::Run(bool save) {
  NameOnlyIconProvider iconProvider;  // outlives the dialog
  // The dialog lists its first folder while it is constructed, still with
  // Qt's own icon provider: the current folder or the one visited last,
  // this run or a former one. So it starts in the program's resources, which
  // live in memory, and goes to the proposed folder only once the provider
  // that never opens a file is in place.
  QFileDialog dialog(nullptr, QString(), QStringLiteral(":/"));
  dialog.setIconProvider(&iconProvider);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // FIFOs, devices and sockets are listed too; choosing one gives no signal.
  dialog.setFilter(dialog.filter() | QDir::System);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  if (save) {
    // Qt's own question before a file is replaced, as the platform's save
    // dialog asks it.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!title_.empty()) dialog.setWindowTitle(vcl::ToQString(title_));
    filters = QtSaveNameFilters(filter_);
  } else {
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    filters = vcl::QtNameFilters(filter_);
  }
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // An open dialog opens on the first entry every time, whichever was
    // chosen the time before; a save dialog on the entry of FilterIndex.
    const qsizetype first = save ? std::clamp<qsizetype>(filterIndex_ - 1, 0, filters.size() - 1) : 0;
    dialog.selectNameFilter(filters[first]);
  }
  if (save) {
    // A name typed without an extension gets the chosen entry's, or else
    // DefaultExt.
    const QString defaultSuffix = vcl::ToQString(defaultExt_);
    const QStringList extensions = FilterExtensions(filter_);
    auto suffixOf = [&dialog, &filters, extensions, defaultSuffix](const QString& nameFilter) {
      const QString extension = extensions.value(FilterEntry(filters, nameFilter));
      dialog.setDefaultSuffix(extension.isEmpty() ? defaultSuffix : extension);
    };
    suffixOf(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, suffixOf);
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

  const bool accepted =
      vcl::ExecDialog<QFileDialog>(dialog, save ? Seams::SaveDialogAnswer() : Seams::OpenDialogAnswer());
  if (accepted && !dialog.selectedFiles().isEmpty()) {
    fileName_ = vcl::FromQString(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath());
    // The dialog names the chosen entry by what it shows, the description.
    const qsizetype chosen = FilterEntry(filters, dialog.selectedNameFilter());
    if (chosen >= 0) filterIndex_ = static_cast<int>(chosen) + 1;
  }
  vcl::Raise(OnClose, this);
  return accepted;
}

TSaveDialog::TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}

bool TSaveDialog::Execute() { return Run(true); }

namespace vcl {
const ComponentClass& ColorDialogClass() {
  static const ComponentClass record = Class<TColorDialog>(
      "TColorDialog", BaseComponentClass,
      {Property("Color", PropertyKind::Color, &TColorDialog::Color, &TColorDialog::SetColor),
       Property("Ctl3D", &TColorDialog::Ctl3D, &TColorDialog::SetCtl3D)},
      {Event("OnClose", &TColorDialog::OnClose)});
  return record;
}
const ComponentClass& OpenDialogClass() {
  static const ComponentClass record =
      Class<TOpenDialog>("TOpenDialog", BaseComponentClass,
                         {Property("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter),
                          Property("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex),
                          Property("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName)},
                         {Event("OnClose", &TOpenDialog::OnClose)});
  return record;
}
const ComponentClass& SaveDialogClass() {
  static const ComponentClass record =
      Class<TSaveDialog>("TSaveDialog", OpenDialogClass,
                         {Property("DefaultExt", &TSaveDialog::DefaultExt, &TSaveDialog::SetDefaultExt),
                          Property("Title", &TSaveDialog::Title, &TSaveDialog::SetTitle)});
  return record;
}
}  // namespace vcl
