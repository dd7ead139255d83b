#include "analysis/ExcursionSearch.h"

#include <algorithm>
#include <limits>

namespace {

// Values read at a time where no block serves.
constexpr std::uint64_t CHUNK = 4096;
// The demo sine's values repeat with its period from this sample on: by
// then no filter's history reaches before the signal's first sample.
constexpr std::uint64_t DEMO_SETTLED = 16;
constexpr std::uint64_t DEMO_PERIOD = DEMO_WAVE_LENGTH;
static_assert(DEMO_SETTLED >= CHighCutFilterTypeB::OLDER, "past every filter's start");

enum TLevel { SAMPLES = 0, FINE = 1, COARSE = 2 };

// A stretch of the values: samples to read, or a block of the summaries
// with its extremes.
struct TUnit {
  TLevel Level = SAMPLES;
  std::uint64_t First = 0;
  std::uint64_t End = 0;
  std::int32_t Min = 0;
  std::int32_t Max = 0;
};

template <typename Value>
class TScanner {
 public:
  TScanner(const TTraceValues& values, const TStreamLevels<Value>& levels, std::uint64_t shift,
           std::uint64_t validFrom, const TExcursionBounds& bounds, std::uint64_t from, std::uint64_t to,
           const std::atomic<bool>* cancel)
      : m_Values(values),
        m_Levels{levels.Coarse, levels.Fine},
        m_Shift(shift),
        m_ValidFrom(validFrom),
        m_Bounds(bounds),
        m_Low(bounds.HasBelow ? bounds.Below : -(std::int64_t{1} << 40)),
        m_High(bounds.HasAbove ? bounds.Above : std::int64_t{1} << 40),
        m_From(from),
        m_To(to),
        m_Demo(values.Signal().Demo),
        m_Cancel(cancel) {}

  bool Cancelled() const { return m_Cancel != nullptr && m_Cancel->load(std::memory_order_relaxed); }

  // The first outside value in [n, m_To), or m_To.
  std::uint64_t SearchForward(std::uint64_t n) {
    // The demo repeats: a period past its settling without an outside value
    // has none after it either.
    const std::uint64_t limit = m_Demo ? std::min(m_To, std::max(n, DEMO_SETTLED) + DEMO_PERIOD) : m_To;
    std::uint64_t barrier[3] = {0, 0, 0};
    while (n < limit && !Cancelled()) {
      const TUnit unit = Forward(n, limit, barrier);
      if (unit.Level != SAMPLES) {
        if (Inside(unit)) {
          n = unit.End;
        } else {
          barrier[unit.Level] = unit.End;
        }
        continue;
      }
      m_Values.Read(n, unit.End - n, m_Run);
      for (std::uint64_t i = 0; i < unit.End - n; ++i) {
        if (m_Bounds.Outside(m_Run[i])) return n + i;
      }
      n = unit.End;
    }
    return m_To;
  }

  // The last outside value in [m_From, e), or m_To when there is none.
  std::uint64_t SearchBackward(std::uint64_t e) {
    const std::uint64_t top = e;
    std::uint64_t barrier[3] = {UINT64_MAX, UINT64_MAX, UINT64_MAX};
    while (e > m_From && !Cancelled()) {
      const TUnit unit = Backward(e, barrier);
      if (unit.Level != SAMPLES) {
        if (Inside(unit)) {
          e = unit.First;
        } else {
          barrier[unit.Level] = unit.First;
        }
        continue;
      }
      m_Values.Read(unit.First, e - unit.First, m_Run);
      for (std::uint64_t i = e - unit.First; i-- > 0;) {
        if (m_Bounds.Outside(m_Run[i])) return unit.First + i;
      }
      e = unit.First;
      if (m_Demo && e >= DEMO_SETTLED && top - e >= DEMO_PERIOD)
        e = std::min(e, std::max(m_From, DEMO_SETTLED));
    }
    return m_To;
  }

