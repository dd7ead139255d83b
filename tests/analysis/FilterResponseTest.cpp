// The filters' magnitude response against the transfer function summed
// directly from the weights, and its marks against what they mean.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <stdexcept>
#include <vector>

#include "analysis/AnalysisKernels.h"
#include "analysis/FilterResponse.h"
#include "analysis/TraceSignal.h"
#include "engine/MeasureSignal.h"

namespace {

// |sum_k w_k e^(-2 pi i f k)| / sum_k w_k over the weights as they are, with
// no use of their symmetry.
template <std::size_t N>
double DirectGain(const std::array<std::int16_t, N>& weights, double f) {
  std::complex<double> sum = 0;
  double total = 0;
  for (std::size_t k = 0; k < N; ++k) {
    sum += static_cast<double>(weights[k]) * std::polar(1.0, -2.0 * M_PI * f * static_cast<double>(k));
    total += weights[k];
  }
  return std::abs(sum) / total;
}

double DirectGain(std::uint16_t filter, double f) {
  return filter == FILTER_TYPE_A ? DirectGain(HIGH_CUT_TYPE_A_WEIGHTS, f)
                                 : DirectGain(HIGH_CUT_TYPE_B_WEIGHTS, f);
}

TEST(FilterResponse, GainIsTheTransferFunctionOfTheWeights) {
  for (std::uint16_t filter : {FILTER_TYPE_A, FILTER_TYPE_B}) {
    SCOPED_TRACE(filter);
    for (std::uint64_t i = 0; i <= 1000; ++i) {
      const double f = static_cast<double>(i) / 2000.0;
      EXPECT_NEAR(FilterGainAt(filter, i, 2000), DirectGain(filter, f), 1e-12) << f;
      EXPECT_NEAR(FilterGain(filter, f), DirectGain(filter, f), 1e-12) << f;
    }
    EXPECT_EQ(FilterGainAt(filter, 0, 128), 1.0);
  }
  // Type A at half the sample rate: |1 - 4 + 4 - 6 + 4 - 4 + 1| / 24.
  EXPECT_EQ(FilterGainAt(FILTER_TYPE_A, 64, 128), 4.0 / 24.0);
  EXPECT_EQ(FilterGainAt(FILTER_TYPE_B, 64, 128), 0.0);
}

// Type B's amplitude is 1 + sin(11 pi f) / sin(pi f), zero at 1/10, 1/6,
// 3/10, 1/3 and 1/2; Type A's is 8c^3 + 16c^2 + 2c - 2 in c = cos(2 pi f),
// zero at c = -1/2 (f = 1/3) and c = (-3 + sqrt(17)) / 4.
TEST(FilterResponse, MarksTheZerosAndTheMinus3DecibelPoint) {
  struct Row {
    std::uint16_t filter;
    std::vector<double> zeros;
  };
  const Row rows[] = {
      {FILTER_TYPE_A, {std::acos((-3.0 + std::sqrt(17.0)) / 4.0) / (2.0 * M_PI), 1.0 / 3.0}},
      {FILTER_TYPE_B, {0.1, 1.0 / 6.0, 0.3, 1.0 / 3.0, 0.5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.filter);
    const TFilterResponseMarks marks = FilterResponseMarks(row.filter);
    ASSERT_EQ(marks.Zeros.size(), row.zeros.size());
    for (std::size_t i = 0; i < row.zeros.size(); ++i) EXPECT_NEAR(marks.Zeros[i], row.zeros[i], 1e-12);
    // The gain falls to -3 dB at the mark and not before it.
    EXPECT_NEAR(GainDecibels(DirectGain(row.filter, marks.CutOff)), -3.0, 1e-9);
    for (double f = 0; f < marks.CutOff - 1e-9; f += marks.CutOff / 1000) {
      ASSERT_GT(GainDecibels(DirectGain(row.filter, f)), -3.0) << f;
    }
  }
}

TEST(FilterResponse, LinesGiveSixDigitsAndTwoForTheDecibels) {
  EXPECT_EQ(FilterResponseLine(0.0, 1.0), "0.000000 1.000000 0.00\n");
  EXPECT_EQ(FilterResponseLine(0.5, 4.0 / 24.0), "0.500000 0.166667 -15.56\n");
  EXPECT_EQ(FilterResponseLine(0.5, 0.0), "0.500000 0.000000 -inf\n");
  EXPECT_EQ(GainDecibels(0.0), -INFINITY);
}

}  // namespace

namespace {

// A selector without weights is refused by each analysis that needs them,
// instead of being taken for some filter.
TEST(FilterResponse, ASelectorWithoutWeightsIsRefused) {
  struct Row {
    const char* name;
    std::uint16_t filter;
  };
  const Row rows[] = {
      {"None", FILTER_NONE}, {"PastTheTable", static_cast<std::uint16_t>(FILTER_COUNT)}, {"Max", 65535}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_THROW(FilterGain(row.filter, 0.25), std::invalid_argument);
    std::int16_t in[16] = {};
    std::int16_t out[4] = {};
    EXPECT_THROW(sigmetra::analysis::FilterRun(row.filter, in + 12, 4, out), std::invalid_argument);
  }
  EXPECT_THROW(FilterDelay(static_cast<std::uint16_t>(FILTER_COUNT)), std::invalid_argument);
  EXPECT_EQ(FilterDelay(FILTER_NONE), 0);
}

}  // namespace
