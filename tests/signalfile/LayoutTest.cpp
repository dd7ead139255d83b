// Readings with a layout: delimited text and raw samples against the plain
// reading of their rules (tests/support/PlainLayoutReading.h), the notes of
// readings that stop early, layouts that do not fit, the preview and Cancel.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "SignalFileFixtures.h"
#include "SoundFixtures.h"
#include "tests/support/PlainLayoutReading.h"
#include "tests/support/WavHeader.h"

namespace {

namespace plain = plain_layout_reading;

// Runs signal readings on small files written to a test folder and checks both the samples and
// what the progress says about the end. A test builds a layout, passes it with a path to Read, and
// compares the Reading that comes back with a plain reading of the same bytes or with fixed
// values. Read takes the Reading by reference, so its progress can be reached while the file is
// still being read, which the cancel test needs. The sample limit hook belongs to the whole
// process and has to be put back to 0 after use.
struct Reading {
  std::vector<int16_t> samples;
  TSignalFileProgress progress;
};

// The options point at the caller's progress, so a fresh Reading is passed for each call and must
// outlive it. Samples are copied out last, after the reading has ended, whether it ran to the end,
// stopped early or was cancelled.
void Read(const std::string& path, const TSignalLayout& layout, Reading& reading, unsigned threads = 0,
          size_t chunkSize = TSignalFileOptions::DefaultChunkSize, size_t maxSamples = 2147483647) {
  TSignalSamples samples;
  TSignalFileOptions options;
  options.Layout = layout;
  options.Threads = threads;
  options.ChunkSize = chunkSize;
  options.MaxSamples = maxSamples;
  options.Progress = &reading.progress;
  ReadSignalFile(path, samples, options);
  reading.samples = SamplesOf(samples);
}

TSignalLayout TextLayout(const plain::Layout& given) {
  TSignalLayout layout;
  // Set outright because a row may have one column and no other setting, such as
  // NoLineEndAtTheEnd; without it that text would be read by the rules for plain lines, where 1.5
  // is not a sample.
  layout.Delimited = true;
  layout.Separator = given.separator;
  layout.SkipLines = given.skipLines;
  layout.Column = given.column;
  layout.ColumnName = given.name;
  layout.DecimalComma = given.decimalComma;
  layout.Scale = given.scale;
  return layout;
}

struct DelimitedCase {
  const char* name;
  std::string text;
  // Initialised by position: separator, lines to skip, column, column name, decimal comma, scale.
  // A separator of 0 leaves it to be found in the text, and columns count from 1, with 0 where the
  // name picks the column.
  plain::Layout layout;
};

// ScaleRoundsAndClips multiplies by 1000, so 0.0025 becomes 2.5 and has to be rounded, while 99
// becomes 99,000, beyond the 32,767 an int16_t can hold. NulEndsTheText gives its length, 7, since
// a string built from the bare literal would end at the NUL; the literal is split so that "\0" and
// "3" are not taken as one octal escape.
const DelimitedCase kDelimited[] = {
    {"CommaWithHeader", "t,a,b\n0,1.5,-2e3\n1,2.5,3\n2,-2.5,4\n", {0, 0, 2}},
    {"ColumnByName", "t,a,b\r\n0,1,2\r\n1,3,4\r\n", {0, 0, 0, "b"}},
    {"SemicolonDecimalComma", "x;y\n1,25;7\n-3,5;8\n", {0, 0, 1, "", true}},
    {"Tabs", "1\t2\t3\n4\t5\t6\n", {0, 0, 3}},
    {"BlanksWithLeadingBlanks", "  10   20\n 30 40 \n", {0, 0, 2}},
    {"SkippedLinesThenHeader", "# made by hand\n# two lines\nv\n5\n6\n", {0, 2, 0, "v"}},
    {"QuotedCells", "\"a\",\"b\"\n\"1\",\"2\"\n", {0, 0, 0, "b"}},
    {"ScaleRoundsAndClips", "0.0014\n0.0025\n-0.0025\n99\n-99\n", {0, 0, 1, "", false, 1000}},
    {"ExponentsAndSigns", "+1e2\n-.5e1\n5.\n1E-1\n1e400\n-1e400\n1e-400\n", {0, 0, 1}},
    {"NotANumberEnds", "1,2\n3,x\n5,6\n", {0, 0, 2}},
    {"MissingCellEnds", "1;2\n3\n5;6\n", {0, 0, 2}},
    {"EmptyCellEnds", "1,,3\n", {0, 0, 2}},
    {"NulEndsTheText",
     std::string("1\n2\n\0"
                 "3\n",
                 7),
     {0, 0, 1}},
    {"GivenSeparator", "1|2\n3|4\n", {'|', 0, 2}},
    {"NoLineEndAtTheEnd", "a\n1\n2", {0, 0, 1}},
};

class DelimitedText : public testing::Test {
 protected:
  TestFolder folder_;
};

// Rows that end at a bad, missing or empty cell are also expected to end as Whole: such a cell
// closes the data and is not a failed reading. Expected values are worked out once per row, then
// compared over six mixes of threads and chunk size and once more through a descriptor.
TEST_F(DelimitedText, ReadsAsThePlainReadingOnOneThreadAndOnSeveral) {
  for (const DelimitedCase& row : kDelimited) {
    SCOPED_TRACE(row.name);
    const std::string path = folder_.Write(std::string(row.name) + ".csv", row.text);
    const std::vector<int16_t> expected = plain::Delimited(row.text, row.layout);
    for (const unsigned threads : {1u, 3u}) {
      // With chunks of 1 and 5 the borders can fall inside a number, between "\r" and "\n" or
      // within quotes, so state carried from one chunk to the next is put to the test.
      for (const size_t chunk : {size_t{1}, size_t{5}, TSignalFileOptions::DefaultChunkSize}) {
        SCOPED_TRACE(testing::Message() << threads << " threads, chunks of " << chunk);
        Reading reading;
        Read(path, TextLayout(row.layout), reading, threads, chunk);
        EXPECT_EQ(reading.samples, expected);
        EXPECT_EQ(reading.progress.End.load(), TSignalReadEnd::Whole);
      }
    }
    // The same text on a stream.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A fatal check, since open gives -1 on failure and the lines below would then read from and
    // close a bad descriptor.
    ASSERT_GE(fd, 0);
    TSignalSamples samples;
    TSignalFileOptions options;
    options.Layout = TextLayout(row.layout);
    options.ChunkSize = 3;
    ReadSignalStream(fd, samples, options);
    close(fd);
    EXPECT_EQ(SamplesOf(samples), expected);
  }
}

TEST_F(DelimitedText, ALargeTableReadsAsThePlainReading) {
  // The fixed seed keeps the values the same from run to run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string text = "time;value;other\n";
  for (int i = 0; i < 300000; ++i) {
    // A line looks like "0;-1234,5;3". Column 2 with a decimal comma and scale 2 gives -1234.5 * 2
    // = -2469; the largest size possible is 10000.9 * 2, so nothing here is clipped.
    text += std::to_string(i) + ";" + std::to_string(static_cast<int>(random() % 20001) - 10000) + "," +
            std::to_string(random() % 10) + ";" + std::to_string(random() % 7) + "\r\n";
  }
  // The cell "of" in column 2 is no number and ends the data. The good line after it must stay
  // unread, which shows that a thread working further on cannot add samples from beyond the stop.
  text += "end;of;data\n1;2;3\n";
  const std::string path = folder_.Write("large.csv", text);
  plain::Layout layout{0, 0, 2, "", true, 2};
  std::size_t stopLine = 0;
  const std::vector<int16_t> expected = plain::Delimited(text, layout, &stopLine);
  // Checks the yardstick first: had the plain reading stopped early, the comparison below would
  // cover far less than the table.
  ASSERT_EQ(expected.size(), 300000u);
  for (const unsigned threads : {1u, 4u}) {
    Reading reading;
    Read(path, TextLayout(layout), reading, threads, 4096);
    EXPECT_EQ(reading.samples, expected);
    EXPECT_EQ(reading.progress.StopLine, stopLine);
    EXPECT_EQ(StopNote(reading.progress), "Reading stopped at line 300,002: \"end;of;data\"");
  }
}

TEST_F(DelimitedText, TheStopLineCountsSkippedAndHeaderLines) {
  const std::string path = folder_.Write("stop.csv", "junk\nname\n1\n2\n1.5x\n3\n");
  TSignalLayout layout;
  layout.SkipLines = 1;
  layout.Delimited = true;
  Reading reading;
  Read(path, layout, reading);
  EXPECT_EQ(reading.samples, (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(StopNote(reading.progress), "Reading stopped at line 5: \"1.5x\"");
}

struct MismatchCase {
  const char* name;
  std::string text;
  TSignalLayout layout;
  const char* reason;
};

// None of these layouts sets Delimited. A column, a column name or lines to skip are enough to
// have the text split into cells, as the separators named in the reasons show.
TEST_F(DelimitedText, ALayoutThatDoesNotFitIsSaid) {
  TSignalLayout column4;
  column4.Column = 4;
  TSignalLayout named;
  named.ColumnName = "zz";
  TSignalLayout skipAll;
  skipAll.SkipLines = 5;
  const MismatchCase rows[] = {
      {"ColumnBeyondTheLine", "1,2,3\n", column4,
       "there is no column 4: line 1 has 3 columns (split at ',')"},
      {"NameNotInTheHeader", "a;b\n1;2\n", named, "no column is named zz in line 1 (split at ';': a, b)"},
      {"AllLinesSkipped", "1\n2\n", skipAll, "the text has 2 lines, not more than the 5 to skip"},
  };
  for (const MismatchCase& row : rows) {
    SCOPED_TRACE(row.name);
    Reading reading;
    Read(folder_.Write(std::string(row.name) + ".txt", row.text), row.layout, reading);
    EXPECT_TRUE(reading.samples.empty());
    EXPECT_EQ(reading.progress.End.load(), TSignalReadEnd::Unreadable);
    // Checked beside the Unreadable end because that end alone does not tell that the layout was
    // at fault.
    EXPECT_TRUE(reading.progress.LayoutMismatch);
    EXPECT_EQ(reading.progress.Reason, row.reason);
  }
}

// The text is about 180 KB, so with chunks of 1024 a cancel at the third chunk falls long before
// the end. How many samples are kept is left open, as it may differ with the number of threads;
// they must be an unbroken start of the full result.
TEST_F(DelimitedText, CancelKeepsAStartOfTheSamples) {
  std::string text = "a,b\n";
  for (int i = 0; i < 20000; ++i) text += std::to_string(i) + "," + std::to_string(i % 300) + "\n";
  const std::string path = folder_.Write("cancel.csv", text);
  TSignalLayout layout;
  layout.Column = 2;
  const std::vector<int16_t> all = plain::Delimited(text, {0, 0, 2});
  for (const unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    Reading reading;
    int chunks = 0;
    // The hook refers to reading and chunks, so it is declared after both and is destroyed before
    // them.
    ChunkReadHook hook([&](std::uint64_t) {
      if (++chunks == 3) reading.progress.Cancel = true;
    });
    Read(path, layout, reading, threads, 1024);
    EXPECT_EQ(reading.progress.End.load(), TSignalReadEnd::Cancelled);
    // Has to be fatal and come first: std::equal below takes its length from reading.samples and
    // would run past the end of a shorter list.
    ASSERT_LT(reading.samples.size(), all.size());
    EXPECT_TRUE(std::equal(reading.samples.begin(), reading.samples.end(), all.begin()));
    // A cancel is not a stop at a line of text, so no line number may be left behind.
    EXPECT_EQ(reading.progress.StopLine, 0u);
  }
}

class TextNotes : public testing::Test {
 protected:
  TestFolder folder_;
};

// An empty note means that nothing is to be said. A blank line counts as a stop when more text
// follows, as in "1\n\n2\n", but not when blank lines are all that is left, and a NUL ends the
// text without a note.
TEST_F(TextNotes, APlainReadingSaysWhereItStopped) {
  struct Row {
    const char* name;
    std::string text;
    std::string note;
  } rows[] = {
      {"DecimalLine", "1\n2\n1.5\n3\n", "Reading stopped at line 3: \"1.5\""},
      {"LongLineCut", "7\n" + std::string(50, 'x') + "\n",
       "Reading stopped at line 2: \"" + std::string(40, 'x') + "\""},
      {"BlankLineBeforeMore", "1\n\n2\n", "Reading stopped at line 2: \"\""},
      {"TrailingBlankLines", "1\n2\n\n\n", ""},
      {"WholeFile", "1\n2\n", ""},
      {"NulEndsQuietly", std::string("1\n\0x\n", 5), ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const unsigned threads : {1u, 2u}) {
      Reading reading;
      Read(folder_.Write(std::string(row.name) + ".txt", row.text), TSignalLayout(), reading, threads, 2);
      // The plain reading gets both ends of the text as pointers, so the row with a NUL inside is
      // passed at its full length of 5.
      EXPECT_EQ(reading.samples, PlainReadSignalText(row.text.data(), row.text.data() + row.text.size()));
      EXPECT_EQ(StopNote(reading.progress), row.note);
    }
  }
}

TEST_F(TextNotes, MoreSamplesThanTheLimitAreSaid) {
  const std::string path = folder_.Write("five.txt", "1\n2\n3\n4\n5\n");
  for (const unsigned threads : {1u, 2u}) {
    Reading reading;
    Read(path, TSignalLayout(), reading, threads, TSignalFileOptions::DefaultChunkSize, 3);
    EXPECT_EQ(reading.samples.size(), 3u);
    EXPECT_EQ(SampleLimitNote(reading.progress),
              "The file holds more than 3 samples: only the first 3 are read.");
    Reading exact;
    // A limit equal to the number of samples is no overrun: five samples under a limit of 5 must
    // not raise the flag.
    Read(path, TSignalLayout(), exact, threads, TSignalFileOptions::DefaultChunkSize, 5);
    EXPECT_FALSE(exact.progress.TooManySamples);
  }
  // The test hook lowers the limit of every reading, as 2147483647 is for a real file.
  Seams::SignalSampleLimit() = 2;
  Reading hooked;
  Read(folder_.Write("raw.raw", std::string(10, '\1')), TSignalLayout(), hooked);
  // The hook's value outlives this test, so leaving it at 2 would cut short the readings of later
  // tests in the same process.
  Seams::SignalSampleLimit() = 0;
  EXPECT_EQ(hooked.samples.size(), 2u);
  EXPECT_EQ(SampleLimitNote(hooked.progress),
            "The file holds more than 2 samples: only the first 2 are read.");
}

class RawLayouts : public testing::Test {
 protected:
  TestFolder folder_;
};

TEST_F(RawLayouts, EveryFormatReadsAsThePlainReading) {
  std::mt19937 random(3);
  // 6 * 8 * 40 is 1920 bytes, a whole number of frames for one or three channels of 1, 2, 4 or 8
  // bytes. The 5 extra bytes match the skip of 5 below; with no skip they can leave an incomplete
  // sample at the end, as 1925 bytes do for 2-byte samples.
  std::string bytes(6 * 8 * 40 + 5, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  // Floats of the full scale and beyond, so that clipping is met.
  std::string floats32, floats64;
  for (int i = 0; i < 240; ++i) {
    const float f = static_cast<float>(std::uniform_real_distribution<double>(-1.2, 1.2)(random));
    const double d = f;
    floats32.append(reinterpret_cast<const char*>(&f), 4);
    floats64.append(reinterpret_cast<const char*>(&d), 8);
  }
  for (const TSampleFormat format : RawSampleFormats()) {
    const std::string name = SampleFormatName(format);
    // The two float formats get real numbers between -1.2 and 1.2, since random bytes read as
    // floats would seldom lie near full scale and could be NaN.
    const std::string& content = name == "f32le" ? floats32 : name == "f64le" ? floats64 : bytes;
    const std::string path = folder_.Write(name + ".bin", content);
    for (const size_t channels : {size_t{1}, size_t{3}}) {
      // With one channel the list holds channel 1 twice, which repeats a case and does no harm;
      // with three it gives the mean, the first and the last.
      for (const size_t channel : {size_t{0}, size_t{1}, channels}) {  // 0: the mean
        for (const size_t skip : {size_t{0}, size_t{5}}) {
          SCOPED_TRACE(testing::Message()
                       << name << ", " << channels << " channels, channel " << channel << ", skip " << skip);
          TSignalLayout layout;
          layout.Format = format;
          layout.Channels = channels;
          layout.Channel = channel;
          layout.MeanOfChannels = channel == 0;
          layout.SkipBytes = skip;
          const auto expected = plain::Raw(content, name, channels, channel, skip);
          for (const unsigned threads : {1u, 3u}) {
            Reading reading;
            // A frame of three 2-byte samples takes 6 bytes, which does not divide 64, so a frame
            // may lie across two chunks.
            Read(path, layout, reading, threads, 64);
            EXPECT_EQ(reading.samples, expected);
            EXPECT_EQ(reading.progress.End.load(), TSignalReadEnd::Whole);
          }
          const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
          TSignalSamples samples;
          TSignalFileOptions options;
          options.Layout = layout;
          ReadSignalStream(fd, samples, options);
          close(fd);
          EXPECT_EQ(SamplesOf(samples), expected);
        }
      }
    }
  }
}

TEST_F(RawLayouts, AHeaderLargerThanTheFileOrAChannelBeyondItIsSaid) {
  const std::string path = folder_.Write("small.raw", "abcd");
  TSignalLayout header;
  header.SkipBytes = 5;
  TSignalLayout channel;
  // Two channels of 2 bytes fill the 4-byte file with exactly one frame, so the channel number is
  // the one thing that does not fit.
  channel.Format = TSampleFormat::S16LE;
  channel.Channels = 2;
  channel.Channel = 3;
  Reading a, b;
  Read(path, header, a);
  Read(path, channel, b);
  EXPECT_EQ(a.progress.Reason, "the header of 5 bytes is larger than the file of 4 bytes");
  EXPECT_EQ(b.progress.Reason, "there is no channel 3 of 2 channels");
  EXPECT_TRUE(a.progress.LayoutMismatch && b.progress.LayoutMismatch);
}

class SoundLayouts : public testing::Test {
 protected:
  TestFolder folder_;
};

TEST_F(SoundLayouts, AChannelOrTheMeanOfAll) {
  const std::string path = folder_.PathOf("stereo.wav");
  // Samples are interleaved: the frames are (1, 10), (2, 21), (-3, -30) and (4, -5). Their means
  // 5.5, 11.5, -16.5 and -0.5 all end in a half, so they show the rounding on both sides of zero.
  const std::vector<short> frames = {1, 10, 2, 21, -3, -30, 4, -5};
  ASSERT_TRUE(WriteSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, frames));
  TSignalLayout second;
  second.Channel = 2;
  TSignalLayout mean;
  mean.MeanOfChannels = true;
  TSignalLayout third;
  third.Channel = 3;
  Reading a, b, c;
  Read(path, second, a);
  Read(path, mean, b);
  Read(path, third, c);
  EXPECT_EQ(a.samples, (std::vector<int16_t>{10, 21, -30, -5}));
  EXPECT_EQ(b.samples, (std::vector<int16_t>{6, 12, -17, -1}));  // halves away from zero
  EXPECT_EQ(c.progress.Reason, "there is no channel 3: the sound file has 2 channels");
}

TEST_F(SoundLayouts, ACutFileSaysHowManySamplesItGaveOfThePromised) {
  std::string bytes = Pcm16MonoWavHeader(2000000);
  // The header speaks of 2,000,000 samples, but 1,000,000 bytes at 2 bytes each hold 500,000. The
  // samples present are still given, and the shortfall goes into a note.
  bytes += std::string(2 * 500000, '\1');
  Reading reading;
  Read(folder_.Write("cut.wav", bytes), TSignalLayout(), reading);
  EXPECT_EQ(reading.samples.size(), 500000u);
  EXPECT_EQ(ShortSoundNote(reading.progress),
            "The sound file gave 500,000 of the 2,000,000 samples its header promises.");
  Reading whole;
  Read(folder_.Write("whole.wav", Pcm16MonoWavFile({1, 2, 3})), TSignalLayout(), whole);
  EXPECT_TRUE(ReadingNotes(whole.progress).empty());
}

class Preview : public testing::Test {
 protected:
  TestFolder folder_;
};

TEST_F(Preview, ShowsLinesRolesSamplesAndTheStop) {
  const std::string path = folder_.Write("p.csv", "made 2024\ntime;level\n0;1,5\n1;-2\n2;n/a\n3;4\n");
  TSignalLayout layout;
  layout.SkipLines = 1;
  layout.Column = 2;
  layout.DecimalComma = true;
  const TSignalPreview preview = PreviewSignalFile(path, layout, 10);
  EXPECT_EQ(preview.Kind, "delimited text");
  EXPECT_EQ(preview.Error, "");
  EXPECT_EQ(preview.Plan.Separator, ';');
  EXPECT_EQ(preview.Plan.HeaderLine, 2u);
  EXPECT_EQ(preview.Plan.ColumnNames, (std::vector<String>{"time", "level"}));
  ASSERT_EQ(preview.Rows.size(), 5u);
  EXPECT_EQ(preview.Rows[0].Role, TSignalPreviewRow::Skipped);
  EXPECT_EQ(preview.Rows[1].Role, TSignalPreviewRow::Header);
  EXPECT_EQ(preview.Rows[2].Role, TSignalPreviewRow::Sample);
  EXPECT_EQ(preview.Rows[2].Text, "0;1,5");
  EXPECT_EQ(preview.Rows[2].Value, 2);
  EXPECT_EQ(preview.Rows[3].Value, -2);
  EXPECT_EQ(preview.Rows[4].Role, TSignalPreviewRow::Stop);
  EXPECT_EQ(preview.StopLine, 5u);
  EXPECT_EQ(preview.StopText, "2;n/a");

  // The length 4 is needed because the second byte is a NUL. Low byte first, 01 00 is 1 and ff ff
  // is -1.
  const TSignalPreview raw = PreviewSignalFile(
      folder_.Write("r.bin", std::string("\x01\x00\xff\xff", 4)),
      [] {
        TSignalLayout l;
        l.Format = TSampleFormat::S16LE;
        return l;
      }(),
      10);
  EXPECT_EQ(raw.Kind, "raw");
  ASSERT_EQ(raw.Rows.size(), 2u);
  EXPECT_EQ(raw.Rows[1].Text, "-1");
  EXPECT_EQ(raw.Rows[1].Value, -1);
}

}  // namespace
