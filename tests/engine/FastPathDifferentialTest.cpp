// The engine's Measure (block-wise for long counts) against the plain
// per-sample reference: random buffers, random call sequences, and the
// complete state compared after every call; once for each variant of the
// fast path's loops that the processor can run.

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "KernelVariantRows.h"
#include "ReferenceMeasureSignal.h"
#include "engine/MeasureSignal.h"
#include "engine/SampleKernels.h"

namespace {

// Seeded source of one trial's buffers, counts and choices. Every draw advances the same
// generator, so a trial number reproduces its whole sequence, and adding or reordering a draw
// changes everything drawn after it in that trial.
class Differential {
 public:
  explicit Differential(std::uint32_t seed) : random_(seed) {}

  // Half of the buffers take a length from the list, the others one from 1 to 3000. The result
  // always holds a sample; the empty signal is tried by the caller, which passes length 0.
  std::vector<std::int16_t> RandomBuffer() {
    static const std::uint32_t lengths[] = {1,  2,  3,  6,    7,    8,    11,   16,  17,
                                            19, 20, 21, 1023, 1024, 1025, 2047, 3001};
    std::uint32_t length = Pick(2) == 0 ? lengths[Pick(std::size(lengths))] : 1 + Pick(3000);
    std::vector<std::int16_t> buffer(length);
    // Mostly the full range; sometimes a narrow one, so that columns
    // overlap and every trimming step occurs.
    const bool narrow = Pick(4) == 0;
    for (auto& x : buffer) {
      // Pick is unsigned, so its result becomes an int before the subtraction. The narrow range is
      // -4 to 4, the full one -32768 to 32767.
      x = narrow ? static_cast<std::int16_t>(static_cast<int>(Pick(9)) - 4)
                 : static_cast<std::int16_t>(static_cast<int>(Pick(65536)) - 32768);
    }
    return buffer;
  }

  // Gives 1 to 65535, never 0.
  std::uint16_t RandomCount(std::uint32_t bufferLength) {
    const std::uint32_t around[] = {1,    2,    15,   16,   17,   999,   1000, 1001,
                                    1023, 1024, 1025, 2048, 2049, 65535, 65534};
    switch (Pick(4)) {
      case 0:
        return static_cast<std::uint16_t>(around[Pick(std::size(around))]);
      case 1: {
        // One, two or three times the buffer's length, give or take 2: length 1000 with draws 4
        // and 2 gives 1000 + 4 - 2 + 2000 = 3002. For length 1 the unsigned sum can wrap below
        // zero to a huge value, which the next line turns into 65535.
        const std::uint32_t near = bufferLength + Pick(5) - 2 + bufferLength * Pick(3);
        return static_cast<std::uint16_t>(near == 0 ? 1 : (near > 65535 ? 65535 : near));
      }
      case 2:
        return static_cast<std::uint16_t>(1 + Pick(100));
      default:
        return static_cast<std::uint16_t>(1 + Pick(65535));
    }
  }

  // A number from 0 to n - 1; n must not be 0.
  std::uint32_t Pick(std::size_t n) { return static_cast<std::uint32_t>(random_() % n); }

