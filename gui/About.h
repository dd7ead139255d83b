#pragma once
// Help > About Sigmetra: who the program is.

#include "vcl/SysUtils.h"

// The About box's text: the name and version of the build (its project
// version), one line on what the program does, and its licence.
String AboutText();
