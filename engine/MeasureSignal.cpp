#include "engine/MeasureSignal.h"

#include <algorithm>

#include "engine/ColumnRule.h"
#include "engine/SampleKernels.h"

namespace {

// The demo waveform repeats every DEMO_WAVE_LENGTH samples and each filter
// ring is at most 16 entries long, so after DEMO_REPEAT = 80 samples the
// demo index, the ring position and (once the ring holds demo samples only)
// the ring are back where they were. Once a call has taken DEMO_SETTLED
// samples, enough to fill the ring, the longest filter window and one
// period beyond it, every output to come has already been seen in it.
constexpr std::uint32_t DEMO_REPEAT = 80;
constexpr std::uint32_t DEMO_SETTLED = 40;
static_assert(DEMO_REPEAT % DEMO_WAVE_LENGTH == 0, "whole demo periods");
static_assert(DEMO_REPEAT % CHighCutFilterTypeA::RING_LENGTH == 0, "whole Type A rings");
static_assert(DEMO_REPEAT % CHighCutFilterTypeB::RING_LENGTH == 0, "whole Type B rings");
static_assert(DEMO_SETTLED >= CHighCutFilterTypeB::RING_LENGTH, "ring filled");
static_assert(DEMO_SETTLED >= CHighCutFilterTypeB::Design::TAPS + DEMO_WAVE_LENGTH,
              "every output phase seen");
static_assert(CHighCutFilterTypeB::Design::TAPS >= CHighCutFilterTypeA::Design::TAPS, "Type B the longest");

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
  m_FilterOn = 1;
  if (type == FILTER_TYPE_A) {
    m_pFilter = &m_FilterTypeA;
    m_pFilter->Reset();
  } else if (type == FILTER_TYPE_B) {
    m_pFilter = &m_FilterTypeB;
    m_pFilter->Reset();
  } else {
    m_FilterOn = 0;
  }
  ResetMeasure();
}

void CMeasureSignal::SetSignalData(std::int32_t count, const std::int16_t* data) {
  if (m_pBehavior == nullptr) {
    return;
  }
  m_pBehavior->SetSignalData(count, data);
}

