// File > Save Picture and File > Export Columns: what the graph shows, kept
// in a file that the user names. Nothing else in the program writes a file.
// A file that cannot be written leaves the handler as EFCreateError, which
// the layer reports in an error box naming the file and the cause; a file of
// that name stays as it was.
#include "gui/DrawnColumns.h"
#include "gui/MainWindow.h"
#include "vcl/Dialogs.h"
#include "vcl/IOUtils.h"

namespace {

// The name a save dialog proposes: the one it chose last in this run, else
// the signal file's name (noname.csv in demo mode) with its extension
// replaced by `ending`, in the signal file's folder.
String ProposedName(const TSaveDialog* dialog, const String& signalFile, const String& ending) {
  if (!dialog->FileName().empty()) return dialog->FileName();
  const std::size_t slash = signalFile.find_last_of('/');
  const std::size_t dot = signalFile.find_last_of('.');
  const bool hasExtension = dot != String::npos && (slash == String::npos || dot > slash + 1);
  return (hasExtension ? signalFile.substr(0, dot) : signalFile) + ending;
}

}  // namespace

// The picture as drawn, pixel for pixel (PNG) or as vector graphics (SVG,
// for a name ending in .svg); the graph itself is neither measured nor drawn.
void TFormMainWindow::MenuItemFileSavePictureClick(TObject* /*Sender*/) {
  SaveDialogPicture->SetFileName(ProposedName(SaveDialogPicture, FileName, ".png"));
  if (!SaveDialogPicture->Execute()) return;  // Cancel writes nothing
  ImageGraph->Canvas()->SaveToFile(SaveDialogPicture->FileName());
}

// The columns the last redraw drew, as CSV. With no trace drawn there is
// nothing to write, and a message says so before any dialog opens.
void TFormMainWindow::MenuItemFileExportColumnsClick(TObject* /*Sender*/) {
  if (!HasDrawnColumns(GraphPlot.DrawnGraph)) {
    ShowMessage(
        "No trace is drawn, so there are no columns to export. Tick \"Show\" in a filter frame or a "
        "difference trace in View first.");
    return;
  }
  SaveDialogColumns->SetFileName(ProposedName(SaveDialogColumns, FileName, "-columns.csv"));
  if (!SaveDialogColumns->Execute()) return;  // Cancel writes nothing
  // Taken after the dialog: the event loop ran while it was open, and a
  // redraw may have drawn other columns meanwhile.
  TFile::WriteAllText(SaveDialogColumns->FileName(), DrawnColumnsCsv(GraphPlot.DrawnGraph));
}
