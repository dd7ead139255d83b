#pragma once

#include <cstdint>

// Loops over contiguous runs of samples for the measuring fast path. They
// live in their own translation unit, compiled for vectorisation, and give
// bit for bit the results of the per-sample arithmetic.
namespace sigmetra::kernels {

// out[i] = (in[i] + 4*in[i-1] + 4*in[i-2] + 6*in[i-3] + 4*in[i-4]
//           + 4*in[i-5] + in[i-6]) / 24 for i in [0, count), with the
// division truncating toward zero. Reads in[-6 .. count).
void FilterTypeARun(const std::int16_t* in, std::uint32_t count, std::int16_t* out);

// out[i] = (in[i] + ... + in[i-4] + 2*in[i-5] + in[i-6] + ... + in[i-10]) / 12
// for i in [0, count), truncating toward zero. Reads in[-10 .. count).
void FilterTypeBRun(const std::int16_t* in, std::uint32_t count, std::int16_t* out);

// Lowers min to the smallest and raises max to the largest of
// samples[0 .. count).
void WidenExtremes(const std::int16_t* samples, std::uint32_t count,
                   std::int16_t& min, std::int16_t& max);

} // namespace sigmetra::kernels
