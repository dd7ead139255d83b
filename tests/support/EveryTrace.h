#pragma once
// Every kind of trace the analysis measures, each filter with and without
// its delay corrected and each difference, and a name for each to trace a
// table's rows by.

#include <string>

#include "analysis/Trace.h"

inline const TTrace EVERY_TRACE[] = {
    TTrace::Filtered(FILTER_NONE),
    TTrace::Filtered(FILTER_TYPE_A),
    TTrace::Filtered(FILTER_TYPE_B),
    TTrace::Filtered(FILTER_TYPE_A, true),
    TTrace::Filtered(FILTER_TYPE_B, true),
    TTrace::OfDifference(DIFFERENCE_RAW_TYPE_A),
    TTrace::OfDifference(DIFFERENCE_RAW_TYPE_B),
    TTrace::OfDifference(DIFFERENCE_TYPE_A_TYPE_B),
};

inline std::string TraceName(const TTrace& trace) {
  return trace.IsDifference()
             ? DIFFERENCES[trace.Difference].Name
             : std::string(FILTERS[trace.Filter].Name) + (trace.CorrectDelay ? "+delay" : "");
}
