#pragma once
// The complex transform under the spectrum, in a portable and an AVX2
// variant chosen at the first call (engine/KernelVariants.h): the
// transform in place of values held as real and imaginary parts apart
// (SplitTransform_p.h), which measured twice as fast as KISS FFT's C++
// class in double precision (bench_fft). The AVX2 variant is the same code
// compiled for AVX2, which GCC vectorises wider; clang's builds (the
// sanitizers', the fuzzers') have the portable one only.

#include <cstdint>
#include <memory>

#include "engine/KernelVariants.h"

#if SIGMETRA_HAVE_AVX2_KERNELS && !defined(__clang__)
#define SIGMETRA_HAVE_AVX2_SPECTRUM 1
#else
#define SIGMETRA_HAVE_AVX2_SPECTRUM 0
#endif

namespace sigmetra::analysis {

// A plan for the DFT of n complex values (n a power of two, at least 4)
// held as re[j] + i im[j], in place and in bit-reversed order: afterwards
// X[k] is re[p] + i im[p], p = Positions()[k].
class TSpectrumSplitTransform {
 public:
  virtual ~TSpectrumSplitTransform() = default;
  // Allocates nothing, and may run on several threads at once.
  virtual void Forward(double* re, double* im) const noexcept = 0;
  virtual const std::uint32_t* Positions() const noexcept = 0;
};

// One variant: how it makes a plan for n values (std::bad_alloc when
// memory runs out).
struct TSpectrumKernelSet {
  std::unique_ptr<TSpectrumSplitTransform> (*MakeSplitTransform)(std::uint32_t n);
};

// The variants: portable, and AVX2 where this build has it.
const kernels::CKernelFamily<TSpectrumKernelSet>& SpectrumKernelVariants();

std::unique_ptr<TSpectrumSplitTransform> MakePortableSplitTransform(std::uint32_t n);
#if SIGMETRA_HAVE_AVX2_SPECTRUM
std::unique_ptr<TSpectrumSplitTransform> MakeAvx2SplitTransform(std::uint32_t n);
#endif

}  // namespace sigmetra::analysis