  // The last value of the run of outside values that goes on at n (all
  // before n outside), widening the extreme.
  std::uint64_t RunForward(std::uint64_t n) {
    const std::uint64_t runFrom = n;
    std::uint64_t barrier[3] = {0, 0, 0};
    while (n < m_To && !Cancelled()) {
      const TUnit unit = Forward(n, m_To, barrier);
      if (unit.Level != SAMPLES) {
        if (AllOutside(unit)) {
          Widen(unit.Min);
          Widen(unit.Max);
          n = unit.End;
        } else {
          barrier[unit.Level] = unit.End;
        }
        continue;
      }
      m_Values.Read(n, unit.End - n, m_Run);
      for (std::uint64_t i = 0; i < unit.End - n; ++i) {
        if (!m_Bounds.Outside(m_Run[i])) return n + i - 1;
        Widen(m_Run[i]);
      }
      n = unit.End;
      // A settled period of the demo all outside: so is every value after it.
      if (m_Demo && n >= std::max(runFrom, DEMO_SETTLED) + DEMO_PERIOD) return m_To - 1;
    }
    return m_To - 1;
  }

  // The first value of the run of outside values that ends at e - 1 (all
  // from e on outside), widening the extreme.
  std::uint64_t RunBackward(std::uint64_t e) {
    const std::uint64_t runEnd = e;
    std::uint64_t barrier[3] = {UINT64_MAX, UINT64_MAX, UINT64_MAX};
    while (e > m_From && !Cancelled()) {
      const TUnit unit = Backward(e, barrier);
      if (unit.Level != SAMPLES) {
        if (AllOutside(unit)) {
          Widen(unit.Min);
          Widen(unit.Max);
          e = unit.First;
        } else {
          barrier[unit.Level] = unit.First;
        }
        continue;
      }
      m_Values.Read(unit.First, e - unit.First, m_Run);
      for (std::uint64_t i = e - unit.First; i-- > 0;) {
        if (!m_Bounds.Outside(m_Run[i])) return unit.First + i + 1;
        Widen(m_Run[i]);
      }
      e = unit.First;
      if (m_Demo && e >= DEMO_SETTLED && runEnd - e >= DEMO_PERIOD)
        e = std::min(e, std::max(m_From, DEMO_SETTLED));
    }
    return e;
  }

  void StartExtreme(std::int32_t value) { m_Extreme = value; }
  std::int32_t Extreme() const { return m_Extreme; }

 private:
  std::int64_t Distance(std::int32_t value) const { return std::max(m_Low - value, value - m_High); }
  void Widen(std::int32_t value) {
    const std::int64_t d = Distance(value), e = Distance(m_Extreme);
    if (d > e || (d == e && value < m_Extreme)) m_Extreme = value;
  }
  bool Inside(const TUnit& unit) const {
    return (!m_Bounds.HasBelow || unit.Min >= m_Bounds.Below) &&
           (!m_Bounds.HasAbove || unit.Max <= m_Bounds.Above);
  }
  bool AllOutside(const TUnit& unit) const {
    return (m_Bounds.HasBelow && unit.Max < m_Bounds.Below) ||
           (m_Bounds.HasAbove && unit.Min > m_Bounds.Above);
  }
  const TBlockLevel<Value>& LevelOf(TLevel level) const { return m_Levels[level == COARSE ? 0 : 1]; }

  // The stretch that starts at n, n < limit: the coarsest block that starts
  // there (not barred), inside the range and where the summaries' stream is
  // the values, else the samples up to where the next block may start.
  TUnit Forward(std::uint64_t n, std::uint64_t limit, const std::uint64_t (&barrier)[3]) const {
    const std::uint64_t p = n + m_Shift;
    for (TLevel level : {COARSE, FINE}) {
      const TBlockLevel<Value>& lv = LevelOf(level);
      if (!lv.Present() || n < barrier[level] || p < lv.Origin || p < m_ValidFrom) continue;
      if ((p - lv.Origin) % lv.Size != 0) continue;
      const std::uint64_t k = (p - lv.Origin) / lv.Size;
      if (k >= lv.Count || n + lv.Size > limit) continue;
      return TUnit{level, n, n + lv.Size, lv.Minima[k], lv.Maxima[k]};
    }
    std::uint64_t end = std::min(limit, n + CHUNK);
    const TBlockLevel<Value>& fine = LevelOf(FINE);
    if (fine.Present()) {
      const std::uint64_t m = p < fine.Origin ? 0 : (p - fine.Origin) / fine.Size + 1;
      if (m < fine.Count) end = std::min(end, fine.Start(m) - m_Shift);
    }
    return TUnit{SAMPLES, n, end};
  }

