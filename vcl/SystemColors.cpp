// The system palette: each system colour from the Qt palette, or the classic
// desktop's colour when there is no application.

#include <QGuiApplication>
#include <algorithm>

#include "vcl/Qt_p.h"
#include "vcl/SystemColors_p.h"

namespace vcl {

const std::vector<SystemColor>& SystemColors() {
  static const std::vector<SystemColor> colors = {
      {clWindow, "clWindow", clWhite, QPalette::Base},
      {clWindowText, "clWindowText", clBlack, QPalette::WindowText},
      {clHighlight, "clHighlight", RGB(0, 120, 215), QPalette::Highlight},
      {clHighlightText, "clHighlightText", clWhite, QPalette::HighlightedText},
      {clBtnFace, "clBtnFace", RGB(240, 240, 240), QPalette::Window},
      {clBtnShadow, "clBtnShadow", RGB(160, 160, 160), QPalette::Dark},
      {clBtnText, "clBtnText", clBlack, QPalette::ButtonText},
      {clBtnHighlight, "clBtnHighlight", clWhite, QPalette::Light},
  };
  return colors;
}

}  // namespace vcl

TColor ColorToRGB(TColor color) {
  if ((static_cast<std::uint32_t>(color) & 0xFF000000u) != static_cast<std::uint32_t>(clSystemColor))
    return color & 0x00FFFFFF;
  const std::vector<vcl::SystemColor>& colors = vcl::SystemColors();
  const auto found = std::find_if(colors.begin(), colors.end(),
                                  [color](const vcl::SystemColor& known) { return known.color == color; });
  // A system colour the layer does not know reads as the classic face.
  if (found == colors.end()) return RGB(240, 240, 240);
  if (!QGuiApplication::instance()) return found->classic;
  return vcl::FromQColor(QGuiApplication::palette().color(QPalette::Active, found->role));
}
