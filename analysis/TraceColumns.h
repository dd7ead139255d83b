#pragma once
// The columns one trace of the window draws, for a view at whole column k of
// resolution r: the measurement positioned as after k * r samples (source
// and filter history included, fresh extremes), then one Measure(r) and
// GetDisplayData per column; with delay correction the first d measured
// columns (d the filter's delay) are dropped, so the first column handed out
// starts at sample (k + d) * r.

#include <cstdint>

#include "analysis/TraceSignal.h"
#include "engine/MeasureSignal.h"

class TTraceColumns {
 public:
  // Selects the signal and filter on measure (which this object then uses
  // until it goes) and positions the view; k * r must lie below 2^32.
  TTraceColumns(CMeasureSignal& measure, const TTraceSignal& signal, std::uint16_t filter, bool correctDelay,
                std::uint16_t resolution, std::uint64_t offset);
  TTraceColumns(const TTraceColumns&) = delete;
  TTraceColumns& operator=(const TTraceColumns&) = delete;
  // Stops the measurement, as a trace does after its last column.
  ~TTraceColumns() { m_Measure.Stop(); }

  // The first sample of the column Next hands out.
  std::uint64_t FirstSample() const { return m_FirstSample; }
  // Measures the next column.
  T_DATASET_FOR_DISPLAY Next();

 private:
  CMeasureSignal& m_Measure;
  std::uint16_t m_Resolution;
  std::uint64_t m_FirstSample;
};
