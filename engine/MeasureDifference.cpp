#include "engine/MeasureDifference.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "engine/SampleKernels.h"

namespace {

using TypeA = CHighCutFilterTypeA::Design;
using TypeB = CHighCutFilterTypeB::Design;
static_assert(TypeB::DELAY >= TypeA::DELAY, "Type B reaches furthest");
static_assert(TypeA::OLDER == 2 * TypeA::DELAY && TypeB::OLDER == 2 * TypeB::DELAY,
              "an output reads as far back from its own input as it lags");

constexpr std::uint32_t REACH = CMeasureDifference::REACH;

// The differences are never divided one by one. A filter's output is
// trunc(S / D) for its weighted sum S and divisor D, and for a sample x
//
//   x - trunc(S / D) = floor(K / D),  K = D * x - S + (S >= 0 ? D - 1 : 0),
//
// (for S >= 0 the truncation is a floor and x - floor(S / D) = ceil((D * x
// - S) / D); for S < 0 it is a ceiling and x - ceil(S / D) = floor((D * x -
// S) / D)). A floor division by a positive D never decreases, so the
// extremes of the differences are the floor quotients of the extremes of K:
// one division per run instead of one per sample. Likewise Type A - Type B
// is floor(K / 24) with K = S_A + (S_A < 0 ? 23 : 0) - 24 * B, B the Type B
// output, which takes the one division per sample that is left.
//
// Each Key reads the window at x[0] = x(s), that is x(s - REACH) ...
// x(s + REACH); the output that belongs to x(s) is the filter's for input
// s + delay.
template <const auto& Weights>
inline std::int32_t LinedUpSum(const std::int16_t* x) {
  return sigmetra::kernels::WeightedSum<Weights>(x + CHighCutFilterDesign<Weights>::DELAY);
}

// Raw minus the output of the filter with these weights.
template <const auto& Weights>
struct RawMinus {
  static constexpr std::int32_t DIVISOR = CHighCutFilterDesign<Weights>::DIVISOR;
  static std::int32_t Key(const std::int16_t* x) {
    const std::int32_t sum = LinedUpSum<Weights>(x);
    return DIVISOR * x[0] - sum + (sum >= 0 ? DIVISOR - 1 : 0);
  }
};

struct TypeAMinusTypeB {
  static constexpr std::int32_t DIVISOR = TypeA::DIVISOR;
  static std::int32_t Key(const std::int16_t* x) {
    const std::int32_t sumA = LinedUpSum<HIGH_CUT_TYPE_A_WEIGHTS>(x);
    const std::int32_t outputB = LinedUpSum<HIGH_CUT_TYPE_B_WEIGHTS>(x) / TypeB::DIVISOR;
    return sumA + (sumA < 0 ? DIVISOR - 1 : 0) - DIVISOR * outputB;
  }
};

// Division that rounds toward minus infinity, by a positive divisor.
constexpr std::int32_t FloorDivide(std::int32_t key, std::int32_t divisor) {
  return key / divisor - (key % divisor < 0 ? 1 : 0);
}

// Lowers min and raises max to the extremes of the differences at
// window[REACH] ... window[REACH + count - 1]. The loop over the keys is
// written as selections over locals, so that the compiler turns it into
// vectors; each variant is also compiled for AVX2 and chosen at the first
// call where the processor has it.
template <typename Difference>
inline __attribute__((always_inline)) void WidenDifferences(const std::int16_t* window, std::uint32_t count,
                                                            std::int32_t& min, std::int32_t& max) {
  std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
  std::int32_t highest = std::numeric_limits<std::int32_t>::min();
  const std::int16_t* x = window + REACH;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int32_t key = Difference::Key(x + i);
    lowest = key < lowest ? key : lowest;
    highest = key > highest ? key : highest;
  }
  min = std::min(min, FloorDivide(lowest, Difference::DIVISOR));
  max = std::max(max, FloorDivide(highest, Difference::DIVISOR));
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SIGMETRA_DIFFERENCE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SIGMETRA_DIFFERENCE_CLONES
#endif

SIGMETRA_DIFFERENCE_CLONES void WidenRawTypeA(const std::int16_t* window, std::uint32_t count,
                                              std::int32_t& min, std::int32_t& max) {
  WidenDifferences<RawMinus<HIGH_CUT_TYPE_A_WEIGHTS>>(window, count, min, max);
}
SIGMETRA_DIFFERENCE_CLONES void WidenRawTypeB(const std::int16_t* window, std::uint32_t count,
                                              std::int32_t& min, std::int32_t& max) {
  WidenDifferences<RawMinus<HIGH_CUT_TYPE_B_WEIGHTS>>(window, count, min, max);
}
SIGMETRA_DIFFERENCE_CLONES void WidenTypeATypeB(const std::int16_t* window, std::uint32_t count,
                                                std::int32_t& min, std::int32_t& max) {
  WidenDifferences<TypeAMinusTypeB>(window, count, min, max);
}

// The demo waveform laid out over two periods and the reach on both sides,
// so that a window at any phase covers at least one whole period.
constexpr std::uint32_t DEMO_LAID_OUT = 2 * DEMO_WAVE_LENGTH + 2 * REACH;
constexpr std::array<std::int16_t, DEMO_LAID_OUT> DEMO_LAID_OUT_TABLE = [] {
  std::array<std::int16_t, DEMO_LAID_OUT> table{};
  for (std::uint32_t i = 0; i < DEMO_LAID_OUT; ++i) {
    table[i] = DEMO_WAVE_TABLE[i % DEMO_WAVE_LENGTH];
  }
  return table;
}();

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
  Seek(0);
}

