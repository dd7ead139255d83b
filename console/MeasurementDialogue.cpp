#include "console/MeasurementDialogue.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace {

constexpr std::uint16_t SAMPLES_PER_COLUMN = 5;
constexpr int LINES_PER_BLOCK = 10;

// Writes out the lines held in the C library's buffer; false when the
// output refused any of them.
bool FlushLines(std::FILE* lines) { return std::fflush(lines) == 0 && !std::ferror(lines); }

// Writes out what the two layers hold, lines first, as they were written.
// False when the output refused any of it.
bool FlushOutput(std::ostream& prompts, std::FILE* lines) {
  return FlushLines(lines) && prompts.flush().good();
}

// Ends the dialogue on a failure of the input or the output: one line
// naming what failed and its cause on errors, status 1.
int Failed(CMeasureSignal& measure, std::FILE* errors, const char* what, int cause, const char* unknown) {
  measure.Stop();
  std::fprintf(errors, "SigmetraCon: %s: %s\n", what, cause != 0 ? std::strerror(cause) : unknown);
  std::fflush(errors);
  return 1;
}

int OutputFailed(CMeasureSignal& measure, std::FILE* errors, int cause) {
  return Failed(measure, errors, "cannot write the output", cause, "write error");
}

enum class Answer { Read, None, Failed };

// Extracts one answer. None: nothing was read (end of input, no digits, a
// number outside the 16-bit range). Failed: the input itself failed, which
// the stream reports as bad, or its buffer by std::system_error; cause then
// holds the error number when one is known.
Answer ReadAnswer(std::istream& answers, short& answer, int& cause) {
  try {
    if (answers >> answer) {
      return Answer::Read;
    }
  } catch (const std::system_error& failure) {
    const std::error_category& category = failure.code().category();
    const bool errorNumber = category == std::generic_category() || category == std::system_category();
    cause = errorNumber ? failure.code().value() : 0;
    return Answer::Failed;
  }
  return answers.bad() ? Answer::Failed : Answer::None;
}

}  // namespace

int RunMeasurementDialogue(CMeasureSignal& measure, std::istream& answers, std::ostream& prompts,
                           std::FILE* lines, std::FILE* errors) {
  measure.SetBehavior(SOURCE_DEMO);
  measure.SetFilter(FILTER_TYPE_A);
  for (;;) {
    errno = 0;
    for (int line = 0; line < LINES_PER_BLOCK; ++line) {
      T_DATASET_FOR_DISPLAY out{};
      measure.Measure(SAMPLES_PER_COLUMN);
      measure.GetDisplayData(&out);
      const int delay = measure.GetDelay() * SAMPLE_PERIOD_MS;
      if (std::fprintf(lines, "Wave Max%6d   Wave Min%6d   Delay%6d[ms]\n", out.Max, out.Min, delay) < 0) {
        return OutputFailed(measure, errors, errno);
      }
    }
    // The prompt shares the output with the lines: write the lines out
    // first, whatever buffering the two layers have.
    if (!FlushLines(lines)) {
      return OutputFailed(measure, errors, errno);
    }
    errno = 0;
    prompts << "? ";
    if (!FlushOutput(prompts, lines)) {
      return OutputFailed(measure, errors, errno);
    }

    short answer = 0;
    int cause = 0;
    const Answer read = ReadAnswer(answers, answer, cause);
    if (read == Answer::Failed) {
      return Failed(measure, errors, "cannot read the input", cause, "read error");
    }
    if (read == Answer::None || answer == 0) {
      break;
    }
  }
  measure.Stop();
  // Nothing may stay unwritten for the exit to lose quietly.
  errno = 0;
  if (!FlushOutput(prompts, lines)) {
    return OutputFailed(measure, errors, errno);
  }
  return 0;
}
