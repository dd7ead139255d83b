// Looking around in a long signal: dragging, the wheel and the keys on the
// graph move the view (TGraphView) or change the resolution; a file dropped
// on the window opens as File > Open would. Every step only requests the
// redraw, like every other change. The readout under the pointer comes from
// the columns last drawn, without measuring or drawing anything.
//
// The handlers do nothing while the resolution box holds no resolution from
// 1 to 65535 (its own rules keep such a text out of it anyway).

#include <algorithm>
#include <string>

#include "gui/GraphGeometry.h"
#include "gui/MainWindow.h"

namespace {

constexpr int WHEEL_NOTCH = 120;

}  // namespace

std::uint64_t TFormMainWindow::ViewLength() const {
  if (MenuItemModeDemo->Checked()) return TGraphView::DEMO_LENGTH;
  return SignalData ? static_cast<std::uint64_t>(SignalDataCount) : 0;
}

std::uint32_t TFormMainWindow::ViewFirstSample(int resolution) const {
  if (View.AtStart() || resolution < 1 || resolution > 65535) return 0;
  return View.FirstSample(static_cast<std::uint16_t>(resolution), ViewLength());
}

bool TFormMainWindow::BoxResolution(std::uint16_t& resolution) const {
  const String text = EditTimeResolution->Text();
  std::int32_t value = 0;
  if (!TryStrToInt(text.data(), text.data() + text.size(), value) || value < 1 || value > 65535) return false;
  resolution = static_cast<std::uint16_t>(value);
  return true;
}

int TFormMainWindow::PlotColumnCount() const {
  return static_cast<int>(GraphGeometry::LastColumn(ImageGraph->Width(), 0)) + 1;
}

// The new resolution goes into the box as typed text, so that the box's
// change handler runs: the up-down follows and the redraw is requested.
void TFormMainWindow::ZoomAbout(std::uint16_t resolution, std::uint16_t newResolution, int column) {
  if (newResolution == resolution) return;
  View.Zoom(resolution, newResolution, column, ViewLength());
  EditTimeResolution->SetText(std::to_string(newResolution));
  RequestRedraw();
}

void TFormMainWindow::UpdateReadout() {
  ImageGraph->SetHint(Dragging || PointerX < 0 ? String() : DrawnGraph.Readout(PointerX, PointerY));
}

void TFormMainWindow::ImageGraphMouseDown(TObject* /*Sender*/, TMouseButton Button, TShiftState /*Shift*/,
                                          int X, int /*Y*/) {
  std::uint16_t resolution;
  if (Button != mbLeft || !BoxResolution(resolution)) return;
  Dragging = true;
  DragX = X;
  DragOffset = View.Offset(resolution, ViewLength());
  UpdateReadout();
}

// While the left button is held, the signal follows the pointer: a pointer
// moved d pixels to the right shows the signal d columns further left.
void TFormMainWindow::ImageGraphMouseMove(TObject* /*Sender*/, TShiftState Shift, int X, int Y) {
  PointerX = X;
  PointerY = Y;
  if (Dragging && !Shift.Contains(ssLeft)) Dragging = false;  // released outside the window
  std::uint16_t resolution;
  if (Dragging && BoxResolution(resolution)) {
    const std::uint64_t length = ViewLength();
    const std::uint32_t before = View.Offset(resolution, length);
    View.MoveTo(static_cast<std::int64_t>(DragOffset) - (X - DragX), resolution, length);
    if (View.Offset(resolution, length) != before) RequestRedraw();
  }
  UpdateReadout();
}

void TFormMainWindow::ImageGraphMouseUp(TObject* /*Sender*/, TMouseButton Button, TShiftState /*Shift*/,
                                        int /*X*/, int /*Y*/) {
  if (Button != mbLeft) return;
  Dragging = false;
  UpdateReadout();
}

// A notch in halves the resolution, a notch out doubles it, about the plot
// column under the pointer; wheels that turn in smaller steps add up.
void TFormMainWindow::ImageGraphMouseWheel(TObject* /*Sender*/, TShiftState /*Shift*/, int WheelDelta,
                                           TPoint MousePos, bool& Handled) {
  Handled = true;
  WheelRest += WheelDelta;
  const int notches = WheelRest / WHEEL_NOTCH;
  WheelRest -= notches * WHEEL_NOTCH;
  std::uint16_t resolution;
  if (notches == 0 || !BoxResolution(resolution)) return;
  const int column =
      std::clamp(MousePos.x - GraphGeometry::LeftEdge(ImageGraph->Width()), 0, PlotColumnCount() - 1);
  ZoomAbout(resolution, TGraphView::ZoomedResolution(resolution, notches), column);
}

// Left and Right move a tenth of the plot, Page Up and Page Down a page,
// Home to the start, End to the file's last page, + and - zoom about the
// centre, F fits the whole file. Keys with Ctrl or Alt are left to others.
void TFormMainWindow::ImageGraphKeyDown(TObject* /*Sender*/, std::uint16_t& Key, TShiftState Shift) {
  std::uint16_t resolution;
  if (Shift.Contains(ssCtrl) || Shift.Contains(ssAlt) || !BoxResolution(resolution)) return;
  const bool demo = MenuItemModeDemo->Checked();
  const std::uint64_t length = ViewLength();
  const int columns = PlotColumnCount();
  const int tenth = std::max(columns / 10, 1);
  const std::uint32_t before = View.Offset(resolution, length);
  switch (Key) {
    case VK_LEFT:
      View.MoveBy(-tenth, resolution, length);
      break;
    case VK_RIGHT:
      View.MoveBy(tenth, resolution, length);
      break;
    case VK_PRIOR:
      View.MoveBy(-columns, resolution, length);
      break;
    case VK_NEXT:
      View.MoveBy(columns, resolution, length);
      break;
    case VK_HOME:
      View.Reset();
      break;
    case VK_END:
      if (!demo) View.MoveToEnd(resolution, columns, length);
      break;
    case VK_ADD:
    case VK_OEM_PLUS:
      ZoomAbout(resolution, TGraphView::ZoomedResolution(resolution, 1), (columns - 1) / 2);
      break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
      ZoomAbout(resolution, TGraphView::ZoomedResolution(resolution, -1), (columns - 1) / 2);
      break;
    case 'F':
      if (demo || length == 0) break;
      View.Reset();
      EditTimeResolution->SetText(std::to_string(TGraphView::FitResolution(length, columns)));
      RequestRedraw();
      break;
    default:
      return;  // not a key of the graph's
  }
  Key = 0;
  if (View.Offset(resolution, length) != before) RequestRedraw();
}

// One local file, while File > Open is enabled (outside demo mode).
void TFormMainWindow::FormDragOverFiles(TObject* /*Sender*/, const TFileNames& FileNames, bool& Accept) {
  Accept = MenuItemFileOpen->Enabled() && FileNames.size() == 1;
}

void TFormMainWindow::FormDropFiles(TObject* /*Sender*/, const TFileNames& FileNames) {
  if (!MenuItemFileOpen->Enabled() || FileNames.size() != 1) return;
  OpenSignalFile(FileNames.front());
}
