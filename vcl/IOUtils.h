#pragma once
// Files written as a whole.
//
// Covers: TFile::WriteAllText (the text's bytes as they are: no character-set
// conversion, no line-end translation), EFCreateError. A file is written
// under a temporary name in its folder and takes its name only once it is
// complete and on the disk, so a save that fails for any reason (a full
// disk, a folder that takes no new file) leaves a file of that name exactly
// as it was; a file is never written over in place. Only a regular file is
// saved over: a name that is a folder, a FIFO, a device or a socket (or a
// symbolic link to one) is refused before anything is written. A symbolic
// link to a regular file stays, and the file it names is replaced. A
// failure raises EFCreateError with the message
// `Cannot create file "<name>". <cause>`, the cause as the system gives it
// ("No space left on device").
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
