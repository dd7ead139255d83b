#pragma once
// Sound files for the signal file tests, written and read back through
// libsndfile: what the reader must give for them.

#include <sndfile.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline sf_count_t WriteFrames(SNDFILE* file, const int* frames, sf_count_t count) {
  return sf_writef_int(file, frames, count);
}
inline sf_count_t WriteFrames(SNDFILE* file, const float* frames, sf_count_t count) {
  return sf_writef_float(file, frames, count);
}
inline sf_count_t WriteFrames(SNDFILE* file, const short* frames, sf_count_t count) {
  return sf_writef_short(file, frames, count);
}

// Writes frames (channels values each, side by side) of 32-bit integers,
// 16-bit integers or floats in format, at sampleRate frames a second; false
// when the library cannot write that format.
template <class TValue>
bool WriteSoundFile(const std::string& path, int format, int channels, const std::vector<TValue>& frames,
                    int sampleRate = 8000) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = format;
  if (!sf_format_check(&info)) return false;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  const auto count = static_cast<sf_count_t>(frames.size() / static_cast<size_t>(channels));
  const bool written = WriteFrames(file, frames.data(), count) == count;
  return sf_close(file) == 0 && written;
}

// libsndfile's own 16-bit reading of the file's first channel.
inline std::vector<int16_t> LibraryShortReading(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {};
  std::vector<short> frames(static_cast<size_t>(info.channels) * 4096);
  std::vector<int16_t> first;
  for (sf_count_t got; (got = sf_readf_short(file, frames.data(), 4096)) > 0;)
    for (sf_count_t i = 0; i < got; ++i) first.push_back(frames[static_cast<size_t>(i * info.channels)]);
  sf_close(file);
  return first;
}

// The bytes of a file.
inline std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes(std::filesystem::file_size(path), '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(file.gcount()));
  return bytes;
}

// Samples as the bytes of signed 16-bit little-endian values.
inline std::string Pcm16Bytes(const std::vector<int16_t>& samples) {
  std::string bytes(2 * samples.size(), '\0');
  for (size_t i = 0; i < samples.size(); ++i) {
    bytes[2 * i] = static_cast<char>(samples[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>((samples[i] >> 8) & 0xFF);
  }
  return bytes;
}

// Where the file at path stores samples as their 16-bit little-endian
// bytes, the last of its data (the header may hold the same bytes): the
// first byte of its data; npos when it does not.
inline size_t DataStartOf(const std::string& path, const std::vector<int16_t>& samples) {
  return FileBytes(path).rfind(Pcm16Bytes(samples));
}

// The descriptor of this process that is open on path (the reader's, while
// it reads); -1 for none.
inline int DescriptorOn(const std::string& path) {
  const std::filesystem::path wanted = std::filesystem::canonical(path);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    std::error_code ignored;
    if (std::filesystem::read_symlink(entry.path(), ignored) == wanted)
      return std::stoi(entry.path().filename().string());
  }
  return -1;
}
