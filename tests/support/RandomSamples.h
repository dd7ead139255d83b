#pragma once
// Uniformly random 16-bit samples, the same for the same seed.

#include <cstdint>
#include <random>
#include <vector>

inline std::vector<std::int16_t> RandomSamples(std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(-32768, 32767);
  std::vector<std::int16_t> samples(count);
  for (std::int16_t& s : samples) s = static_cast<std::int16_t>(value(random));
  return samples;
}
