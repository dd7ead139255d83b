#include "gui/Startup.h"

#include "gui/MainWindow.h"
#include "vcl/Forms.h"

namespace {

// Shows the error box for a failure that is not the platform's Exception,
// and gives the exit status of a failed program. The report itself may fail
// (no memory left for the box); the status stays.
int ReportFailure(const std::exception& e) {
  try {
    Application->ShowException(&e);
  } catch (...) {
  }
  return 1;
}

}  // namespace

int RunApplication() {
  try {
    Application->Initialize();
    Application->SetTitle("Sigmeter");
    // The desktop entry's name (data/), by which a desktop matches the window to it.
    Application->SetDesktopFileName("org.sigmetra.SigmetraView");
    Application->CreateForm(FormMainWindow);
    Application->Run();
  } catch (Exception& e) {
    Application->ShowException(&e);
  } catch (std::exception& e) {
    return ReportFailure(e);
  } catch (...) {
    return ReportFailure(Exception("Unknown exception"));
  }
  return 0;
}
