#pragma once
// Private to the signal file reader and its tests: a hook through which a
// test watches or holds a reading between its chunks. The program never
// sets it.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Seams {
// Called on a reading thread after every chunk with the bytes read so far
// (as TSignalFileProgress::BytesRead counts them). A file read on several
// threads calls it from all of them, at the same time.
std::function<void(std::uint64_t bytesRead)>& SignalFileChunkRead();
// A sample limit below TSignalFileOptions::MaxSamples for every reading
// (0: none), so that a test meets "more samples than a signal holds"
// without files of billions of samples.
size_t& SignalSampleLimit();
}  // namespace Seams
