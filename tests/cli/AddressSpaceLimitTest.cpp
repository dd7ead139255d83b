// sigmetra under address-space limits, as `ulimit -v` sets them, from about
// the size of the samples up: memory for the samples, for the reader's and
// the statistics' threads and for the output runs out at one limit or
// another. At every limit the result is either whole (the same bytes as
// without a limit, status 0) or not given at all (nothing on standard
// output, one line on standard error, status 1); never a signal, never a
// shortened result. `stats` streams the file: it gives the whole result at
// every limit, far below the samples' size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "LimitedRun.h"
#include "tests/support/Sanitizers.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kTimeBound = 60000ms;
// Samples of two bytes each: 40 MB of them, from a text of about 108 MB.
constexpr long kLines = 20'000'000;
constexpr std::size_t kMegabyte = 1u << 20;

class AddressSpaceLimit : public testing::Test {
 protected:
  static void WriteSignalFile() {
    path_ = testing::TempDir() + "sigmetra_cli_limit_" + std::to_string(getpid()) + ".txt";
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::string piece;
    for (long i = 0; i < kLines; ++i) {
      piece += std::to_string(i * 7919 % 20001 - 10000);
      piece += '\n';
      if (piece.size() > (1u << 20) || i + 1 == kLines) {
        ASSERT_EQ(std::fwrite(piece.data(), 1, piece.size(), file), piece.size());
        piece.clear();
      }
    }
    ASSERT_EQ(std::fclose(file), 0);
  }
  static void TearDownTestSuite() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  static std::string path_;
};
std::string AddressSpaceLimit::path_;

TEST_F(AddressSpaceLimit, EveryLimitGivesTheWholeResultOrOneMessageAndStatusOne) {
#ifdef SIGMETRA_ADDRESS_SPACE_LIMIT_SKIP
  GTEST_SKIP() << SIGMETRA_ADDRESS_SPACE_LIMIT_SKIP;
#endif
  ASSERT_NO_FATAL_FAILURE(WriteSignalFile());
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    bool streamed;  // in bounded memory: whole at every limit above its pieces
  };
  const Row rows[] = {
      {"stats", {"stats", path_}, true},
      {"stats --filter A", {"stats", "--filter", "A", path_}, true},
      {"stats --difference A-B", {"stats", "--difference", "A-B", path_}, true},
      {"columns", {"columns", "--resolution", "64", "--filter", "B", path_}, false},
  };
  // A streamed reading holds its pieces (48 MiB of samples) and the reading
  // threads' buffers whatever the file's length: above this limit it is
  // always whole.
  constexpr std::size_t kStreamedBound = 128;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TLimitedRun whole = RunLimited(SIGMETRA_PATH, row.arguments, 0, {}, kTimeBound);
    ASSERT_TRUE(whole.Ended);
    ASSERT_EQ(whole.Status, 0) << whole.Err;
    ASSERT_FALSE(whole.Out.empty());
    int wholeRuns = 0;
    int failedRuns = 0;
    for (std::size_t megabytes = 40; megabytes <= 240; megabytes += 8) {
      SCOPED_TRACE(std::to_string(megabytes) + " MiB");
      const TLimitedRun run = RunLimited(SIGMETRA_PATH, row.arguments, megabytes * kMegabyte, {}, kTimeBound);
      ASSERT_TRUE(run.Ended) << "sigmetra did not end";
      EXPECT_EQ(run.Signal, 0) << run.Err;
      if (run.Status == 0) {
        ++wholeRuns;
      } else if (row.streamed) {
        EXPECT_LT(megabytes, kStreamedBound) << "the pieces fit well within this limit";
      }
      if (run.Status == 0) {
        EXPECT_TRUE(run.Out == whole.Out) << "a different result: " << run.Out.size() << " bytes";
        EXPECT_EQ(run.Err, "");
      } else {
        ++failedRuns;
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Out, "") << "a partial result";
        EXPECT_EQ(run.Err.rfind("sigmetra: ", 0), 0u) << run.Err;
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
        EXPECT_NE(run.Err.find("memory"), std::string::npos) << run.Err;
      }
    }
    if (row.streamed) {
      EXPECT_GT(wholeRuns, 0);
    } else {
      // The limits bite at the low end and leave room at the high end.
      EXPECT_GT(failedRuns, 0);
      EXPECT_GT(wholeRuns, 0);
    }
  }
}

}  // namespace
