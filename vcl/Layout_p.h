#pragma once
// Private to the layer: the state of layout reading that the controls need.

#include "vcl/Controls.h"
#include "vcl/SysUtils.h"

class TScrollingWinControl;

namespace vcl {

// While any layout is being read, alignment waits (positions from the
// layout would otherwise be moved by half-built neighbours).
inline int& LayoutReadingDepth() {
  static int depth = 0;
  return depth;
}
inline void BeginLayoutReading() { ++LayoutReadingDepth(); }
inline void EndLayoutReading() { --LayoutReadingDepth(); }
inline bool ReadingLayout() { return LayoutReadingDepth() > 0; }
// Aligns a control and every control below it, parents first.
inline void AlignTree(TWinControl* control) {
  control->AlignControls();
  for (int i = 0; i < control->ControlCount(); ++i)
    if (auto* child = dynamic_cast<TWinControl*>(control->Controls(i))) AlignTree(child);
}

// Reads the stored layout resourceName into root (see vcl/Layout.md).
void ReadLayout(TScrollingWinControl& root, const String& resourceName);

}  // namespace vcl
