// The real SigmetraCon run as a child process with scripted standard input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ExpectedDialogue.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kTimeBound = 5000ms;

// The whole output of a run that prints the given number of blocks.
std::string Transcript(int blocks) {
  std::string text;
  for (int b = 0; b < blocks; ++b) {
    for (int i = 0; i < 10; ++i) {
      text += ExpectedDialogueLine(b * 10 + i);
    }
    text += "? ";
  }
  return text;
}

TEST(SigmetraCon, FirstAndSecondBlockByteForByte) {
  const std::string first =
      "Wave Max   349   Wave Min     0   Delay    30[ms]\n"
      "Wave Max   885   Wave Min   350   Delay    30[ms]\n"
      "Wave Max   349   Wave Min  -274   Delay    30[ms]\n"
      "Wave Max  -275   Wave Min  -886   Delay    30[ms]\n"
      "Wave Max   273   Wave Min  -274   Delay    30[ms]\n"
      "Wave Max   885   Wave Min   274   Delay    30[ms]\n"
      "Wave Max   273   Wave Min  -274   Delay    30[ms]\n"
      "Wave Max  -275   Wave Min  -886   Delay    30[ms]\n"
      "Wave Max   273   Wave Min  -274   Delay    30[ms]\n"
      "Wave Max   885   Wave Min   274   Delay    30[ms]\n"
      "? ";
  const std::string second =
      "Wave Max   273   Wave Min  -274   Delay    30[ms]\n"
      "Wave Max  -275   Wave Min  -886   Delay    30[ms]\n"
      "Wave Max   273   Wave Min  -274   Delay    30[ms]\n"
      "Wave Max   885   Wave Min   274   Delay    30[ms]\n"
      "Wave Max   273   Wave Min  -274   Delay    30[ms]\n"
      "Wave Max  -275   Wave Min  -886   Delay    30[ms]\n"
      "Wave Max   273   Wave Min  -274   Delay    30[ms]\n"
      "Wave Max   885   Wave Min   274   Delay    30[ms]\n"
      "Wave Max   273   Wave Min  -274   Delay    30[ms]\n"
      "Wave Max  -275   Wave Min  -886   Delay    30[ms]\n"
      "? ";
  ASSERT_EQ(Transcript(2), first + second);

  // Each block and its prompt arrive before the program waits for the
  // answer, also through a pipe.
  ChildProcess con(SIGMETRA_CON_PATH, ChildProcess::Input::Pipe);
  ASSERT_TRUE(con.ReadUntil("? ", kTimeBound)) << con.Output();
  EXPECT_EQ(con.Output(), first);
  con.Write("7\n");
  ASSERT_TRUE(con.ReadUntil(first + second, kTimeBound)) << con.Output();
  con.Write("0\n");
  ASSERT_TRUE(con.Wait(kTimeBound));
  EXPECT_EQ(con.Output(), first + second);
  EXPECT_EQ(con.ExitStatus(), 0);
  EXPECT_EQ(con.Errors(), "");
}

struct AnswerCase {
  std::string name;
  std::string input;
  bool endInput;  // false: standard input stays open, so a wait would hang
  int blocks;
};

