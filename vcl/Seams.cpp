/*
 * Holds the layer's test hooks and its beep counter. Each hook is a static inside its accessor,
 * built empty on the first call and handed out by reference, so what a test assigns is what later
 * callers find.
 */
#include <QApplication>
#include <atomic>

#include "vcl/Dialogs.h"
#include "vcl/Seams_p.h"

namespace {
std::atomic<unsigned long> beeps{0};
}

namespace Seams {
std::function<void(QColorDialog&)>& ColorDialogAnswer() {
  static std::function<void(QColorDialog&)> answer;
  return answer;
}
std::function<void(QFileDialog&)>& OpenDialogAnswer() {
  static std::function<void(QFileDialog&)> answer;
  return answer;
}
std::function<void(QFileDialog&)>& SaveDialogAnswer() {
  static std::function<void(QFileDialog&)> answer;
  return answer;
}
std::function<void(QMessageBox&)>& MessageBoxAnswer() {
  static std::function<void(QMessageBox&)> answer;
  return answer;
}
std::function<void(QInputDialog&)>& InputDialogAnswer() {
  static std::function<void(QInputDialog&)> answer;
  return answer;
}
std::function<void(TForm&)>& ModalFormShown() {
  static std::function<void(TForm&)> answer;
  return answer;
}
std::function<void(QDialog&)>& ProgressDialogShown() {
  static std::function<void(QDialog&)> shown;
  return shown;
}
// The language guards only the static's construction against concurrent calls, not assignment to
// it, so set the hook before a worker can read it.
std::function<void()>& WorkerThreadStarted() {
  static std::function<void()> started;
  return started;
}
unsigned long BeepCount() { return beeps.load(); }
}  // namespace Seams

void Beep() {
  ++beeps;
  // The cast yields null without an application or with one that has no widgets; the beep is then
  // counted but not sounded.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}