  // The stretch that ends at e, e > m_From, in the same way.
  TUnit Backward(std::uint64_t e, const std::uint64_t (&barrier)[3]) const {
    const std::uint64_t p = e + m_Shift;
    for (TLevel level : {COARSE, FINE}) {
      const TBlockLevel<Value>& lv = LevelOf(level);
      if (!lv.Present() || e > barrier[level] || p < lv.Origin + lv.Size) continue;
      if ((p - lv.Origin) % lv.Size != 0) continue;
      const std::uint64_t k = (p - lv.Origin) / lv.Size - 1;
      const std::uint64_t start = p - lv.Size;
      if (k >= lv.Count || start < m_ValidFrom || start < m_From + m_Shift) continue;
      return TUnit{level, e - lv.Size, e, lv.Minima[k], lv.Maxima[k]};
    }
    std::uint64_t first = std::max(m_From, e > CHUNK ? e - CHUNK : 0);
    const TBlockLevel<Value>& fine = LevelOf(FINE);
    if (fine.Present() && p > fine.Origin + fine.Size) {
      // The last block end before p.
      const std::uint64_t m = std::min<std::uint64_t>(fine.Count, (p - 1 - fine.Origin) / fine.Size);
      const std::uint64_t end = fine.Start(m);
      if (m > 0 && end >= m_Shift) first = std::max(first, end - m_Shift);
    }
    return TUnit{SAMPLES, first, e};
  }

  const TTraceValues& m_Values;
  TBlockLevel<Value> m_Levels[2];  // coarse, fine
  std::uint64_t m_Shift;           // a value at n is the stream's at n + m_Shift
  std::uint64_t m_ValidFrom;       // stream positions from which the blocks are the values
  TExcursionBounds m_Bounds;
  std::int64_t m_Low, m_High;
  std::uint64_t m_From, m_To;
  bool m_Demo;
  const std::atomic<bool>* m_Cancel;
  std::int32_t m_Extreme = 0;
  std::int32_t m_Run[CHUNK];
};

template <typename Value>
TExcursion Search(TScanner<Value>& scanner, std::uint64_t start, TSearchDirection direction,
                  std::uint64_t from, std::uint64_t to, const TTraceValues& values) {
  TExcursion found;
  const std::uint64_t at = direction == TSearchDirection::Forward
                               ? scanner.SearchForward(std::max(start, from))
                               : scanner.SearchBackward(std::min(start, to));
  if (scanner.Cancelled()) {
    found.Cancelled = true;
    return found;
  }
  if (at >= to) return found;
  std::int32_t value = 0;
  values.Read(at, 1, &value);
  scanner.StartExtreme(value);
  found.At = at;
  found.First = scanner.RunBackward(at);
  found.Last = scanner.RunForward(at + 1);
  if (scanner.Cancelled()) {
    found.Cancelled = true;
    return found;
  }
  found.Found = true;
  found.Extreme = scanner.Extreme();
  return found;
}

}  // namespace

TExcursion FindExcursion(const TTraceValues& values, const TExactSummaries& summaries,
                         const TExcursionBounds& bounds, std::uint64_t start, TSearchDirection direction,
                         std::uint64_t from, std::uint64_t to, const std::atomic<bool>* cancel) {
  to = std::min(to, values.Length());
  if (from >= to || (!bounds.HasBelow && !bounds.HasAbove)) return TExcursion{};
  if (direction == TSearchDirection::Forward ? start >= to : start <= from) return TExcursion{};
  const TTrace& trace = values.Trace();
  const bool summarised = summaries.Covers(values.Signal());
  if (trace.IsDifference()) {
    const TStreamLevels<std::int32_t> levels =
        summarised ? summaries.DifferenceLevels(trace.Difference) : TStreamLevels<std::int32_t>{};
    // The difference blocks hold the values themselves, at their samples.
    TScanner<std::int32_t> scanner(values, levels, 0, 0, bounds, from, to, cancel);
    return Search(scanner, start, direction, from, to, values);
  }
  const TStreamLevels<std::int16_t> levels =
      summarised ? summaries.FilterLevels(trace.Filter) : TStreamLevels<std::int16_t>{};
  // The value at n is the filter's output for sample n + shift; the blocks
  // hold it where the output reads no sample before the first.
  TScanner<std::int16_t> scanner(values, levels, values.Shift(), FilterOlderInputs(trace.Filter), bounds,
                                 from, to, cancel);
  return Search(scanner, start, direction, from, to, values);
}
