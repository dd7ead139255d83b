#include "gui/DrawnColumns.h"

#include <string>
#include <vector>

namespace {

// A CSV cell: as it is, or quoted with its quotes doubled when it holds a
// comma, a quote or a line end.
String Cell(const String& text) {
  if (text.find_first_of(",\"\r\n") == String::npos) return text;
  String quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// The drawn traces and their names in the header.
std::vector<std::pair<String, const TDrawnTrace*>> ExportedTraces(const TDrawnGraph& drawn) {
  std::vector<std::pair<String, const TDrawnTrace*>> traces;
  for (const TDrawnTrace& trace : drawn.Traces) {
    if (!trace.Shown) continue;
    String name = trace.Caption;
    if (trace.Delay > 0) name += " (delay corrected: " + std::to_string(trace.Delay) + " columns on)";
    traces.emplace_back(name, &trace);
  }
  return traces;
}

// ",Min,Max" of column c, or two empty cells past the trace's columns.
void AppendColumn(String& text, const std::vector<TTraceColumn>& columns, std::size_t c) {
  if (c >= columns.size()) {
    text += ",,";
    return;
  }
  text += "," + std::to_string(columns[c].Min) + "," + std::to_string(columns[c].Max);
}

}  // namespace

bool HasDrawnColumns(const TDrawnGraph& drawn) {
  return drawn.ColumnCount > 0 && !ExportedTraces(drawn).empty();
}

String DrawnColumnsCsv(const TDrawnGraph& drawn) {
  const auto traces = ExportedTraces(drawn);
  String text = "First sample";
  for (const auto& [name, trace] : traces) text += "," + Cell(name + " Min") + "," + Cell(name + " Max");
  text += "\n";
  if (drawn.ColumnCount <= 0) return text;
  const auto count = static_cast<std::size_t>(drawn.ColumnCount);
  for (std::size_t c = 0; c < count; ++c) {
    text += std::to_string(std::uint64_t{drawn.FirstSample} + std::uint64_t{drawn.Resolution} * c);
    for (const auto& [name, trace] : traces) AppendColumn(text, trace->Columns, c);
    text += "\n";
  }
  return text;
}
