#pragma once
// The classes unit: the component base (TObject, TComponent, events) and the
// string list.

#include "vcl/Component.h"
#include "vcl/StringList.h"
