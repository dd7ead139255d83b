#pragma once
// The values a trace sees: the signal (a buffer of samples, or the endless
// demo sine) through one of the filters, started empty at the signal's first
// sample, optionally with the filter's delay taken out.
//
// Without delay correction the value at sample n is the filter's output for
// sample n. With it the value at n is the output for sample n + d (d the
// filter's delay), so that a filtered value lines up with the input sample
// it stands for; the values then end d samples before the buffer does.
// Without a filter both are the samples themselves.

#include <cstddef>
#include <cstdint>

#include "engine/MeasureSignal.h"

// A signal as the analysis reads it. The buffer is borrowed.
struct TTraceSignal {
  const std::int16_t* Data = nullptr;
  std::uint64_t Length = 0;  // samples in Data; ignored for the demo sine
  bool Demo = false;
  // The buffer repeats without end, as the window's traces replay it: its
  // sample n past the last is sample n % Length, and the filters' history
  // runs on over the wrap.
  bool Repeating = false;

  static TTraceSignal Buffer(const std::int16_t* data, std::uint64_t length) {
    return TTraceSignal{data, length, false, false};
  }
  static TTraceSignal RepeatedBuffer(const std::int16_t* data, std::uint64_t length) {
    return TTraceSignal{data, length, false, length > 0};
  }
  static TTraceSignal DemoSine() { return TTraceSignal{nullptr, 0, true, false}; }

  // The signal's sample n (n below Length for a buffer that does not
  // repeat).
  std::int16_t At(std::uint64_t n) const {
    if (Demo) return DEMO_WAVE_TABLE[n % DEMO_WAVE_LENGTH];
    return Data[Repeating ? n % Length : n];
  }
};

// The row of a filter selector in FILTERS; std::invalid_argument for a
// selector without one.
const TFilterRow& FilterRow(std::uint16_t filter);
// The delay in samples of a filter selector, as GetDelay gives it.
std::uint16_t FilterDelay(std::uint16_t filter);
// Input samples each filtered value reads besides its own (0 unfiltered).
std::uint32_t FilterOlderInputs(std::uint16_t filter);

// The values of one trace.
struct TTraceStream {
  // The demo's length for the analysis: the demo sine has values at every
  // 64-bit sample number, and the analysis keeps below this, far past any
  // view of it.
  static constexpr std::uint64_t DEMO_STREAM_LENGTH = std::uint64_t{1} << 40;

  TTraceSignal Signal;
  std::uint16_t Filter = FILTER_NONE;
  bool CorrectDelay = false;

  // d: the filter's delay with correction, else 0.
  std::uint16_t Shift() const { return CorrectDelay ? FilterDelay(Filter) : 0; }
  // The number of samples that have a value: the buffer's length less the
  // shift (0 when that is not positive), DEMO_STREAM_LENGTH for the demo
  // and a repeating buffer.
  std::uint64_t Length() const;
  // Writes the values at first ... first + count - 1 to out; the range lies
  // within Length().
  void Read(std::uint64_t first, std::size_t count, std::int16_t* out) const;

  // The longest run Values hands out, and the scratch room it needs.
  static constexpr std::size_t RUN = 16384;
  static constexpr std::size_t SCRATCH = 2 * RUN + 16;
  // The values at first ... first + count - 1, count <= RUN, within
  // Length(): in place in the buffer where they are its samples, else
  // computed into scratch (SCRATCH entries).
  const std::int16_t* Values(std::uint64_t first, std::size_t count, std::int16_t* scratch) const;

 private:
  // The signal's samples first ... first + count - 1, where those before
  // sample 0 are 0: in place in the buffer where they all lie in it, else
  // copied to scratch.
  const std::int16_t* Samples(std::int64_t first, std::size_t count, std::int16_t* scratch) const;
};
