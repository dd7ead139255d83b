#pragma once

// The signal engine's entry point: the one header a program includes.

#include <cstdint>
#include <limits>

#include "engine/BehaviorOnSystem.h"
#include "engine/ColumnRule.h"
#include "engine/FilterTable.h"
#include "engine/HighCutFilter.h"

// Selectors of SetBehavior: the source to measure. Any value other than
// SOURCE_BUFFER selects the demo source.
constexpr std::uint16_t SOURCE_BUFFER = 0;
constexpr std::uint16_t SOURCE_DEMO = 1;

// The largest count Measure takes for a column, and so the largest
// resolution (samples per column) of the window and of `sigmetra`: Measure
// takes a 16-bit count (a wider value would be cut to its low 16 bits) and
// never ends for 0, so a resolution runs from 1 to the largest 16-bit count.
constexpr std::uint16_t MAX_RESOLUTION = std::numeric_limits<std::uint16_t>::max();

// The sample period in milliseconds that the programs tell time in: a delay
// of GetDelay() samples is GetDelay() * SAMPLE_PERIOD_MS ms, and a frequency
// of f cycles per sample is f * 1000 / SAMPLE_PERIOD_MS Hz.
constexpr int SAMPLE_PERIOD_MS = 10;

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
  // Shortest Measure count that a lent summary answers.
  static constexpr std::uint16_t SUMMARY_MIN_COUNT = 1024;

  CMeasureSignal();
  CMeasureSignal(const CMeasureSignal&) = delete;
  CMeasureSignal& operator=(const CMeasureSignal&) = delete;

  // Selects the source (SOURCE_BUFFER or SOURCE_DEMO); resets the
  // measurement and the selected source (not the filter).
  void SetBehavior(std::uint16_t flag);
  // Applies the filter of the selector's row in FILTERS (resetting it), or
  // no filter for FILTER_NONE and for a selector without a row; resets the
  // measurement (not the source).
  void SetFilter(std::uint16_t type);
  // Passes the buffer to the current source; the demo source ignores it.
  void SetSignalData(std::int32_t count, const std::int16_t* data);
  // Lends the current source a complete summary of the buffer it holds
  // (nullptr takes it back); the demo source ignores it, and the buffer
  // source keeps it only while it summarises exactly its buffer, until the
  // next SetSignalData. Long columns then cost about count / BLOCK_LENGTH
  // steps instead of count, with the same results.
  void SetSignalSummary(const CSignalSummary* summary) {
    WithSource([summary](auto& source) { source.SetSignalSummary(summary); });
  }
  // Takes count samples (at least one); 0 means until Stop, which only a
  // second thread could call, so a single-threaded caller passes >= 1.
  void Measure(std::uint16_t count) {
    if (count == 1) {
      // A column of one sample, the finest resolution: inline, so that the
      // call costs little beyond the sample itself.
      WithSource([&](auto& source) {
        WithAppliedFilter([&](auto& filter) { TakeOneSample(source, filter); });
        m_Running = 0;
      });
    } else {
      MeasureCounted(count);
    }
  }
  // Hands out the current column, trimmed against the previous one.
  void GetDisplayData(T_DATASET_FOR_DISPLAY* out) {
    // In the coding of the rule that suits the source's signal; before a
    // source is selected, in that of the buffer's.
    if (m_pBehavior == &m_VirtualDemo) {
      HandOut<CBehaviorOnVirtualDemo::COLUMN_CODING>(out);
    } else {
      HandOut<CBehaviorOnVirtualSystem::COLUMN_CODING>(out);
    }
  }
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

  // Calls visit with the selected source as its own class (nothing before
  // SetBehavior), so that the loops can inline its calls.
  template <typename Visit>
  void WithSource(Visit&& visit) {
    if (m_pBehavior == &m_VirtualSystem) {
      visit(m_VirtualSystem);
    } else if (m_pBehavior == &m_VirtualDemo) {
      visit(m_VirtualDemo);
    }
  }
  // The filters that SetFilter selects, each with its selector: the rows of
  // FILTERS that have a filter, which selecting and measuring both go
  // through.
  template <typename Visit>
  void ForEachFilter(Visit&& visit) {
    ForEachFilterRow([this, &visit](auto row) {
      auto& filter = std::get<decltype(row)::value>(m_Filters);
      if constexpr (std::is_base_of_v<CHighCutFilter, std::remove_reference_t<decltype(filter)>>) {
        visit(FILTERS[row].Selector, filter);
      }
    });
  }
  // Calls visit with the applied filter as its own class, or with
  // CUnfiltered while no filter is applied.
  template <typename Visit>
  void WithAppliedFilter(Visit&& visit) {
    if (m_FilterOn != 1) {
      CUnfiltered unfiltered;
      visit(unfiltered);
      return;
    }
    ForEachFilter([this, &visit](std::uint16_t, auto& filter) {
      if (m_pFilter == &filter) {
        visit(filter);
      }
    });
  }

  // One sample through the filter into the extremes.
  template <typename Source, typename Filter>
  void TakeOneSample(Source& source, Filter& filter) {
    // The members are read before the sample is taken: the filter's stores
    // into its ring could otherwise make the compiler read them again.
    const std::uint16_t hasValue = m_HasValue;
    const std::int16_t max = m_Max;
    const std::int16_t min = m_Min;
    const std::int16_t value = filter.Filter(source.GetSignal());
    m_Value = value;
    if (hasValue == 0) {
      // The first sample after a reset stands in for the previous column.
      m_Max = value;
      m_Min = value;
      m_LastMin = value;
      m_LastMax = value;
      m_HasValue = 1;
    } else {
      // Selections, which compile without branches: the comparisons follow
      // the signal and would often mispredict.
      m_Max = value > max ? value : max;
      m_Min = value < min ? value : min;
    }
  }
  // GetDisplayData in one coding of the rule.
  template <ColumnCoding Coding>
  void HandOut(T_DATASET_FOR_DISPLAY* out) {
    // Through locals, every member written back whether trimmed or not, so
    // that the selections need no branch around a store.
    std::int16_t min = m_Min, max = m_Max, lastMin = m_LastMin, lastMax = m_LastMax;
    HandOutColumn<Coding>(min, max, lastMin, lastMax, out);
    m_Min = min;
    m_Max = max;
#if defined(__GNUC__)
    // Keeps the compiler from packing the four 16-bit stores into one
    // 64-bit store built by shifts, which would put several more steps on
    // the way from one column to the next.
    asm("" : "+m"(m_Min), "+m"(m_Max));
#endif
    m_LastMin = lastMin;
    m_LastMax = lastMax;
  }
  // Measure for every count but 1.
  void MeasureCounted(std::uint16_t count);
  template <typename Source, typename Filter>
  void MeasureUntilStop(Source& source, Filter& filter);
  template <typename Source, typename Filter>
  void MeasureEachSample(Source& source, Filter& filter, std::uint32_t count);
  template <typename Source, typename Filter>
  void MeasureSpans(Source& source, Filter& filter, std::uint32_t count);
  template <typename Source, typename Filter>
  void TakeSpans(Source& source, Filter& filter, std::uint32_t count);
  template <typename Source, typename Filter>
  void TakeSummarised(Source& source, Filter& filter, const CSignalSummary& summary, std::uint32_t count);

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
  FilterClasses m_Filters;  // one of every filter class, row by row
};
