// The colour names of the layouts: the sixteen basic colours and the system
// colours.

#include "vcl/ComponentClass_p.h"
#include "vcl/SystemColors_p.h"

namespace vcl {

const EnumNames& ColorNames() {
  static const EnumNames names = [] {
    EnumNames all = {{"clBlack", clBlack}, {"clMaroon", clMaroon},   {"clGreen", clGreen},
                     {"clNavy", clNavy},   {"clGray", clGray},       {"clSilver", clSilver},
                     {"clRed", clRed},     {"clLime", clLime},       {"clYellow", clYellow},
                     {"clBlue", clBlue},   {"clFuchsia", clFuchsia}, {"clAqua", clAqua},
                     {"clWhite", clWhite}};
    for (const SystemColor& color : SystemColors()) all.emplace_back(color.name, color.color);
    return all;
  }();
  return names;
}

}  // namespace vcl
