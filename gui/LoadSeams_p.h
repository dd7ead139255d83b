#pragma once
// Private to the window and its tests: a hook through which a test sets how
// the window's loads read their file (a chunk size that ends each chunk at a
// line end, a sample limit), and one that marks the threads a load starts
// to build its summaries. The program never sets them.

#include <functional>

#include "signalfile/SignalFile.h"

namespace Seams {
// Called by every LoadSignalFile with the options it is about to read with,
// its progress among them.
std::function<void(TSignalFileOptions& options)>& WindowLoadOptions();
// Called first on every thread that a load starts to build its summaries,
// on that thread.
std::function<void()>& SummaryThreadStarted();
}  // namespace Seams
