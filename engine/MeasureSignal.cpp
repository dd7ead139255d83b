#include "engine/MeasureSignal.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace {

// A source that repeats its material every `period` samples makes the
// outputs repeat as well. Within one call, every output from the filter's
// OLDER-th on depends only on where in the period its input lies, so once
// OLDER + period samples are taken every output to come has been seen; and
// once the ring is full of the call's own samples, a whole number of
// periods that is also a whole number of rings leaves the source, the ring,
// its position and the latest output as they were. Returns the count that
// has the same effect as `count`, without such repeats.
template <typename Filter>
std::uint32_t CountWithoutRepeats(std::uint32_t count, std::uint32_t period) {
  if (period == 0) {
    return count;
  }
  const std::uint64_t settled = std::max<std::uint64_t>(Filter::RING_LENGTH, Filter::OLDER + period);
  std::uint64_t repeat = period;
  while (repeat % Filter::RING_LENGTH != 0) {
    repeat += period;  // at most RING_LENGTH steps: the ring length is a power of two
  }
  if (count < settled + repeat) {
    return count;
  }
  return static_cast<std::uint32_t>(settled + (count - settled) % repeat);
}

}  // namespace

CMeasureSignal::CMeasureSignal()
    : m_FilterOn(0),
      m_HasValue(0),
      m_Value(0),
      m_Max(0),
      m_Min(0),
      m_LastMax(0),
      m_LastMin(0),
      m_Running(1),
      m_pBehavior(nullptr),
      m_pFilter(nullptr) {
  ResetMeasure();
  m_FilterOn = 0;
}

void CMeasureSignal::SetBehavior(std::uint16_t flag) {
  if (flag == SOURCE_BUFFER) {
    m_pBehavior = &m_VirtualSystem;
  } else {
    m_pBehavior = &m_VirtualDemo;
  }
  ResetMeasure();
  m_pBehavior->Reset();
}

void CMeasureSignal::SetFilter(std::uint16_t type) {
  m_FilterOn = 0;
  ForEachFilter([this, type](std::uint16_t selector, CHighCutFilter& filter) {
    if (type == selector) {
      m_pFilter = &filter;
      m_pFilter->Reset();
      m_FilterOn = 1;
    }
  });
  ResetMeasure();
}

void CMeasureSignal::SetSignalData(std::int32_t count, const std::int16_t* data) {
  if (m_pBehavior == nullptr) {
    return;
  }
  m_pBehavior->SetSignalData(count, data);
}

std::uint16_t CMeasureSignal::GetDelay() const {
  if (m_FilterOn == 1) {
    return m_pFilter->GetDelay();
  }
  return 0;
}

void CMeasureSignal::Stop() { m_Running = 0; }

void CMeasureSignal::ResetMeasure() {
  m_Max = 0;
  m_Min = 0;
  m_LastMax = 0;
  m_LastMin = 0;
  m_Running = 1;
  m_HasValue = 0;
}

// Of the samples before `sample` only the newest ring length leave a trace:
// the ring keeps them and m_Value is the output of the last (unfiltered,
// only the last sample leaves one). So the source starts that many samples
// earlier, the empty ring at the position the skipped samples would have
// left it, and only those samples go through.
void CMeasureSignal::Seek(std::uint32_t sample) {
  WithSource([&](auto& source) {
    WithAppliedFilter([&](auto& filter) {
      using Filter = std::remove_reference_t<decltype(filter)>;
      const std::uint32_t kept = std::min<std::uint32_t>(sample, Filter::RING_LENGTH);
      source.Seek(sample - kept);
      filter.ResetAt(sample - kept);
      for (std::uint32_t i = 0; i < kept; ++i) {
        m_Value = filter.Filter(source.GetSignal());
      }
    });
    ResetMeasure();
  });
}

