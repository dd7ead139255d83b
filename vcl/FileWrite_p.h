#pragma once
// Private to the layer: a file written as a whole through Qt's save file (see
// vcl/IOUtils.h), for the layer's own writers of files.

#include <QIODevice>
#include <functional>

#include "vcl/SysUtils.h"

namespace vcl {

// Lets `write` fill a device in memory (false is a failure; `cause` then
// says why), then writes those bytes to the file as TFile::WriteAllText
// does. Throws EFCreateError naming the file and the cause; the file is then
// as it was.
void WriteWholeFile(const String& path, const std::function<bool(QIODevice& device, String& cause)>& write);

}  // namespace vcl
