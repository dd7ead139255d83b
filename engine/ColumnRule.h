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
template <typename Value, typename Column>
inline void HandOutColumn(Value& min, Value& max, Value& lastMin, Value& lastMax, Column* out) {
  // Written as selections, which compile without branches: which trim
  // applies follows the signal and would often be mispredicted.
  const bool raised = (lastMax < max) & (lastMax > min);
  const bool lowered = !raised & (lastMin > min) & (lastMin < max);
  min = raised ? static_cast<Value>(lastMax + 1) : min;
  max = lowered ? static_cast<Value>(lastMin - 1) : max;
  out->Max = max;
  out->Min = min;
  lastMax = max;
  lastMin = min;
}
