#include "console/MeasurementDialogue.h"

namespace {

constexpr std::uint16_t SOURCE_DEMO = 1;
constexpr std::uint16_t FILTER_TYPE_A = 1;
constexpr std::uint16_t SAMPLES_PER_COLUMN = 5;
constexpr int LINES_PER_BLOCK = 10;
constexpr int MILLISECONDS_PER_SAMPLE = 10;

}  // namespace

int RunMeasurementDialogue(CMeasureSignal& measure, std::istream& answers, std::ostream& prompts,
                           std::FILE* lines) {
  measure.SetBehavior(SOURCE_DEMO);
  measure.SetFilter(FILTER_TYPE_A);
  for (;;) {
    for (int line = 0; line < LINES_PER_BLOCK; ++line) {
      T_DATASET_FOR_DISPLAY out{};
      measure.Measure(SAMPLES_PER_COLUMN);
      measure.GetDisplayData(&out);
      const int delay = measure.GetDelay() * MILLISECONDS_PER_SAMPLE;
      std::fprintf(lines, "Wave Max%6d   Wave Min%6d   Delay%6d[ms]\n", out.Max, out.Min, delay);
    }
    // The prompt shares the output with the lines: write the lines out
    // first, whatever buffering the two layers have.
    std::fflush(lines);
    prompts << "? ";
    prompts.flush();

    short answer = 0;
    if (!(answers >> answer) || answer == 0) {
      break;
    }
  }
  measure.Stop();
  return 0;
}
