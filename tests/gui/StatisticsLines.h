#pragma once
// Where the Statistics window draws its lines of text, read from its
// canvas's recorded operations: each redraw starts with the background.

#include <algorithm>
#include <vector>

#include "gui/StatisticsWindow.h"

class StatisticsLines {
 public:
  explicit StatisticsLines(TFormStatistics* form) : form_(form) {
    form_->PaintBoxStatistics->Canvas()->SetOperationHook([this](const TCanvasOperation& operation) {
      if (operation.kind == TCanvasOperation::FillRect) tops_.clear();
      if (operation.kind == TCanvasOperation::TextOut) {
        const int top = operation.points[0].y;
        if (std::find(tops_.begin(), tops_.end(), top) == tops_.end()) tops_.push_back(top);
      }
    });
  }
  ~StatisticsLines() { form_->PaintBoxStatistics->Canvas()->SetOperationHook(nullptr); }

  // Lines drawn by the last redraw, the header's included.
  std::size_t Count() const { return tops_.size(); }
  int FirstTop() const { return tops_.empty() ? 0 : *std::min_element(tops_.begin(), tops_.end()); }
  int LastTop() const { return tops_.empty() ? 0 : *std::max_element(tops_.begin(), tops_.end()); }
  // One past the last pixel row of the last line's text.
  int LastBottom() const {
    return tops_.empty() ? 0 : LastTop() + form_->PaintBoxStatistics->Canvas()->TextExtent("Trace").cy;
  }

 private:
  TFormStatistics* form_;
  std::vector<int> tops_;
};
