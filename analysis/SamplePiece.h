#pragma once
// A signal handed piece by piece, as the streamed measurements take it: the
// piece, what a trace's values read of the samples around it, and the check
// that the pieces handed continue the signal.

#include <cstddef>
#include <cstdint>

#include "analysis/Trace.h"

// A run of consecutive samples of the signal: Samples[0] is sample First,
// and Samples[-History] ... Samples[-1] are the samples before it.
struct TSamplePiece {
  std::uint64_t First = 0;
  const std::int16_t* Samples = nullptr;
  std::size_t Count = 0;
  std::size_t History = 0;
};

// What a trace's values read of a signal handed in pieces: the value at n
// reads the samples n + d - older ... n + d of each operand, d its Shift
// (TTraceValues::Shift, the samples at the signal's end that have no
// value), so the first value a piece measures is at First - Shift, and it
// needs the History = d + older samples before the piece.
struct TPieceReach {
  std::uint16_t Shift = 0;
  std::size_t History = 0;
};
// std::invalid_argument for a selector without a row.
TPieceReach PieceReachOf(const TTrace& trace);

// The samples of a signal of `samples` samples continued by count pieces;
// std::logic_error for a piece out of order or that brings fewer than
// min(First, history) samples before it.
std::uint64_t ContinuedBy(std::uint64_t samples, const TSamplePiece* pieces, std::size_t count,
                          std::size_t history);
