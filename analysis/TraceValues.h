#pragma once
// The one source of a trace's values over ranges of samples, for filter
// and difference traces alike: the statistics, the readout's exact ranges,
// the export, searches and spectra read a trace through it, so they all
// see the values `sigmetra stats` measures.
//
// A filter trace's value at n is its TTraceStream's (the filter started
// empty at the signal's first sample, the delay taken out with the
// correction). A difference trace's value at n is its minuend's value less
// its subtrahend's, both delay-corrected: x(n) - A(n + 3), x(n) - B(n + 5),
// A(n + 3) - B(n + 5); it ends where the later operand does.

#include <cstddef>
#include <cstdint>

#include "analysis/Trace.h"
#include "analysis/TraceSignal.h"

class TTraceValues {
 public:
  // No values: an empty signal, unfiltered.
  TTraceValues() = default;
  // A filter trace's values, those of its stream.
  TTraceValues(
      const TTraceStream& stream)  // NOLINT(google-explicit-constructor): a stream is a trace's values
      : TTraceValues(stream.Signal, TTrace::Filtered(stream.Filter, stream.CorrectDelay)) {}
  // std::invalid_argument for a selector without a row.
  TTraceValues(const TTraceSignal& signal, const TTrace& trace);

  const TTrace& Trace() const { return m_Trace; }
  const TTraceSignal& Signal() const { return m_Signal; }
  // The number of samples that have a value (TTraceStream::Length for a
  // filter trace, the shorter operand's for a difference trace).
  std::uint64_t Length() const { return m_Length; }
  // The samples at the buffer's end that have no value: the delay taken
  // out (the later operand's for a difference trace).
  std::uint16_t Shift() const;

  // Writes the values at first ... first + count - 1 (within Length()) to
  // out. Allocates nothing.
  void Read(std::uint64_t first, std::size_t count, std::int32_t* out) const;

  // The streams the values come from: a filter trace's own (Operand(0)), or
  // a difference trace's minuend (0) and subtrahend (1). For loops that
  // read 16-bit runs in place, as the statistics do.
  const TTraceStream& Operand(std::size_t k) const { return m_Operands[k]; }

 private:
  TTraceSignal m_Signal;
  TTrace m_Trace;
  TTraceStream m_Operands[2];
  std::uint64_t m_Length = 0;
};
