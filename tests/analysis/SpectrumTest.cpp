// The spectrum of a trace against Welch's average computed here from its
// definition: the trace's values from the plain per-sample measuring object
// of the engine's tests, a direct DFT in long double of each Hann-windowed
// segment, and the mean of |X[k]|^2.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "ReferenceMeasureSignal.h"
#include "analysis/Spectrum.h"
#include "analysis/SpectrumTransform_p.h"
#include "tests/support/RandomSamples.h"

namespace {

// The outputs of filter for every sample of samples, one Measure(1) of the
// reference each.
std::vector<std::int32_t> FilterOutputs(const std::vector<std::int16_t>& samples, std::uint16_t filter) {
  // The source, the data and the filter are set before the first Measure, and each Measure(1) then
  // moves on by one sample. The outputs include the first ones, where the filter's history is
  // still filling.
  reference::MeasureSignal measure;
  measure.SetBehavior(SOURCE_BUFFER);
  measure.SetSignalData(static_cast<std::int32_t>(samples.size()), samples.data());
  measure.SetFilter(filter);
  std::vector<std::int32_t> outputs(samples.size());
  for (std::int32_t& output : outputs) {
    measure.Measure(1);
    output = MeasureStateOf(measure).Value;
  }
  return outputs;
}

// The values of a trace as the trace's own description gives them: a
// filter's output at n (at n + d, d = 3 for Type A and 5 for Type B, with
// the delay corrected), or a difference's x(n) - A(n + 3), x(n) - B(n + 5),
// A(n + 3) - B(n + 5).
std::vector<std::int32_t> PlainValues(const std::vector<std::int16_t>& samples, const TTrace& trace) {
  // Dropping the first outputs moves the output at n + delay to index n. Of 3000 samples, 2997
  // values remain for Type A and 2995 for Type B.
  auto shifted = [&](std::uint16_t filter, std::size_t delay) {
    std::vector<std::int32_t> outputs = FilterOutputs(samples, filter);
    outputs.erase(outputs.begin(), outputs.begin() + static_cast<std::ptrdiff_t>(delay));
    return outputs;
  };
  auto delayOf = [](std::uint16_t filter) -> std::size_t {
    return filter == FILTER_TYPE_A ? 3 : filter == FILTER_TYPE_B ? 5 : 0;
  };
  // Without the correction nothing is dropped, so the trace keeps one value for each sample.
  if (!trace.IsDifference()) return shifted(trace.Filter, trace.CorrectDelay ? delayOf(trace.Filter) : 0);
  // Type A is the minuend only in A - B, and the subtrahend only in raw - A. The other cases fall
  // to the raw samples and to Type B. Both sides are shifted by their own delay, whatever
  // CorrectDelay says.
  const std::uint16_t minuend = trace.Difference == DIFFERENCE_TYPE_A_TYPE_B ? FILTER_TYPE_A : FILTER_NONE;
  const std::uint16_t subtrahend = trace.Difference == DIFFERENCE_RAW_TYPE_A ? FILTER_TYPE_A : FILTER_TYPE_B;
  const std::vector<std::int32_t> a = shifted(minuend, delayOf(minuend));
  const std::vector<std::int32_t> b = shifted(subtrahend, delayOf(subtrahend));
  // The sides differ in length by the difference of their delays, and the shorter one sets the
  // end: for A - B of 3000 samples, 2997 and 2995 give 2995 values.
  std::vector<std::int32_t> values(std::min(a.size(), b.size()));
  for (std::size_t n = 0; n < values.size(); ++n) values[n] = a[n] - b[n];
  return values;
}

// The power is the plain mean of |X[k]|^2 for bins 0 ... n/2, not scaled by the segment length or
// the window. With no segments it stays all zero.
struct PlainSpectrum {
  std::uint64_t segments = 0;
  std::vector<long double> power;
};

// Welch's average of values[first, last) by the definition, each segment's
// DFT summed term by term.
PlainSpectrum PlainWelch(const std::vector<std::int32_t>& values, std::uint64_t first, std::uint64_t last,
                         std::uint32_t n) {
  // Taken from acos in long double, because M_PI is only a double and would limit the reference to
  // that precision.
  const long double pi = std::acos(-1.0L);
  std::vector<long double> cosine(n), sine(n), window(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    cosine[i] = std::cos(2 * pi * i / n);
    sine[i] = std::sin(2 * pi * i / n);
    // The Hann window in its periodic form, divided by n and not n - 1: it is 0 at i = 0 and
    // exactly 1 at n / 2, and has no second 0 at the end.
    window[i] = 0.5L - 0.5L * cosine[i];
  }
  PlainSpectrum plain;
  // The values are real, so the bins above n / 2 mirror those below and are left out.
  plain.power.assign(n / 2 + 1, 0.0L);
  // Segments overlap by half, and one that would reach past last is dropped, not padded. For 13
  // ... 858 with n = 256 they start at 13, 141, 269, 397 and 525; one at 653 would need values up
  // to 909.
  for (std::uint64_t start = first; start + n <= last; start += n / 2) {
    ++plain.segments;
    for (std::uint32_t k = 0; k <= n / 2; ++k) {
      long double re = 0, im = 0;
      for (std::uint32_t i = 0; i < n; ++i) {
        const long double x = values[start + i] * window[i];
        // The angle repeats every n steps, so the product is reduced to a place in the tables: k =
        // 128, i = 255, n = 256 gives 32640 % 256 = 128, where the cosine is -1.
        const std::uint32_t phase = static_cast<std::uint32_t>((std::uint64_t{k} * i) % n);
        re += x * cosine[phase];
        im -= x * sine[phase];
      }
      plain.power[k] += re * re + im * im;
    }
  }
  // A range shorter than one segment would otherwise divide by zero.
  if (plain.segments > 0) {
    for (long double& p : plain.power) p /= plain.segments;
  }
  return plain;
}

// Each P[k] within a part in 10^9 of the mean power of the bins (rounding
// in double is some 10^-13 of it).
void ExpectPowerNear(const TSpectrum& spectrum, const PlainSpectrum& plain) {
  // The loop below indexes both vectors by the same k, so a difference in size has to end the
  // check here.
  ASSERT_EQ(spectrum.Power.size(), plain.power.size());
  long double mean = 0;
  for (long double p : plain.power) mean += p;
  // The tolerance follows the mean, not the bin itself, because a bin close to zero still carries
  // rounding from the large terms that cancelled in it.
  mean /= plain.power.size();
  for (std::size_t k = 0; k < plain.power.size(); ++k) {
    EXPECT_NEAR(spectrum.Power[k], static_cast<double>(plain.power[k]), static_cast<double>(mean * 1e-9L))
        << "k = " << k;
  }
}

struct RangeCase {
  const char* name;
  TTrace trace;
  std::uint32_t n;
  std::uint64_t first;
  std::uint64_t last;  // UINT64_MAX: the trace's end
};

// Adds nothing to the gtest base; it gives the parameterised test a suite of its own, with one
// RangeCase for each run.
class SpectrumOfRange : public testing::TestWithParam<RangeCase> {};

TEST_P(SpectrumOfRange, IsWelchsAverageOfTheDefinition) {
  const RangeCase& c = GetParam();
  const std::vector<std::int16_t> samples = RandomSamples(3000, 11);
  const TTraceValues values(TTraceSignal::Buffer(samples.data(), samples.size()), c.trace);
  const std::vector<std::int32_t> plainValues = PlainValues(samples, c.trace);
  // Checks the trace's length against the plain one first, since the end of the range is clipped
  // to it below.
  ASSERT_EQ(values.Length(), plainValues.size());
  const std::uint64_t last = std::min<std::uint64_t>(c.last, plainValues.size());

  const PlainSpectrum plain = PlainWelch(plainValues, c.first, last, c.n);
  // A row without a segment would compare nothing but zeros, so each row of the table must have at
  // least one.
  ASSERT_GT(plain.segments, 0u);
  EXPECT_EQ(SpectrumSegmentCount(c.first, last, c.n), plain.segments);
  // Every variant of the transform that this processor runs.
  const auto& variants = sigmetra::analysis::SpectrumKernelVariants();
  for (const auto& variant : variants) {
    if (!variants.Runs(variant)) continue;
    SCOPED_TRACE(variant.name);
    // ComputeSpectrum takes no variant as an argument. This object puts one in force for as long
    // as it lives, to the end of the loop's body, so it has to stand before the call.
    const sigmetra::kernels::CUseKernelVariant<sigmetra::analysis::TSpectrumKernelSet> use(variants,
                                                                                           *variant.set);
    // Gets the end as the row has it, UINT64_MAX included, while the reference got the clipped
    // one: the clipping inside ComputeSpectrum is tested too.
    const TSpectrum spectrum = ComputeSpectrum(values, c.first, c.last, c.n);
    EXPECT_EQ(spectrum.Segment, c.n);
    EXPECT_EQ(spectrum.Segments, plain.segments);
    EXPECT_FALSE(spectrum.Cancelled);
    ExpectPowerNear(spectrum, plain);
  }
}

// The ranges sit around the rule for whole segments. 256 + 127 values are one short of a second
// segment, and 2000 to the end leaves 1000 values, which hold six segments and a remainder. The
// names become parts of test names, so they consist of letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Ranges, SpectrumOfRange,
    testing::Values(RangeCase{"ExactlyOneSegment", TTrace::Filtered(FILTER_NONE), 256, 0, 256},
                    RangeCase{"NotAMultipleOfHalfASegment", TTrace::Filtered(FILTER_NONE), 256, 13, 13 + 845},
                    RangeCase{"HalfASegmentShortOfTheNext", TTrace::Filtered(FILTER_NONE), 256, 0, 256 + 127},
                    RangeCase{"ToTheEnd", TTrace::Filtered(FILTER_NONE), 256, 2000, UINT64_MAX},
                    RangeCase{"Segment512", TTrace::Filtered(FILTER_NONE), 512, 100, 1400},
                    RangeCase{"Segment1024", TTrace::Filtered(FILTER_TYPE_B), 1024, 0, 2048},
                    RangeCase{"TypeA", TTrace::Filtered(FILTER_TYPE_A), 256, 0, 1000},
                    RangeCase{"TypeACorrected", TTrace::Filtered(FILTER_TYPE_A, true), 256, 7, 1200},
                    RangeCase{"TypeBCorrected", TTrace::Filtered(FILTER_TYPE_B, true), 256, 0, UINT64_MAX},
                    RangeCase{"RawMinusTypeA", TTrace::OfDifference(DIFFERENCE_RAW_TYPE_A), 256, 1, 900},
                    RangeCase{"RawMinusTypeB", TTrace::OfDifference(DIFFERENCE_RAW_TYPE_B), 256, 0, 700},
                    RangeCase{"TypeAMinusTypeB", TTrace::OfDifference(DIFFERENCE_TYPE_A_TYPE_B), 512, 300,
                              UINT64_MAX}),
    [](const testing::TestParamInfo<RangeCase>& row) { return std::string(row.param.name); });

