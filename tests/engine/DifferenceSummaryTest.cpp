// Difference columns with a lent summary against the same columns measured
// sample by sample: buffers around whole blocks (and too short for one),
// views starting around the signal's start, around the buffer's end and
// passes later, long columns that cover whole passes, and every difference.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/DifferenceSummary.h"
#include "engine/MeasureDifference.h"

namespace {

constexpr std::uint32_t BLOCK = CDifferenceSummary::BLOCK_LENGTH;

struct Summarised {
  std::vector<std::int32_t> storage;
  CDifferenceSummary summary;

  explicit Summarised(const std::vector<std::int16_t>& samples)
      : storage(CDifferenceSummary::StorageLength(static_cast<std::int32_t>(samples.size()))),
        summary(samples.data(), static_cast<std::int32_t>(samples.size()), storage.data()) {
    summary.BuildBlocks(0, summary.BlockCount());
    summary.MarkBuilt(summary.BlockCount());
  }
};

TEST(DifferenceSummary, ColumnsMatchTheColumnsMeasuredSampleBySample) {
  std::mt19937 random(7);
  for (const std::uint32_t size :
       {BLOCK, 2 * BLOCK + 5, 2 * BLOCK + 6, 3 * BLOCK + 6, 5 * BLOCK + 1, 40 * BLOCK + 7, 70000u}) {
    std::vector<std::int16_t> samples(size);
    // Random samples with full-scale stretches, where the differences reach
    // furthest.
    for (auto& x : samples) x = static_cast<std::int16_t>(static_cast<int>(random() % 65536) - 32768);
    for (std::uint32_t i = size / 3; i < size / 3 + 40 && i < size; ++i) samples[i] = i % 2 ? 32767 : -32768;
    const Summarised summarised(samples);
    ASSERT_EQ(summarised.summary.Complete(), summarised.summary.BlockCount() > 0);

    const std::uint64_t starts[] = {
        0,        1,        5,    6,        BLOCK - 1,        BLOCK + 3,
        size / 2, size - 1, size, size + 3, 3ull * size + 11, 4294967295ull - 70000};
    const std::uint16_t counts[] = {1, 255, 1023, 1024, 1500, 4096, 65535};
    for (std::uint16_t difference :
         {DIFFERENCE_RAW_TYPE_A, DIFFERENCE_RAW_TYPE_B, DIFFERENCE_TYPE_A_TYPE_B}) {
      for (std::uint64_t start : starts) {
        for (std::uint16_t count : counts) {
          SCOPED_TRACE("size " + std::to_string(size) + ", difference " + std::to_string(difference) +
                       ", start " + std::to_string(start) + ", count " + std::to_string(count));
          CMeasureDifference plain, fast;
          for (CMeasureDifference* measure : {&plain, &fast}) {
            measure->SetBehavior(SOURCE_BUFFER);
            measure->SetSignalData(static_cast<std::int32_t>(size), samples.data());
            measure->SetDifference(difference);
            measure->Seek(start);
          }
          fast.SetDifferenceSummary(&summarised.summary);
          for (int column = 0; column < 6; ++column) {
            T_DIFFERENCE_FOR_DISPLAY expected{}, got{};
            plain.Measure(count);
            fast.Measure(count);
            plain.GetDisplayData(&expected);
            fast.GetDisplayData(&got);
            ASSERT_EQ(got.Min, expected.Min) << "column " << column;
            ASSERT_EQ(got.Max, expected.Max) << "column " << column;
            ASSERT_EQ(fast.Position(), plain.Position());
          }
        }
      }
    }
  }
}

// The summary answers long columns (a block made to read 12345 shows), and
// only while it summarises the buffer held: not for another buffer, and not
// after SetSignalData hands over a buffer anew.
TEST(DifferenceSummary, AnswersLongColumnsOnlyForTheBufferItSummarises) {
  const std::vector<std::int16_t> samples(8 * BLOCK, 0), other(8 * BLOCK, 0);
  Summarised summarised(samples);
  ASSERT_GE(summarised.summary.BlockCount(), 3u);
  // Entries: the minima of Raw - Type A, then its maxima, block by block.
  summarised.storage[summarised.summary.BlockCount() + 2] = 12345;
  enum class Lent { AfterTheData, BeforeTheDataAgain };
  auto columnMax = [&](const std::vector<std::int16_t>& held, Lent lent) {
    CMeasureDifference measure;
    measure.SetBehavior(SOURCE_BUFFER);
    measure.SetSignalData(static_cast<std::int32_t>(held.size()), held.data());
    measure.SetDifferenceSummary(&summarised.summary);
    if (lent == Lent::BeforeTheDataAgain) {
      measure.SetSignalData(static_cast<std::int32_t>(held.size()), held.data());
    }
    measure.SetDifference(DIFFERENCE_RAW_TYPE_A);
    measure.Measure(static_cast<std::uint16_t>(held.size()));
    T_DIFFERENCE_FOR_DISPLAY out{};
    measure.GetDisplayData(&out);
    return out.Max;
  };
  EXPECT_EQ(columnMax(samples, Lent::AfterTheData), 12345);
  EXPECT_EQ(columnMax(other, Lent::AfterTheData), 0);
  EXPECT_EQ(columnMax(samples, Lent::BeforeTheDataAgain), 0);
}

}  // namespace
