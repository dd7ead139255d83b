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

// The helpers must be inlined into each clone to be compiled for its
// instruction set.
#define SIGMETRA_INLINE inline __attribute__((always_inline))

namespace {

// Runs are walked in blocks of Lanes positions, each position of a block in
// its own lane of running extremes, so the inner loop has a fixed length
// that the compiler turns into whole vectors. A remainder is covered by one
// more block that ends at the run's end and overlaps the block before it,
// which is harmless for extremes and leaves no scalar tail. Runs shorter
// than one block take a scalar loop. at(i) gives the value at position i.
template <typename Value, std::uint32_t Lanes, typename At>
SIGMETRA_INLINE void WidenExtremesOf(std::uint32_t count, Value& min, Value& max, At at)
{
    // Locals, so that the compiler need not fear that min and max alias the
    // samples.
    Value lowest = min;
    Value highest = max;
    if (count < Lanes) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const Value v = at(i);
            lowest = v < lowest ? v : lowest;
            highest = v > highest ? v : highest;
        }
    } else {
        Value low[Lanes];
        Value high[Lanes];
        for (std::uint32_t j = 0; j < Lanes; ++j) {
            low[j] = lowest;
            high[j] = highest;
        }
        auto block = [&](std::uint32_t base) {
            for (std::uint32_t j = 0; j < Lanes; ++j) {
                const Value v = at(base + j);
                low[j] = v < low[j] ? v : low[j];
                high[j] = v > high[j] ? v : high[j];
            }
        };
        const std::uint32_t blocks = count / Lanes;
        for (std::uint32_t b = 0; b < blocks; ++b) {
            block(b * Lanes);
        }
        if (count % Lanes != 0) {
            block(count - Lanes);
        }
        for (std::uint32_t j = 0; j < Lanes; ++j) {
            lowest = low[j] < lowest ? low[j] : lowest;
            highest = high[j] > highest ? high[j] : highest;
        }
    }
    min = lowest;
    max = highest;
}

constexpr std::uint32_t SUM_LANES = 16;

} // namespace

namespace sigmetra::kernels {

SIGMETRA_KERNEL
void TypeASumExtremes(const std::int16_t* in, std::uint32_t count, std::int32_t& minSum,
                      std::int32_t& maxSum)
{
    WidenExtremesOf<std::int32_t, SUM_LANES>(
        count, minSum, maxSum, [in](std::uint32_t i) { return TypeASum(in + i); });
}

SIGMETRA_KERNEL
void TypeBSumExtremes(const std::int16_t* in, std::uint32_t count, std::int32_t& minSum,
                      std::int32_t& maxSum)
{
    WidenExtremesOf<std::int32_t, SUM_LANES>(
        count, minSum, maxSum, [in](std::uint32_t i) { return TypeBSum(in + i); });
}

SIGMETRA_KERNEL
void WidenExtremes(const std::int16_t* samples, std::uint32_t count, std::int16_t& min,
                   std::int16_t& max)
{
    WidenExtremesOf<std::int16_t, 32>(count, min, max,
                                      [samples](std::uint32_t i) { return samples[i]; });
}

} // namespace sigmetra::kernels