TEST(Spectrum, ARangeShorterThanASegmentHasNoSpectrum) {
  const std::vector<std::int16_t> samples = RandomSamples(1000, 3);
  const TTraceValues values(TTraceSignal::Buffer(samples.data(), samples.size()),
                            TTrace::Filtered(FILTER_NONE));
  struct Row {
    const char* name;
    std::uint64_t first, last;
  };
  // "Reversed" guards against last - first wrapping to a huge unsigned length. "PastTheEnd" asks
  // for 4200 values, but the trace ends at 1000 and leaves 200, too few for a segment.
  const Row rows[] = {
      {"OneShort", 0, 255}, {"Empty", 10, 10}, {"Reversed", 20, 10}, {"PastTheEnd", 800, 5000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TSpectrum spectrum = ComputeSpectrum(values, row.first, row.last, 256);
    EXPECT_EQ(spectrum.Segments, 0u);
    EXPECT_TRUE(spectrum.Power.empty());
    EXPECT_FALSE(spectrum.Cancelled);
  }
  // From 744 the trace has exactly 256 values left, so one segment fits although the range asked
  // for goes on to 5000.
  EXPECT_EQ(ComputeSpectrum(values, 744, 5000, 256).Segments, 1u);  // the end is the trace's
}

TEST(Spectrum, SegmentLengthsArePowersOfTwoFrom256To65536) {
  for (std::uint64_t n : {256u, 512u, 4096u, 65536u}) EXPECT_TRUE(IsSpectrumSegment(n)) << n;
  // 384 is a multiple of 128 but no power of two; 128 and 131072 are powers of two just outside
  // the limits.
  for (std::uint64_t n : {0u, 1u, 128u, 255u, 257u, 384u, 4095u, 131072u})
    EXPECT_FALSE(IsSpectrumSegment(n)) << n;
  const std::vector<std::int16_t> samples(2000);
  const TTraceValues values(TTraceSignal::Buffer(samples.data(), samples.size()),
                            TTrace::Filtered(FILTER_NONE));
  EXPECT_THROW(ComputeSpectrum(values, 0, 2000, 300), std::invalid_argument);
  EXPECT_THROW(ComputeSpectrum(values, 0, 2000, 128), std::invalid_argument);
  // Half of a segment of 0 or 1 is 0, so the step between segments would be 0 too. The count has
  // to be 0 here and not a division by zero.
  EXPECT_EQ(SpectrumSegmentCount(0, 2000, 0), 0u);
  EXPECT_EQ(SpectrumSegmentCount(0, 2000, 1), 0u);
  // A second segment needs half a segment more, 2048 values: with 2047 there is still one, with
  // 2048 there are two.
  EXPECT_EQ(SpectrumSegmentCount(5, 5 + 4096 + 2047, 4096), 1u);
  EXPECT_EQ(SpectrumSegmentCount(5, 5 + 4096 + 2048, 4096), 2u);
}

// A cosine of amplitude 32767 on bin 8 reads 20 log10(32767/32768) there
// (to the rounding of its samples), -6.02 dB on the bins beside (the
// window's), and nothing above the rounding's own lines elsewhere.
TEST(Spectrum, ASineOnABinReadsFullScaleThere) {
  constexpr std::uint32_t n = 256;
  const double pi = std::acos(-1.0);
  std::vector<std::int16_t> samples(4 * n);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] =
        static_cast<std::int16_t>(std::lround(32767 * std::cos(2 * pi * 8 * static_cast<double>(i) / n)));
  const TTraceValues values(TTraceSignal::Buffer(samples.data(), samples.size()),
                            TTrace::Filtered(FILTER_NONE));
  const TSpectrum spectrum = ComputeSpectrum(values, 0, samples.size(), n);
  ASSERT_EQ(spectrum.Power.size(), n / 2 + 1);
  // 1024 values in steps of 128 hold (1024 - 256) / 128 + 1 = 7 segments.
  EXPECT_EQ(spectrum.Segments, 7u);
  EXPECT_NEAR(SpectrumLevel(spectrum.Power[8], n), 20 * std::log10(32767.0 / 32768.0), 1e-4);
  // The Hann window puts half the amplitude of a line that falls on a bin into each neighbour,
  // hence 20 log10(2) below the peak.
  EXPECT_NEAR(SpectrumLevel(spectrum.Power[7], n), SpectrumLevel(spectrum.Power[8], n) - 20 * std::log10(2.0),
              1e-6);
  EXPECT_NEAR(SpectrumLevel(spectrum.Power[9], n), SpectrumLevel(spectrum.Power[8], n) - 20 * std::log10(2.0),
              1e-6);
  // In exact arithmetic a line on a bin reaches only bins 7 to 9 through this window. What is left
  // elsewhere comes from rounding the samples to whole numbers.
  for (std::uint32_t k = 0; k <= n / 2; ++k) {
    if (k < 7 || k > 9) {
      EXPECT_LT(SpectrumLevel(spectrum.Power[k], n), -90) << "k = " << k;
    }
  }
}

