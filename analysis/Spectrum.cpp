#include "analysis/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <kissfft.hh>
#include <stdexcept>
#include <string>

#include "parallel/Cores.h"

namespace {

// The segments are cut into parts that depend only on the range and N,
// never on the threads: each part's sum is made in segment order, and the
// parts' sums are added in part order, so that any number of threads gives
// the same bits. Threads take the next part that is left, which keeps them
// all busy on a loaded machine. The parts' sums are held at once; their
// number is kept to about 16 MiB of them.
constexpr std::uint64_t MIN_PART_SEGMENTS = 8;
constexpr std::size_t MAX_PARTS = 256;
constexpr std::size_t PART_SUMS_BUDGET = std::size_t{2} << 20;  // doubles

// A share's own room: the segment's values, the windowed segment and its
// transform.
struct TScratch {
  explicit TScratch(std::uint32_t n) : Values(n), Windowed(n), Transform(n / 2) {}
  std::vector<std::int32_t> Values;
  std::vector<double> Windowed;
  std::vector<std::complex<double>> Transform;
};

class TWelch {
 public:
  TWelch(const TTraceValues& values, std::uint64_t first, std::uint32_t n, const std::atomic<bool>* cancel)
      : m_Values(values), m_First(first), m_N(n), m_Cancel(cancel), m_Window(n), m_Plan(n / 2, false) {
    const double pi = std::acos(-1.0);
    for (std::uint32_t i = 0; i < n; ++i) m_Window[i] = 0.5 - 0.5 * std::cos(2.0 * pi * i / n);
  }

  // Adds |X[k]|^2 of segments from ... to - 1 to sums (N/2 + 1 of them);
  // false when cancelled.
  bool AddSegments(std::uint64_t from, std::uint64_t to, double* sums, TScratch& scratch) const noexcept {
    const std::uint32_t half = m_N / 2;
    std::int32_t* const values = scratch.Values.data();
    double* const windowed = scratch.Windowed.data();
    std::complex<double>* const transform = scratch.Transform.data();
    for (std::uint64_t s = from; s < to; ++s) {
      if (m_Cancel != nullptr && m_Cancel->load(std::memory_order_relaxed)) return false;
      // Segments overlap by half: the next one's first half is this one's
      // second.
      if (s == from) {
        m_Values.Read(m_First + s * half, m_N, values);
      } else {
        std::memcpy(values, values + half, half * sizeof *values);
        m_Values.Read(m_First + s * half + half, half, values + half);
      }
      for (std::uint32_t i = 0; i < m_N; ++i) windowed[i] = values[i] * m_Window[i];
      // The real transform gives X[0] and X[N/2] (both real) as one value's
      // two parts, then X[1] ... X[N/2 - 1].
      m_Plan.transform_real(windowed, transform);
      sums[0] += transform[0].real() * transform[0].real();
      sums[half] += transform[0].imag() * transform[0].imag();
      for (std::uint32_t k = 1; k < half; ++k) sums[k] += std::norm(transform[k]);
    }
    return true;
  }

 private:
  const TTraceValues& m_Values;
  std::uint64_t m_First;
  std::uint32_t m_N;
  const std::atomic<bool>* m_Cancel;
  std::vector<double> m_Window;
  kissfft<double> m_Plan;  // the complex transform of N/2 values that the real one of N is made of
};

}  // namespace

TSpectrum ComputeSpectrum(const TTraceValues& values, std::uint64_t first, std::uint64_t last,
                          std::uint32_t segment, unsigned threads, const std::atomic<bool>* cancel) {
  if (!IsSpectrumSegment(segment))
    throw std::invalid_argument("no spectrum has segments of " + std::to_string(segment) + " samples");
  TSpectrum spectrum;
  spectrum.Segment = segment;
  last = std::min(last, values.Length());
  const std::uint64_t segments = SpectrumSegmentCount(first, last, segment);
  if (segments == 0) return spectrum;

  const std::size_t bins = segment / 2 + 1;
  const std::size_t parts = static_cast<std::size_t>(
      std::clamp<std::uint64_t>(segments / MIN_PART_SEGMENTS, 1,
                                std::max<std::size_t>(1, std::min(MAX_PARTS, PART_SUMS_BUDGET / bins))));
  const std::size_t shares = std::min(parts, sigmetra::parallel::SharesFor(parts, 1, threads));
  const TWelch welch(values, first, segment, cancel);
  std::vector<double> sums(parts * bins, 0.0);
  std::vector<TScratch> scratch(shares, TScratch(segment));
  std::atomic<std::size_t> nextPart{0};
  std::atomic<bool> cancelled{false};
  auto partStart = [&](std::size_t part) { return segments * part / parts; };
  sigmetra::parallel::RunShares(shares, [&](std::size_t share) noexcept {
    for (std::size_t part = nextPart++; part < parts; part = nextPart++) {
      if (!welch.AddSegments(partStart(part), partStart(part + 1), sums.data() + part * bins,
                             scratch[share])) {
        cancelled = true;
        return;
      }
    }
  });
  if (cancelled) {
    spectrum.Cancelled = true;
    return spectrum;
  }
  spectrum.Segments = segments;
  spectrum.Power.assign(sums.begin(), sums.begin() + static_cast<std::ptrdiff_t>(bins));
  for (std::size_t part = 1; part < parts; ++part) {
    const double* const partSums = sums.data() + part * bins;
    for (std::size_t k = 0; k < bins; ++k) spectrum.Power[k] += partSums[k];
  }
  for (double& p : spectrum.Power) p /= static_cast<double>(segments);
  return spectrum;
}

double SpectrumLevel(double power, std::uint32_t segment) {
  const double fullScale = 32768.0 * segment / 4.0;
  return power > 0 ? 10.0 * std::log10(power / (fullScale * fullScale)) : -HUGE_VAL;
}
