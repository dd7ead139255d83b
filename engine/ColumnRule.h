#pragma once

// The rule by which a display column is handed out, for the traces'
// columns (CMeasureSignal) and the difference traces' (CMeasureDifference):
// the running extremes min ... max, trimmed against the column handed out
// before (lastMin ... lastMax), become the column and the new last column.
// Given lastMin ... lastMax within min ... max, at most one trim applies,
// tested in this order: a maximum that rose above the previous column makes
// the column start one above its top; else a minimum that fell below it
// makes the column end one below its bottom. The trimmed end stays in min or
// max, where the next measurement continues from. The +1 and -1 cannot
// overflow: each needs the previous column strictly inside the extremes.

// Two codings of the rule, with the same results. Which trim applies
// follows the signal.
enum class ColumnCoding {
  // Arithmetic only, no branches: a column costs the same whatever the
  // signal does. For signals that follow no pattern, a file's samples,
  // where a branch on the trim would often be mispredicted.
  Selections,
  // The rule's own tests as branches: once the processor predicts them the
  // trim costs next to nothing, and its result does not wait for the tests.
  // For a signal that repeats within a few dozen columns, as the demo
  // waveform does, whose branches the processor learns.
  Branches,
};

template <ColumnCoding Coding = ColumnCoding::Selections, typename Value, typename Column>
inline void HandOutColumn(Value& min, Value& max, Value& lastMin, Value& lastMax, Column* out) {
  if constexpr (Coding == ColumnCoding::Branches) {
    if (lastMax < max && lastMax > min) {
      min = static_cast<Value>(lastMax + 1);
    } else if (lastMin > min && lastMin < max) {
      max = static_cast<Value>(lastMin - 1);
    }
  } else {
    // Masks rather than conditional expressions, which the compiler may
    // turn back into branches. min < x < max is one unsigned comparison,
    // x - min - 1 < max - min - 1, exact for x within min ... max, in a type
    // wide enough for any Value; both tests share the span.
    using Wide = long long;
    using UnsignedWide = unsigned long long;
    const auto span = static_cast<UnsignedWide>(Wide{max} - min - 1);
    const bool raised = static_cast<UnsignedWide>(Wide{lastMax} - min - 1) < span;
    const bool lowered = !raised & (static_cast<UnsignedWide>(Wide{lastMin} - min - 1) < span);
    const Wide raiseMask = -static_cast<Wide>(raised);
    const Wide lowerMask = -static_cast<Wide>(lowered);
    min = static_cast<Value>(min + ((Wide{lastMax} + 1 - min) & raiseMask));
    max = static_cast<Value>(max - ((max - Wide{lastMin} + 1) & lowerMask));
  }
  out->Max = max;
  out->Min = min;
  lastMax = max;
  lastMin = min;
}