// Half-way between bins 100 and 101 of N = 4096, a full-scale sine loses
// the Hann window's scalloping, 20 log10(8 / (3 pi)) = -1.42 dB, on both.
TEST(Spectrum, ASineBetweenBinsReadsTheWindowsScallopingLoss) {
  constexpr std::uint32_t n = 4096;
  const double pi = std::acos(-1.0);
  std::vector<std::int16_t> samples(3 * n);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(
        std::lround(32767 * std::sin(2 * pi * 100.5 * static_cast<double>(i) / n + 0.3)));
  const TTraceValues values(TTraceSignal::Buffer(samples.data(), samples.size()),
                            TTrace::Filtered(FILTER_NONE));
  const TSpectrum spectrum = ComputeSpectrum(values, 0, samples.size(), n);
  const double loss = 20 * std::log10(8 / (3 * pi));
  // The factor 8 / (3 pi) is about 0.849. Both bins lie half a bin from the sine, so they must
  // read the same level.
  EXPECT_NEAR(SpectrumLevel(spectrum.Power[100], n), loss, 0.005);
  EXPECT_NEAR(SpectrumLevel(spectrum.Power[101], n), loss, 0.005);
  // Bin 90 is 10.5 bins away, well outside the main lobe of the window, which reaches two bins to
  // each side.
  EXPECT_LT(SpectrumLevel(spectrum.Power[90], n), -40);
}

