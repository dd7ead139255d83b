#pragma once
// What Find Excursion asks for, as the user types it: the caption of a shown
// trace and the band its values should keep to, "lo ... hi" ("Type A -2000
// ... 2000"); either end may be left out ("None ... 2900" looks only above
// 2900), not both.

#include <vector>

#include "analysis/ExcursionSearch.h"
#include "vcl/SysUtils.h"

struct TExcursionQuery {
  // One of the captions offered, as it is spelled there.
  String Caption;
  TExcursionBounds Bounds;
};

// Reads text against the captions of the shown traces (matched without
// regard to case or surrounding blanks). Throws EConvertError saying what
// is wrong: no "...", no such trace, an end that is no integer, neither
// end, lo above hi.
TExcursionQuery ReadExcursionQuery(const String& text, const std::vector<String>& captions);

// The band as the window names it: "-2000 ... 2000", "... 2900".
String BandText(const TExcursionBounds& bounds);
