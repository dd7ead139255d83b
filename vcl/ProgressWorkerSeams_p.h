#pragma once
// Private to the layer and its tests: TProgressWorker's hook for a test that
// tells the GUI thread's own work apart from what its event loop runs while
// the worker's work runs (handlers, paints, timers). The program never sets it.

#include <functional>

namespace Seams {
// Called on the GUI thread with true as Execute's event loop begins and with
// false once it has ended.
std::function<void(bool running)>& ProgressWorkerEventLoop();
}  // namespace Seams
