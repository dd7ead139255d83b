/*
 * Turns a signal into the values of a filter trace. Values shifts the requested range by the
 * delay, has Samples fetch the inputs including the filter's history, and runs the filter over
 * them; Read repeats this in runs of at most RUN for longer ranges. Selectors are resolved through
 * FilterRow, which throws for an unknown one.
 */
#include "analysis/TraceSignal.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "analysis/AnalysisKernels.h"

const TFilterRow& FilterRow(std::uint16_t filter) {
  const TFilterRow* row = FindFilter(filter);
  if (row == nullptr) throw std::invalid_argument("no filter has selector " + std::to_string(filter));
  return *row;
}

std::uint16_t FilterDelay(std::uint16_t filter) { return FilterRow(filter).Delay; }

std::uint32_t FilterOlderInputs(std::uint16_t filter) { return FilterRow(filter).Older; }

std::uint64_t TTraceStream::Length() const {
  if (Signal.Demo || Signal.Repeating) return DEMO_STREAM_LENGTH;
  const std::uint16_t shift = Shift();
  // Testing first keeps the unsigned subtraction from wrapping: 3 samples with a shift of 5 give
  // 0.
  return Signal.Length > shift ? Signal.Length - shift : 0;
}

const std::int16_t* TTraceStream::Samples(std::int64_t first, std::size_t count,
                                          std::int16_t* scratch) const {
  // A repeating run that crosses the end is copied instead: with Length 100, samples 90 to 109
  // become 90 to 99, then 0 to 9.
  if (!Signal.Demo && first >= 0 &&
      (!Signal.Repeating || static_cast<std::uint64_t>(first) + count <= Signal.Length))
    return Signal.Data + first;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t n = first + static_cast<std::int64_t>(i);
    scratch[i] = n < 0 ? 0 : Signal.At(static_cast<std::uint64_t>(n));
  }
  return scratch;
}

const std::int16_t* TTraceStream::Values(std::uint64_t first, std::size_t count,
                                         std::int16_t* scratch) const {
  const std::uint32_t older = FilterOlderInputs(Filter);
  // The filter's output for sample m reads the samples m - older ... m.
  const std::int64_t newest = static_cast<std::int64_t>(first + Shift());
  const std::int16_t* samples = Samples(newest - older, older + count, scratch);
  if (older == 0) return samples;
  // The output starts behind the room for the inputs, which may lie in scratch too; older + 2 *
  // count entries must fit SCRATCH, so older may be at most 16.
  std::int16_t* const out = scratch + older + count;
  sigmetra::analysis::FilterRun(Filter, samples + older, count, out);
  return out;
}

void TTraceStream::Read(std::uint64_t first, std::size_t count, std::int16_t* out) const {
  std::int16_t scratch[SCRATCH];
  while (count > 0) {
    const std::size_t run = std::min(count, RUN);
    std::memcpy(out, Values(first, run, scratch), run * sizeof(std::int16_t));
    first += run;
    out += run;
    count -= run;
  }
}