TEST(Spectrum, SilenceHasNoPower) {
  const std::vector<std::int16_t> samples(1000);
  const TTraceValues values(TTraceSignal::Buffer(samples.data(), samples.size()),
                            TTrace::Filtered(FILTER_TYPE_B));
  const TSpectrum spectrum = ComputeSpectrum(values, 0, 1000, 256);
  ASSERT_EQ(spectrum.Power.size(), 129u);
  // Compared with 0.0 exactly: every product and sum of zeros is zero, so no rounding has to be
  // allowed for.
  for (double p : spectrum.Power) EXPECT_EQ(p, 0.0);
  // The logarithm of zero power has to come out as minus infinity, not as an error or some lowest
  // level.
  EXPECT_EQ(SpectrumLevel(0.0, 256), -HUGE_VAL);
}

// Parts of the segments are summed apart whatever the threads: one thread
// and several give the same bits, over ranges of many parts.
TEST(Spectrum, TheThreadsDoNotChangeABit) {
  const std::vector<std::int16_t> samples = RandomSamples(300000, 5);
  struct Row {
    const char* name;
    TTrace trace;
    std::uint32_t n;
  };
  const Row rows[] = {{"None256", TTrace::Filtered(FILTER_NONE), 256},
                      {"TypeACorrected1024", TTrace::Filtered(FILTER_TYPE_A, true), 1024},
                      {"AMinusB4096", TTrace::OfDifference(DIFFERENCE_TYPE_A_TYPE_B), 4096}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TTraceValues values(TTraceSignal::Buffer(samples.data(), samples.size()), row.trace);
    // The result of one thread is the reference for the others. The range starts at 17, so the
    // segments don't begin on a round position.
    const TSpectrum one = ComputeSpectrum(values, 17, values.Length(), row.n, 1);
    ASSERT_GT(one.Segments, 8u);
    for (unsigned threads : {2u, 3u, 7u, 0u}) {
      SCOPED_TRACE(threads);
      const TSpectrum several = ComputeSpectrum(values, 17, values.Length(), row.n, threads);
      EXPECT_EQ(several.Segments, one.Segments);
      // Compares the doubles without tolerance. Floating-point addition depends on the order of
      // its terms, so this holds only if the way the segments are divided and summed does not
      // depend on the number of threads.
      EXPECT_EQ(several.Power, one.Power);
    }
  }
}

