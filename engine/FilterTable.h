#pragma once

// The filters, each listed once: its selector, its name on sigmetra's command
// line, its caption, its weights and its delay (FILTERS), and its class
// (FilterClasses, row by row). Every place that decides what a selector
// means goes through these rows; a selector without a row is an error.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/HighCutFilter.h"

// Selectors of SetFilter: the filter to apply (in the window, the tags of the
// filter setting frames). Each is its row's index in FILTERS.
constexpr std::uint16_t FILTER_NONE = 0;
constexpr std::uint16_t FILTER_TYPE_A = 1;
constexpr std::uint16_t FILTER_TYPE_B = 2;

struct TFilterRow {
  std::uint16_t Selector;
  // On the command line (--filter), matched without regard to case.
  const char* Name;
  // The trace's caption, as the filter setting frame shows it.
  const char* Caption;
  // The filter's own part of the caption, as the response window labels it.
  const char* Label;
  // Newest input first; nullptr and 0 taps for no filter.
  const std::int16_t* Weights;
  std::uint32_t Taps;
  // Output lag in samples, and older inputs each output reads.
  std::uint16_t Delay;
  std::uint32_t Older;
};

namespace filter_table {

template <typename Class>
constexpr TFilterRow Row(std::uint16_t selector, const char* name, const char* caption, const char* label) {
  if constexpr (std::is_same_v<Class, CUnfiltered>) {
    return TFilterRow{selector, name, caption, label, nullptr, 0, 0, 0};
  } else {
    using Design = typename Class::Design;
    return TFilterRow{selector,     name,          caption,      label, Design::WEIGHTS.data(),
                      Design::TAPS, Design::DELAY, Design::OLDER};
  }
}

}  // namespace filter_table

// The class of each row of FILTERS, in the same order. CMeasureSignal owns
// one instance of each.
using FilterClasses = std::tuple<CUnfiltered, CHighCutFilterTypeA, CHighCutFilterTypeB>;

inline constexpr TFilterRow FILTERS[] = {
    filter_table::Row<CUnfiltered>(FILTER_NONE, "none", "FilterType : None", "None"),
    filter_table::Row<CHighCutFilterTypeA>(FILTER_TYPE_A, "A", "FilterType : Type A", "Type A"),
    filter_table::Row<CHighCutFilterTypeB>(FILTER_TYPE_B, "B", "FilterType : Type B", "Type B"),
};
constexpr std::size_t FILTER_COUNT = sizeof FILTERS / sizeof FILTERS[0];

namespace filter_table {

constexpr bool RowsInOrder() {
  for (std::size_t k = 0; k < FILTER_COUNT; ++k) {
    const std::string_view caption = FILTERS[k].Caption;
    const std::string_view label = FILTERS[k].Label;
    if (FILTERS[k].Selector != k || caption.size() < label.size() ||
        caption.substr(caption.size() - label.size()) != label) {
      return false;
    }
  }
  return true;
}
static_assert(std::tuple_size_v<FilterClasses> == FILTER_COUNT, "a class for every row");
static_assert(RowsInOrder(), "each selector is its row's index; each caption ends with its label");

template <std::size_t K, typename Class>
constexpr bool RowMatchesClass() {
  return FILTERS[K].Older == Class::OLDER && std::is_same_v<Class, CUnfiltered> == (FILTERS[K].Taps == 0);
}
template <std::size_t... K>
constexpr bool RowsMatchClasses(std::index_sequence<K...>) {
  return (RowMatchesClass<K, std::tuple_element_t<K, FilterClasses>>() && ...);
}
static_assert(RowsMatchClasses(std::make_index_sequence<FILTER_COUNT>{}), "rows taken from their classes");

// The row index of Class; a class without a row does not compile.
template <typename Class, std::size_t K = 0>
constexpr std::size_t IndexOf() {
  static_assert(K < FILTER_COUNT, "a filter class with a row in FILTERS");
  if constexpr (std::is_same_v<Class, std::tuple_element_t<K, FilterClasses>>) {
    return K;
  } else {
    return IndexOf<Class, K + 1>();
  }
}

template <typename Visit, std::size_t... K>
constexpr void ForEach(Visit& visit, std::index_sequence<K...>) {
  (visit(std::integral_constant<std::size_t, K>{}), ...);
}

}  // namespace filter_table

// The row of selector, or nullptr for a selector without one.
constexpr const TFilterRow* FindFilter(std::uint16_t selector) {
  return selector < FILTER_COUNT ? &FILTERS[selector] : nullptr;
}

// The row index of a filter class (also its selector).
template <typename Class>
constexpr std::size_t FILTER_INDEX_OF = filter_table::IndexOf<Class>();

// Calls visit(std::integral_constant<std::size_t, K>) for each row K, in
// order; std::tuple_element_t<K, FilterClasses> is its class.
template <typename Visit>
constexpr void ForEachFilterRow(Visit&& visit) {
  filter_table::ForEach(visit, std::make_index_sequence<FILTER_COUNT>{});
}
