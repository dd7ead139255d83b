// The difference measurer with exact summaries lent to it under arbitrary
// call sequences (see DifferenceCallSequence.h), against the same measurer
// measuring every sample.

#include <cstdint>
#include <cstdlib>

#include "DifferenceCallSequence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!ReplayDifferenceCallSequence(data, size)) {
    std::abort();
  }
  return 0;
}