void CMeasureSignal::GetDisplayData(T_DATASET_FOR_DISPLAY* out) {
  HandOutColumn(m_Min, m_Max, m_LastMin, m_LastMax, out);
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

void CMeasureSignal::Seek(std::uint32_t sample) {
  if (m_pBehavior == &m_VirtualDemo) {
    SeekSource(m_VirtualDemo, sample);
  } else if (m_pBehavior == &m_VirtualSystem) {
    SeekSource(m_VirtualSystem, sample);
  } else {
    return;
  }
  ResetMeasure();
}

template <typename Source>
void CMeasureSignal::SeekSource(Source& source, std::uint32_t sample) {
  if (m_FilterOn == 1) {
    if (m_pFilter == &m_FilterTypeA) {
      SeekFiltered(source, m_FilterTypeA, sample);
    } else {
      SeekFiltered(source, m_FilterTypeB, sample);
    }
  } else {
    // Unfiltered, only the last sample leaves a trace (in m_Value).
    const std::uint32_t kept = std::min<std::uint32_t>(sample, 1);
    source.Seek(sample - kept);
    if (kept != 0) {
      m_Value = source.GetSignal();
    }
  }
}

// Of the samples before `sample` only the newest ring length leave a trace:
// the ring keeps them and m_Value is the output of the last. So the source
// starts that many samples earlier, the empty ring at the position the
// skipped samples would have left it, and only those samples go through.
template <typename Source, typename Filter>
void CMeasureSignal::SeekFiltered(Source& source, Filter& filter, std::uint32_t sample) {
  const std::uint32_t kept = std::min<std::uint32_t>(sample, Filter::RING_LENGTH);
  source.Seek(sample - kept);
  filter.ResetAt(sample - kept);
  for (std::uint32_t i = 0; i < kept; ++i) {
    m_Value = filter.Filter(source.GetSignal());
  }
}

// The plain path: the per-sample loop, one source call and at most one
// filter call per sample; the only path that watches for Stop. The source is
// called through its concrete class, which lets the compiler inline it.
void CMeasureSignal::MeasurePerSample(std::uint16_t count) {
  if (m_pBehavior == &m_VirtualDemo) {
    MeasureEachSample(m_VirtualDemo, count);
  } else {
    MeasureEachSample(m_VirtualSystem, count);
  }
}

template <typename Source>
void CMeasureSignal::MeasureEachSample(Source& source, std::uint16_t count) {
  m_Running = 1;
  if (count == 0) {
    // No limit: only Stop ends the run, so watch m_Running after every
    // sample.
    do {
      TakeOneSample(source);
    } while (m_Running != 0);
    return;
  }
  // A counted run: nothing can call Stop meanwhile (one thread), so the
  // latest value and the extremes stay in locals, which the filter call
  // cannot be assumed to leave alone in the members, and go back once.
  if (m_HasValue == 0) {
    TakeOneSample(source);
    --count;
  }
  std::int16_t value = m_Value;
  std::int16_t max = m_Max;
  std::int16_t min = m_Min;
  for (; count != 0; --count) {
    value = source.GetSignal();
    if (m_FilterOn == 1) {
      value = m_pFilter->Filter(value);
    }
    // Written as selections, which compile without branches: the
    // comparisons follow the signal and would often mispredict.
    max = value > max ? value : max;
    min = value < min ? value : min;
  }
  m_Value = value;
  m_Max = max;
  m_Min = min;
  m_Running = 0;
}

template <typename Source>
void CMeasureSignal::TakeOneSample(Source& source) {
  m_Value = source.GetSignal();
  if (m_FilterOn == 1) {
    m_Value = m_pFilter->Filter(m_Value);
  }
  if (m_HasValue == 0) {
    // The first sample after a reset stands in for the previous column.
    m_Max = m_Value;
    m_Min = m_Value;
    m_LastMin = m_Value;
    m_LastMax = m_Value;
    m_HasValue = 1;
  } else {
    m_Max = m_Value > m_Max ? m_Value : m_Max;
    m_Min = m_Value < m_Min ? m_Value : m_Min;
  }
}

// Same effect as MeasurePerSample(count) for 1 <= count, on a source with
// samples: contiguous spans of source samples go through the block form of
// the filter or straight into one min/max pass. Nothing can call Stop
// meanwhile (one thread), so the call always ends with m_Running cleared
// after the last counted sample.
void CMeasureSignal::MeasureBlocks(std::uint16_t count) {
  m_Running = 1;
  std::uint32_t left = count;
  if (m_HasValue == 0) {
    // The first sample sets all four extremes: leave it to the plain path.
    MeasurePerSample(1);
    --left;
  }
  const bool demo = m_pBehavior == &m_VirtualDemo;
  while (left > 0) {
    if (demo && count - left >= DEMO_SETTLED) {
      // Every further DEMO_REPEAT samples would give outputs already
      // seen and end in the state they started from: skip them.
      left %= DEMO_REPEAT;
      if (left == 0) {
        break;
      }
    }
    const std::int16_t* span = nullptr;
    // A long demo call takes just enough to settle, then skips.
    const std::uint32_t limit = demo && left > DEMO_SETTLED + DEMO_REPEAT ? DEMO_SETTLED : left;
    const std::uint32_t taken =
        demo ? m_VirtualDemo.TakeSpan(limit, span) : m_VirtualSystem.TakeSpan(limit, span);
    if (m_FilterOn == 1) {
      const std::uint32_t readableBefore = demo ? CBehaviorOnVirtualDemo::READABLE_BEFORE_SPAN
                                                : static_cast<std::uint32_t>(span - m_VirtualSystem.Data());
      m_Value = m_pFilter == &m_FilterTypeA
                    ? m_FilterTypeA.FilterSpan(span, taken, m_Min, m_Max, readableBefore)
                    : m_FilterTypeB.FilterSpan(span, taken, m_Min, m_Max, readableBefore);
    } else {
      if (demo && taken >= DEMO_WAVE_LENGTH) {
        // A whole period holds every value the demo has.
        m_Min = std::min(m_Min, DEMO_WAVE_MIN);
        m_Max = std::max(m_Max, DEMO_WAVE_MAX);
      } else {
        sigmetra::kernels::Kernels().widenExtremes(span, taken, m_Min, m_Max);
      }
      m_Value = span[taken - 1];
    }
    left -= taken;
  }
  m_Running = 0;
}
