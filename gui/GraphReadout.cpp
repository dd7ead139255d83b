#include "gui/GraphReadout.h"

#include <algorithm>
#include <string>

#include "analysis/TrueExtremes.h"

namespace {

// The samples of a span of `count` from sample `first`: "Sample a" or
// "Samples a - b"; in a signal of `length` samples (0: endless) a span that
// runs past the last sample names the samples up to the last one and says
// how many wrapped to the start, and one that starts past it says so.
String SampleSpan(std::uint64_t first, std::uint16_t count, std::uint64_t length) {
  const std::uint64_t last = first + count - 1;
  if (length == 0 || last < length)
    return count == 1 ? "Sample " + std::to_string(first)
                      : "Samples " + std::to_string(first) + " - " + std::to_string(last);
  if (first >= length)
    return "Past the last sample " + std::to_string(length - 1) + ": " + std::to_string(count) +
           " wrapped to the start";
  const String inside = first == length - 1
                            ? "Sample " + std::to_string(first)
                            : "Samples " + std::to_string(first) + " - " + std::to_string(length - 1);
  return inside + " and " + std::to_string(last - length + 1) + " wrapped to the start";
}

String Range(std::int32_t min, std::int32_t max) {
  return std::to_string(min) + " to " + std::to_string(max);
}

// The value under the pointer while the scale is moved, as the readout's
// second line.
String WithValue(const String& text, const TDrawnGraph& drawn, int y) {
  if (drawn.Scale.AtDefault()) return text;
  const std::size_t firstLine = std::min(text.find('\n'), text.size());
  return text.substr(0, firstLine) + "\nValue " + std::to_string(drawn.Scale.ValueAt(drawn.Height, y)) +
         text.substr(firstLine);
}

}  // namespace

String TGraphReadout::Readout(const TGraphSignal& signal) {
  const TDrawnGraph& drawn = state_.DrawnGraph;
  const int x = state_.PointerX, y = state_.PointerY;
  const int column = x - drawn.Left;
  if (state_.Dragging || state_.ScaleDragging || x < 0 || drawn.ColumnCount == 0 || column < 0 ||
      column >= drawn.ColumnCount || y < drawn.Top || y > drawn.Bottom || signal != drawn.Signal)
    return String();
  if (kept_ && keptRedraw_ == state_.Redraws && column_ == column) return WithValue(text_, drawn, y);

  const std::uint16_t r = drawn.Resolution;
  const std::uint64_t length = signal.Demo ? 0 : signal.Length();  // the demo has no end
  const std::uint64_t first = drawn.FirstSample + std::uint64_t{r} * static_cast<std::uint64_t>(column);
  // The traces replay the signal without end: past its last sample a column
  // reads the signal again from its start, the filters running on. The
  // range is the one True Extremes draws as the column's bar.
  const TTraceSignal values = signal.Analysed();
  const TExactSummaries none;
  const TExactSummaries& summaries = signal.Exact ? *signal.Exact : none;
  String text = SampleSpan(first, r, length);
  for (const TDrawnTrace& trace : drawn.Traces) {
    if (!trace.Shown || static_cast<std::size_t>(column) >= trace.Columns.size()) continue;
    // A corrected trace shows in this column the filter's outputs for the
    // samples `Delay` columns on.
    const std::uint64_t traceFirst = first + std::uint64_t{r} * trace.Delay;
    const TTrace read = trace.Trace.IsDifference() ? trace.Trace : TTrace::Filtered(trace.Trace.Filter);
    const TTrueRange range = TrueRangeOf(values, summaries, read, traceFirst, r);
    const TTraceColumn& shown = trace.Columns[static_cast<std::size_t>(column)];
    const char* const one = trace.Trace.IsDifference() ? "difference " : "sample ";
    const char* const many = trace.Trace.IsDifference() ? "differences " : "samples ";
    text += "\n" + trace.Caption + "   " +
            (r == 1 ? one + std::to_string(range.Max) : many + Range(range.Min, range.Max)) + "   drawn " +
            Range(shown.Min, shown.Max);
    if (trace.Delay > 0) text += "   (" + SampleSpan(traceFirst, r, length) + ")";
  }
  kept_ = true;
  keptRedraw_ = state_.Redraws;
  column_ = column;
  text_ = text;
  return WithValue(text, drawn, y);
}