// The transform under the spectrum is the DFT, in every variant this
// processor runs, at lengths that take each of its paths (a last step of
// 8, blocks above the cached size taken one and two steps at a time).
TEST(Spectrum, TheSplitTransformIsTheDft) {
  const auto& variants = sigmetra::analysis::SpectrumKernelVariants();
  for (const std::uint32_t n : {256u, 512u, 2048u, 4096u, 8192u}) {
    // Holds n complex inputs, the real part at 2j and the imaginary part at 2j + 1.
    const std::vector<std::int16_t> samples = RandomSamples(2 * n, n);
    const long double pi = std::acos(-1.0L);
    std::vector<long double> cosines(n), sines(n);
    for (std::uint32_t j = 0; j < n; ++j) {
      cosines[j] = std::cos(2 * pi * j / n);
      sines[j] = std::sin(2 * pi * j / n);
    }
    // The direct sum takes n * n terms, some 67 million for 8192, so it is made once for each
    // length and shared by the variants.
    std::vector<long double> dftRe(n, 0), dftIm(n, 0);
    long double largest = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
      for (std::uint32_t j = 0; j < n; ++j) {
        const std::size_t t = (std::uint64_t{j} * k) % n;
        const long double re = samples[2 * j], im = samples[2 * j + 1];
        // This line and the next are (re + i im)(cos - i sin) written out in its real and
        // imaginary parts.
        dftRe[k] += re * cosines[t] + im * sines[t];
        dftIm[k] += im * cosines[t] - re * sines[t];
      }
      // The error is judged against the largest bin, since rounding in the transform follows the
      // size of the whole input and not that of a single bin.
      largest = std::max(largest, std::hypot(dftRe[k], dftIm[k]));
    }
    for (const auto& variant : variants) {
      if (!variants.Runs(variant)) continue;
      SCOPED_TRACE(std::string(variant.name) + " N = " + std::to_string(n));
      const auto plan = variant.set->MakeSplitTransform(n);
      // Filled anew for each variant, because Forward works in place and leaves its result in
      // these arrays.
      std::vector<double> re(n), im(n);
      for (std::uint32_t j = 0; j < n; ++j) {
        re[j] = samples[2 * j];
        im[j] = samples[2 * j + 1];
      }
      plan->Forward(re.data(), im.data());
      long double worst = 0;
      for (std::uint32_t k = 0; k < n; ++k) {
        // Forward leaves the bins in an order of its own: bin k of the DFT stands at
        // Positions()[k], so it has to be looked up there before comparing.
        const std::uint32_t p = plan->Positions()[k];
        worst = std::max(worst, std::hypot(re[p] - dftRe[k], im[p] - dftIm[k]));
      }
      EXPECT_LT(static_cast<double>(worst / largest), 1e-13);
    }
  }
}

TEST(Spectrum, ACancelledComputationHasNoSpectrum) {
  const std::vector<std::int16_t> samples = RandomSamples(100000, 2);
  const TTraceValues values(TTraceSignal::Buffer(samples.data(), samples.size()),
                            TTrace::Filtered(FILTER_NONE));
  // Set before the call, so both the single thread and the four must notice it and leave no
  // partial sums behind.
  const std::atomic<bool> cancel{true};
  for (unsigned threads : {1u, 4u}) {
    const TSpectrum spectrum = ComputeSpectrum(values, 0, samples.size(), 256, threads, &cancel);
    EXPECT_TRUE(spectrum.Cancelled);
    EXPECT_EQ(spectrum.Segments, 0u);
    EXPECT_TRUE(spectrum.Power.empty());
  }
  const std::atomic<bool> goOn{false};
  // Passing a flag that stays false must not mark the result as cancelled.
  EXPECT_FALSE(ComputeSpectrum(values, 0, samples.size(), 256, 4, &goOn).Cancelled);
}

}  // namespace
