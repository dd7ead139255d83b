#pragma once
// Private to the layer: a file written as a whole through Qt's save file (see
// vcl/IOUtils.h), for the layer's own writers of files.

#include <QIODevice>
#include <functional>

#include "vcl/SysUtils.h"

namespace vcl {

// Opens the file for writing, lets `write` fill it (false, or a failed write
// on the device, is a failure; `cause` then says why when the device does
// not) and gives it its name. Throws EFCreateError naming the file and the
// cause; the file is then as it was.
void WriteWholeFile(const String& path, const std::function<bool(QIODevice& device, String& cause)>& write);

}  // namespace vcl
