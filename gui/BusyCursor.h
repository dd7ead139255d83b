#pragma once
// Shows the busy cursor over the program's windows for the lifetime of the
// object, and the previous cursor again afterwards, also when an exception
// leaves the scope.

#include "vcl/Forms.h"

class TBusyCursor {
 public:
  TBusyCursor() : previous_(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }
  ~TBusyCursor() { Screen->SetCursor(previous_); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

 private:
  TCursor previous_;
};
