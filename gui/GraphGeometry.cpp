/*
 * Computes the graph's positions from the paint box's size and the values passed in, keeping no
 * state. Pixel positions are truncated once, at the end; the divisions, the last column and the
 * label value stay real, so that nothing is rounded before they are used further.
 */
#include "gui/GraphGeometry.h"

const float GRAPH_MARGIN = 0.1f;

namespace {

// The margin as the formulas use it: the single-precision value, widened.
double Margin() { return static_cast<double>(GRAPH_MARGIN); }

int Trunc(double value) { return static_cast<int>(value); }

}  // namespace

namespace GraphGeometry {

int LeftEdge(int width) { return Trunc(width * Margin()); }
int TopEdge(int height) { return Trunc(height * Margin()); }
int RightEdge(int width) { return Trunc(width * (1.0 - Margin())); }
int BottomEdge(int height) { return Trunc(height * (1.0 - Margin())); }
int CentreLine(int height) { return Trunc(height * 0.5); }

double DivisionX(int width, int i) { return width * (1.0 - 2.0 * Margin()) / 6.0 * i + width * Margin(); }
double DivisionY(int height, int j) { return height * (1.0 - 2.0 * Margin()) / 6.0 * j + height * Margin(); }

// For W = 600 and d = 5 this is just under 485, so column 484 is the last.
double LastColumn(int width, int delay) { return width * (1.0 - 2.0 * Margin()) + delay; }
int ColumnX(int width, int column) { return Trunc(width * Margin() + column); }
// The range must not be zero. With H = 600, centre 0 and range 3000, the value 3000 gives 300 -
// 1800000 * 0.4 / 3000 = 60, the top edge.
int SampleY(int height, std::int64_t value, double range, std::int64_t centre) {
  const std::int64_t product = (value - centre) * height;
  return Trunc(height * 0.5 - static_cast<double>(product) * HALF_PLOT_HEIGHT / range);
}

int YTickRight(int width) { return Trunc(width * Margin() + 5); }
int XTickTop(int height) { return Trunc(height * (1.0 - Margin()) - 5); }
int YLabelX(int width, int cx) { return Trunc(width * Margin() - cx - 5); }
int YLabelY(int height, int j, int cy) { return Trunc(DivisionY(height, j) - cy / 2); }
int XLabelX(int width, int i, int cx) { return Trunc(DivisionX(width, i) - cx / 2); }
int XLabelY(int height, int cy) { return Trunc(height * (1.0 - Margin()) + cy + 5); }

double XLabelValue(std::int32_t resolution, int width, int i) {
  // Widened before the multiplication, which could overflow 32 bits.
  const std::int64_t product = static_cast<std::int64_t>(resolution) * width;
  return static_cast<double>(product) * (1.0 - 2.0 * Margin()) / 6.0 * i;
}

}  // namespace GraphGeometry
