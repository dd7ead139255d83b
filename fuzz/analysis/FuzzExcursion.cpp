// The search for an excursion through the exact summaries against a plain
// scan of every value, on buffers made of the input: its first bytes choose
// the trace, the band, the range and the start; the rest lay out runs of
// samples (a level and a length each, up to a few coarse units long), so
// that whole blocks and coarse units lie inside, outside and across the
// band. The runs that the streamed search finds over pieces of a size the
// input chooses are those FindExcursion finds one after another.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/ExcursionSearch.h"
#include "analysis/StreamedExcursions.h"
#include "tests/support/ExcursionReference.h"

namespace {

class TBytes {
 public:
  TBytes(const std::uint8_t* data, std::size_t size) : m_Data(data), m_Size(size) {}
  bool Empty() const { return m_At >= m_Size; }
  std::uint32_t Take(std::size_t bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value = value << 8 | (m_At < m_Size ? m_Data[m_At++] : 0);
    return value;
  }

 private:
  const std::uint8_t* m_Data;
  std::size_t m_Size;
  std::size_t m_At = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TBytes bytes(data, size);
  const std::uint32_t kind = bytes.Take(1) % 8;
  const TTrace trace = kind < 5 ? TTrace::Filtered(static_cast<std::uint16_t>(kind % 3), kind >= 3)
                                : TTrace::OfDifference(static_cast<std::uint16_t>(kind - 5));
  const std::uint32_t which = bytes.Take(1);
  TExcursionBounds bounds;
  bounds.HasBelow = (which & 1) != 0;
  bounds.HasAbove = (which & 2) != 0;
  bounds.Below = static_cast<std::int16_t>(bytes.Take(2));
  bounds.Above = static_cast<std::int16_t>(bytes.Take(2));
  const TSearchDirection direction =
      (which & 4) != 0 ? TSearchDirection::Backward : TSearchDirection::Forward;
  const bool oneTrace = (which & 8) != 0;
  std::uint64_t start = bytes.Take(3);
  std::uint64_t from = (which & 16) != 0 ? bytes.Take(3) : 0;
  std::uint64_t to = (which & 32) != 0 ? bytes.Take(3) : UINT64_MAX;
  const std::size_t pieceSamples = 1 + static_cast<std::size_t>((start * 2654435761u) >> 7) % 70000;
  const std::size_t group = 1 + (which >> 6);

  std::vector<std::int16_t> samples;
  constexpr std::size_t MOST = 1 << 18;
  while (!bytes.Empty() && samples.size() < MOST) {
    const auto level = static_cast<std::int16_t>(bytes.Take(2));
    const std::uint32_t spec = bytes.Take(2);
    const std::size_t length = 1 + spec % 12288;
    const std::int32_t noise = static_cast<std::int32_t>(spec >> 14);  // 0 ... 3
    for (std::size_t i = 0; i < length && samples.size() < MOST; ++i) {
      const std::int32_t wobble = noise == 0 ? 0 : static_cast<std::int32_t>((i * 2654435761u) >> 28) * noise;
      samples.push_back(static_cast<std::int16_t>(std::clamp(level + wobble, -32768, 32767)));
    }
  }
  const TTraceSignal signal = TTraceSignal::Buffer(samples.data(), samples.size());
  const TTraceValues values(signal, trace);
  if (values.Length() > 0) {
    start %= values.Length() + 1;
    from %= values.Length() + 1;
  }
  TExactSummaries summaries;
  const bool built = oneTrace ? summaries.Build(signal, trace) : summaries.Build(signal, true, true);
  if (!built) std::abort();
  const std::vector<std::int32_t> all = excursion_reference::AllValues(values);
  const TExcursion expected = excursion_reference::Find(all, bounds, start, direction, from, to);
  const TExcursion found = FindExcursion(values, summaries, bounds, start, direction, from, to);
  if (!excursion_reference::Same(found, expected)) std::abort();

  std::vector<TExcursionRun> streamedRuns;
  TStreamedExcursions streamed(trace, bounds, from, to, UINT64_MAX, [&](const TExcursionRun& run) {
    streamedRuns.push_back(run);
    return true;
  });
  std::vector<TSamplePiece> pieces;
  for (std::size_t first = 0; first < samples.size(); first += pieceSamples) {
    pieces.push_back(TSamplePiece{first, samples.data() + first,
                                  std::min(pieceSamples, samples.size() - first),
                                  std::min<std::size_t>(first, 32)});
  }
  for (std::size_t i = 0; i < pieces.size(); i += group)
    streamed.Take(pieces.data() + i, std::min(group, pieces.size() - i));
  streamed.Finish();
  std::size_t k = 0;
  for (std::uint64_t next = from;; ++k) {
    const TExcursion run =
        FindExcursion(values, summaries, bounds, next, TSearchDirection::Forward, from, to);
    if (!run.Found) break;
    if (k >= streamedRuns.size() || streamedRuns[k].First != run.First || streamedRuns[k].Last != run.Last ||
        streamedRuns[k].Extreme != run.Extreme)
      std::abort();
    next = run.Last + 1;
  }
  if (k != streamedRuns.size()) std::abort();
  return 0;
}
