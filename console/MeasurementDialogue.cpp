#include "console/MeasurementDialogue.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr std::uint16_t SAMPLES_PER_COLUMN = 5;
constexpr int LINES_PER_BLOCK = 10;
constexpr int MILLISECONDS_PER_SAMPLE = 10;

// Writes out the lines held in the C library's buffer; false when the
// output refused any of them.
bool FlushLines(std::FILE* lines) { return std::fflush(lines) == 0 && !std::ferror(lines); }

// Writes out what the two layers hold, lines first, as they were written.
// False when the output refused any of it.
bool FlushOutput(std::ostream& prompts, std::FILE* lines) {
  return FlushLines(lines) && prompts.flush().good();
}

int OutputFailed(CMeasureSignal& measure, std::FILE* errors, int cause) {
  measure.Stop();
  std::fprintf(errors, "SigmetraCon: cannot write the output: %s\n",
               cause != 0 ? std::strerror(cause) : "write error");
  std::fflush(errors);
  return 1;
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
      const int delay = measure.GetDelay() * MILLISECONDS_PER_SAMPLE;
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
    if (!(answers >> answer) || answer == 0) {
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
