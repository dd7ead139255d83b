#pragma once
// The geometry of the graph on ImageGraph, shared by the frame and the
// traces: the margin, the plot rectangle, the divisions, the trace columns,
// the vertical scale and the label positions.
//
// Every coordinate is computed in double precision from integers (the paint
// box's width W and height H, loop counters, text sizes) and GRAPH_MARGIN,
// the single-precision 0.1 widened without change, in the order the formula
// is written, and truncated toward zero. A text size that is halved is halved
// by integer division first. Integer products (resolution x W, sample x H)
// are formed in 64 bits, so no paint box size can overflow them.

#include <cstdint>

// The fraction of W and of H left free on each side of the plot rectangle.
// Single precision on purpose: its widened value 0.100000001490116... makes a
// right edge of 8 for W = 10, not 9.
extern const float GRAPH_MARGIN;

namespace GraphGeometry {

// The plot rectangle and the zero line.
int LeftEdge(int width);     // trunc(W * m)
int TopEdge(int height);     // trunc(H * m)
int RightEdge(int width);    // trunc(W * (1 - m))
int BottomEdge(int height);  // trunc(H * (1 - m))
int CentreLine(int height);  // trunc(H * 0.5)

// The seven divisions, i and j from 0 to 6, as real numbers:
// W * (1 - 2m) / 6 * i + W * m and H * (1 - 2m) / 6 * j + H * m.
double DivisionX(int width, int i);
double DivisionY(int height, int j);

// The last column index of a trace with delay d, as a real number: the
// columns i = 0, 1, ... with i <= W * (1 - 2m) + d are measured.
double LastColumn(int width, int delay);
// x of trace column c: trunc(W * m + c).
int ColumnX(int width, int column);
// The value range of the default vertical scale, where every pixel is the
// described one: +range on the top edge, -range on the bottom edge.
constexpr int DEFAULT_RANGE = 3000;
// The distance from the centre line to the top edge (and to the bottom
// edge) as a part of H, where centre + range (and centre - range) land. It
// is the double 0.4 of the described expression, not 0.5 - GRAPH_MARGIN
// (the margin is single precision), so that every pixel stays the described
// one.
constexpr double HALF_PLOT_HEIGHT = 0.4;
// y of a value: trunc(H * 0.5 - ((v - centre) * H) * HALF_PLOT_HEIGHT /
// range), with (v - centre) * H an integer product; centre lands on the
// centre line, centre + range on the top edge and centre - range on the
// bottom edge, beyond them nothing is limited.
int SampleY(int height, std::int64_t value, double range = DEFAULT_RANGE, std::int64_t centre = 0);

// Vertical-axis label of extent (cx, cy) at division j: it ends about five
// pixels left of the left edge and is centred on the division.
int YLabelX(int width, int cx);          // trunc(W * m - cx - 5)
int YLabelY(int height, int j, int cy);  // trunc(y_j - cy / 2)
// The ticks: a vertical-axis tick runs from the left edge to trunc(W * m + 5),
// a horizontal-axis tick from trunc(H * (1 - m) - 5) to the bottom edge.
// Each is truncated on its own: for a small H, H * (1 - m) - 5 is negative
// and truncation toward zero puts it below the bottom edge minus 5.
int YTickRight(int width);
int XTickTop(int height);
// Horizontal-axis label at division i: centred on the division, its top one
// text height plus five pixels below the bottom edge.
int XLabelX(int width, int i, int cx);  // trunc(x_i - cx / 2)
int XLabelY(int height, int cy);        // trunc(H * (1 - m) + cy + 5)
// The number of samples between the left edge and division i at resolution
// r: (r * W) * (1 - 2m) / 6 * i.
double XLabelValue(std::int32_t resolution, int width, int i);

}  // namespace GraphGeometry
