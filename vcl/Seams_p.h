#pragma once
// Private to the layer and its tests: hooks through which a test answers
// what would otherwise wait for a person, and counters of what a person would
// hear. The program never sets them.
//
// A dialog hook receives the real Qt dialog, configured and open, and answers
// it as a person would (selects a file or colour, accepts or rejects it).
// The open dialog's nameFilters() are "description (patterns)", the patterns
// spelled case-insensitively ("*.TXT" as "*.[tT][xX][tT]"); it shows only the
// descriptions, and selectedNameFilter() is the shown description.

#include <functional>

class QColorDialog;
class QDialog;
class QFileDialog;
class QInputDialog;
class QMessageBox;
class TForm;

namespace Seams {
std::function<void(QColorDialog&)>& ColorDialogAnswer();
std::function<void(QFileDialog&)>& OpenDialogAnswer();
// The save dialog's nameFilters() are "description (patterns)", each pattern
// as written and in capitals.
std::function<void(QFileDialog&)>& SaveDialogAnswer();
std::function<void(QMessageBox&)>& MessageBoxAnswer();
std::function<void(QInputDialog&)>& InputDialogAnswer();
// Called with a form that ShowModal has shown, instead of waiting for a
// person: the hook answers it (sets its controls, clicks a button); a form
// it leaves without a modal result is cancelled.
std::function<void(TForm&)>& ModalFormShown();
// Called with TProgressWorker's dialog once it has appeared, while the work
// still runs; the work goes on after the hook returns.
std::function<void(QDialog&)>& ProgressDialogShown();
// Called first on every worker thread that the layer starts, on that thread.
std::function<void()>& WorkerThreadStarted();
// Beeps sounded by Beep() since the program started.
unsigned long BeepCount();
}  // namespace Seams
