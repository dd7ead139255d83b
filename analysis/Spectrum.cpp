#include "analysis/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "analysis/SpectrumTransform_p.h"
#include "analysis/WelchSum_p.h"
#include "parallel/Cores.h"

namespace sigmetra::analysis {

namespace {

// The parts' sums held at once (doubles): the parts of a batch run on the
// cores, then their sums are added in part order. A batch of many parts
// keeps the cores busy to its end; at N = 65536 the budget still holds 96.
constexpr std::size_t PART_SUMS_BUDGET = std::size_t{3} << 20;
constexpr std::size_t MAX_BATCH_PARTS = 512;
// The threads' room together (bytes), which bounds the threads at large N
// on a machine of many cores.
constexpr std::size_t SCRATCH_BUDGET = std::size_t{24} << 20;

std::size_t ScratchBytes(std::uint32_t n) {
  return (n + n / 2) * sizeof(std::int32_t) + 2 * n * sizeof(double);
}

}  // namespace

// A share's own room: the values of two segments (which overlap by half),
// and the two windowed as the real and imaginary parts of one transform.
struct TWelchSum::TScratch {
  explicit TScratch(std::uint32_t n) : Values(n + n / 2), Re(n), Im(n) {}
  std::vector<std::int32_t> Values;
  std::vector<double> Re, Im;
};

TWelchSum::TWelchSum(std::uint32_t n, std::uint64_t first, unsigned threads, const std::atomic<bool>* cancel,
                     std::uint64_t parts)
    : m_N(n),
      m_First(first),
      m_PartSegments(SpectrumPartSegments(n)),
      m_Cancel(cancel),
      m_Shares(std::min({sigmetra::parallel::SharesFor(UINT64_MAX, 1, threads),
                         std::max<std::size_t>(1, SCRATCH_BUDGET / ScratchBytes(n)),
                         static_cast<std::size_t>(std::clamp<std::uint64_t>(parts, 1, SIZE_MAX))})),
      m_BatchParts(static_cast<std::size_t>(std::min<std::uint64_t>(
          std::clamp<std::size_t>(PART_SUMS_BUDGET / (n / 2 + 1), m_Shares, MAX_BATCH_PARTS),
          std::max<std::uint64_t>(parts, 1)))),
      m_Window(n),
      m_Transform(SpectrumKernelVariants().Chosen().MakeSplitTransform(n)),
      m_Scratch(m_Shares, TScratch(n)),
      m_PartSums(m_BatchParts * (n / 2 + 1)),
      m_Total(n / 2 + 1, 0.0) {
  const double pi = std::acos(-1.0);
  for (std::uint32_t i = 0; i < n; ++i) m_Window[i] = 0.5 - 0.5 * std::cos(2.0 * pi * i / n);
}

TWelchSum::~TWelchSum() = default;

// Two real segments a and b go through one complex transform, of
// z = a + ib: Z[k] = A[k] + iB[k], and as A and B are the transforms of real
// values, |A[k]|^2 + |B[k]|^2 = (|Z[k]|^2 + |Z[N - k]|^2) / 2. That is all
// the average needs, and one complex transform of N values costs less than
// two real ones. A segment left alone goes through with b = 0.
bool TWelchSum::AddSegments(const TSpectrumValueReader& read, std::uint64_t from, std::uint64_t to,
                            double* sums, TScratch& scratch) const noexcept {
  const std::uint32_t n = m_N;
  const std::uint32_t half = n / 2;
  std::int32_t* const values = scratch.Values.data();
  double* const re = scratch.Re.data();
  double* const im = scratch.Im.data();
  const double* const window = m_Window.data();
  const std::uint32_t* const positions = m_Transform->Positions();
  for (std::uint64_t s = from; s < to; s += 2) {
    if (m_Cancel != nullptr && m_Cancel->load(std::memory_order_relaxed)) return false;
    const bool pair = s + 1 < to;
    // values[0, N) is segment s, values[N/2, 3N/2) segment s + 1; the
    // next pair's first half is this pair's last.
    const std::uint64_t start = m_First + s * half;
    if (s == from) {
      read(start, pair ? n + half : n, values);
    } else {
      std::memcpy(values, values + n, half * sizeof *values);
      read(start + half, pair ? n : half, values + half);
    }
    for (std::uint32_t i = 0; i < n; ++i) re[i] = values[i] * window[i];
    if (pair) {
      for (std::uint32_t i = 0; i < n; ++i) im[i] = values[half + i] * window[i];
    } else {
      std::fill(im, im + n, 0.0);
    }
    m_Transform->Forward(re, im);
    // |Z|^2 in place, then read in order of k through the positions.
    for (std::uint32_t i = 0; i < n; ++i) re[i] = re[i] * re[i] + im[i] * im[i];
    sums[0] += 2 * re[positions[0]];
    for (std::uint32_t k = 1; k <= half; ++k) sums[k] += re[positions[k]] + re[positions[n - k]];
  }
  return true;
}

bool TWelchSum::AddParts(const TSpectrumValueReader& read, std::uint64_t firstPart, std::uint64_t lastPart,
                         std::uint64_t segments) noexcept {
  const std::size_t bins = m_N / 2 + 1;
  for (std::uint64_t batch = firstPart; batch < lastPart; batch += m_BatchParts) {
    const auto parts = static_cast<std::size_t>(std::min<std::uint64_t>(lastPart - batch, m_BatchParts));
    std::fill(m_PartSums.begin(), m_PartSums.begin() + static_cast<std::ptrdiff_t>(parts * bins), 0.0);
    // Threads take the next part that is left, which keeps them all busy
    // on a loaded machine.
    std::atomic<std::size_t> nextPart{0};
    std::atomic<bool> cancelled{false};
    sigmetra::parallel::RunShares(std::min(parts, m_Shares), [&](std::size_t share) noexcept {
      for (std::size_t part = nextPart++; part < parts; part = nextPart++) {
        const std::uint64_t from = (batch + part) * m_PartSegments;
        const std::uint64_t to = std::min(segments, from + m_PartSegments);
        if (!AddSegments(read, from, to, m_PartSums.data() + part * bins, m_Scratch[share])) {
          cancelled = true;
          return;
        }
      }
    });
    if (cancelled) return false;
    for (std::size_t part = 0; part < parts; ++part) {
      const double* const partSums = m_PartSums.data() + part * bins;
      for (std::size_t k = 0; k < bins; ++k) m_Total[k] += partSums[k];
    }
  }
  return true;
}

TSpectrum TWelchSum::Spectrum(std::uint64_t segments) const {
  TSpectrum spectrum;
  spectrum.Segment = m_N;
  spectrum.Segments = segments;
  spectrum.Power = m_Total;
  for (double& p : spectrum.Power) p /= 2 * static_cast<double>(segments);
  return spectrum;
}

}  // namespace sigmetra::analysis