void CMeasureSignal::MeasureCounted(std::uint16_t count) {
  WithSource([&](auto& source) {
    WithAppliedFilter([&](auto& filter) {
      if (count == 0) {
        MeasureUntilStop(source, filter);
      } else if (count >= FAST_PATH_MIN_COUNT && source.HasSamples()) {
        MeasureSpans(source, filter, count);
      } else {
        MeasureEachSample(source, filter, count);
      }
    });
  });
}

// No limit: only Stop, from a second thread, ends the run, so m_Running is
// read anew after every sample.
template <typename Source, typename Filter>
void CMeasureSignal::MeasureUntilStop(Source& source, Filter& filter) {
  m_Running = 1;
  do {
    TakeOneSample(source, filter);
  } while (*static_cast<volatile const std::uint16_t*>(&m_Running) != 0);
}

// A counted run: nothing can call Stop meanwhile (one thread), so the latest
// value and the extremes stay in locals and go back once.
template <typename Source, typename Filter>
void CMeasureSignal::MeasureEachSample(Source& source, Filter& filter, std::uint32_t count) {
  m_Running = 1;
  if (m_HasValue == 0) {
    TakeOneSample(source, filter);
    --count;
  }
  std::int16_t value = m_Value;
  std::int16_t max = m_Max;
  std::int16_t min = m_Min;
  for (; count != 0; --count) {
    value = filter.Filter(source.GetSignal());
    max = value > max ? value : max;
    min = value < min ? value : min;
  }
  m_Value = value;
  m_Max = max;
  m_Min = min;
  m_Running = 0;
}

// Same effect as MeasureEachSample on a source with samples: contiguous
// spans of source samples go through the block form of the filter, a
// repeating source takes no more samples than it takes to see every output
// and end where `count` samples end, and a source with a summary answers a
// long column from it.
template <typename Source, typename Filter>
void CMeasureSignal::MeasureSpans(Source& source, Filter& filter, std::uint32_t count) {
  m_Running = 1;
  std::uint32_t left = CountWithoutRepeats<Filter>(count, source.Period());
  if (m_HasValue == 0) {
    // The first sample sets all four extremes.
    TakeOneSample(source, filter);
    --left;
  }
  const CSignalSummary* summary = source.Summary();
  if (summary != nullptr && left >= SUMMARY_MIN_COUNT) {
    // The filter's history may be anything: the first OLDER samples go
    // through it, after which it holds the source's own samples and the
    // outputs are those of the summarised stream.
    TakeSpans(source, filter, Filter::OLDER);
    TakeSummarised(source, filter, *summary, left - Filter::OLDER);
  } else {
    TakeSpans(source, filter, left);
  }
  m_Running = 0;
}

template <typename Source, typename Filter>
void CMeasureSignal::TakeSpans(Source& source, Filter& filter, std::uint32_t count) {
  while (count > 0) {
    const std::int16_t* span = nullptr;
    const std::uint32_t taken = source.TakeSpan(count, span);
    m_Value = filter.FilterSpan(span, taken, m_Min, m_Max, source.ReadableBefore(span));
    count -= taken;
  }
}

// count >= RING_LENGTH samples whose outputs are the summary's stream: their
// extremes from the summary; then the source, the ring, its position and
// the latest output left as count samples leave them. Only the last
// RING_LENGTH samples leave a trace there, so the empty ring is placed where
// the others would have left it and only those go through.
template <typename Source, typename Filter>
void CMeasureSignal::TakeSummarised(Source& source, Filter& filter, const CSignalSummary& summary,
                                    std::uint32_t count) {
  constexpr std::uint32_t ring = Filter::RING_LENGTH;
  const std::uint32_t first = source.Index();
  summary.Extremes<Filter>(first, count, m_Min, m_Max);
  source.Seek(first + (count - ring));
  filter.ResetAt(filter.Position() + (count - ring));
  for (std::uint32_t i = 0; i < ring; ++i) {
    m_Value = filter.Filter(source.GetSignal());
  }
}
