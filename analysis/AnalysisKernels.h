#pragma once
// The loops under the analysis: filtered values of a run of samples and the
// summary of a run of values. Compiled for vectorisation, in a portable and
// an AVX2 variant chosen at the first call (engine/KernelVariants.h); both
// give the results of the plain per-sample arithmetic bit for bit.

#include <cstddef>
#include <cstdint>

#include "engine/KernelVariants.h"

namespace sigmetra::analysis {

// The longest run SummariseRun takes: its 16-bit sums cannot leave 32 bits.
constexpr std::size_t SUMMARY_RUN = 32768;

// What SummariseRun finds in values[0 .. count): the extremes, the sum and
// the sum of squares.
struct TRunSummary {
  std::int16_t Min;
  std::int16_t Max;
  std::int64_t Sum;
  std::uint64_t SumOfSquares;
};

// out[i] = the output of filter (a selector whose row in FILTERS has
// weights; std::invalid_argument for any other) whose
// newest input is in[i], for i in [0, count): the weighted sum of in[i - k]
// divided by the weight total with truncation toward zero. Reads in[-OLDER
// .. count).
void FilterRun(std::uint16_t filter, const std::int16_t* in, std::size_t count, std::int16_t* out);

// The summary of values[0 .. count), 1 <= count <= SUMMARY_RUN.
TRunSummary SummariseRun(const std::int16_t* values, std::size_t count);

// One variant of the loops above that have variants.
struct TAnalysisKernelSet {
  void (*FilterRun)(std::uint16_t filter, const std::int16_t* in, std::size_t count, std::int16_t* out);
  TRunSummary (*SummariseRun)(const std::int16_t* values, std::size_t count);
};

// The variants: portable, and AVX2 where this build has it. FilterRun and
// SummariseRun call the chosen one.
const kernels::CKernelFamily<TAnalysisKernelSet>& AnalysisKernelVariants();

// The index of the first value equal to value in values[0 .. count); count
// when there is none.
std::size_t FirstIndexOf(const std::int16_t* values, std::size_t count, std::int16_t value);

}  // namespace sigmetra::analysis
