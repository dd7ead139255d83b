#pragma once
// The 44 bytes that begin a 16-bit mono PCM WAV file, for tests and
// benchmarks that write such a file without a sound library.

#include <cstdint>
#include <string>
#include <vector>

inline std::string Pcm16MonoWavHeader(std::uint32_t samples, std::uint32_t sampleRate = 48000) {
  auto little = [](std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  const std::uint32_t dataBytes = samples * 2;
  std::string header = "RIFF";
  little(header, 36 + dataBytes, 4);
  header += "WAVEfmt ";
  little(header, 16, 4);
  little(header, 1, 2);               // PCM
  little(header, 1, 2);               // one channel
  little(header, sampleRate, 4);      // samples per second
  little(header, sampleRate * 2, 4);  // bytes per second
  little(header, 2, 2);               // bytes per frame
  little(header, 16, 2);              // bits per sample
  header += "data";
  little(header, dataBytes, 4);
  return header;
}

// A whole 16-bit mono WAV file of samples.
inline std::string Pcm16MonoWavFile(const std::vector<std::int16_t>& samples) {
  std::string bytes = Pcm16MonoWavHeader(static_cast<std::uint32_t>(samples.size()));
  for (std::int16_t s : samples) {
    bytes += static_cast<char>(s & 0xFF);
    bytes += static_cast<char>((s >> 8) & 0xFF);
  }
  return bytes;
}
