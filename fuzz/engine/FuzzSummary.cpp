// The measuring object with summaries lent to it under arbitrary call
// sequences (see MeasureCallSequence.h), against the plain per-sample
// reference.

#include <cstdint>
#include <cstdlib>

#include "MeasureCallSequence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!ReplayMeasureCallSequence(data, size, true)) {
    std::abort();
  }
  return 0;
}
