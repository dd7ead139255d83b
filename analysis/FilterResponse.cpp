#include "analysis/FilterResponse.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/MeasureSignal.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// The amplitude A(f) = w_c + 2 sum_m w_(c+m) cos(2 pi f m) of the filter's
// weights (its row in FILTERS), the cosine of each m given by cosine(m),
// divided by their total.
template <typename Cosine>
double AmplitudeOf(std::uint16_t filter, Cosine cosine) {
  const TFilterRow* row = FindFilter(filter);
  if (row == nullptr || row->Weights == nullptr) {
    throw std::invalid_argument("no filter with weights has selector " + std::to_string(filter));
  }
  std::int32_t divisor = 0;
  for (std::uint32_t k = 0; k < row->Taps; ++k) divisor += row->Weights[k];
  const std::uint32_t centre = row->Delay;
  double amplitude = row->Weights[centre];
  for (std::uint32_t m = 1; m <= centre; ++m) amplitude += 2.0 * row->Weights[centre + m] * cosine(m);
  return amplitude / divisor;
}

double Magnitude(double amplitude) {
  const double gain = std::fabs(amplitude);
  return gain < ZERO_GAIN ? 0.0 : gain;
}

double AmplitudeAt(std::uint16_t filter, double f) {
  return AmplitudeOf(filter, [f](std::uint32_t m) { return std::cos(2.0 * PI * f * m); });
}

// The amplitude at numerator / denominator cycles per sample: cos(2 pi m p/q)
// with m p reduced modulo q, then folded into [0, q/4] by the symmetries of
// the cosine, so that the quarter and half periods come out exact. The
// denominator stays below 2^60.
double ExactAmplitudeAt(std::uint16_t filter, std::uint64_t numerator, std::uint64_t denominator) {
  return AmplitudeOf(filter, [=](std::uint32_t m) {
    std::uint64_t t = numerator % denominator * m % denominator;
    if (t > denominator - t) t = denominator - t;  // cos(2 pi t/q) = cos(2 pi (q - t)/q)
    // Now t/q <= 1/2, and past a quarter cos(2 pi t/q) = -cos(pi (q - 2t)/q).
    const double q = static_cast<double>(denominator);
    const double u = static_cast<double>(t);
    if (4 * t == denominator) return 0.0;
    if (4 * t > denominator) return -std::cos(PI * (q - 2.0 * u) / q);
    return std::cos(2.0 * PI * u / q);
  });
}

// The first f in (low, high] where inside holds, by bisection of a bracket
// whose high end is inside, to the last bit.
template <typename Inside>
double Bisect(double low, double high, Inside inside) {
  for (int step = 0; step < 200; ++step) {
    const double middle = 0.5 * (low + high);
    if (middle <= low || middle >= high) break;
    (inside(middle) ? high : low) = middle;
  }
  return high;
}

// Where |amplitude| is least in [low, high], by golden-section search.
template <typename Amplitude>
double LeastMagnitude(double low, double high, Amplitude amplitude) {
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  for (int step = 0; step < 200 && high - low > 1e-15; ++step) {
    const double a = high - ratio * (high - low);
    const double b = low + ratio * (high - low);
    if (std::fabs(amplitude(a)) < std::fabs(amplitude(b))) {
      high = b;
    } else {
      low = a;
    }
  }
  return 0.5 * (low + high);
}

}  // namespace

double FilterGain(std::uint16_t filter, double f) { return Magnitude(AmplitudeAt(filter, f)); }

double FilterGainAt(std::uint16_t filter, std::uint64_t numerator, std::uint64_t denominator) {
  return Magnitude(ExactAmplitudeAt(filter, numerator, denominator));
}

double GainDecibels(double gain) {
  return gain == 0.0 ? -std::numeric_limits<double>::infinity() : 20.0 * std::log10(gain);
}

TFilterResponseMarks FilterResponseMarks(std::uint16_t filter) {
  TFilterResponseMarks marks;
  const double cutOffGain = std::pow(10.0, -3.0 / 20.0);
  const auto amplitude = [filter](double f) { return AmplitudeAt(filter, f); };
  // A grid fine enough that no two zeros or crossings share a step: the
  // amplitude is a cosine sum of a few periods at most over [0, 1/2].
  constexpr std::uint64_t steps = 1 << 14;
  const auto at = [](std::uint64_t i) { return 0.5 * static_cast<double>(i) / steps; };
  bool cutOffFound = false;
  double before = 0;  // the amplitude two grid points back
  double previous = ExactAmplitudeAt(filter, 0, 2 * steps);
  for (std::uint64_t i = 1; i <= steps; ++i) {
    const double low = at(i - 1);
    const double high = at(i);
    const double current = ExactAmplitudeAt(filter, i, 2 * steps);
    if (!cutOffFound && std::fabs(current) <= cutOffGain) {
      marks.CutOff = Bisect(low, high, [&](double f) { return std::fabs(amplitude(f)) <= cutOffGain; });
      cutOffFound = true;
    }
    const bool zero = Magnitude(current) == 0.0;
    const bool previousZero = Magnitude(previous) == 0.0;
    if (zero) {
      if (!previousZero) marks.Zeros.push_back(high);  // on the grid itself
    } else if (!previousZero && (previous < 0) != (current < 0)) {
      const bool negative = current < 0;
      marks.Zeros.push_back(Bisect(low, high, [&](double f) { return (amplitude(f) < 0) == negative; }));
    } else if (i >= 2 && !previousZero && (before < 0) == (previous < 0) && (previous < 0) == (current < 0) &&
               std::fabs(previous) < std::fabs(before) && std::fabs(previous) < std::fabs(current)) {
      // A least magnitude between grid points without a change of sign: a
      // zero the amplitude only touches, if it reaches 0 there.
      const double f = LeastMagnitude(at(i - 2), high, amplitude);
      if (Magnitude(amplitude(f)) == 0.0) marks.Zeros.push_back(f);
    }
    before = previous;
    previous = current;
  }
  return marks;
}

std::string FilterResponseLine(double f, double gain) {
  char line[96];
  const double decibels = GainDecibels(gain);
  if (std::isinf(decibels)) {
    std::snprintf(line, sizeof line, "%.6f %.6f -inf\n", f, gain);
  } else {
    std::snprintf(line, sizeof line, "%.6f %.6f %.2f\n", f, gain, decibels);
  }
  return line;
}
