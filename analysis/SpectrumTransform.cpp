#include <cmath>
#include <cstdint>
#include <kissfft.hh>
#include <memory>
#include <vector>

#include "analysis/SpectrumTransform_p.h"

namespace sigmetra::analysis {
namespace portable {
#include "analysis/SplitTransform_p.h"
}  // namespace portable
namespace {

class TPortableTransform final : public TSpectrumTransform {
 public:
  explicit TPortableTransform(std::uint32_t n) : m_Plan(n, false) {}
  void Forward(const std::complex<double>* in, std::complex<double>* out) const noexcept override {
    m_Plan.transform(in, out);
  }

 private:
  kissfft<double> m_Plan;
};

constexpr TSpectrumKernelSet PORTABLE_KERNELS = {MakePortableSpectrumTransform, MakePortableSplitTransform};
#if SIGMETRA_HAVE_AVX2_SPECTRUM
constexpr TSpectrumKernelSet AVX2_KERNELS = {MakeAvx2SpectrumTransform, MakeAvx2SplitTransform};
#endif

constexpr kernels::KernelVariant<TSpectrumKernelSet> VARIANTS[] = {
    {"portable", kernels::EProcessorFeature::None, &PORTABLE_KERNELS},
#if SIGMETRA_HAVE_AVX2_SPECTRUM
    {"avx2", kernels::EProcessorFeature::Avx2, &AVX2_KERNELS},
#else
    {"avx2", kernels::EProcessorFeature::Avx2, nullptr},
#endif
};

const kernels::CKernelFamily<TSpectrumKernelSet> FAMILY(VARIANTS);

}  // namespace

const kernels::CKernelFamily<TSpectrumKernelSet>& SpectrumKernelVariants() { return FAMILY; }

std::unique_ptr<TSpectrumTransform> MakePortableSpectrumTransform(std::uint32_t n) {
  return std::make_unique<TPortableTransform>(n);
}

std::unique_ptr<TSpectrumSplitTransform> MakePortableSplitTransform(std::uint32_t n) {
  return std::make_unique<portable::TSplitTransformOf>(n);
}

}  // namespace sigmetra::analysis