void CMeasureDifference::SetDifference(std::uint16_t difference) {
  m_Difference = difference == DIFFERENCE_RAW_TYPE_A || difference == DIFFERENCE_RAW_TYPE_B
                     ? difference
                     : DIFFERENCE_TYPE_A_TYPE_B;
  UpdateDemoPeriod();
  Seek(0);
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
    Widen(window, taken, m_Min, m_Max);
    m_Position += taken;
    left -= taken;
  }
}

void CMeasureDifference::GetDisplayData(T_DIFFERENCE_FOR_DISPLAY* out) {
  if (m_LastMax < m_Max && m_LastMax > m_Min) {
    m_Min = m_LastMax + 1;
  } else if (m_LastMin > m_Min && m_LastMin < m_Max) {
    m_Max = m_LastMin - 1;
  }
  out->Max = m_Max;
  out->Min = m_Min;
  m_LastMax = m_Max;
  m_LastMin = m_Min;
}

std::uint32_t CMeasureDifference::Window(std::uint32_t count, const std::int16_t*& window) {
  const std::uint64_t s = m_Position;
  if (m_Demo && s >= REACH) {
    const auto phase = static_cast<std::uint32_t>((s - REACH) % DEMO_WAVE_LENGTH);
    window = DEMO_LAID_OUT_TABLE.data() + phase;
    return std::min(count, DEMO_LAID_OUT - 2 * REACH - phase);
  }
  if (!m_Demo && m_Size > 2 * REACH && s >= REACH) {
    const auto start = static_cast<std::uint32_t>((s - REACH) % m_Size);
    if (start + 2 * REACH < m_Size) {
      // Inside the buffer: read it in place.
      window = m_Data + start;
      return std::min(count, m_Size - 2 * REACH - start);
    }
  }
  // Across the signal's start or the buffer's end: lay the samples out,
  // zeros before the start, the buffer again after its end.
  const std::uint32_t taken = std::min(count, WINDOW_RUN);
  const std::uint32_t length = taken + 2 * REACH;
  std::uint32_t i = 0;
  for (; i < length && s + i < REACH; ++i) {
    m_Window[i] = 0;
  }
  if (m_Demo) {
    for (; i < length; ++i) {
      m_Window[i] = DEMO_WAVE_TABLE[(s + i - REACH) % DEMO_WAVE_LENGTH];
    }
  } else if (m_Size == 0) {
    for (; i < length; ++i) {
      m_Window[i] = 0;
    }
  } else if (i < length) {
    auto index = static_cast<std::uint32_t>((s + i - REACH) % m_Size);
    for (; i < length; ++i) {
      m_Window[i] = m_Data[index];
      index = index + 1 == m_Size ? 0 : index + 1;
    }
  }
  window = m_Window.data();
  return taken;
}

void CMeasureDifference::Widen(const std::int16_t* window, std::uint32_t count, std::int32_t& min,
                               std::int32_t& max) const {
  switch (m_Difference) {
    case DIFFERENCE_RAW_TYPE_A:
      WidenRawTypeA(window, count, min, max);
      break;
    case DIFFERENCE_RAW_TYPE_B:
      WidenRawTypeB(window, count, min, max);
      break;
    default:
      WidenTypeATypeB(window, count, min, max);
      break;
  }
}

void CMeasureDifference::UpdateDemoPeriod() {
  // One period of differences, from a phase whose reads all lie inside the
  // laid-out table.
  m_DemoPeriodMin = std::numeric_limits<std::int32_t>::max();
  m_DemoPeriodMax = std::numeric_limits<std::int32_t>::min();
  Widen(DEMO_LAID_OUT_TABLE.data(), DEMO_WAVE_LENGTH, m_DemoPeriodMin, m_DemoPeriodMax);
}
