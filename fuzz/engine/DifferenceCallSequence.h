#pragma once

// One arbitrary call sequence on two difference measurers in lockstep, one
// lent an exact summary of its buffer and one measuring every sample: every
// column and position must agree, every column must have Min <= Max, and no
// call may read outside the buffer it was given (each buffer is its own
// exact-size allocation, so AddressSanitizer sees any stray read). Used by
// the fuzzer and by the regression test that replays its seed corpus.
//
// Input: two bytes of buffer length, that many samples (two bytes each),
// then operations of one byte each followed by their argument bytes. An
// operation byte modulo 6 selects: 0 SetBehavior, 1 SetSignalData (with a
// summary lent or not), 2 SetDifference, 3 Seek, 4 and 5 Measure and
// GetDisplayData.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "CallSequenceInput.h"
#include "engine/DifferenceSummary.h"
#include "engine/MeasureDifference.h"

namespace difference_call_sequence {

// Bounds the work per input, so that the fuzzer keeps its pace.
constexpr std::uint32_t SAMPLE_BUDGET = 1u << 18;

}  // namespace difference_call_sequence

// Runs the sequence; false on the first disagreement or column with
// Min > Max.
inline bool ReplayDifferenceCallSequence(const std::uint8_t* data, std::size_t size) {
  CallSequenceInput input(data, size);
  const std::uint32_t length =
      std::min<std::uint32_t>(input.Word() % 20000, static_cast<std::uint32_t>(input.Left() / 2));
  std::vector<std::int16_t> samples(length);
  for (auto& s : samples) s = static_cast<std::int16_t>(input.Word());

  // Buffers and summaries stay alive until the end: the measurers borrow
  // them.
  std::deque<std::vector<std::int16_t>> buffers;
  std::deque<std::vector<std::int32_t>> storage;
  std::deque<CDifferenceSummary> summaries;
  CMeasureDifference plain, summarised;
  std::uint32_t budget = difference_call_sequence::SAMPLE_BUDGET;

  while (!input.Empty()) {
    switch (input.Byte() % 6) {
      case 0: {
        const std::uint16_t flag = input.Word();
        plain.SetBehavior(flag);
        summarised.SetBehavior(flag);
        break;
      }
      case 1: {
        // A window of the samples in an allocation of its own, summarised
        // completely, and lent or not.
        const std::uint32_t first = length == 0 ? 0 : input.Word() % length;
        const std::uint32_t count = length == 0 ? 0 : 1 + input.Word() % (length - first);
        buffers.emplace_back(samples.begin() + first, samples.begin() + first + count);
        const std::int16_t* pointer = buffers.back().empty() ? nullptr : buffers.back().data();
        const auto bufferSize = static_cast<std::int32_t>(count);
        plain.SetSignalData(bufferSize, pointer);
        summarised.SetSignalData(bufferSize, pointer);
        storage.emplace_back(CDifferenceSummary::StorageLength(bufferSize));
        summaries.emplace_back(pointer, bufferSize, storage.back().data());
        CDifferenceSummary& summary = summaries.back();
        summary.BuildBlocks(0, summary.BlockCount());
        summary.MarkBuilt(summary.BlockCount());
        summarised.SetDifferenceSummary(input.Byte() % 4 == 0 ? nullptr : &summary);
        break;
      }
      case 2: {
        const std::uint16_t difference = input.Word();
        plain.SetDifference(difference);
        summarised.SetDifference(difference);
        break;
      }
      case 3: {
        // Any position up to 2^40.
        std::uint64_t sample = input.Word();
        sample |= static_cast<std::uint64_t>(input.Word()) << 16;
        sample |= static_cast<std::uint64_t>(input.Byte()) << 32;
        plain.Seek(sample);
        summarised.Seek(sample);
        break;
      }
      default: {
        std::uint16_t count = input.Word();
        if (count > budget) count = static_cast<std::uint16_t>(count % 64);
        budget -= count;
        plain.Measure(count);
        summarised.Measure(count);
        T_DIFFERENCE_FOR_DISPLAY expected{}, got{};
        plain.GetDisplayData(&expected);
        summarised.GetDisplayData(&got);
        if (got.Min != expected.Min || got.Max != expected.Max || got.Min > got.Max ||
            summarised.Position() != plain.Position()) {
          return false;
        }
        break;
      }
    }
  }
  return true;
}
