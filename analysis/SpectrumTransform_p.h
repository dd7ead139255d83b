#pragma once
// The complex transform under the spectrum: KISS FFT's C++ class in double
// precision, in a portable and an AVX2 variant chosen at the first call
// (engine/KernelVariants.h). The AVX2 variant is the same class compiled
// for AVX2, which GCC vectorises a third faster; clang's builds (the
// sanitizers', the fuzzers') have the portable one only.

#include <complex>
#include <cstdint>
#include <memory>

#include "engine/KernelVariants.h"

#if SIGMETRA_HAVE_AVX2_KERNELS && !defined(__clang__)
#define SIGMETRA_HAVE_AVX2_SPECTRUM 1
#else
#define SIGMETRA_HAVE_AVX2_SPECTRUM 0
#endif

namespace sigmetra::analysis {

// A plan for the DFT of n complex values.
class TSpectrumTransform {
 public:
  virtual ~TSpectrumTransform() = default;
  // out[k] = sum over j of in[j] e^(-2 pi i j k / n), k = 0 ... n - 1.
  // Allocates nothing, and may run on several threads at once.
  virtual void Forward(const std::complex<double>* in, std::complex<double>* out) const noexcept = 0;
};

// One variant: how it makes a plan for n values (std::bad_alloc when
// memory runs out).
struct TSpectrumKernelSet {
  std::unique_ptr<TSpectrumTransform> (*MakeTransform)(std::uint32_t n);
};

// The variants: portable, and AVX2 where this build has it.
const kernels::CKernelFamily<TSpectrumKernelSet>& SpectrumKernelVariants();

std::unique_ptr<TSpectrumTransform> MakePortableSpectrumTransform(std::uint32_t n);
#if SIGMETRA_HAVE_AVX2_SPECTRUM
std::unique_ptr<TSpectrumTransform> MakeAvx2SpectrumTransform(std::uint32_t n);
#endif

}  // namespace sigmetra::analysis
