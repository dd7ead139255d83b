#include "analysis/TrueExtremes.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>

#include "analysis/ValueExtremes_p.h"
#include "engine/MeasureDifference.h"
#include "engine/SampleKernels.h"

namespace {

using sigmetra::analysis::VALUE_MARGIN;
constexpr std::uint32_t CHUNK = 4096;

// A trace's values at sample s of a measurement from the signal's start,
// with x the cyclic material (the buffer, or one period of the demo):
// from sample `lead` on they read no sample before the first, so they are
// the cyclic stream at position s mod n, which the summaries keep; before
// it they read zeros where the empty filter sees them.
struct TModel {
  const std::int16_t* Data = nullptr;
  std::uint32_t N = 0;
  bool Difference = false;
  std::uint16_t Selector = 0;
  std::uint32_t Lead = 0;
  TStreamLevels<std::int16_t> FilterLevels;
  TStreamLevels<std::int32_t> DifferenceLevels;
};

TModel ModelOf(const TTraceSignal& signal, const TExactSummaries& summaries, const TTrace& trace) {
  TModel model;
  if (signal.Demo) {
    model.Data = DEMO_WAVE_TABLE;
    model.N = DEMO_WAVE_LENGTH;
  } else if (signal.Data != nullptr && signal.Length > 0) {
    model.Data = signal.Data;
    model.N = static_cast<std::uint32_t>(std::min<std::uint64_t>(signal.Length, UINT32_MAX));
  }
  const bool summarised = summaries.Covers(signal);
  if (trace.IsDifference()) {
    if (FindDifference(trace.Difference) == nullptr)
      throw std::invalid_argument("no difference has selector " + std::to_string(trace.Difference));
    model.Difference = true;
    model.Selector = trace.Difference;
    model.Lead = CMeasureDifference::REACH;
    if (summarised) model.DifferenceLevels = summaries.DifferenceLevels(trace.Difference);
  } else {
    model.Selector = trace.Filter;
    model.Lead = FilterOlderInputs(trace.Filter);  // refuses a selector without a row
    if (summarised) model.FilterLevels = summaries.FilterLevels(trace.Filter);
  }
  return model;
}

// The values of x[0 .. count), reading the margin on either side.
void WidenRun(const TModel& model, const std::int16_t* x, std::uint32_t count, std::int32_t& min,
              std::int32_t& max) {
  sigmetra::analysis::WidenValueExtremes(model.Difference, model.Selector, x, count, min, max);
}

// The values at s ... s + count - 1 from the samples: x(j) is the material
// at j mod n, or 0 for j < 0 when zerosBefore (a measurement's start).
void Direct(const TModel& model, std::int64_t s, std::uint64_t count, bool zerosBefore, std::int32_t& min,
            std::int32_t& max) {
  std::int16_t scratch[CHUNK + 2 * VALUE_MARGIN];
  const std::int64_t n = model.N;
  while (count > 0) {
    const auto c = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, CHUNK));
    const std::int16_t* x;
    if (s >= VALUE_MARGIN && s + c + VALUE_MARGIN <= n) {
      x = model.Data + s;
    } else {
      for (std::uint32_t j = 0; j < c + 2 * VALUE_MARGIN; ++j) {
        const std::int64_t position = s - VALUE_MARGIN + j;
        scratch[j] = zerosBefore && position < 0 ? 0 : model.Data[((position % n) + n) % n];
      }
      x = scratch + VALUE_MARGIN;
    }
    WidenRun(model, x, c, min, max);
    s += c;
    count -= c;
  }
}

void WidenUnits(const TBlockLevel<std::int16_t>& level, std::uint64_t k0, std::uint64_t k1, std::int32_t& min,
                std::int32_t& max) {
  if (k1 <= k0) return;
  const auto& kernels = sigmetra::kernels::Kernels();
  std::int16_t low = std::numeric_limits<std::int16_t>::max();
  std::int16_t high = std::numeric_limits<std::int16_t>::min();
  // Only the lower end of the minima and the upper end of the maxima count.
  std::int16_t unusedHigh = high, unusedLow = low;
  kernels.widenExtremes(level.Minima + k0, static_cast<std::uint32_t>(k1 - k0), low, unusedHigh);
  kernels.widenExtremes(level.Maxima + k0, static_cast<std::uint32_t>(k1 - k0), unusedLow, high);
  min = std::min<std::int32_t>(min, low);
  max = std::max<std::int32_t>(max, high);
}

void WidenUnits(const TBlockLevel<std::int32_t>& level, std::uint64_t k0, std::uint64_t k1, std::int32_t& min,
                std::int32_t& max) {
  std::int32_t low = min, high = max;
  for (std::uint64_t k = k0; k < k1; ++k) low = std::min(low, level.Minima[k]);
  for (std::uint64_t k = k0; k < k1; ++k) high = std::max(high, level.Maxima[k]);
  min = low;
  max = high;
}

