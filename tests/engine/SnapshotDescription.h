/*
 * Writes a snapshot's scalar fields, then its A and B histories, into one labelled string.
 */
#pragma once

// A measuring object's complete state as one line, for failure messages of
// the differential tests.

#include <sstream>
#include <string>

#include "engine/MeasureSignal.h"

inline std::string Describe(const T_MEASURE_SNAPSHOT& s) {
  std::ostringstream o;
  o << "{FilterOn " << s.FilterOn << ", HasValue " << s.HasValue << ", Value " << s.Value << ", Max " << s.Max
    << ", Min " << s.Min << ", LastMax " << s.LastMax << ", LastMin " << s.LastMin << ", Running "
    << s.Running << ", source " << s.SelectedSource << ", filter " << s.SelectedFilter << ", system index "
    << s.SystemIndex << " of " << s.SystemSize << ", demo index " << s.DemoIndex << ", A at " << s.PositionA
    << ":";
  // Values print in stored order, not rearranged by PositionA, so the printed position is needed
  // to tell apart states whose arrays match.
  for (auto h : s.HistoryA) {
    o << ' ' << h;
  }
  o << ", B at " << s.PositionB << ":";
  for (auto h : s.HistoryB) {
    // The leading space makes values 3 and 5 print as ": 3 5", with nothing trailing.
    o << ' ' << h;
  }
  o << "}";
  return o.str();
}
