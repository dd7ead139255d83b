#pragma once

#include <cstdint>

#include "engine/KernelVariants.h"

// The loops of the difference traces (CMeasureDifference): the extremes of
// one difference over a run of samples laid out contiguously. Each exists as
// a portable variant and, on x86-64, an AVX2 one; DifferenceKernels()
// chooses between the two once, as the measuring fast path does
// (engine/KernelVariants.h).
namespace sigmetra::kernels {

// Samples a run needs on either side of it: the longer filter's delay, and
// one more that the AVX2 loops load with weight 0.
constexpr std::uint32_t DIFFERENCE_MARGIN = 6;

// Lowers min and raises max to the extremes of one difference at the
// samples x[0 .. count), reading x[-DIFFERENCE_MARGIN .. count +
// DIFFERENCE_MARGIN).
using DifferenceExtremesFunction = void (*)(const std::int16_t* x, std::uint32_t count, std::int32_t& min,
                                            std::int32_t& max);

struct DifferenceKernelSet {
  DifferenceExtremesFunction rawTypeA;    // x - A, A the Type A output that belongs to x
  DifferenceExtremesFunction rawTypeB;    // x - B
  DifferenceExtremesFunction typeATypeB;  // A - B
};

// The variants: portable, and AVX2 where this build has it.
const CKernelFamily<DifferenceKernelSet>& DifferenceKernelVariants();
// AVX2 where the processor has it, else the portable ones.
const DifferenceKernelSet& DifferenceKernels();

}  // namespace sigmetra::kernels