// Cyclic positions [p, q), 0 <= p < q <= n, through the levels; false
// when no whole block lies inside (or the levels are absent).
template <typename Value>
bool FromLevels(const TModel& model, const TStreamLevels<Value>& levels, std::uint64_t p, std::uint64_t q,
                std::int32_t& min, std::int32_t& max) {
  const TBlockLevel<Value>& fine = levels.Fine;
  if (!fine.Present() || q - p < 2 * fine.Size) return false;
  const std::uint64_t low = std::max<std::uint64_t>(p, fine.Origin);
  const std::uint64_t high = std::min<std::uint64_t>(q, fine.End());
  if (high <= low) return false;
  const std::uint64_t k0 = (low - fine.Origin + fine.Size - 1) / fine.Size;
  const std::uint64_t k1 = (high - fine.Origin) / fine.Size;
  if (k1 <= k0) return false;
  if (fine.Start(k0) > p) Direct(model, static_cast<std::int64_t>(p), fine.Start(k0) - p, false, min, max);
  if (q > fine.Start(k1))
    Direct(model, static_cast<std::int64_t>(fine.Start(k1)), q - fine.Start(k1), false, min, max);
  const TBlockLevel<Value>& coarse = levels.Coarse;
  if (coarse.Present()) {
    const std::uint64_t ratio = coarse.Size / fine.Size;
    const std::uint64_t g0 = (k0 + ratio - 1) / ratio;
    const std::uint64_t g1 = std::min<std::uint64_t>(k1 / ratio, coarse.Count);
    if (g0 < g1) {
      WidenUnits(fine, k0, g0 * ratio, min, max);
      WidenUnits(coarse, g0, g1, min, max);
      WidenUnits(fine, g1 * ratio, k1, min, max);
      return true;
    }
  }
  WidenUnits(fine, k0, k1, min, max);
  return true;
}

void Cyclic(const TModel& model, std::uint64_t p, std::uint64_t q, std::int32_t& min, std::int32_t& max) {
  const bool done = model.Difference ? FromLevels(model, model.DifferenceLevels, p, q, min, max)
                                     : FromLevels(model, model.FilterLevels, p, q, min, max);
  if (!done) Direct(model, static_cast<std::int64_t>(p), q - p, false, min, max);
}

// The values at samples a ... a + count - 1 of a measurement from the
// signal's start, count >= 1.
TTrueRange ViewRange(const TModel& model, std::uint64_t a, std::uint64_t count) {
  if (model.N == 0) return TTrueRange{};  // the buffer source's zeros
  std::int32_t min = std::numeric_limits<std::int32_t>::max();
  std::int32_t max = std::numeric_limits<std::int32_t>::min();
  if (a < model.Lead) {
    const std::uint64_t head = std::min<std::uint64_t>(count, model.Lead - a);
    Direct(model, static_cast<std::int64_t>(a), head, true, min, max);
    a += head;
    count -= head;
  }
  if (count >= model.N) {
    Cyclic(model, 0, model.N, min, max);
  } else if (count > 0) {
    const std::uint64_t p = a % model.N;
    const std::uint64_t end = p + count;
    Cyclic(model, p, std::min<std::uint64_t>(end, model.N), min, max);
    if (end > model.N) Cyclic(model, 0, end - model.N, min, max);
  }
  return TTrueRange{min, max};
}

}  // namespace

void TrueColumnExtremes(const TTraceSignal& signal, const TExactSummaries& summaries, const TTrace& trace,
                        std::uint64_t first, std::uint16_t resolution, std::size_t columns, TTrueRange* out) {
  if (resolution == 0) throw std::invalid_argument("a resolution of 0 samples per column");
  const TModel model = ModelOf(signal, summaries, trace);
  const std::uint64_t dropped = !trace.IsDifference() && trace.CorrectDelay ? FilterDelay(trace.Filter) : 0;
  for (std::size_t c = 0; c < columns; ++c) {
    out[c] = ViewRange(model, first + (c + dropped) * resolution, resolution);
  }
}

TTrueRange TrueRangeOf(const TTraceSignal& signal, const TExactSummaries& summaries, const TTrace& trace,
                       std::uint64_t first, std::uint64_t count) {
  if (count == 0) throw std::invalid_argument("a range of no samples");
  return ViewRange(ModelOf(signal, summaries, trace), first, count);
}

void OverviewColumns(const TTraceSignal& signal, const TExactSummaries& summaries, std::size_t width,
                     TOverviewColumn* out) {
  const TModel model = ModelOf(signal, summaries, TTrace::Filtered(FILTER_NONE));
  const std::uint64_t length = signal.Demo ? DEMO_OVERVIEW_LENGTH : model.N;
  if (width > UINT32_MAX) throw std::invalid_argument("an overview wider than 2^32 - 1 columns");
  // floor(c * N / width) without leaving 64 bits: c * (N mod width) < width^2.
  const std::uint64_t whole = length / width, rest = length % width;
  auto bound = [&](std::uint64_t c) { return c * whole + c * rest / width; };
  for (std::size_t c = 0; c < width; ++c) {
    TOverviewColumn& column = out[c];
    column.First = bound(c);
    column.End = bound(c + 1);
    column.Min = column.Max = 0;
    if (column.End > column.First) {
      const TTrueRange range = ViewRange(model, column.First, column.End - column.First);
      column.Min = static_cast<std::int16_t>(range.Min);
      column.Max = static_cast<std::int16_t>(range.Max);
    }
  }
}
