#pragma once
// The system clipboard.
//
// Covers: Clipboard() (the one clipboard of the program), AsText and
// SetAsText (plain text, as the system's clipboard holds it).

#include "vcl/SysUtils.h"

class TClipboard {
 public:
  String AsText() const;
  void SetAsText(const String& text);
};

TClipboard* Clipboard();
