/*
 * Compiles the portable transform inside its own namespace and lists it beside the AVX2 one in the
 * table that the spectrum's sum picks its kernel set from.
 */
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/SpectrumTransform_p.h"

namespace sigmetra::analysis {
namespace portable {
#include "analysis/SplitTransform_p.h"
}  // namespace portable
namespace {

constexpr TSpectrumKernelSet PORTABLE_KERNELS = {MakePortableSplitTransform};
#if SIGMETRA_HAVE_AVX2_SPECTRUM
constexpr TSpectrumKernelSet AVX2_KERNELS = {MakeAvx2SplitTransform};
#endif

// Without AVX2 in the build its row stays, with a null kernel set, so the table holds the same two
// names either way.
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

std::unique_ptr<TSpectrumSplitTransform> MakePortableSplitTransform(std::uint32_t n) {
  // The length is not checked here; ComputeSpectrum refuses one that IsSpectrumSegment rejects
  // before asking for a plan.
  return std::make_unique<portable::TSplitTransformOf>(n);
}

}  // namespace sigmetra::analysis
