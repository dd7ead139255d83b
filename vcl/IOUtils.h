#pragma once
// Files written as a whole.
//
// Covers: TFile::WriteAllText (the text's bytes as they are: no character-set
// conversion, no line-end translation), EFCreateError. A file is written
// under a temporary name beside it and takes its name only once it is
// complete, so a write that fails leaves a file of that name as it was (where
// the folder takes no new file but the file may be written, it is written in
// place). A failure raises EFCreateError with the message
// `Cannot create file "<name>". <cause>`.
// Leaves out: reading, appending, encodings, streams.

#include "vcl/SysUtils.h"

// A file that cannot be created or written to its end.
class EFCreateError : public Exception {
 public:
  using Exception::Exception;
};

class TFile {
 public:
  static void WriteAllText(const String& Path, const String& Contents);
};
