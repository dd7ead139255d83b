#include "engine/MeasureDifference.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "engine/ColumnRule.h"
#include "engine/DifferenceKernels.h"

namespace {

using sigmetra::kernels::DIFFERENCE_MARGIN;

constexpr std::uint32_t REACH = CMeasureDifference::REACH;
// A window holds MARGIN samples on either side of its run.
constexpr std::uint32_t MARGIN = CMeasureDifference::MARGIN;
static_assert(MARGIN == DIFFERENCE_MARGIN, "the loops' margin");
static_assert(REACH < MARGIN, "the reach inside the margin");

// The demo waveform laid out over two periods and the reach on both sides,
// so that a window at any phase covers at least one whole period.
constexpr std::uint32_t DEMO_LAID_OUT = 2 * DEMO_WAVE_LENGTH + 2 * MARGIN;
constexpr auto DEMO_LAID_OUT_TABLE = LaidOutDemoWave<DEMO_LAID_OUT>();

}  // namespace

CMeasureDifference::CMeasureDifference()
    : m_Difference(DIFFERENCE_RAW_TYPE_A),
      m_Demo(false),
      m_HasValue(0),
      m_Max(0),
      m_Min(0),
      m_LastMax(0),
      m_LastMin(0),
      m_Position(0),
      m_Size(0),
      m_Data(nullptr),
      m_pSummary(nullptr),
      m_DemoPeriodMin(0),
      m_DemoPeriodMax(0),
      m_Window{} {
  UpdateDemoPeriod();
}

void CMeasureDifference::SetBehavior(std::uint16_t flag) {
  m_Demo = flag != SOURCE_BUFFER;
  Seek(0);
}

void CMeasureDifference::SetSignalData(std::int32_t count, const std::int16_t* data) {
  const bool holds = count > 0 && data != nullptr;
  m_Size = holds ? static_cast<std::uint32_t>(count) : 0;
  m_Data = holds ? data : nullptr;
  m_pSummary = nullptr;
  Seek(0);
}

void CMeasureDifference::SetDifferenceSummary(const CDifferenceSummary* summary) {
  const bool fits = summary != nullptr && m_Data != nullptr && summary->Complete() &&
                    summary->Data() == m_Data && summary->Size() == m_Size;
  m_pSummary = fits ? summary : nullptr;
}

bool CMeasureDifference::SetDifference(std::uint16_t difference) {
  if (FindDifference(difference) == nullptr) {
    return false;
  }
  m_Difference = difference;
  UpdateDemoPeriod();
  Seek(0);
  return true;
}

void CMeasureDifference::Seek(std::uint64_t sample) {
  m_Position = sample;
  ResetMeasure();
}

void CMeasureDifference::ResetMeasure() {
  m_Max = 0;
  m_Min = 0;
  m_LastMax = 0;
  m_LastMin = 0;
  m_HasValue = 0;
}

void CMeasureDifference::Measure(std::uint16_t count) {
  std::uint32_t left = count;
  const std::int16_t* window = nullptr;
  if (left > 0 && m_HasValue == 0) {
    // The first value after a reset sets all four extremes.
    Window(1, window);
    m_Min = std::numeric_limits<std::int32_t>::max();
    m_Max = std::numeric_limits<std::int32_t>::min();
    Widen(window, 1, m_Min, m_Max);
    m_LastMin = m_Min;
    m_LastMax = m_Max;
    m_HasValue = 1;
    ++m_Position;
    --left;
  }
  while (left > 0) {
    if (m_Demo && m_Position >= REACH && left >= DEMO_WAVE_LENGTH) {
      // Past the signal's start the demo's differences repeat with its
      // period, and this column sees every one of them.
      m_Min = std::min(m_Min, m_DemoPeriodMin);
      m_Max = std::max(m_Max, m_DemoPeriodMax);
      m_Position += left;
      break;
    }
    const std::uint32_t taken = Window(left, window);
    if (m_pSummary != nullptr && !m_Demo && taken >= SUMMARY_MIN_COUNT && window != m_Window.data()) {
      WidenSummarised(window, taken);
    } else {
      Widen(window, taken, m_Min, m_Max);
    }
    m_Position += taken;
    left -= taken;
  }
}

void CMeasureDifference::GetDisplayData(T_DIFFERENCE_FOR_DISPLAY* out) {
  HandOutColumn(m_Min, m_Max, m_LastMin, m_LastMax, out);
}

