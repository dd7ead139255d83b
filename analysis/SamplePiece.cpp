/*
 * Works out how many samples around a position a trace's values read, and checks that pieces
 * handed in turn join up.
 */
#include "analysis/SamplePiece.h"

#include <algorithm>
#include <stdexcept>

#include "analysis/TraceValues.h"

TPieceReach PieceReachOf(const TTrace& trace) {
  const TTraceValues values(TTraceSignal(), trace);  // refuses a selector without a row
  std::uint32_t older = 0;
  for (std::size_t k = 0; k < (trace.IsDifference() ? 2 : 1); ++k)
    older = std::max(older, FilterOlderInputs(values.Operand(k).Filter));
  // The operand reaching further back decides: a Shift of 3 with older inputs of 4 and 10 gives a
  // History of 13.
  return TPieceReach{values.Shift(), values.Shift() + std::size_t{older}};
}

std::uint64_t ContinuedBy(std::uint64_t samples, const TSamplePiece* pieces, std::size_t count,
                          std::size_t history) {
  for (std::size_t i = 0; i < count; ++i) {
    const TSamplePiece& piece = pieces[i];
    // Near the signal's start fewer samples exist: with history 100, a piece at First 40 needs
    // only 40.
    if (piece.First != samples || piece.History < std::min<std::uint64_t>(piece.First, history))
      throw std::logic_error("a piece of the signal out of order or without the samples before it");
    samples += piece.Count;
  }
  return samples;
}
