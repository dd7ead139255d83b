#pragma once
// Included by the spectrum's transform variants only, each in a namespace
// of its own (after <cmath>, <cstdint>, <memory>, <vector> and
// SpectrumTransform_p.h): a radix-2 decimation-in-frequency transform in
// place, of n complex values held as their real and imaginary parts in two
// arrays of doubles. Plain loops over consecutive values, which the
// compiler vectorises; a block larger than BASE values takes its first step
// whole and then each half on its own, so that the other steps run on
// values that lie in the first-level cache, two steps to a pass. The result
// lies in bit-reversed order, which a spectrum that only sums |X[k]|^2
// reads through Positions() without reordering it.

class TSplitTransformOf final : public TSpectrumSplitTransform {
 public:
  explicit TSplitTransformOf(std::uint32_t n) : m_N(n), m_Re(n), m_Im(n), m_Positions(n) {
    const double pi = std::acos(-1.0);
    // The step over blocks of len values uses w^j = e^(-2 pi i j / len), j
    // below len / 2, from place len / 2 - 1 on.
    for (std::uint32_t len = 2; len <= n; len *= 2) {
      for (std::uint32_t j = 0; j < len / 2; ++j) {
        const double angle = -2.0 * pi * static_cast<double>(j) / static_cast<double>(len);
        m_Re[len / 2 - 1 + j] = std::cos(angle);
        m_Im[len / 2 - 1 + j] = std::sin(angle);
      }
    }
    std::uint32_t bits = 0;
    while ((std::uint32_t{1} << bits) < n) ++bits;
    for (std::uint32_t k = 0; k < n; ++k) {
      std::uint32_t reversed = 0;
      for (std::uint32_t b = 0; b < bits; ++b) reversed |= ((k >> b) & 1u) << (bits - 1 - b);
      m_Positions[k] = reversed;
    }
  }

  void Forward(double* re, double* im) const noexcept override { Block(re, im, m_N); }
  const std::uint32_t* Positions() const noexcept override { return m_Positions.data(); }

 private:
  static constexpr std::uint32_t BASE = 1024;

  void Block(double* re, double* im, std::uint32_t len) const noexcept {
    if (len > BASE) {
      // One step at a time here: the fused steps' fourteen streams, as far
      // apart as a power of two, would contend for the same cache sets.
      Step(re, im, len);
      Block(re, im, len / 2);
      Block(re + len / 2, im + len / 2, len / 2);
      return;
    }
    for (std::uint32_t l = len; l > 4;) {
      if (l >= 16) {
        for (std::uint32_t b = 0; b < len; b += l) TwoSteps(re + b, im + b, l);
        l /= 4;
      } else {
        for (std::uint32_t b = 0; b < len; b += l) Step(re + b, im + b, l);
        l /= 2;
      }
    }
    LastTwoSteps(re, im, len);
  }

  // The steps over a block of len values and over its halves in one pass,
  // with the very operations of the two steps one after the other.
  void TwoSteps(double* re, double* im, std::uint32_t len) const noexcept {
    const std::size_t q = len / 4;
    const double* const wr = m_Re.data();
    const double* const wi = m_Im.data();
    TwoStepsOf(q, re, im, re + q, im + q, re + 2 * q, im + 2 * q, re + 3 * q, im + 3 * q, wr + len / 2 - 1,
               wi + len / 2 - 1, wr + len / 2 - 1 + q, wi + len / 2 - 1 + q, wr + q - 1, wi + q - 1);
  }

  static void TwoStepsOf(std::size_t q, double* __restrict ar, double* __restrict ai, double* __restrict br,
                         double* __restrict bi, double* __restrict cr, double* __restrict ci,
                         double* __restrict dr, double* __restrict di, const double* __restrict w1r,
                         const double* __restrict w1i, const double* __restrict w3r,
                         const double* __restrict w3i, const double* __restrict w2r,
                         const double* __restrict w2i) noexcept {
    for (std::size_t j = 0; j < q; ++j) {
      const double y0r = ar[j] + cr[j], y0i = ai[j] + ci[j];
      const double e2r = ar[j] - cr[j], e2i = ai[j] - ci[j];
      const double y1r = br[j] + dr[j], y1i = bi[j] + di[j];
      const double e3r = br[j] - dr[j], e3i = bi[j] - di[j];
      const double y2r = e2r * w1r[j] - e2i * w1i[j], y2i = e2r * w1i[j] + e2i * w1r[j];
      const double y3r = e3r * w3r[j] - e3i * w3i[j], y3i = e3r * w3i[j] + e3i * w3r[j];
      ar[j] = y0r + y1r;
      ai[j] = y0i + y1i;
      const double f1r = y0r - y1r, f1i = y0i - y1i;
      br[j] = f1r * w2r[j] - f1i * w2i[j];
      bi[j] = f1r * w2i[j] + f1i * w2r[j];
      cr[j] = y2r + y3r;
      ci[j] = y2i + y3i;
      const double f3r = y2r - y3r, f3i = y2i - y3i;
      dr[j] = f3r * w2r[j] - f3i * w2i[j];
      di[j] = f3r * w2i[j] + f3i * w2r[j];
    }
  }

  // One step over a block of len values: (a, b) = (x[j], x[j + len/2])
  // becomes (a + b, (a - b) w^j).
  void Step(double* re, double* im, std::uint32_t len) const noexcept {
    const std::uint32_t half = len / 2;
    double* __restrict r0 = re;
    double* __restrict i0 = im;
    double* __restrict r1 = re + half;
    double* __restrict i1 = im + half;
    const double* __restrict wr = m_Re.data() + half - 1;
    const double* __restrict wi = m_Im.data() + half - 1;
    for (std::uint32_t j = 0; j < half; ++j) {
      const double ar = r0[j], ai = i0[j], br = r1[j], bi = i1[j];
      r0[j] = ar + br;
      i0[j] = ai + bi;
      const double dr = ar - br, di = ai - bi;
      r1[j] = dr * wr[j] - di * wi[j];
      i1[j] = dr * wi[j] + di * wr[j];
    }
  }

  // The steps over blocks of 4 and of 2 at once, their factors 1 and -i.
  static void LastTwoSteps(double* __restrict re, double* __restrict im, std::uint32_t len) noexcept {
    for (std::uint32_t b = 0; b < len; b += 4) {
      const double y0r = re[b] + re[b + 2], y0i = im[b] + im[b + 2];
      const double y2r = re[b] - re[b + 2], y2i = im[b] - im[b + 2];
      const double y1r = re[b + 1] + re[b + 3], y1i = im[b + 1] + im[b + 3];
      // (x1 - x3) (-i)
      const double y3r = im[b + 1] - im[b + 3], y3i = re[b + 3] - re[b + 1];
      re[b] = y0r + y1r;
      im[b] = y0i + y1i;
      re[b + 1] = y0r - y1r;
      im[b + 1] = y0i - y1i;
      re[b + 2] = y2r + y3r;
      im[b + 2] = y2i + y3i;
      re[b + 3] = y2r - y3r;
      im[b + 3] = y2i - y3i;
    }
  }

  std::uint32_t m_N;
  std::vector<double> m_Re, m_Im;  // the steps' factors
  std::vector<std::uint32_t> m_Positions;
};