std::uint32_t CMeasureDifference::Window(std::uint32_t count, const std::int16_t*& window) {
  const std::uint64_t s = m_Position;
  if (m_Demo && s >= MARGIN) {
    const auto phase = static_cast<std::uint32_t>((s - MARGIN) % DEMO_WAVE_LENGTH);
    window = DEMO_LAID_OUT_TABLE.data() + phase;
    return std::min(count, DEMO_LAID_OUT - 2 * MARGIN - phase);
  }
  if (!m_Demo && m_Size > 2 * MARGIN && s >= MARGIN) {
    const auto start = static_cast<std::uint32_t>((s - MARGIN) % m_Size);
    if (start + 2 * MARGIN < m_Size) {
      // Inside the buffer: read it in place.
      window = m_Data + start;
      return std::min(count, m_Size - 2 * MARGIN - start);
    }
  }
  // Across the signal's start or the buffer's end: lay the samples out,
  // zeros before the start, the buffer again after its end.
  const std::uint32_t taken = std::min(count, WINDOW_RUN);
  const std::uint32_t length = taken + 2 * MARGIN;
  std::uint32_t i = 0;
  for (; i < length && s + i < MARGIN; ++i) {
    m_Window[i] = 0;
  }
  if (m_Demo) {
    for (; i < length; ++i) {
      m_Window[i] = DEMO_WAVE_TABLE[(s + i - MARGIN) % DEMO_WAVE_LENGTH];
    }
  } else if (m_Size == 0) {
    for (; i < length; ++i) {
      m_Window[i] = 0;
    }
  } else if (i < length) {
    auto index = static_cast<std::uint32_t>((s + i - MARGIN) % m_Size);
    for (; i < length; ++i) {
      m_Window[i] = m_Data[index];
      index = index + 1 == m_Size ? 0 : index + 1;
    }
  }
  window = m_Window.data();
  return taken;
}

namespace {

// The loop of each row of DIFFERENCES, row by row.
using DifferenceKernel =
    sigmetra::kernels::DifferenceExtremesFunction sigmetra::kernels::DifferenceKernelSet::*;
constexpr DifferenceKernel DIFFERENCE_KERNELS[] = {
    &sigmetra::kernels::DifferenceKernelSet::rawTypeA,
    &sigmetra::kernels::DifferenceKernelSet::rawTypeB,
    &sigmetra::kernels::DifferenceKernelSet::typeATypeB,
};
static_assert(sizeof DIFFERENCE_KERNELS / sizeof DIFFERENCE_KERNELS[0] == DIFFERENCE_ROW_COUNT,
              "a loop for every difference");

}  // namespace

void CMeasureDifference::Widen(const std::int16_t* window, std::uint32_t count, std::int32_t& min,
                               std::int32_t& max) const {
  const sigmetra::kernels::DifferenceKernelSet& kernels = sigmetra::kernels::DifferenceKernels();
  (kernels.*DIFFERENCE_KERNELS[m_Difference])(window + MARGIN, count, min, max);
}

void CMeasureDifference::WidenSummarised(const std::int16_t* window, std::uint32_t count) {
  // window is x(first - MARGIN), in place in the buffer.
  const auto first = static_cast<std::uint32_t>(window + MARGIN - m_Data);
  std::uint32_t blockFirst = 0;
  std::uint32_t blockEnd = 0;
  m_pSummary->Extremes(m_Difference, first, first + count, m_Min, m_Max, blockFirst, blockEnd);
  if (blockFirst == blockEnd) {
    Widen(window, count, m_Min, m_Max);
    return;
  }
  Widen(window, blockFirst - first, m_Min, m_Max);
  Widen(window + (blockEnd - first), first + count - blockEnd, m_Min, m_Max);
}

void CMeasureDifference::UpdateDemoPeriod() {
  // One period of differences, from a phase whose reads all lie inside the
  // laid-out table.
  m_DemoPeriodMin = std::numeric_limits<std::int32_t>::max();
  m_DemoPeriodMax = std::numeric_limits<std::int32_t>::min();
  Widen(DEMO_LAID_OUT_TABLE.data(), DEMO_WAVE_LENGTH, m_DemoPeriodMin, m_DemoPeriodMax);
}