 private:
  std::mt19937 random_;
};

using MeasureFastPath =
    TKernelVariantTest<sigmetra::kernels::KernelSet, sigmetra::kernels::KernelVariants, true>;

TEST_P(MeasureFastPath, MatchesPerSampleReferenceOnRandomCallSequences) {
  for (std::uint32_t trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    Differential random(trial);
    const auto first = random.RandomBuffer();
    const auto second = random.RandomBuffer();
    CMeasureSignal engine;
    reference::MeasureSignal plain;
    // The buffer chosen last, so that counts can be aimed around its length. It stays set when
    // that buffer was handed over with length 0.
    const std::vector<std::int16_t>* current = &first;
    std::string history;

    // Makes the same call on both objects and compares their states. The step joins the history
    // before the call, so a failure message ends with the step that caused it.
    auto both = [&](const std::string& step, auto call) {
      history += step + "; ";
      call(engine);
      call(plain);
      ASSERT_EQ(MeasureStateOf(engine), MeasureStateOf(plain)) << "after " << history;
    };

    // Every trial starts on a selected source so that the measuring
    // calls do something; later steps switch freely.
    both("SetBehavior 0", [](auto& m) { m.SetBehavior(SOURCE_BUFFER); });
    both("SetSignalData",
         [&](auto& m) { m.SetSignalData(static_cast<std::int32_t>(first.size()), first.data()); });
    // A failed ASSERT inside the lambda returns from the lambda only, so the loop has to ask for
    // the failure itself.
    for (int step = 0; step < 40 && !HasFatalFailure(); ++step) {
      // Six draws in ten reach the default and measure; each of the other steps gets one in ten.
      switch (random.Pick(10)) {
        case 0: {
          const std::uint16_t flag = static_cast<std::uint16_t>(random.Pick(3));
          both("SetBehavior " + std::to_string(flag), [&](auto& m) { m.SetBehavior(flag); });
          break;
        }
        case 1: {
          // Four numbers for the three filters named in this file, so at least one number is none
          // of them, and both sides must still agree on it.
          const std::uint16_t type = static_cast<std::uint16_t>(random.Pick(4));
          both("SetFilter " + std::to_string(type), [&](auto& m) { m.SetFilter(type); });
          break;
        }
        case 2: {
          current = random.Pick(2) == 0 ? &first : &second;
          const bool empty = random.Pick(6) == 0;
          both(empty ? "SetSignalData empty" : "SetSignalData", [&](auto& m) {
            m.SetSignalData(empty ? 0 : static_cast<std::int32_t>(current->size()), current->data());
          });
          break;
        }
        case 3:
          both("Stop", [](auto& m) { m.Stop(); });
          break;
        default: {
          const std::uint16_t count = random.RandomCount(static_cast<std::uint32_t>(current->size()));
          both("Measure " + std::to_string(count), [&](auto& m) { m.Measure(count); });
          T_DATASET_FOR_DISPLAY fromEngine{}, fromPlain{};
          engine.GetDisplayData(&fromEngine);
          plain.GetDisplayData(&fromPlain);
          ASSERT_EQ(fromEngine.Min, fromPlain.Min) << history;
          ASSERT_EQ(fromEngine.Max, fromPlain.Max) << history;
          // Agreement alone would miss an inverted column that both sides produce.
          ASSERT_LE(fromEngine.Min, fromEngine.Max) << history;
          // Compared again because reading the display data must not change the state on one side
          // only.
          ASSERT_EQ(MeasureStateOf(engine), MeasureStateOf(plain)) << history;
          break;
        }
      }
    }
  }
}

// Long counts on every source and filter from every demo position and
// across every wrap position of a short buffer.
TEST_P(MeasureFastPath, MatchesPerSampleReferenceAtEveryStartPosition) {
  std::vector<std::int16_t> buffer(37);
  std::mt19937 random(7);
  for (auto& x : buffer) {
    x = static_cast<std::int16_t>(static_cast<int>(random() % 65536) - 32768);
  }
  for (std::uint16_t behavior : {SOURCE_BUFFER, SOURCE_DEMO}) {
    for (std::uint16_t filter : {FILTER_NONE, FILTER_TYPE_A, FILTER_TYPE_B}) {
      // Starts 0 to 36 cover each position of the 37 samples, and 37 to 39 lie just past the first
      // wrap. From start 30, a count of 16 crosses the buffer's end.
      for (std::uint16_t start = 0; start < 40; ++start) {
        for (std::uint16_t count : std::initializer_list<std::uint16_t>{16, 37, 1000, 1025, 65535}) {
          SCOPED_TRACE("behavior " + std::to_string(behavior) + ", filter " + std::to_string(filter) +
                       ", start " + std::to_string(start) + ", count " + std::to_string(count));
          CMeasureSignal engine;
          reference::MeasureSignal plain;
          auto setUp = [&](auto& m) {
            m.SetBehavior(behavior);
            m.SetSignalData(static_cast<std::int32_t>(buffer.size()), buffer.data());
            m.SetFilter(filter);
            // The leading Measure moves to the start position with the filter already set. Start 0
            // skips it, so no count of 0 is passed.
            if (start > 0) {
              m.Measure(start);
            }
            m.Measure(count);
          };
          setUp(engine);
          setUp(plain);
          ASSERT_EQ(MeasureStateOf(engine), MeasureStateOf(plain));
        }
      }
    }
  }
}

// Runs both tests once per variant name. The test bodies don't mention the variant; it reaches
// them only through the fixture's parameter.
INSTANTIATE_TEST_SUITE_P(Variants, MeasureFastPath,
                         testing::ValuesIn(VariantNames(sigmetra::kernels::KernelVariants())),
                         VariantRowName);

}  // namespace