TSpectrum ComputeSpectrum(const TTraceValues& values, std::uint64_t first, std::uint64_t last,
                          std::uint32_t segment, unsigned threads, const std::atomic<bool>* cancel) {
  if (!IsSpectrumSegment(segment))
    throw std::invalid_argument("no spectrum has segments of " + std::to_string(segment) + " samples");
  TSpectrum spectrum;
  spectrum.Segment = segment;
  last = std::min(last, values.Length());
  const std::uint64_t segments = SpectrumSegmentCount(first, last, segment);
  if (segments == 0) return spectrum;

  sigmetra::analysis::TWelchSum sum(
      segment, first, threads, cancel,
      (segments + SpectrumPartSegments(segment) - 1) / SpectrumPartSegments(segment));
  const sigmetra::analysis::TSpectrumValueReader read =
      [&values](std::uint64_t from, std::size_t count, std::int32_t* out) { values.Read(from, count, out); };
  if (!sum.AddParts(read, 0, sum.PartsOf(segments), segments)) {
    spectrum.Cancelled = true;
    return spectrum;
  }
  return sum.Spectrum(segments);
}

double SpectrumLevel(double power, std::uint32_t segment) {
  const double fullScale = 32768.0 * segment / 4.0;
  return power > 0 ? 10.0 * std::log10(power / (fullScale * fullScale)) : -HUGE_VAL;
}
