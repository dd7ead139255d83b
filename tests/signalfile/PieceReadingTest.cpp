// A reading in pieces against the whole reading of the same file: the same
// samples in order, each piece with the samples before it as its history,
// the same end, kept bytes and notes, for every kind of file and layout,
// with pieces and windows small enough that their bounds fall everywhere.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "signalfile/SignalFile.h"
#include "signalfile/SignalFileSeams_p.h"
#include "tests/support/RandomSamples.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WavHeader.h"

namespace {

// Reads the same file once as a whole and once through a consumer that joins the pieces, then
// compares the two results. Whole gives the yardstick, InPieces checks the order and history of
// the pieces as they arrive, and Note copies the progress of both into a TReading, which can be
// returned and compared after the progress is gone. The hooks for window size and sample limit are
// shared by the process, so a test sets them just before a reading and puts them back to 0 after
// it.
struct TReading {
  std::vector<int16_t> Samples;
  TSignalReadEnd End = TSignalReadEnd::Whole;
  std::uint64_t BytesKept = 0, StopLine = 0, SamplesGiven = 0, SamplesPromised = 0;
  std::string StopText, Reason;
  bool TooMany = false;
};

void Note(const TSignalFileProgress& progress, TReading& reading) {
  reading.End = progress.End;
  reading.BytesKept = progress.BytesKept;
  reading.StopLine = progress.StopLine;
  reading.StopText = progress.StopText;
  reading.SamplesGiven = progress.SamplesGiven;
  reading.SamplesPromised = progress.SamplesPromised;
  reading.Reason = progress.Reason;
  reading.TooMany = progress.TooManySamples;
}

TReading Whole(const std::string& path, const TSignalLayout& layout) {
  TSignalFileProgress progress;
  TSignalFileOptions options;
  options.Progress = &progress;
  options.Layout = layout;
  TSignalSamples samples;
  ReadSignalFile(path, samples, options);
  TReading reading;
  // CopyTo writes through a bare pointer, so the vector must have its full size first.
  reading.Samples.resize(samples.Count());
  samples.CopyTo(reading.Samples.data());
  Note(progress, reading);
  return reading;
}

// The consumer appends to the same TReading that is returned, so its sample count doubles as the
// position where the next piece must begin.
TReading InPieces(const std::string& path, const TSignalLayout& layout, size_t pieceSamples,
                  unsigned threads) {
  TReading reading;
  // One flag gathers the history checks, so a fault gives one failure instead of one per sample.
  bool historyHeld = true;
  const TSignalPieceConsumer consumer = [&](const TSignalPiece* pieces, size_t count) {
    for (size_t k = 0; k < count; ++k) {
      const TSignalPiece& piece = pieces[k];
      // A gap, a repeat or a swapped pair of pieces would make First differ from the number of
      // samples joined so far.
      EXPECT_EQ(piece.First, reading.Samples.size());
      // The first piece has no history, and later ones have what came before them up to
      // MaxHistory.
      EXPECT_EQ(piece.History, std::min<std::uint64_t>(piece.First, TSignalPiece::MaxHistory));
      // History lies in memory just before the piece, so Samples[-1] must equal the last sample
      // joined so far. This has to run before the insert below, which moves the end of the list.
      for (size_t h = 1; h <= piece.History; ++h)
        historyHeld = historyHeld && piece.Samples[-static_cast<std::ptrdiff_t>(h)] ==
                                         reading.Samples[reading.Samples.size() - h];
      reading.Samples.insert(reading.Samples.end(), piece.Samples, piece.Samples + piece.Count);
    }
  };
  TSignalFileProgress progress;
  TSignalFileOptions options;
  options.Progress = &progress;
  options.Layout = layout;
  options.Threads = threads;
  options.ChunkSize = 64;
  TSignalSamples samples(consumer, pieceSamples);
  ReadSignalFile(path, samples, options);
  // Comes before the results are noted, so that samples still held back for a piece not yet full
  // reach the consumer first.
  samples.Flush();
  EXPECT_TRUE(historyHeld);
  Note(progress, reading);
  return reading;
}

std::string Lines(const std::vector<int16_t>& samples, const char* end) {
  std::string text;
  for (int16_t s : samples) text += std::to_string(s) + end;
  return text;
}

TEST(PieceReading, SameSamplesEndAndNotesAsTheWholeReading) {
  TestFolder folder;
  const std::vector<int16_t> random = RandomSamples(3000, 7);
  // The bytes need not decode to the random values under each raw layout, because the two readings
  // are compared with each other and not with the source.
  std::string raw(reinterpret_cast<const char*>(random.data()), random.size() * 2);
  std::string csv = "time;value\n";
  for (size_t i = 0; i < random.size(); ++i)
    csv += std::to_string(i) + ";" + std::to_string(random[i]) + "\n";
  TSignalLayout plain;
  TSignalLayout delimited;
  delimited.Delimited = true;
  delimited.ColumnName = "value";
  TSignalLayout stereo24;
  stereo24.Format = TSampleFormat::S24BE;
  stereo24.Channels = 2;
  stereo24.Channel = 2;
  TSignalLayout mean;
  mean.Format = TSampleFormat::S16LE;
  mean.Channels = 3;
  mean.MeanOfChannels = true;
  mean.SkipBytes = 5;
  // Several rows end unevenly on purpose: samples.raw has one byte over, stereo.bin has 5997
  // bytes, or 999 frames of 6 with 3 left, and cut.wav is shorter than its header says. In
  // stop.txt the line "1.5" ends the data midway.
  struct Row {
    const char* name;
    std::string content;
    TSignalLayout layout;
  } rows[] = {
      {"lines.txt", Lines(random, "\n"), plain},
      {"crlf.txt", Lines(random, "\r\n"), plain},
      {"stop.txt", Lines(random, "\n").insert(4000, "\n1.5\n"), plain},
      {"nul.txt", Lines(random, "\n").insert(5001, std::string(1, '\0')), plain},
      {"blank-end.txt", Lines(random, "\n") + "\n  \n", plain},
      {"no-end.txt", Lines(random, "\n") + "77", plain},
      {"table.csv", csv, delimited},
      {"table-stop.csv", csv + "3000;x\n1;2\n", delimited},
      {"samples.raw", raw + "x", plain},
      {"stereo.bin", raw.substr(0, 5997), stereo24},
      {"three.bin", raw, mean},
      {"sound.wav", Pcm16MonoWavFile(random), plain},
      {"cut.wav", Pcm16MonoWavFile(random).substr(0, 4000), plain},
  };
  for (const Row& row : rows) {
    const std::string path = folder.Write(row.name, row.content);
    const TReading whole = Whole(path, row.layout);
    // Keeps a row from passing by comparing two empty or nearly empty readings.
    ASSERT_GT(whole.Samples.size(), 100u) << row.name;
    // Pieces of 1000 divide the 3000 samples evenly, so the end of the data can meet the end of a
    // piece; the default size covers large pieces.
    for (size_t pieceSamples : {size_t{1}, size_t{3}, size_t{1000}, TSignalSamples::DefaultPieceSamples}) {
      for (unsigned threads : {1u, 4u}) {
        // Windows of text matter only on several threads.
        for (size_t rangeBytes : {size_t{0}, size_t{1}, size_t{7}, size_t{100}}) {
          // One thread runs with 0 alone, which makes 20 readings in pieces for each row: 4 sizes,
          // each with one setting on one thread and four on several.
          if (threads == 1 && rangeBytes > 0) continue;
          SCOPED_TRACE(std::string(row.name) + ", pieces of " + std::to_string(pieceSamples) + ", " +
                       std::to_string(threads) + " threads, windows of " + std::to_string(rangeBytes));
          Seams::SignalPieceRangeBytes() = rangeBytes;
          const TReading pieces = InPieces(path, row.layout, pieceSamples, threads);
          Seams::SignalPieceRangeBytes() = 0;
          // Compared as a plain truth value so that a failure prints the two sizes and not
          // thousands of samples.
          EXPECT_TRUE(pieces.Samples == whole.Samples)
              << pieces.Samples.size() << " of " << whole.Samples.size();
          EXPECT_EQ(pieces.End, whole.End);
          EXPECT_EQ(pieces.BytesKept, whole.BytesKept);
          EXPECT_EQ(pieces.StopLine, whole.StopLine);
          EXPECT_EQ(pieces.StopText, whole.StopText);
          EXPECT_EQ(pieces.SamplesGiven, whole.SamplesGiven);
          EXPECT_EQ(pieces.SamplesPromised, whole.SamplesPromised);
          EXPECT_EQ(pieces.Reason, whole.Reason);
        }
      }
    }
  }
}

// A reading in pieces has no sample limit: the hook that cuts whole
// readings short leaves it alone.
TEST(PieceReading, HasNoSampleLimit) {
  TestFolder folder;
  const std::string path = folder.Write("five.txt", "1\n2\n3\n4\n5\n");
  // Set below the five samples of the file, so a reading that obeyed the hook would come out
  // short.
  Seams::SignalSampleLimit() = 3;
  size_t count = 0;
  const TSignalPieceConsumer consumer = [&](const TSignalPiece* pieces, size_t n) {
    for (size_t k = 0; k < n; ++k) count += pieces[k].Count;
  };
  TSignalFileProgress progress;
  TSignalFileOptions options;
  options.Progress = &progress;
  // Five samples do not divide into pieces of 2, so the count is right only if the odd last one is
  // handed over too.
  TSignalSamples samples(consumer, 2);
  ReadSignalFile(path, samples, options);
  samples.Flush();
  // Put back after Flush, so the hook is in force for the whole reading, and before the checks, so
  // later tests do not inherit it.
  Seams::SignalSampleLimit() = 0;
  EXPECT_EQ(count, 5u);
  EXPECT_FALSE(progress.TooManySamples);
}

}  // namespace
