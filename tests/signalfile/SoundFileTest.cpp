// Sound files and raw samples through the one entry point: which reading
// applies is decided by the content first, then by the name.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <set>

#include "SignalFileFixtures.h"
#include "SoundFixtures.h"

namespace {

// The options are copied, but a progress set in them is still the caller's object, so a test can
// look at it once the samples are back. With no options given, the reader's defaults apply.
std::vector<int16_t> Read(const String& path, TSignalFileOptions options = {}) {
  TSignalSamples samples;
  ReadSignalFile(path, samples, options);
  return SamplesOf(samples);
}

// Every 16-bit value's edges and a ramp across the range.
std::vector<int16_t> Pcm16Samples() {
  // The ramp ends at 4999 * 13 - 32768 = 32219, so the cast to 16 bits loses nothing. With the
  // seven edge values the list holds 5007 samples.
  std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 12345, -12345};
  for (int i = 0; i < 5000; ++i) samples.push_back(static_cast<int16_t>(i * 13 - 32768));
  return samples;
}

// 16-bit samples as the 32-bit integers that libsndfile writes as 16 bits.
std::vector<int> AsInts(const std::vector<int16_t>& samples) {
  std::vector<int> ints;
  // Multiplying by 65536 puts the sample in the upper 16 bits and leaves the lower ones zero. Both
  // ends fit an int: -32768 becomes -2147483648, the lowest int, and 32767 becomes 2147418112.
  for (int16_t s : samples) ints.push_back(static_cast<int>(s) * 65536);
  return ints;
}

