/*
 * Writes a file through QSaveFile: open it, let the caller's callback fill the device, then
 * commit. The steps that can fail share one lambda, which throws EFCreateError with the file's
 * name and the cause.
 */
#include "vcl/IOUtils.h"

#include <QSaveFile>

#include "vcl/FileWrite_p.h"
#include "vcl/Qt_p.h"

namespace vcl {

void WriteWholeFile(const String& path, const std::function<bool(QIODevice& device, String& cause)>& write) {
  auto fail = [&path](const String& cause) {
    throw EFCreateError("Cannot create file \"" + path + "\". " + cause);
  };
  if (path.empty()) fail("No file name was given.");
  QSaveFile file(ToQString(path));
  // A folder that takes no new file may still hold a file that can be
  // written: then it is written in place.
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly)) fail(FromQString(file.errorString()));
  String cause;
  // The device is asked as well, so a write error counts even when the callback returned true; its
  // text also goes before the callback's cause.
  if (!write(file, cause) || file.error() != QFileDevice::NoError) {
    const String reason = file.error() != QFileDevice::NoError ? FromQString(file.errorString())
                          : cause.empty()                      ? String("The data could not be written.")
                                                               : cause;
    file.cancelWriting();
    fail(reason);
  }
  // Buffered data may reach the disk only here, so this can still fail.
  if (!file.commit()) fail(FromQString(file.errorString()));
}

}  // namespace vcl

void TFile::WriteAllText(const String& Path, const String& Contents) {
  vcl::WriteWholeFile(Path, [&Contents](QIODevice& device, String&) {
    return device.write(Contents.data(), static_cast<qint64>(Contents.size())) ==
           static_cast<qint64>(Contents.size());
  });
}
