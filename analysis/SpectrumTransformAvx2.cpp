// KISS FFT's class compiled for AVX2, in a namespace of its own so that
// its functions never stand in for the portable ones (both are inline
// functions of a template, which the linker would otherwise take as one).
// The standard headers it includes come first, outside the AVX2 region, so
// that nothing of the standard library is compiled for AVX2 here.

#include "analysis/SpectrumTransform_p.h"

#if SIGMETRA_HAVE_AVX2_SPECTRUM

#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#pragma GCC push_options
#pragma GCC target("avx2")
namespace sigmetra::analysis::avx2 {
#include <kissfft.hh>

#include "analysis/SplitTransform_p.h"
}  // namespace sigmetra::analysis::avx2
#pragma GCC pop_options

namespace sigmetra::analysis {
namespace {

class TAvx2Transform final : public TSpectrumTransform {
 public:
  explicit TAvx2Transform(std::uint32_t n) : m_Plan(n, false) {}
  void Forward(const std::complex<double>* in, std::complex<double>* out) const noexcept override {
    m_Plan.transform(in, out);
  }

 private:
  avx2::kissfft<double> m_Plan;
};

}  // namespace

std::unique_ptr<TSpectrumTransform> MakeAvx2SpectrumTransform(std::uint32_t n) {
  return std::make_unique<TAvx2Transform>(n);
}

std::unique_ptr<TSpectrumSplitTransform> MakeAvx2SplitTransform(std::uint32_t n) {
  return std::make_unique<avx2::TSplitTransformOf>(n);
}

}  // namespace sigmetra::analysis

#endif
