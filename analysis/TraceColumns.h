#pragma once
// The columns a trace draws, for the window and `sigmetra columns` alike:
// for a view whose first column starts at sample first with resolution r,
// the measurement positioned as after `first` samples (source and filter
// history included, fresh extremes), then one Measure(r) and GetDisplayData
// per column. A filter trace is measured by the filter measurer, a
// difference trace by the difference measurer. With a filter trace's delay
// correction the first d measured columns (d the filter's delay, Delay())
// are not shown: DropDelay measures them away, so that the next column
// starts at sample first + d * r; the window measures and keeps them, as
// its column list does.
//
// The measurers hold the signal already (SetSignalData, with any summary
// lent): the loop only selects the source, the filter or difference and
// the position. The filter measurer is CMeasureSignal, or for a benchmark
// any class with its interface.

#include <cstdint>

#include "analysis/Trace.h"
#include "engine/MeasureDifference.h"
#include "engine/MeasureSignal.h"

// One column of any trace: a filter trace's carried, trimmed extremes or a
// difference trace's, Min <= Max.
struct TTraceColumn {
  std::int32_t Min = 0;
  std::int32_t Max = 0;
  friend bool operator==(const TTraceColumn& a, const TTraceColumn& b) {
    return a.Min == b.Min && a.Max == b.Max;
  }
};

template <typename FilterMeasurer>
class TTraceColumnsOf {
 public:
  // Selects the source (the demo sine or the buffer) and the trace on the
  // measurers, which this object then uses until it goes.
  TTraceColumnsOf(FilterMeasurer& measure, CMeasureDifference& difference, bool demo, const TTrace& trace)
      : m_Measure(measure), m_Difference(difference), m_IsDifference(trace.IsDifference()) {
    if (m_IsDifference) {
      m_Difference.SetBehavior(demo ? SOURCE_DEMO : SOURCE_BUFFER);
      m_Difference.SetDifference(trace.Difference);
      return;
    }
    m_Measure.SetBehavior(demo ? SOURCE_DEMO : SOURCE_BUFFER);
    m_Measure.SetFilter(trace.Filter);
    m_Delay = trace.CorrectDelay ? m_Measure.GetDelay() : 0;
  }
  // ... and positions the view at resolution r with its first column at
  // sample first (below 2^32).
  TTraceColumnsOf(FilterMeasurer& measure, CMeasureDifference& difference, bool demo, const TTrace& trace,
                  std::uint16_t resolution, std::uint64_t first)
      : TTraceColumnsOf(measure, difference, demo, trace) {
    Start(resolution, first);
  }
  TTraceColumnsOf(const TTraceColumnsOf&) = delete;
  TTraceColumnsOf& operator=(const TTraceColumnsOf&) = delete;
  // Stops the filter measurement, as a trace does after its last column.
  ~TTraceColumnsOf() {
    if (!m_IsDifference) m_Measure.Stop();
  }

  // The columns dropped for the delay correction.
  std::uint16_t Delay() const { return m_Delay; }
  // Positions the view: resolution r, its first column at sample first
  // (below 2^32).
  void Start(std::uint16_t resolution, std::uint64_t first) {
    m_Resolution = resolution;
    m_FirstSample = first;
    if (m_IsDifference)
      m_Difference.Seek(first);
    else if (first > 0)
      m_Measure.Seek(static_cast<std::uint32_t>(first));
  }
  // Measures the d columns that the delay correction does not show.
  void DropDelay() {
    for (std::uint16_t dropped = 0; dropped < m_Delay; ++dropped) Next();
  }
  // The first sample of the column Next hands out.
  std::uint64_t FirstSample() const { return m_FirstSample; }

  // Measures the next column.
  TTraceColumn Next() {
    m_FirstSample += m_Resolution;
    if (m_IsDifference) {
      T_DIFFERENCE_FOR_DISPLAY column;
      m_Difference.Measure(m_Resolution);
      m_Difference.GetDisplayData(&column);
      return TTraceColumn{column.Min, column.Max};
    }
    m_Measure.Measure(m_Resolution);
    m_Measure.GetDisplayData(&m_DisplayData);
    return TTraceColumn{m_DisplayData.Min, m_DisplayData.Max};
  }
  // A filter trace's last column as the filter measurer gave it.
  const T_DATASET_FOR_DISPLAY& DisplayData() const { return m_DisplayData; }

 private:
  FilterMeasurer& m_Measure;
  CMeasureDifference& m_Difference;
  bool m_IsDifference;
  std::uint16_t m_Resolution = 1;
  std::uint16_t m_Delay = 0;
  std::uint64_t m_FirstSample = 0;
  T_DATASET_FOR_DISPLAY m_DisplayData{};
};

using TTraceColumns = TTraceColumnsOf<CMeasureSignal>;
