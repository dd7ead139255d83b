#pragma once
// Private to the layer: the state of layout reading that the controls need.

#include "vcl/SysUtils.h"

class TWinControl;
class TScrollingWinControl;

namespace vcl {

// While any layout is being read, alignment waits (positions from the
// layout would otherwise be moved by half-built neighbours).
void BeginLayoutReading();
void EndLayoutReading();
bool ReadingLayout();
// Aligns a control and every control below it, parents first.
void AlignTree(TWinControl* control);

// Reads the stored layout resourceName into root (see vcl/Layout.md).
void ReadLayout(TScrollingWinControl& root, const String& resourceName);

}  // namespace vcl
