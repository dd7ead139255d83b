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

// The columns of one drawn trace and its name in the header.
struct TExportedTrace {
  String Name;
  const std::vector<T_DATASET_FOR_DISPLAY>* Columns = nullptr;
  const std::vector<T_DIFFERENCE_FOR_DISPLAY>* Differences = nullptr;
};

std::vector<TExportedTrace> ExportedTraces(const TDrawnGraph& drawn) {
  std::vector<TExportedTrace> traces;
  for (const TDrawnTrace& trace : drawn.Traces) {
    if (!trace.Shown) continue;
    TExportedTrace exported;
    exported.Name = trace.Caption;
    if (trace.Delay > 0)
      exported.Name += " (delay corrected: " + std::to_string(trace.Delay) + " columns on)";
    exported.Columns = &trace.Columns;
    traces.push_back(exported);
  }
  for (const TDrawnDifference& difference : drawn.Differences) {
    if (!difference.Shown) continue;
    TExportedTrace exported;
    exported.Name = difference.Caption;
    exported.Differences = &difference.Columns;
    traces.push_back(exported);
  }
  return traces;
}

// ",Min,Max" of column c, or two empty cells past the trace's columns.
template <typename Column>
void AppendColumn(String& text, const std::vector<Column>* columns, std::size_t c) {
  if (c >= columns->size()) {
    text += ",,";
    return;
  }
  text += "," + std::to_string((*columns)[c].Min) + "," + std::to_string((*columns)[c].Max);
}

}  // namespace

bool HasDrawnColumns(const TDrawnGraph& drawn) {
  return drawn.ColumnCount > 0 && !ExportedTraces(drawn).empty();
}

String DrawnColumnsCsv(const TDrawnGraph& drawn) {
  const std::vector<TExportedTrace> traces = ExportedTraces(drawn);
  String text = "First sample";
  for (const TExportedTrace& trace : traces)
    text += "," + Cell(trace.Name + " Min") + "," + Cell(trace.Name + " Max");
  text += "\n";
  if (drawn.ColumnCount <= 0) return text;
  const auto count = static_cast<std::size_t>(drawn.ColumnCount);
  for (std::size_t c = 0; c < count; ++c) {
    text += std::to_string(std::uint64_t{drawn.FirstSample} + std::uint64_t{drawn.Resolution} * c);
    for (const TExportedTrace& trace : traces) {
      if (trace.Columns)
        AppendColumn(text, trace.Columns, c);
      else
        AppendColumn(text, trace.Differences, c);
    }
    text += "\n";
  }
  return text;
}