TEST(ReadSoundFile, SixteenBitPcmIsReadExactlyInEveryContainer) {
  const TestFolder folder;
  const std::vector<int16_t> samples = Pcm16Samples();
  struct FormatCase {
    const char* name;
    const char* fileName;
    int format;
  };
  // The rows named .csv and .raw hold WAV content, so they pass only if the content is looked at
  // before the name. The AIFF row stores its samples high byte first, so bytes copied without
  // swapping would fail it.
  for (const FormatCase& c : {FormatCase{"WAV", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                              FormatCase{"WAV named .csv", "a.csv", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                              FormatCase{"WAV named .raw", "a.raw", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                              FormatCase{"RF64", "a.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16},
                              FormatCase{"W64", "a.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16},
                              FormatCase{"AIFF (big-endian)", "a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
                              FormatCase{"FLAC", "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                              FormatCase{"CAF", "a.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16}}) {
    SCOPED_TRACE(c.name);
    const String path = folder.PathOf(c.fileName);
    ASSERT_TRUE(WriteSoundFile(path, c.format, 1, AsInts(samples)));
    EXPECT_EQ(Read(path), samples);
  }
}

TEST(ReadSoundFile, OtherFormatsAreConvertedToSixteenBits) {
  const TestFolder folder;
  // 24 bits: the top 16 of each value.
  std::vector<int> wide;
  std::vector<int16_t> top;
  for (int i = 0; i < 3000; ++i) {
    // The multiplication is done in 64 bits and scatters the values over the whole signed 24-bit
    // range. For i = 1 the remainder is 3635633 and the value -4752975.
    const int value = static_cast<int>((static_cast<int64_t>(i) * 2654435761u) % 16777216) - 8388608;
    // Times 256 moves the 24 bits to the top of an int, the highest value giving 2147483392, which
    // still fits.
    wide.push_back(value * 256);
    // The shift rounds down, not towards zero: -4752975 / 256 is about -18566.3 and the expected
    // sample is -18567. A conversion that divides or rounds to nearest would differ here.
    top.push_back(static_cast<int16_t>(value >> 8));
  }
  const String pcm24 = folder.PathOf("a24.wav");
  ASSERT_TRUE(WriteSoundFile(pcm24, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, wide));
  EXPECT_EQ(Read(pcm24), top);

  // Floating point: full scale (-1 to 1) to 16-bit full scale, times
  // 32768, rounded, beyond it clipped; in WAV and in W64, as float and as
  // double.
  std::vector<float> wave = {0.0f, 1.0f, -1.0f, 1.5f, -1.5f, 0.5f, -0.25f, 1.0f / 32768, 0.7f / 32768};
  for (int i = 0; i < 3000; ++i) wave.push_back(0.8f * std::sin(static_cast<float>(i) * 0.05f));
  std::vector<int16_t> scaled;
  for (float f : wave)
    scaled.push_back(static_cast<int16_t>(std::lrint(std::clamp(f * 32768.0, -32768.0, 32767.0))));
  // The first nine results are written out by hand, so the formula above is checked too and not
  // only compared with the reader. 1.0 would scale to 32768 and is clipped to 32767, while 0.7 /
  // 32768 scales to 0.7 and rounds to 1.
  EXPECT_EQ(std::vector<int16_t>(scaled.begin(), scaled.begin() + 9),
            (std::vector<int16_t>{0, 32767, -32768, 32767, -32768, 16384, -8192, 1, 1}));
  for (const auto& [name, format] :
       {std::pair<const char*, int>{"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"double.w64", SF_FORMAT_W64 | SF_FORMAT_DOUBLE}}) {
    SCOPED_TRACE(name);
    const String path = folder.PathOf(name);
    ASSERT_TRUE(WriteSoundFile(path, format, 1, wave));
    EXPECT_EQ(Read(path), scaled);
  }

  // Ogg Vorbis, 8-bit and A-law: as libsndfile's own short reading gives them.
  std::vector<int> loud;
  // The factor 0.8 keeps the peak near 1718 million, below the largest int, so the cast cannot
  // overflow.
  for (int i = 0; i < 4000; ++i) loud.push_back(static_cast<int>(0.8 * std::sin(i * 0.05) * 2147483647.0));
  // These encodings do not keep the samples exactly, so the expected values come from a second
  // reading of the same file and not from the samples written.
  for (const auto& [name, format] : {std::pair<const char*, int>{"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                                     {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
                                     {"alaw.wav", SF_FORMAT_WAV | SF_FORMAT_ALAW}}) {
    SCOPED_TRACE(name);
    const String path = folder.PathOf(name);
    ASSERT_TRUE(WriteSoundFile(path, format, 1, loud)) << "the installed libsndfile cannot write it";
    const std::vector<int16_t> read = Read(path);
    EXPECT_EQ(read, LibraryShortReading(path));
    // Must stop the test on a short reading, because the next check reads index 50.
    ASSERT_GE(read.size(), 100u);
    // Sample 50 was written as 0.8 * sin(50 * 0.05), about 15688 at 16-bit scale. Matching the
    // library's reading alone would not show a wrong scale if both readings shared it; the
    // tolerance of 1500 leaves room for the loss in encoding.
    EXPECT_NEAR(read[50], 0.8 * std::sin(2.5) * 32767, 1500);  // full scale stays full scale
  }
}

TEST(ReadSoundFile, SeveralChannelsGiveTheFirst) {
  const TestFolder folder;
  for (int channels : {2, 3, 8}) {
    SCOPED_TRACE(std::to_string(channels) + " channels");
    std::vector<int> frames;
    std::vector<int16_t> first;
    for (int i = 0; i < 4000; ++i) {
      // Each channel is 1000 above the one before, so a sample taken from the wrong channel shows
      // up at once. Stereo frames start -20000, -19000, -19993, -18993, of which -20000 and -19993
      // are expected.
      for (int c = 0; c < channels; ++c) frames.push_back((i * 7 + c * 1000 - 20000) * 65536);
      first.push_back(static_cast<int16_t>(i * 7 - 20000));
    }
    const String path = folder.PathOf("multi.wav");
    ASSERT_TRUE(WriteSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, frames));
    TSignalFileOptions smallBlocks;
    // Three channels take 6 bytes a frame, so 100 bytes hold 16 frames and 4 bytes over; eight
    // channels take 16, which gives 6 frames and 4 bytes over. Reading on from such a cut without
    // care would shift the channels.
    smallBlocks.ChunkSize = 100;  // blocks end inside frames' worth of bytes
    EXPECT_EQ(Read(path), first);
    EXPECT_EQ(Read(path, smallBlocks), first);
  }
}

TEST(ReadSoundFile, TheHeadersRateReachesTheProgressAndOtherFilesHaveNone) {
  const TestFolder folder;
  const std::vector<int16_t> samples = {1, 2, 3, 4};
  const String wav = folder.PathOf("a.wav"), flac = folder.PathOf("a.flac");
  ASSERT_TRUE(WriteSoundFile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, AsInts(samples), 48000));
  ASSERT_TRUE(WriteSoundFile(flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, AsInts(samples), 44100));
  const String text = folder.Write("a.csv", "1\n2\n"), raw = folder.Write("a.raw", "\x01\x00");
  // One progress for every reading, as a window reuses nothing but might:
  // each reading says its own file's rate.
  TSignalFileProgress progress;
  TSignalFileOptions options;
  options.Progress = &progress;
  // The order matters: the text follows a reading that set 48000 and the raw file one that set
  // 44100, so a rate left standing from the reading before would be caught.
  const struct {
    String path;
    int rate;
  } rows[] = {{wav, 48000}, {text, 0}, {flac, 44100}, {raw, 0}, {folder.PathOf("missing.wav"), 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    Read(row.path, options);
    EXPECT_EQ(progress.SampleRate, row.rate);
  }
}

TEST(ReadSoundFile, DamagedFileGivesTheSamplesBeforeTheDamage) {
  const TestFolder folder;
  std::vector<int16_t> samples;  // several of FLAC's blocks
  // The product passes the 16-bit range and the cast wraps it: i = 2521 gives 32773, stored as
  // -32763. The list therefore repeats ramps over the full range.
  for (int i = 0; i < 50000; ++i) samples.push_back(static_cast<int16_t>(i * 13));
  for (const char* name : {"cut.wav", "cut.flac"}) {
    SCOPED_TRACE(name);
    const String path = folder.PathOf(name);
    const int format = String(name).find("flac") != String::npos ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16
                                                                 : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    ASSERT_TRUE(WriteSoundFile(path, format, 1, AsInts(samples)));
    const auto size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, size * 2 / 3 + 1);  // the header still claims every sample
    const std::vector<int16_t> read = Read(path);
    // Has to come before the comparison below, which walks as many samples as were read and would
    // run past the end of the expected ones.
    ASSERT_LE(read.size(), samples.size());
    // The bound is a third although about two thirds of the file remain, because compressed blocks
    // do not divide evenly and the block at the cut may be lost as a whole.
    EXPECT_GT(read.size(), samples.size() / 3) << "the samples before the cut are lost";
    EXPECT_TRUE(std::equal(read.begin(), read.end(), samples.begin())) << "not the samples before the cut";
  }
  // A WAV cut inside its header has nothing before the damage: it cannot
  // be read, and libsndfile says why.
  const String header = folder.PathOf("header.wav");
  ASSERT_TRUE(WriteSoundFile(header, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, AsInts(Pcm16Samples())));
  // Twenty bytes end before the contents of the WAV format chunk, so neither the sample format nor
  // any sample is left.
  std::filesystem::resize_file(header, 20);
  TSignalFileProgress progress;
  TSignalFileOptions options;
  options.Progress = &progress;
  EXPECT_TRUE(Read(header, options).empty());
  EXPECT_EQ(progress.End, TSignalReadEnd::Unreadable);
  EXPECT_FALSE(progress.Reason.empty());
}

TEST(ReadSoundFile, TheContentDecidesAndRawNamesReadSixteenBitLittleEndian) {
  const TestFolder folder;
  // The length is given because the bytes contain NULs, at which a string made from the bare
  // literal would end.
  const String rawBytes("\x01\x00\xFF\xFF\x34\x12\x00\x80\x07", 9);  // an odd last byte
  struct NameCase {
    const char* fileName;
    String bytes;
    std::vector<int16_t> samples;
  };
  // Text under a sound file's name is still read as text, but under a raw name it is taken as
  // samples: "1\n" is the bytes 31 0A, low byte first 0x0A31. The extension counts in either case
  // and only the last one does, so a.raw.txt is text. A lone byte gives no sample, and the raw
  // bytes named .csv fail as text on their first line.
  for (const NameCase& c :
       {NameCase{"text.wav", "1\n-2\n", {1, -2}}, NameCase{"text.flac", "$7FFF\r\n", {32767}},
        NameCase{"a.raw", rawBytes, {1, -1, 0x1234, -32768}},
        NameCase{"B.PCM", rawBytes, {1, -1, 0x1234, -32768}}, NameCase{"text.raw", "1\n", {0x0A31}},
        NameCase{"one byte.raw", "\x05", {}}, NameCase{"empty.pcm", "", {}},
        NameCase{"raw bytes.csv", rawBytes, {}}, NameCase{"a.raw.txt", "7\n", {7}}}) {
    SCOPED_TRACE(c.fileName);
    EXPECT_EQ(Read(folder.Write(c.fileName, c.bytes)), c.samples);
  }
}

// A sound file and a raw file report progress chunk by chunk, stop before
// the next chunk when cancelled with the samples so far, and stop at the
// sample limit.
TEST(ReadSoundFile, ProgressCancelAndLimitAsForText) {
  const TestFolder folder;
  const std::vector<int16_t> samples = Pcm16Samples();
  const String wav = folder.PathOf("progress.wav");
  ASSERT_TRUE(WriteSoundFile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, AsInts(samples)));
  // Each sample is appended low byte first, the order in which raw files are read: 0x1234 becomes
  // 34 12.
  String rawBytes;
  for (int16_t s : samples)
    rawBytes += String{static_cast<char>(s & 0xFF), static_cast<char>((s >> 8) & 0xFF)};
  const String raw = folder.Write("progress.raw", rawBytes);
  for (const String& path : {wav, raw}) {
    SCOPED_TRACE(path);
    const auto size = std::filesystem::file_size(path);
    for (size_t cancelAfter : {size_t{0}, size_t{1}, size_t{3}}) {
      SCOPED_TRACE("cancelled after chunk " + std::to_string(cancelAfter));
      TSignalFileProgress progress;
      // For 0 the flag is set before the reading starts. No chunk may then be read and the hook
      // may not run, yet the file size is still reported.
      progress.Cancel = cancelAfter == 0;
      size_t chunks = 0;
      std::uint64_t lastReported = 0;
      // The hook refers to the locals above, so it is declared after them and is taken down before
      // they go.
      const ChunkReadHook hook([&](std::uint64_t bytesRead) {
        EXPECT_GE(bytesRead, lastReported);
        EXPECT_LE(bytesRead, size);
        lastReported = bytesRead;
        // The count is raised first, so it never equals 0 and that case relies on the flag set
        // beforehand. With 3, the flag is set during the third call and a fourth chunk would make
        // the count wrong.
        if (++chunks == cancelAfter) progress.Cancel = true;
      });
      TSignalFileOptions options;
      options.ChunkSize = 200;  // 100 samples a chunk
      options.Progress = &progress;
      const std::vector<int16_t> read = Read(path, options);
      EXPECT_EQ(progress.FileSize, size);
      EXPECT_EQ(chunks, cancelAfter);
      // Every chunk read before the stop is kept in full: three chunks of 100 give exactly the
      // first 300 samples.
      EXPECT_EQ(read, std::vector<int16_t>(samples.begin(), samples.begin() + 100 * cancelAfter));
    }
    TSignalFileOptions limited;
    limited.MaxSamples = 10;
    EXPECT_EQ(Read(path, limited), std::vector<int16_t>(samples.begin(), samples.begin() + 10));
    // A new progress is needed, since one whose Cancel is set would stop this reading before its
    // first chunk.
    TSignalFileProgress progress;
    TSignalFileOptions whole;
    whole.Progress = &progress;
    EXPECT_EQ(Read(path, whole), samples);
    // The size includes the WAV header, so a finished reading has to count up to the end of the
    // file and not just the bytes of its samples.
    EXPECT_EQ(progress.BytesRead, size);
  }
}

TEST(SoundFileExtensions, NameTheLibrarysFormatsButNotRaw) {
  const std::vector<String> extensions = SoundFileExtensions();
  for (const char* expected : {"wav", "aiff", "flac", "w64", "rf64", "caf"})
    EXPECT_NE(std::find(extensions.begin(), extensions.end(), expected), extensions.end()) << expected;
  EXPECT_EQ(std::find(extensions.begin(), extensions.end(), "raw"), extensions.end());
  // A set drops duplicates, so the sizes agree only if no extension is listed twice, as could
  // happen when several formats share one.
  EXPECT_EQ(std::set<String>(extensions.begin(), extensions.end()).size(), extensions.size()) << "repeated";
}

}  // namespace
