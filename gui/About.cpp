/*
 * Shows the About text in a message box; SIGMETRA_VERSION must be a string literal, because the
 * text is joined from adjacent literals.
 */
#include "gui/About.h"

#include "gui/MainWindow.h"
#include "vcl/Dialogs.h"

String AboutText() {
  return "Sigmetra " SIGMETRA_VERSION
         "\n\n"
         "Measures and displays a signed 16-bit signal, unfiltered and through two FIR high-cut "
         "(low-pass) filters.\n\n"
         "Copyright 2026 the Sigmetra developers.\n"
         "Released under the MIT License.";
}

void TFormMainWindow::MenuItemHelpAboutClick(TObject* /*Sender*/) { ShowMessage(AboutText()); }
