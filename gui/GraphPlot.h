#pragma once
// TGraphPlot: the graph on the paint box ImageGraph, made of three parts
// over one shared state (TGraphState: the view, the vertical scale, the
// selection, what the last redraw drew): the picture (TGraphPainter: the
// frame and every trace), the input (TGraphInteraction: mouse, wheel, keys
// and the scale's commands) and the readout under the pointer
// (TGraphReadout).
//
// It holds no control state: the demo mark, the resolution text and the
// frames' boxes and colours stay in the window's controls and reach the plot
// only through the request. It measures the frames' traces with the
// measuring object and the column list that the window lends it, and it
// requests no redraw itself: the window does that for an input that moved
// or zoomed the graph.

#include <cstdint>
#include <vector>

#include "gui/GraphInteraction.h"
#include "gui/GraphPainter.h"
#include "gui/GraphReadout.h"
#include "gui/GraphState.h"

class TGraphPlot : public TGraphState {
 public:
  TGraphPlot() : painter_(*this), interaction_(*this), readout_(*this) {}
  TGraphPlot(const TGraphPlot&) = delete;
  TGraphPlot& operator=(const TGraphPlot&) = delete;

  void SetPaintBox(TPaintBox* box) { Box = box; }

  void DrawGraphFrame(const TGraphRequest& request) { painter_.DrawGraphFrame(request); }
  template <typename Measurer>
  void DrawWaves(const TGraphRequest& request, Measurer& measure, T_DATASET_FOR_DISPLAY& displayData,
                 std::vector<T_DATASET_FOR_DISPLAY>& displayDataList) {
    painter_.DrawWaves(request, measure, displayData, displayDataList);
  }

  TGraphInput MouseDown(TMouseButton button, TShiftState shift, int x, int y, const TGraphRequest& request) {
    return interaction_.MouseDown(button, shift, x, y, request);
  }
  TGraphInput MouseMove(TShiftState shift, int x, int y, const TGraphRequest& request) {
    return interaction_.MouseMove(shift, x, y, request);
  }
  TGraphInput MouseUp(TMouseButton button) { return interaction_.MouseUp(button); }
  TGraphInput MouseWheel(TShiftState shift, int wheelDelta, int x, int y, const TGraphRequest& request) {
    return interaction_.MouseWheel(shift, wheelDelta, x, y, request);
  }
  TGraphInput KeyDown(std::uint16_t key, TShiftState shift, const TGraphRequest& request) {
    return interaction_.KeyDown(key, shift, request);
  }
  TGraphInput ScaleIn() { return interaction_.ScaleIn(); }
  TGraphInput ScaleOut() { return interaction_.ScaleOut(); }
  TGraphInput FitScale() { return interaction_.FitScale(); }
  TGraphInput ResetScale() { return interaction_.ResetScale(); }

  String Readout(const TGraphSignal& signal) { return readout_.Readout(signal); }

  // The signal last drawn is gone (a load released it): nothing is read out
  // until the next redraw has drawn the new one.
  void ForgetDrawing() { DrawnGraph.ColumnCount = 0; }

 private:
  TGraphPainter painter_;
  TGraphInteraction interaction_;
  TGraphReadout readout_;
};