TEST(SigmetraCon, AnswersDecideHowManyBlocksArePrinted) {
  const std::vector<AnswerCase> cases = {
      {"0", "0\n", false, 1},
      {"00", "00\n", false, 1},
      {"+0", "+0\n", false, 1},
      {"-0", "-0\n", false, 1},
      {"0x0", "0x0\n", false, 1},
      {"5 then 0", "5\n0\n", false, 2},
      {"5 and 0 on one line", "5 0\n", false, 2},
      {"12 followed by letters", "12abc\n", false, 2},
      {"08 takes only the 0", "08\n", false, 1},
      {"09 takes only the 0", "09\n5\n", false, 1},
      {"0x10 is 16", "0x10\n0\n", false, 2},
      {"012 is octal 10", "012\n0\n", false, 2},
      {"a letter counts as 0", "a\n", false, 1},
      {"blank lines are skipped", "\n\n  \t 3\n\n0\n", false, 2},
      {"the ends of the 16-bit range", "32767\n-32768\n0\n", false, 3},
      {"end of input right after the first block", "", true, 1},
      {"end of input right after the second block", "5\n", true, 2},
      {"end of input right after a number", "5", true, 2},
      {"above the 16-bit range is never acted on", "32768\n5\n", false, 1},
      {"below the 16-bit range is never acted on", "-32769\n5\n", false, 1},
      {"far out of range after a good answer", "4\n99999999999999999999\n5\n", false, 2},
      {"a sign without digits", "-\n5\n", false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChildProcess con(SIGMETRA_CON_PATH, ChildProcess::Input::Pipe);
    con.Write(c.input);
    if (c.endInput) {
      con.CloseInput();
    }
    ASSERT_TRUE(con.Wait(kTimeBound)) << "still running; output so far:\n" << con.Output();
    EXPECT_EQ(con.Output(), Transcript(c.blocks));
    EXPECT_EQ(con.ExitStatus(), 0);
    EXPECT_EQ(con.Errors(), "");
  }
}

TEST(SigmetraCon, ClosedStandardInputEndsAfterTheFirstBlock) {
  ChildProcess con(SIGMETRA_CON_PATH, ChildProcess::Input::Closed);
  ASSERT_TRUE(con.Wait(kTimeBound)) << con.Output();
  EXPECT_EQ(con.Output(), Transcript(1));
  EXPECT_EQ(con.ExitStatus(), 0);
}

// A standard input that cannot be read is no end of input: the program
// prints its first block and prompt, then one line naming the cause on
// standard error, and exits with status 1.
TEST(SigmetraCon, FailedReadEndsTheProgramWithOneLineAndStatus1) {
  const struct {
    const char* file;
    const char* cause;
  } cases[] = {
      {"/", "Is a directory"},                   // EISDIR
      {"/proc/self/mem", "Input/output error"},  // EIO: the test's own page 0 is not mapped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ChildProcess con(SIGMETRA_CON_PATH, ChildProcess::Input::File, ChildProcess::OutputTo::Pipe, c.file);
    ASSERT_TRUE(con.Wait(kTimeBound)) << con.Output();
    EXPECT_EQ(con.Output(), Transcript(1));
    EXPECT_EQ(con.ExitStatus(), 1);
    EXPECT_EQ(con.Errors(), std::string("SigmetraCon: cannot read the input: ") + c.cause + "\n");
  }
}

TEST(SigmetraCon, JunkInputEndsAtTheFirstPrompt) {
  std::mt19937 random(3);
  std::string junk(4096, '\0');
  for (auto& c : junk) {
    c = static_cast<char>(random() % 256);
  }
  junk[0] = 'x';  // never a number
  ChildProcess con(SIGMETRA_CON_PATH, ChildProcess::Input::Pipe);
  con.Write(junk);
  ASSERT_TRUE(con.Wait(kTimeBound)) << con.Output();
  EXPECT_EQ(con.Output(), Transcript(1));
  EXPECT_EQ(con.ExitStatus(), 0);
}

TEST(SigmetraCon, ManyAnswersGiveOneBlockEach) {
  std::string answers;
  for (int i = 1; i <= 300; ++i) {
    answers += std::to_string(i) + (i % 7 == 0 ? "\n" : " ");
  }
  answers += "0\n";
  ChildProcess con(SIGMETRA_CON_PATH, ChildProcess::Input::Pipe);
  con.Write(answers);
  ASSERT_TRUE(con.Wait(kTimeBound));
  EXPECT_EQ(con.Output(), Transcript(301));
  EXPECT_EQ(con.ExitStatus(), 0);
}

struct FailedOutputCase {
  std::string name;
  ChildProcess::OutputTo output;
  ChildProcess::Input input;
  std::string answers;  // for Input::Pipe, left open
};

// An output that refuses what is written ends the program at once, whatever
// the answers: one line on standard error, exit status 1. Without the check
// endless answers would keep it printing into nothing for ever, and a run
// ended by 0 would report success although nothing was written.
TEST(SigmetraCon, FailedWriteEndsTheProgramWithOneLineAndStatus1) {
  using Output = ChildProcess::OutputTo;
  using Input = ChildProcess::Input;
  const std::vector<FailedOutputCase> cases = {
      {"pipe without reader, SIGPIPE ignored, endless answers", Output::BrokenPipe, Input::Endless, ""},
      {"pipe without reader, SIGPIPE ignored, answer 0", Output::BrokenPipe, Input::Pipe, "0\n"},
      {"/dev/full, endless answers", Output::FullDevice, Input::Endless, ""},
      {"/dev/full, answer 0", Output::FullDevice, Input::Pipe, "0\n"},
      {"closed output, endless answers", Output::Closed, Input::Endless, ""},
      {"closed output, answer 0", Output::Closed, Input::Pipe, "0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChildProcess con(SIGMETRA_CON_PATH, c.input, c.output);
    con.Write(c.answers);
    if (!con.Wait(kTimeBound)) {
      ADD_FAILURE() << "still running; errors so far:\n" << con.Errors();
      continue;
    }
    EXPECT_EQ(con.ExitStatus(), 1);
    const std::string& errors = con.Errors();
    EXPECT_EQ(errors.rfind("SigmetraCon: cannot write the output: ", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(errors.back(), '\n') << errors;
  }
}

}  // namespace
