/*
 * Sets the measurement up at the view's first column, then hands out one column per call, moving
 * m_FirstSample on in step with it.
 */
#include "analysis/TraceColumns.h"

TTraceColumns::TTraceColumns(CMeasureSignal& measure, const TTraceSignal& signal, std::uint16_t filter,
                             bool correctDelay, std::uint16_t resolution, std::uint64_t offset)
    : m_Measure(measure), m_Resolution(resolution), m_FirstSample(offset * resolution) {
  if (signal.Demo) {
    m_Measure.SetBehavior(SOURCE_DEMO);
  } else {
    m_Measure.SetBehavior(SOURCE_BUFFER);
    m_Measure.SetSignalData(static_cast<std::int32_t>(signal.Length), signal.Data);
  }
  m_Measure.SetFilter(filter);
  const std::uint16_t delay = correctDelay ? m_Measure.GetDelay() : 0;
  if (m_FirstSample > 0) m_Measure.Seek(static_cast<std::uint32_t>(m_FirstSample));
  // Dropping goes through Next so that m_FirstSample moves too: offset 2, resolution 10 and delay
  // 3 start the view at sample 50.
  for (std::uint16_t dropped = 0; dropped < delay; ++dropped) Next();
}

T_DATASET_FOR_DISPLAY TTraceColumns::Next() {
  T_DATASET_FOR_DISPLAY column;
  m_Measure.Measure(m_Resolution);
  m_Measure.GetDisplayData(&column);
  m_FirstSample += m_Resolution;
  return column;
}
