#pragma once
// Private to sigmetra and its tests: a hook through which a test makes the
// pieces of a streamed reading small, so that their bounds fall
// everywhere in a small file. The program never sets it.

#include <cstddef>

namespace Seams {
// The samples of a piece that `stats`, `find` and `spectrum` read at a time
// (0: their own).
std::size_t& StreamedPieceSamples();
}  // namespace Seams
