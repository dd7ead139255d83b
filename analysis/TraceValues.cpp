/*
 * Resolves a trace's selector to one or two filter streams and reads its values from them as
 * 32-bit numbers. The constructor settles the operands and the common length, so Read needs no
 * further lookup of the difference's row and relies on the caller to stay within that length.
 */
#include "analysis/TraceValues.h"

#include <algorithm>
#include <stdexcept>
#include <string>

std::string TraceCaption(const TTrace& trace) {
  if (!trace.IsDifference()) return FilterRow(trace.Filter).Caption;
  const TDifferenceRow* row = FindDifference(trace.Difference);
  if (row == nullptr)
    throw std::invalid_argument("no difference has selector " + std::to_string(trace.Difference));
  return row->Caption;
}

TTraceValues::TTraceValues(const TTraceSignal& signal, const TTrace& trace)
    : m_Signal(signal), m_Trace(trace) {
  if (!trace.IsDifference()) {
    FilterRow(trace.Filter);  // refuses a selector without a row
    m_Operands[0] = TTraceStream{signal, trace.Filter, trace.CorrectDelay};
    m_Length = m_Operands[0].Length();
    return;
  }
  const TDifferenceRow* row = FindDifference(trace.Difference);
  if (row == nullptr)
    throw std::invalid_argument("no difference has selector " + std::to_string(trace.Difference));
  // Both operands are delay-corrected whatever the trace's own CorrectDelay says, so that equal
  // sample numbers line up.
  m_Operands[0] = TTraceStream{signal, row->Minuend, true};
  m_Operands[1] = TTraceStream{signal, row->Subtrahend, true};
  // With 100 buffered samples and shifts of 0 and 5, the operands have 100 and 95 values and the
  // difference 95.
  m_Length = std::min(m_Operands[0].Length(), m_Operands[1].Length());
}

std::uint16_t TTraceValues::Shift() const {
  if (!m_Trace.IsDifference()) return m_Operands[0].Shift();
  return std::max(m_Operands[0].Shift(), m_Operands[1].Shift());
}

void TTraceValues::Read(std::uint64_t first, std::size_t count, std::int32_t* out) const {
  // Both operands' runs are in use at once, so each needs its own scratch.
  std::int16_t scratchA[TTraceStream::SCRATCH];
  std::int16_t scratchB[TTraceStream::SCRATCH];
  while (count > 0) {
    const std::size_t run = std::min(count, TTraceStream::RUN);
    const std::int16_t* a = m_Operands[0].Values(first, run, scratchA);
    if (m_Trace.IsDifference()) {
      const std::int16_t* b = m_Operands[1].Values(first, run, scratchB);
      // Widened before subtracting, as 32767 - (-32768) = 65535 does not fit 16 bits.
      for (std::size_t i = 0; i < run; ++i) out[i] = std::int32_t{a[i]} - b[i];
    } else {
      for (std::size_t i = 0; i < run; ++i) out[i] = a[i];
    }
    first += run;
    out += run;
    count -= run;
  }
}
