#include "analysis/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "analysis/SpectrumTransform_p.h"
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

// A share's own room: the values of two segments (which overlap by half),
// the two windowed, and their transform.
struct TScratch {
  explicit TScratch(std::uint32_t n) : Values(n + n / 2), Windowed(n), Transform(n) {}
  std::vector<std::int32_t> Values;
  std::vector<std::complex<double>> Windowed;
  std::vector<std::complex<double>> Transform;
};

// Two real segments a and b go through one complex transform, of
// z = a + ib: Z[k] = A[k] + iB[k], and as A and B are the transforms of real
// values, |A[k]|^2 + |B[k]|^2 = (|Z[k]|^2 + |Z[N - k]|^2) / 2. That is all
// the average needs, and one complex transform of N values costs less than
// two real ones. A segment left alone goes through with b = 0.
class TWelch {
 public:
  TWelch(const TTraceValues& values, std::uint64_t first, std::uint32_t n, const std::atomic<bool>* cancel)
      : m_Values(values),
        m_First(first),
        m_N(n),
        m_Cancel(cancel),
        m_Window(n),
        m_Transform(sigmetra::analysis::SpectrumKernelVariants().Chosen().MakeTransform(n)) {
    const double pi = std::acos(-1.0);
    for (std::uint32_t i = 0; i < n; ++i) m_Window[i] = 0.5 - 0.5 * std::cos(2.0 * pi * i / n);
  }

  // Adds 2 |X[k]|^2 of segments from ... to - 1 to sums (N/2 + 1 of them);
  // false when cancelled.
  bool AddSegments(std::uint64_t from, std::uint64_t to, double* sums, TScratch& scratch) const noexcept {
    const std::uint32_t n = m_N;
    const std::uint32_t half = n / 2;
    std::int32_t* const values = scratch.Values.data();
    std::complex<double>* const windowed = scratch.Windowed.data();
    std::complex<double>* const transform = scratch.Transform.data();
    for (std::uint64_t s = from; s < to; s += 2) {
      if (m_Cancel != nullptr && m_Cancel->load(std::memory_order_relaxed)) return false;
      const bool pair = s + 1 < to;
      // values[0, N) is segment s, values[N/2, 3N/2) segment s + 1; the
      // next pair's first half is this pair's last.
      const std::uint64_t start = m_First + s * half;
      if (s == from) {
        m_Values.Read(start, pair ? n + half : n, values);
      } else {
        std::memcpy(values, values + n, half * sizeof *values);
        m_Values.Read(start + half, pair ? n : half, values + half);
      }
      if (pair) {
        for (std::uint32_t i = 0; i < n; ++i)
          windowed[i] = std::complex<double>(values[i] * m_Window[i], values[half + i] * m_Window[i]);
      } else {
        for (std::uint32_t i = 0; i < n; ++i) windowed[i] = values[i] * m_Window[i];
      }
      m_Transform->Forward(windowed, transform);
      sums[0] += 2 * std::norm(transform[0]);
      for (std::uint32_t k = 1; k <= half; ++k)
        sums[k] += std::norm(transform[k]) + std::norm(transform[n - k]);
    }
    return true;
  }

 private:
  const TTraceValues& m_Values;
  std::uint64_t m_First;
  std::uint32_t m_N;
  const std::atomic<bool>* m_Cancel;
  std::vector<double> m_Window;
  std::unique_ptr<sigmetra::analysis::TSpectrumTransform> m_Transform;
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
  for (double& p : spectrum.Power) p /= 2 * static_cast<double>(segments);
  return spectrum;
}

double SpectrumLevel(double power, std::uint32_t segment) {
  const double fullScale = 32768.0 * segment / 4.0;
  return power > 0 ? 10.0 * std::log10(power / (fullScale * fullScale)) : -HUGE_VAL;
}
