#include "gui/Startup.h"

#include "gui/MainWindow.h"
#include "vcl/Forms.h"

int RunApplication() {
  try {
    Application->Initialize();
    Application->SetTitle("Sigmeter");
    Application->CreateForm(FormMainWindow);
    Application->Run();
  } catch (Exception& e) {
    Application->ShowException(&e);
  } catch (std::exception& e) {
    // The standard library's errors (an allocation failure) stand where the
    // classic library raised its own exception classes; they end the program
    // the same way instead of terminating it.
    Application->ShowException(&e);
  }
  return 0;
}
