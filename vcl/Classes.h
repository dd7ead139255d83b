#pragma once
// The classes unit: the component base (TObject, TComponent, events) and the
// string list. The string list belongs to the run-time library
// (rtl/StringList.h); it is included here because programs and checks
// outside the repository find TStringList through vcl/Classes.h.

#include "rtl/StringList.h"
#include "vcl/Component.h"
