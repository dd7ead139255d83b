#pragma once

// The signal engine's entry point: the one header a program includes.

#include <cstdint>

#include "engine/BehaviorOnSystem.h"
#include "engine/HighCutFilter.h"

// Selectors of SetBehavior: the source to measure. Any value other than
// SOURCE_BUFFER selects the demo source.
constexpr std::uint16_t SOURCE_BUFFER = 0;
constexpr std::uint16_t SOURCE_DEMO = 1;

// Selectors of SetFilter: the filter to apply (in the window, the tags of the
// filter setting frames). Any value other than FILTER_TYPE_A and
// FILTER_TYPE_B applies no filter.
constexpr std::uint16_t FILTER_NONE = 0;
constexpr std::uint16_t FILTER_TYPE_A = 1;
constexpr std::uint16_t FILTER_TYPE_B = 2;

// One display column. Every column the engine hands out has Min <= Max.
struct T_DATASET_FOR_DISPLAY {
  std::int16_t Min;
  std::int16_t Max;
};

// Pulls samples from the selected source through the selected filter, keeps
// their running minimum and maximum and reduces them to display columns.
// Owns one instance of every source and filter; borrows the sample buffer it
// is given. Allocates nothing, reports no errors, used from one thread.
//
// Calling order: SetBehavior first (before it, Measure and SetSignalData do
// nothing), then SetFilter, then per column Measure and GetDisplayData, and
// Stop after the last column.
class CMeasureSignal {
 public:
  // Shortest Measure count that goes through the block-wise fast path;
  // shorter counts take the per-sample loop, where blocks would not pay.
  static constexpr std::uint16_t FAST_PATH_MIN_COUNT = 16;

  CMeasureSignal();
  CMeasureSignal(const CMeasureSignal&) = delete;
  CMeasureSignal& operator=(const CMeasureSignal&) = delete;

  // Selects the source (SOURCE_BUFFER or SOURCE_DEMO); resets the
  // measurement and the selected source (not the filter).
  void SetBehavior(std::uint16_t flag);
  // Applies FILTER_TYPE_A or FILTER_TYPE_B (resetting that filter), or no
  // filter (FILTER_NONE); resets the measurement (not the source).
  void SetFilter(std::uint16_t type);
  // Passes the buffer to the current source; the demo source ignores it.
  void SetSignalData(std::int32_t count, const std::int16_t* data);
  // Takes count samples (at least one); 0 means until Stop, which only a
  // second thread could call, so a single-threaded caller passes >= 1.
  void Measure(std::uint16_t count) {
    // The one place where the path is chosen (inline, so that a column
    // of one sample costs no more than the per-sample loop itself). A
    // count of 0 stays on the per-sample loop, which alone watches for
    // Stop.
    if (count >= FAST_PATH_MIN_COUNT && FastPathApplies()) {
      MeasureBlocks(count);
    } else if (m_pBehavior != nullptr) {
      MeasurePerSample(count);
    }
  }
  // Hands out the current column, trimmed against the previous one.
  void GetDisplayData(T_DATASET_FOR_DISPLAY* out);
  // Delay in samples of the applied filter, 0 when none is applied.
  std::uint16_t GetDelay() const;
  // Makes a Measure in progress return after its current sample.
  void Stop();
  // Clears the running and last extremes and the first-sample mark.
  void ResetMeasure();
  // Positions the measurement at sample `sample` of the current source, as
  // if the source were reset (as SetBehavior does), the applied filter, if
  // any, reset (as SetFilter does), `sample` samples taken through them as
  // Measure takes them, and then ResetMeasure called. Afterwards the source
  // stands where `sample` samples from its start leave it (cyclic: the demo
  // modulo its period, a buffer modulo its size; a buffer source without
  // samples stays at 0), the applied filter holds the last inputs of those
  // samples (zeros where fewer were given) at the matching ring position,
  // m_Value is the last of them after filtering (unchanged for 0), and the
  // extremes are fresh. A filter that is not applied is not touched. Costs
  // about one filter ring of steps whatever `sample` is. Does nothing
  // before SetBehavior.
  void Seek(std::uint32_t sample);

 private:
  // Tests read the complete state through this one friend, defined with
  // them; the engine itself never uses it.
  friend struct MeasureStateReader;

  void MeasurePerSample(std::uint16_t count);
  template <typename Source>
  void MeasureEachSample(Source& source, std::uint16_t count);
  template <typename Source>
  void TakeOneSample(Source& source);
  void MeasureBlocks(std::uint16_t count);
  template <typename Source>
  void SeekSource(Source& source, std::uint32_t sample);
  template <typename Source, typename Filter>
  void SeekFiltered(Source& source, Filter& filter, std::uint32_t sample);
  // A source is selected and has samples to hand out in spans.
  bool FastPathApplies() const {
    return m_pBehavior == &m_VirtualDemo || (m_pBehavior == &m_VirtualSystem && m_VirtualSystem.Size() > 0);
  }

  std::uint16_t m_FilterOn;
  std::uint16_t m_HasValue;
  std::int16_t m_Value;
  std::int16_t m_Max;
  std::int16_t m_Min;
  std::int16_t m_LastMax;
  std::int16_t m_LastMin;
  std::uint16_t m_Running;
  CBehaviorOnSystem* m_pBehavior;
  CHighCutFilter* m_pFilter;
  CBehaviorOnVirtualSystem m_VirtualSystem;
  CBehaviorOnVirtualDemo m_VirtualDemo;
  CHighCutFilterTypeA m_FilterTypeA;
  CHighCutFilterTypeB m_FilterTypeB;
};
