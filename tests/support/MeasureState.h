#pragma once

// The complete state of a measuring object, its sources and filters
// included, for tests that compare two measuring objects (a fast path with
// the plain per-sample reference) or check what a caller left behind.
// MeasureStateOf reads a CMeasureSignal through the engine's one friend,
// MeasureStateReader; the reference of the engine tests fills the same
// record from its own members.

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "engine/MeasureSignal.h"

using MeasureHistoryA = std::array<std::int16_t, CHighCutFilterTypeA::RING_LENGTH>;
using MeasureHistoryB = std::array<std::int16_t, CHighCutFilterTypeB::RING_LENGTH>;

// Every field once, as FIELD(type, name): the record, its comparison and
// its description are all made from this list.
//   Source  SOURCE_BUFFER or SOURCE_DEMO, empty before the first SetBehavior
//   Filter  FILTER_TYPE_A or FILTER_TYPE_B, the filter the measuring object
//           holds selected (applied or not, see FilterOn); FILTER_NONE
//           before the first filter is selected
#define SIGMETRA_MEASURE_STATE_FIELDS(FIELD)  \
  FIELD(std::uint16_t, FilterOn)              \
  FIELD(std::uint16_t, HasValue)              \
  FIELD(std::int16_t, Value)                  \
  FIELD(std::int16_t, Max)                    \
  FIELD(std::int16_t, Min)                    \
  FIELD(std::int16_t, LastMax)                \
  FIELD(std::int16_t, LastMin)                \
  FIELD(std::uint16_t, Running)               \
  FIELD(std::optional<std::uint16_t>, Source) \
  FIELD(std::uint16_t, Filter)                \
  FIELD(std::uint32_t, SystemIndex)           \
  FIELD(std::uint32_t, SystemSize)            \
  FIELD(const std::int16_t*, SystemData)      \
  FIELD(std::uint16_t, DemoIndex)             \
  FIELD(MeasureHistoryA, HistoryA)            \
  FIELD(std::uint16_t, PositionA)             \
  FIELD(MeasureHistoryB, HistoryB)            \
  FIELD(std::uint16_t, PositionB)

struct MeasureState {
#define SIGMETRA_DECLARE_FIELD(type, name) type name{};
  SIGMETRA_MEASURE_STATE_FIELDS(SIGMETRA_DECLARE_FIELD)
#undef SIGMETRA_DECLARE_FIELD

  friend bool operator==(const MeasureState& a, const MeasureState& b) {
#define SIGMETRA_COMPARE_FIELD(type, name) &&a.name == b.name
    return true SIGMETRA_MEASURE_STATE_FIELDS(SIGMETRA_COMPARE_FIELD);
#undef SIGMETRA_COMPARE_FIELD
  }
  friend bool operator!=(const MeasureState& a, const MeasureState& b) { return !(a == b); }
};

namespace measure_state {

template <typename Value>
void Print(std::ostream& o, const Value& value) {
  o << value;
}
inline void Print(std::ostream& o, std::int16_t value) { o << static_cast<int>(value); }
inline void Print(std::ostream& o, const std::optional<std::uint16_t>& value) {
  if (value) {
    o << *value;
  } else {
    o << "none";
  }
}
template <std::size_t Length>
void Print(std::ostream& o, const std::array<std::int16_t, Length>& values) {
  for (std::size_t i = 0; i < Length; ++i) {
    o << (i == 0 ? "" : " ") << values[i];
  }
}

}  // namespace measure_state

// The whole record as one line, for failure messages.
inline std::string Describe(const MeasureState& s) {
  std::ostringstream o;
  const char* separator = "{";
#define SIGMETRA_DESCRIBE_FIELD(type, name) \
  o << separator << #name " ";              \
  measure_state::Print(o, s.name);          \
  separator = ", ";
  SIGMETRA_MEASURE_STATE_FIELDS(SIGMETRA_DESCRIBE_FIELD)
#undef SIGMETRA_DESCRIBE_FIELD
  o << "}";
  return o.str();
}

inline std::ostream& operator<<(std::ostream& o, const MeasureState& s) { return o << Describe(s); }

// Reads a CMeasureSignal's members; the engine names it as its friend.
struct MeasureStateReader {
  static MeasureState Of(const CMeasureSignal& m) {
    MeasureState s;
    s.FilterOn = m.m_FilterOn;
    s.HasValue = m.m_HasValue;
    s.Value = m.m_Value;
    s.Max = m.m_Max;
    s.Min = m.m_Min;
    s.LastMax = m.m_LastMax;
    s.LastMin = m.m_LastMin;
    s.Running = m.m_Running;
    if (m.m_pBehavior == &m.m_VirtualSystem) {
      s.Source = SOURCE_BUFFER;
    } else if (m.m_pBehavior == &m.m_VirtualDemo) {
      s.Source = SOURCE_DEMO;
    }
    if (m.m_pFilter == &std::get<CHighCutFilterTypeA>(m.m_Filters)) {
      s.Filter = FILTER_TYPE_A;
    } else if (m.m_pFilter == &std::get<CHighCutFilterTypeB>(m.m_Filters)) {
      s.Filter = FILTER_TYPE_B;
    } else {
      s.Filter = FILTER_NONE;
    }
    s.SystemIndex = m.m_VirtualSystem.Index();
    s.SystemSize = m.m_VirtualSystem.Size();
    s.SystemData = m.m_VirtualSystem.Data();
    s.DemoIndex = m.m_VirtualDemo.Index();
    s.HistoryA = std::get<CHighCutFilterTypeA>(m.m_Filters).History();
    s.PositionA = std::get<CHighCutFilterTypeA>(m.m_Filters).Position();
    s.HistoryB = std::get<CHighCutFilterTypeB>(m.m_Filters).History();
    s.PositionB = std::get<CHighCutFilterTypeB>(m.m_Filters).Position();
    return s;
  }
};

inline MeasureState MeasureStateOf(const CMeasureSignal& measure) { return MeasureStateReader::Of(measure); }
