#pragma once
// The search for an excursion: a run of a trace's values (TTraceValues, the
// values `sigmetra stats` measures) that lie outside a band. Whole blocks
// whose range lies within the band are skipped through the exact summaries
// (TExactSummaries), so a search over two billion samples costs a few
// tens of milliseconds at most; the samples the blocks do not cover, the
// first of the signal (where the values' filters start empty) and those
// near the end of the values, are read as they are. Without summaries the
// same results come from the samples.

#include <atomic>
#include <cstdint>

#include "analysis/ExactSummaries.h"
#include "analysis/TraceValues.h"

// The band: a value is outside when it lies below Below (when HasBelow) or
// above Above (when HasAbove).
struct TExcursionBounds {
  bool HasBelow = false;
  std::int32_t Below = 0;
  bool HasAbove = false;
  std::int32_t Above = 0;

  bool Outside(std::int32_t value) const {
    return (HasBelow && value < Below) || (HasAbove && value > Above);
  }
};

enum class TSearchDirection : std::uint8_t { Forward, Backward };

// What a search found: the run of consecutive outside values First ...
// Last within the searched range, the sample At the search stopped on (the
// first outside value at or after the start searching forward, the last
// before it searching backward), and the run's value farthest outside the
// band (of two as far, the lower). Nothing Found when no value of the range
// lies outside in that direction, or when the search was Cancelled.
struct TExcursion {
  bool Found = false;
  bool Cancelled = false;
  std::uint64_t First = 0;
  std::uint64_t Last = 0;
  std::uint64_t At = 0;
  std::int32_t Extreme = 0;
};

// Searches the values of samples from ... to - 1 (to is cut to
// values.Length()): Forward, for the first outside value at or after
// start; Backward, for the last before start. The run around it is cut to
// the range, so a run found after another, from its Last + 1 on, is the
// next one. A set cancel (looked at between blocks) ends the search with
// Cancelled. Allocates nothing; may run on any thread while the summaries
// and the signal stay unchanged.
TExcursion FindExcursion(const TTraceValues& values, const TExactSummaries& summaries,
                         const TExcursionBounds& bounds, std::uint64_t start, TSearchDirection direction,
                         std::uint64_t from = 0, std::uint64_t to = UINT64_MAX,
                         const std::atomic<bool>* cancel = nullptr);
