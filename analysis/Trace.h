#pragma once
// What a trace is, for every layer: a filter trace (the signal through one
// of FILTERS, optionally with the filter's delay taken out) or a difference
// trace (a row of DIFFERENCES: one filter's delay-corrected values less
// another's). The window's traces, the statistics, the export and the
// command line all describe a trace with this one value.

#include <cstdint>
#include <string>

#include "engine/DifferenceTable.h"
#include "engine/FilterTable.h"

struct TTrace {
  enum class TKind : std::uint8_t { Filter, Difference };

  TKind Kind = TKind::Filter;
  std::uint16_t Filter = FILTER_NONE;  // a filter trace's FILTERS selector
  bool CorrectDelay = false;           // a filter trace's delay correction
  std::uint16_t Difference = 0;        // a difference trace's DIFFERENCES selector

  static constexpr TTrace Filtered(std::uint16_t filter, bool correctDelay = false) {
    return TTrace{TKind::Filter, filter, correctDelay, 0};
  }
  static constexpr TTrace OfDifference(std::uint16_t difference) {
    return TTrace{TKind::Difference, FILTER_NONE, false, difference};
  }
  constexpr bool IsDifference() const { return Kind == TKind::Difference; }

  friend constexpr bool operator==(const TTrace& a, const TTrace& b) {
    if (a.Kind != b.Kind) return false;
    return a.IsDifference() ? a.Difference == b.Difference
                            : a.Filter == b.Filter && a.CorrectDelay == b.CorrectDelay;
  }
  friend constexpr bool operator!=(const TTrace& a, const TTrace& b) { return !(a == b); }
};

// The trace's caption as the window and the command line name it: the
// filter's ("None", "Type A", "Type B") or the difference's
// ("Raw \u2212 Type A", ...); std::invalid_argument for a selector without
// a row.
std::string TraceCaption(const TTrace& trace);
