#pragma once
// Private to the sharing of work and its tests: hooks through which a test
// refuses the threads RunShares would start, or counts those it starts. The
// program never sets them.

#include <functional>

namespace Seams {
// Asked on the calling thread before each thread RunShares would start;
// false makes it as if the system had no thread to give.
std::function<bool()>& ShareThreadMayStart();
// Called first on every thread RunShares starts, on that thread.
std::function<void()>& ShareThreadStarted();
}  // namespace Seams
