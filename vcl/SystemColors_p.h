#pragma once
// Private to the layer: the system colours, one row each, for the palette
// (vcl/SystemColors.cpp) and the colour names of the layouts
// (vcl/ColorNames.cpp).

#include <QPalette>
#include <vector>

#include "vcl/Graphics.h"

namespace vcl {

struct SystemColor {
  TColor color;              // clSystemColor with the colour's index
  const char* name;          // as a layout names it
  TColor classic;            // the classic desktop's colour, when no Qt palette is at hand
  QPalette::ColorRole role;  // the Qt palette's colour that stands for it
};

// Every system colour of vcl/Graphics.h.
const std::vector<SystemColor>& SystemColors();

}  // namespace vcl
