#pragma once
// The search for an excursion by a plain scan of every value, for the tests
// and the fuzz target of FindExcursion.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "analysis/ExcursionSearch.h"

namespace excursion_reference {

// Every value of the trace, as `sigmetra stats` measures them.
inline std::vector<std::int32_t> AllValues(const TTraceValues& values) {
  std::vector<std::int32_t> all(values.Length());
  if (!all.empty()) values.Read(0, all.size(), all.data());
  return all;
}

inline std::int64_t Distance(const TExcursionBounds& bounds, std::int32_t v) {
  const std::int64_t low = bounds.HasBelow ? bounds.Below : -(std::int64_t{1} << 40);
  const std::int64_t high = bounds.HasAbove ? bounds.Above : std::int64_t{1} << 40;
  return std::max(low - v, v - high);
}

// FindExcursion by a scan of all, the values of the whole trace.
inline TExcursion Find(const std::vector<std::int32_t>& all, const TExcursionBounds& bounds,
                       std::uint64_t start, TSearchDirection direction, std::uint64_t from,
                       std::uint64_t to) {
  TExcursion found;
  to = std::min<std::uint64_t>(to, all.size());
  if (from >= to) return found;
  std::uint64_t at = to;
  if (direction == TSearchDirection::Forward) {
    for (std::uint64_t n = std::max(start, from); n < to; ++n) {
      if (bounds.Outside(all[n])) {
        at = n;
        break;
      }
    }
  } else {
    for (std::uint64_t n = std::min(start, to); n-- > from;) {
      if (bounds.Outside(all[n])) {
        at = n;
        break;
      }
    }
  }
  if (at == to) return found;
  found.Found = true;
  found.At = at;
  found.First = at;
  while (found.First > from && bounds.Outside(all[found.First - 1])) --found.First;
  found.Last = at;
  while (found.Last + 1 < to && bounds.Outside(all[found.Last + 1])) ++found.Last;
  found.Extreme = all[at];
  for (std::uint64_t n = found.First; n <= found.Last; ++n) {
    const std::int64_t d = Distance(bounds, all[n]), e = Distance(bounds, found.Extreme);
    if (d > e || (d == e && all[n] < found.Extreme)) found.Extreme = all[n];
  }
  return found;
}

inline bool Same(const TExcursion& a, const TExcursion& b) {
  if (a.Found != b.Found || a.Cancelled != b.Cancelled) return false;
  return !a.Found || (a.First == b.First && a.Last == b.Last && a.At == b.At && a.Extreme == b.Extreme);
}

}  // namespace excursion_reference
