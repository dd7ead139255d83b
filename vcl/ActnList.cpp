#include "vcl/ActnList.h"

#include "vcl/Qt_p.h"

bool TAction::Execute() {
  if (!OnExecute) return false;
  vcl::Raise(OnExecute, this);
  return true;
}
