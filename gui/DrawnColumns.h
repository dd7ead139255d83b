#pragma once
// The columns of the graph as the last redraw drew them, as CSV text: what
// File > Export Columns writes.

#include "gui/GraphTypes.h"

// Whether the last redraw drew a trace, a difference trace or both, whose
// columns can be written.
bool HasDrawnColumns(const TDrawnGraph& drawn);

// A header line, then one line per plot column: the column's first sample
// (counted from the start of the signal, as the X axis counts), then the Min
// and Max of each trace drawn, in drawing order (the frames' traces none,
// Type A, Type B, then the difference traces), each named in the header by
// its caption. A delay-corrected trace shows in each column the samples d
// columns on; its header says so. Cells are separated by commas and quoted
// where they hold a comma or a quote; lines end in LF.
String DrawnColumnsCsv(const TDrawnGraph& drawn);
