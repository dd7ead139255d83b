#pragma once

// The difference traces, each listed once: its selector, its two operands
// (filter selectors, the trace is the first less the second), its caption
// and its colour. CMeasureDifference and the window go through these rows;
// a selector without a row is an error.

#include <cstddef>
#include <cstdint>

#include "engine/FilterTable.h"

// Selectors of CMeasureDifference::SetDifference. Each is its row's index
// in DIFFERENCES.
constexpr std::uint16_t DIFFERENCE_RAW_TYPE_A = 0;
constexpr std::uint16_t DIFFERENCE_RAW_TYPE_B = 1;
constexpr std::uint16_t DIFFERENCE_TYPE_A_TYPE_B = 2;

struct TDifferenceRow {
  std::uint16_t Selector;
  std::uint16_t Minuend;     // filter selector of the signal the other is taken from
  std::uint16_t Subtrahend;  // filter selector of the signal taken away
  // On the command line (--difference), matched without regard to case.
  const char* Name;
  // As the View menu shows it (with U+2212 MINUS SIGN).
  const char* Caption;
  // The trace's colour, 0x00BBGGRR as the window's colours are coded.
  std::uint32_t Color;
};

inline constexpr TDifferenceRow DIFFERENCES[] = {
    {DIFFERENCE_RAW_TYPE_A, FILTER_NONE, FILTER_TYPE_A, "raw-A", "Raw \u2212 Type A", 0xFF00FF},  // fuchsia
    {DIFFERENCE_RAW_TYPE_B, FILTER_NONE, FILTER_TYPE_B, "raw-B", "Raw \u2212 Type B", 0xFFFF00},  // aqua
    {DIFFERENCE_TYPE_A_TYPE_B, FILTER_TYPE_A, FILTER_TYPE_B, "A-B", "Type A \u2212 Type B",
     0x00FFFF},  // yellow
};
constexpr std::size_t DIFFERENCE_ROW_COUNT = sizeof DIFFERENCES / sizeof DIFFERENCES[0];

namespace difference_table {

constexpr bool RowsInOrder() {
  for (std::size_t k = 0; k < DIFFERENCE_ROW_COUNT; ++k) {
    const TDifferenceRow& row = DIFFERENCES[k];
    // Selectors, not row pointers, are compared: a sanitizer's checks make a
    // comparison of addresses no constant expression.
    if (row.Selector != k || row.Minuend >= FILTER_COUNT || row.Subtrahend >= FILTER_COUNT ||
        row.Minuend == row.Subtrahend) {
      return false;
    }
  }
  return true;
}
static_assert(RowsInOrder(), "each selector is its row's index; two different filters per row");

}  // namespace difference_table

// The row of selector, or nullptr for a selector without one.
constexpr const TDifferenceRow* FindDifference(std::uint16_t selector) {
  return selector < DIFFERENCE_ROW_COUNT ? &DIFFERENCES[selector] : nullptr;
}
