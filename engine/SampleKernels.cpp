#include "engine/SampleKernels.h"

// The default build targets any x86-64; the loops below get an AVX2 clone
// that is chosen at run time when the processor has it.
#if defined(__x86_64__) && !defined(__AVX2__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define SIGMETRA_KERNEL __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef SIGMETRA_KERNEL
#define SIGMETRA_KERNEL
#endif

namespace sigmetra::kernels {

SIGMETRA_KERNEL
void FilterTypeARun(const std::int16_t* in, std::uint32_t count, std::int16_t* out)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::int16_t* x = in + i;
        const std::int32_t sum = x[0] + 4 * x[-1] + 4 * x[-2] + 6 * x[-3] + 4 * x[-4]
                                 + 4 * x[-5] + x[-6];
        out[i] = static_cast<std::int16_t>(sum / 24);
    }
}

SIGMETRA_KERNEL
void FilterTypeBRun(const std::int16_t* in, std::uint32_t count, std::int16_t* out)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::int16_t* x = in + i;
        const std::int32_t sum = x[0] + x[-1] + x[-2] + x[-3] + x[-4] + 2 * x[-5] + x[-6]
                                 + x[-7] + x[-8] + x[-9] + x[-10];
        out[i] = static_cast<std::int16_t>(sum / 12);
    }
}

SIGMETRA_KERNEL
void WidenExtremes(const std::int16_t* samples, std::uint32_t count,
                   std::int16_t& min, std::int16_t& max)
{
    std::int16_t low = min;
    std::int16_t high = max;
    for (std::uint32_t i = 0; i < count; ++i) {
        low = samples[i] < low ? samples[i] : low;
        high = samples[i] > high ? samples[i] : high;
    }
    min = low;
    max = high;
}

} // namespace sigmetra::kernels
