#pragma once

// One arbitrary call sequence on the measuring object, in lockstep with the
// plain per-sample reference: the complete state must agree after every
// call, every column must have Min <= Max, and no call may read outside the
// buffer it was given (each buffer is its own exact-size allocation, so
// AddressSanitizer sees any stray read). Counts are never 0: Measure(0) runs
// until Stop by design. Used by the fuzzer and by the regression tests that
// replay what it found.
//
// Input: two bytes of buffer length, that many samples (two bytes each),
// then operations of one byte each followed by their argument bytes. An
// operation byte modulo 9 selects: 0 SetBehavior, 1 SetFilter, 2 and 3
// SetSignalData, 4 to 6 Measure and GetDisplayData, 7 Stop, 8 Seek.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "CallSequenceInput.h"
#include "ReferenceMeasureSignal.h"
#include "engine/MeasureSignal.h"
#include "engine/SignalSummary.h"

namespace measure_call_sequence {

// Bounds the work per input, so that the fuzzer keeps its pace; the counts
// stay arbitrary up to the cap.
constexpr std::uint32_t SAMPLE_BUDGET = 1u << 16;

}  // namespace measure_call_sequence

// Runs the sequence; false on the first disagreement or column with
// Min > Max. With `summarised`, every SetSignalData is followed by one more
// byte that lends the engine a summary of the buffer, complete (0), none
// (1) or one block short of complete (2), and the samples may be longer.
inline bool ReplayMeasureCallSequence(const std::uint8_t* data, std::size_t size, bool summarised = false) {
  using measure_call_sequence::SAMPLE_BUDGET;
  CallSequenceInput input(data, size);
  const std::uint32_t length = std::min<std::uint32_t>(input.Word() % (summarised ? 30000 : 5000),
                                                       static_cast<std::uint32_t>(input.Left() / 2));
  std::vector<std::int16_t> samples(length);
  for (auto& s : samples) {
    s = static_cast<std::int16_t>(input.Word());
  }

  // Buffers handed to the engine stay alive until the end: it borrows them.
  std::deque<std::vector<std::int16_t>> buffers;
  std::deque<std::vector<std::int16_t>> summaryStorage;
  std::deque<CSignalSummary> summaries;
  CMeasureSignal engine;
  reference::MeasureSignal plain;
  std::uint32_t budget = SAMPLE_BUDGET;

  auto same = [&] { return MeasureStateOf(engine) == MeasureStateOf(plain); };

  while (!input.Empty()) {
    switch (input.Byte() % 9) {
      case 0: {
        const std::uint16_t flag = input.Word();
        engine.SetBehavior(flag);
        plain.SetBehavior(flag);
        break;
      }
      case 1: {
        const std::uint16_t type = input.Word();
        engine.SetFilter(type);
        plain.SetFilter(type);
        break;
      }
      case 2:
      case 3: {
        // A window of the samples in an allocation of its own; sometimes
        // a size of 0 or below, or no data pointer.
        const std::uint32_t first = length == 0 ? 0 : input.Word() % length;
        const std::uint32_t count = length == 0 ? 0 : 1 + input.Word() % (length - first);
        buffers.emplace_back(samples.begin() + first, samples.begin() + first + count);
        const std::uint8_t shape = input.Byte();
        std::int32_t bufferSize = static_cast<std::int32_t>(count);
        const std::int16_t* pointer = buffers.back().empty() ? nullptr : buffers.back().data();
        if (shape == 1) {
          bufferSize = 0;
        } else if (shape == 2) {
          bufferSize = -static_cast<std::int32_t>(input.Word()) - 1;
        } else if (shape == 3) {
          pointer = nullptr;
        }
        engine.SetSignalData(bufferSize, pointer);
        plain.SetSignalData(bufferSize, pointer);
        if (summarised) {
          const std::uint8_t lend = input.Byte() % 3;
          summaryStorage.emplace_back(CSignalSummary::StorageLength(bufferSize));
          summaries.emplace_back(pointer, bufferSize, summaryStorage.back().data());
          CSignalSummary& summary = summaries.back();
          summary.BuildNext(lend == 2 && summary.BlockCount() > 0 ? summary.BlockCount() - 1
                                                                  : summary.BlockCount());
          engine.SetSignalSummary(lend == 1 ? nullptr : &summary);
        }
        break;
      }
      case 8: {
        // Any 32-bit position; one whose reference replay would exceed
        // the budget is cut down like a Measure count.
        std::uint32_t sample = input.Word();
        sample |= static_cast<std::uint32_t>(input.Word()) << 16;
        if (plain.SeekSampleCount(sample) > budget) {
          sample %= 64;
        }
        budget -= static_cast<std::uint32_t>(std::min<std::uint64_t>(budget, plain.SeekSampleCount(sample)));
        engine.Seek(sample);
        plain.Seek(sample);
        break;
      }
      case 7:
        engine.Stop();
        plain.Stop();
        if (engine.GetDelay() != plain.GetDelay()) {
          return false;
        }
        break;
      default: {
        std::uint16_t count = input.Word();
        if (count == 0 || count > budget) {
          count = static_cast<std::uint16_t>(1 + count % 64);
        }
        budget = budget > count ? budget - count : 0;
        engine.Measure(count);
        plain.Measure(count);
        if (!same()) {
          return false;
        }
        T_DATASET_FOR_DISPLAY fromEngine{}, fromPlain{};
        engine.GetDisplayData(&fromEngine);
        plain.GetDisplayData(&fromPlain);
        if (fromEngine.Min != fromPlain.Min || fromEngine.Max != fromPlain.Max ||
            fromEngine.Min > fromEngine.Max) {
          return false;
        }
        break;
      }
    }
    if (!same()) {
      return false;
    }
  }
  return true;
}
