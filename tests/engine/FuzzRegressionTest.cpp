// Call sequences of the engine fuzzer replayed as tests: the inputs it
// found faults with, and its whole seed corpus. Under the sanitizer build
// these also catch undefined behaviour and stray reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DifferenceCallSequence.h"
#include "MeasureCallSequence.h"

namespace {

struct FoundInput {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

TEST(MeasureFuzzRegression, FoundInputsAgreeWithTheReference) {
  const std::vector<FoundInput> found = {
      // Demo source, filter Type B, Measure 65535, 17, 65535: the weighted
      // sums of negative samples were formed with left shifts, undefined
      // for negative values before C++20.
      {"negative sum shift",
       {0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x02, 0x00, 0x04, 0xff, 0xff, 0x04, 0x11, 0x00, 0x04, 0xff,
        0xff}},
  };
  for (const auto& input : found) {
    SCOPED_TRACE(input.name);
    EXPECT_TRUE(ReplayMeasureCallSequence(input.bytes.data(), input.bytes.size()));
  }
}

void ExpectCorpusAgreesWithTheReference(const char* folder, bool summarised) {
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream file(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    EXPECT_TRUE(ReplayMeasureCallSequence(bytes.data(), bytes.size(), summarised));
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

TEST(MeasureFuzzRegression, SeedCorpusAgreesWithTheReference) {
  ExpectCorpusAgreesWithTheReference(SIGMETRA_MEASURE_CORPUS, false);
}

TEST(MeasureFuzzRegression, SummarySeedCorpusAgreesWithTheReference) {
  ExpectCorpusAgreesWithTheReference(SIGMETRA_SUMMARY_CORPUS, true);
}

TEST(DifferenceFuzzRegression, SeedCorpusAgreesWithTheColumnsMeasuredSampleBySample) {
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SIGMETRA_DIFFERENCE_CORPUS)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream file(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    EXPECT_TRUE(ReplayDifferenceCallSequence(bytes.data(), bytes.size()));
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
