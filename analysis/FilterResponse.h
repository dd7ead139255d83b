#pragma once
// The magnitude response of the high-cut filters, computed from their weight
// tables (engine/HighCutFilterWeights.h): for a frequency f in cycles per
// sample, 0 <= f <= 1/2, the gain |H(f)| = |sum_k w_k e^(-2 pi i f k)| / total.
// The weights are symmetric about the centre tap c, so the gain is
// |w_c + 2 sum_{m >= 1} w_(c+m) cos(2 pi f m)| / total, 1 at f = 0.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/MeasureSignal.h"  // SAMPLE_PERIOD_MS

// The sample rate of the period SigmetraCon prints its delay in, so that a
// frequency of f cycles per sample is f * SAMPLE_RATE_HZ Hz.
constexpr double SAMPLE_RATE_HZ = 1000.0 / SAMPLE_PERIOD_MS;
// Gains below this count as zero: a zero of the response computed in
// floating point lands within about 1e-15 of 0, and a gain that is not zero
// lies far above this on every frequency the programs ask for.
constexpr double ZERO_GAIN = 1e-12;

// The gain of filter (a selector whose row in FILTERS has weights;
// std::invalid_argument for any other) at f, set to 0 where
// it falls below ZERO_GAIN.
double FilterGain(std::uint16_t filter, double f);
// The gain at the frequency numerator / denominator cycles per sample,
// with the angles reduced in integers first (exact at f = 1/2, 1/4, ...);
// 0 < denominator < 2^60.
double FilterGainAt(std::uint16_t filter, std::uint64_t numerator, std::uint64_t denominator);
// 20 log10(gain); minus infinity for a gain of 0.
double GainDecibels(double gain);

// What the response shows besides the curve.
struct TFilterResponseMarks {
  // The lowest frequency at which the gain has fallen to -3 dB
  // (10^(-3/20)).
  double CutOff = 0;
  // Every frequency in [0, 1/2] where the gain is 0, in rising order.
  std::vector<double> Zeros;
};
TFilterResponseMarks FilterResponseMarks(std::uint16_t filter);

// One line of `sigmetra response`: "f gain dB", f and the gain with six
// digits after the point, the dB with two ("-inf" for a gain of 0).
std::string FilterResponseLine(double f, double gain);
