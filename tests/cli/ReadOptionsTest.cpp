// sigmetra's read options run in the real program: output, warnings and
// exit statuses; and, in this process, a FILE of more samples than a signal
// holds (the reader's test hook lowers the limit).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "InProcessRun.h"
#include "cli/Commands.h"
#include "signalfile/SignalFileSeams_p.h"
#include "tests/support/TestFolder.h"

namespace {

using namespace std::chrono_literals;

// Runs sigmetra with its text, raw and info options and compares the exit status, the output and
// the messages with literal strings. The first test writes one small CSV and one raw file and
// starts the real program on them through Sigmetra(), which collects a RunResult. The second calls
// the command inside this process instead, because the lowered sample limit is a variable of this
// process that a started program would not see.
struct RunResult {
  int status = -1;
  std::string out, err;
};

RunResult Sigmetra(const std::vector<std::string>& arguments) {
  ChildProcess child(SIGMETRA_PATH, ChildProcess::Input::Closed, ChildProcess::OutputTo::Pipe, "", arguments);
  RunResult run;
  // A child that outlives the 20 seconds leaves status at -1, which no row expects, so the row
  // fails on its checks as well.
  if (!child.Wait(20000ms)) {
    ADD_FAILURE() << "sigmetra did not end";
    return run;
  }
  run.status = child.ExitStatus();
  run.out = child.Output();
  run.err = child.Errors();
  return run;
}

TEST(ReadOptions, LinesWarningsAndStatuses) {
  TestFolder folder;
  const std::string csv = folder.Write("t.csv", "time,a,b\n0,1.5,-2e3\n1,2.5,3\n2,x,4\n");
  // Read as s16le these 8 bytes are 1, 2, 3, 4, so channel 2 of 2 holds 2 and 4. Read as s16be
  // they are 256, 512, 768, 1024, whose means by frame are 384 and 896.
  const std::string raw = folder.Write("s.bin", std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8));
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
  } rows[] = {
      {"ColumnByName",
       {"columns", "--column", "a", csv},
       0,
       "0\t2\t2\n1\t2\t3\n",
       "sigmetra: warning: Reading stopped at line 4: \"2,x,4\"\n"},
      {"ColumnByNumber", {"columns", "--column=3", csv}, 0, "0\t-2000\t-2000\n1\t-2000\t3\n2\t4\t4\n", ""},
      {"RawChannel",
       {"columns", "--format", "s16le", "--channels", "2", "--channel", "2", raw},
       0,
       "0\t2\t2\n1\t2\t4\n",
       ""},
      {"RawMean",
       {"columns", "--format", "s16be", "--channels", "2", "--channel", "mean", raw},
       0,
       "0\t384\t384\n1\t384\t896\n",
       ""},
      {"MissingColumn",
       {"stats", "--column", "4", csv},
       2,
       "",
       "sigmetra: " + csv +
           ": there is no column 4: line 1 has 3 columns (split at ',') (see sigmetra --help)\n"},
      {"ChannelBeyondChannels",
       {"stats", "--format", "u8", "--channels", "2", "--channel", "3", raw},
       2,
       "",
       "sigmetra: --channel 3 is beyond the 2 channels of --channels (see sigmetra --help)\n"},
      {"HeaderLargerThanTheFile",
       {"stats", "--format", "u8", "--skip-bytes", "9", raw},
       2,
       "",
       "sigmetra: " + raw +
           ": the header of 9 bytes is larger than the file of 8 bytes (see sigmetra --help)\n"},
      {"TextOptionWithRawFormat",
       {"stats", "--format", "s8", "--column", "1", raw},
       2,
       "",
       "sigmetra: --column reads text, not --format s8 (see sigmetra --help)\n"},
      {"UnknownFormat",
       {"stats", "--format", "s12", raw},
       2,
       "",
       "sigmetra: --format takes text, u8, s8, s16le, s16be, s24le, s24be, s32le, s32be, f32le, f32be, "
       "f64le, "
       "f64be, not 's12' (see sigmetra --help)\n"},
      {"InfoRaw",
       {"info", "--format", "s16le", raw},
       0,
       "kind raw\nformat s16le\nrate 100\nrate-source SigmetraView\nchannels 1\nsamples 4\nduration 0.04\n",
       ""},
      {"InfoJson",
       {"info", "--json", "--column", "b", csv},
       0,
       "{\"kind\": \"delimited text\", \"format\": \"text\", \"rate\": 100, \"rate_source\": "
       "\"SigmetraView\", "
       "\"channels\": 1, \"samples\": 3, \"duration\": 0.03}\n",
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const RunResult run = Sigmetra(row.arguments);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.out, row.out);
    EXPECT_EQ(run.err, row.err);
  }
}

// `columns` takes at most a signal's samples; `stats` streams any length.
TEST(ReadOptions, MoreSamplesThanASignalHoldsIsExitStatusOneForColumnsOnly) {
  TestFolder folder;
  const std::string path = folder.Write("five.txt", "1\n2\n3\n4\n5\n");
  struct Row {
    const char* command;
    int status;
    const char* outStart;
    const char* errors;
  } rows[] = {
      {"columns", 1, "0\t1\t1\n",
       "sigmetra: warning: The file holds more than 3 samples: only the first 3 are read.\n"},
      {"stats", 0, "samples 5\n", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    // The limit is set just before the run and put back to 0 right after it, ahead of the checks,
    // so that it does not last into the next row or test.
    Seams::SignalSampleLimit() = 3;
    const TInProcessRun run = RunInProcess({row.command, path});
    Seams::SignalSampleLimit() = 0;
    EXPECT_EQ(run.Status, row.status);
    // Only the start is compared: columns still prints what it read before it ends with status 1.
    EXPECT_EQ(run.Out.rfind(row.outStart, 0), 0u) << run.Out;
    EXPECT_EQ(run.Err, row.errors);
  }
}

}  // namespace
