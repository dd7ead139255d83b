#pragma once
// TGraphState: what the graph's parts share. Where the graph starts in the
// signal (View), its vertical scale (Scale), the selection, what the last
// redraw drew (DrawnGraph), the paint box, and the pointer over the graph.
// The painter writes DrawnGraph, the input moves View, Scale, Selection and
// the pointer, and the readout reads them all.

#include <cstdint>

#include "gui/GraphTypes.h"
#include "vcl/ExtCtrls.h"

struct TGraphState {
  // Where the graph starts in the signal: at its first sample until the
  // user moves it, again after a load and a switch of demo mode.
  TGraphView View;
  // What the last redraw drew, for the readout under the pointer.
  TDrawnGraph DrawnGraph;
  // The vertical scale: the default +-3000 until the user moves it.
  TValueScale Scale;
  // The samples a right-button drag selected, shown as a band under the
  // traces; Escape or a right click removes it.
  TGraphSelection Selection;
  // Cursors A and B: keys A and B place them, Delete removes both.
  TGraphCursors Cursors;
  // The column Go to Sample marked, until the view moves.
  TGraphMark Mark;

  // The paint box the plot draws on and reads its size from.
  TPaintBox* Box = nullptr;
  // The pointer over the graph, -1 when not known, and whether a left
  // button drag moves the signal or the scale (no readout then).
  int PointerX = -1, PointerY = -1;
  bool Dragging = false;
  bool ScaleDragging = false;
  // Counts the redraws that drew traces: a readout is kept for one.
  std::uint64_t Redraws = 0;

  // The selection, when there is one on this signal.
  bool SelectionOn(const TGraphSignal& signal) const {
    return Selection.Active && Selection.Signal == signal;
  }
  // Cursor `which` (CURSOR_A, CURSOR_B), when it is placed on this signal.
  bool CursorOn(std::size_t which, const TGraphSignal& signal) const {
    return Cursors.Cursor[which].Placed && Cursors.Signal == signal;
  }
  // The sample that starts the view's column under x (the plot's first or
  // last column beyond its edges) at the request's resolution, within the
  // signal; false when there is no signal or no resolution.
  bool ViewSampleAt(int x, const TGraphRequest& request, std::uint64_t& sample) const;
  // The plot column of a sample in the view at the request's resolution;
  // false when the view does not show it.
  bool ViewColumnOf(std::uint64_t sample, const TGraphRequest& request, int& column) const;
  // The view's extent for a signal: the last page of the plot's columns for
  // a file, every 32-bit sample count in demo mode.
  TViewExtent Extent(const TGraphSignal& signal) const {
    return TViewExtent(signal.Length(), signal.Demo ? 1 : PlotColumnCount());
  }
  // The first sample of the view at a resolution; 0 while the view is at
  // the start, and for an integer that is no resolution.
  std::uint32_t ViewFirstSample(std::int32_t resolution, const TGraphSignal& signal) const;
  // The plot's columns at the paint box's width.
  int PlotColumnCount() const;
  // The sample that starts the drawn column under x, as far as the plot
  // reaches.
  std::uint64_t ColumnSampleAt(int x) const;
  // Moves the view so that the column holding `sample` is the plot's
  // middle column, as far as the signal's start and last page allow, and
  // marks that column; false (nothing moved) for a resolution that is
  // none, or a sample the signal does not have.
  bool GoToSample(std::uint64_t sample, std::int32_t resolution, const TGraphSignal& signal);
};
