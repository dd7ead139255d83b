#pragma once

// Difference traces: sample by sample the difference of two of the signals
// that the window draws (the input, its Type A output and its Type B
// output), with each filter's output lined up with the input sample it
// belongs to, and reduced to display columns by the rule of CMeasureSignal.
//
// A filter's output lags its input by the filter's delay, so the output that
// belongs to input sample s is the one the filter gives for input s + delay.
// With x(j) the signal's sample j (0 before the first sample, as the empty
// filter sees it; the demo and a buffer repeat without end), the output of a
// filter for input n is trunc(sum over k of w(k) * x(n - k) / divisor), the
// filter's own arithmetic, and the differences at sample s are
//
//   Raw - Type A     x(s) - A(s + 3)
//   Raw - Type B     x(s) - B(s + 5)
//   Type A - Type B  A(s + 3) - B(s + 5)
//
// in 32-bit integers: a difference of two samples spans -65535 ... 65535,
// more than a sample holds. Each difference reads the signal from s - 5 to
// s + 5 and nothing else, so it is formed straight from the borrowed buffer
// or the demo table, with no copy of the signal and no filter state: the
// view can start anywhere at no cost.
//
// Columns follow CMeasureSignal's Measure and GetDisplayData exactly: the
// extremes carry over from column to column, the first value after a reset
// stands in for the previous column, and a column that grew above (below)
// the previous one starts one above its top (ends one below its bottom).
//
// Calling order: SetBehavior (and SetSignalData for the buffer),
// SetDifference, optionally Seek, then per column Measure and
// GetDisplayData. Allocates nothing and reports no errors.

#include <array>
#include <cstdint>

#include "engine/DifferenceSummary.h"
#include "engine/DifferenceTable.h"
#include "engine/MeasureSignal.h"

// One column of a difference trace; Min <= Max.
struct T_DIFFERENCE_FOR_DISPLAY {
  std::int32_t Min;
  std::int32_t Max;
};

class CMeasureDifference {
 public:
  // How far a difference reads the signal on either side of its sample:
  // the longer filter's delay, which is also how far back the output that
  // belongs to the sample reads.
  static constexpr std::uint32_t REACH = CHighCutFilterTypeB::Design::DELAY;
  // Samples a window holds on either side of the samples it is for.
  static constexpr std::uint32_t MARGIN = REACH + 1;

  CMeasureDifference();
  CMeasureDifference(const CMeasureDifference&) = delete;
  CMeasureDifference& operator=(const CMeasureDifference&) = delete;

  // The signal: SOURCE_BUFFER selects the buffer, any other value the demo
  // waveform. Back to sample 0 with the measurement reset.
  void SetBehavior(std::uint16_t flag);
  // The buffer, borrowed: count samples at data, replayed cyclically. A
  // buffer without samples (count <= 0 or no data) gives a signal of zeros,
  // as the buffer source does. Back to sample 0 with the measurement reset.
  void SetSignalData(std::int32_t count, const std::int16_t* data);
  // The difference of the selector's row in DIFFERENCES; back to sample 0
  // with the measurement reset. A selector without a row changes nothing
  // and returns false.
  bool SetDifference(std::uint16_t difference);
  // Lends a complete summary of the buffer's differences (nullptr takes it
  // back), kept only while it summarises exactly the buffer held, until the
  // next SetSignalData. Columns of SUMMARY_MIN_COUNT samples or more then
  // cost about count / BLOCK_LENGTH steps and two blocks, with the same
  // results.
  void SetDifferenceSummary(const CDifferenceSummary* summary);
  // Shortest Measure count that a lent summary answers.
  static constexpr std::uint32_t SUMMARY_MIN_COUNT = 4 * CDifferenceSummary::BLOCK_LENGTH;
  // The next Measure starts at the difference of sample `sample`, with the
  // measurement reset.
  void Seek(std::uint64_t sample);
  // Takes the differences of the next count samples into the running
  // extremes; 0 takes none.
  void Measure(std::uint16_t count);
  // Hands out the current column, trimmed against the previous one.
  void GetDisplayData(T_DIFFERENCE_FOR_DISPLAY* out);
  // Clears the running and last extremes and the first-value mark.
  void ResetMeasure();

  // The sample whose difference the next Measure takes first.
  std::uint64_t Position() const { return m_Position; }

 private:
  // Points at x(s - MARGIN) for s = m_Position, with x(s - MARGIN) ... x(s +
  // MARGIN + taken - 1) readable there, and returns taken: at least 1, at
  // most `count`.
  std::uint32_t Window(std::uint32_t count, const std::int16_t*& window);
  // The differences of `count` samples from the window into min and max.
  void Widen(const std::int16_t* window, std::uint32_t count, std::int32_t& min, std::int32_t& max) const;
  // The same for a window in place in the buffer, its whole blocks from the
  // summary.
  void WidenSummarised(const std::int16_t* window, std::uint32_t count);
  // Extremes of the demo's differences over one period, for columns that
  // see a whole period.
  void UpdateDemoPeriod();

  std::uint16_t m_Difference;
  bool m_Demo;
  std::uint16_t m_HasValue;
  std::int32_t m_Max;
  std::int32_t m_Min;
  std::int32_t m_LastMax;
  std::int32_t m_LastMin;
  std::uint64_t m_Position;
  std::uint32_t m_Size;                  // samples in the buffer, 0 for none
  const std::int16_t* m_Data;            // the caller's buffer
  const CDifferenceSummary* m_pSummary;  // the caller's summary of it, or nullptr
  std::int32_t m_DemoPeriodMin;
  std::int32_t m_DemoPeriodMax;
  // Where a window crosses the buffer's start or end or the signal's start,
  // the samples are laid out here: a run of WINDOW_RUN differences.
  static constexpr std::uint32_t WINDOW_RUN = 256;
  std::array<std::int16_t, WINDOW_RUN + 2 * MARGIN> m_Window;
};
