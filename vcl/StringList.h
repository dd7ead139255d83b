#pragma once
// TStringList under the component layer's name. The definition lives in
// rtl/StringList.h; this name stays so that vcl/Classes.h and the code that
// includes the list through the layer keep building unchanged.

#include "rtl/StringList.h"
