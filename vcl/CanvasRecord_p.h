#pragma once
// Private to the layer: the drawing operations that make up a canvas's
// picture, kept so that the picture can be written again as vector graphics
// (TCanvas::SaveToFile). The record starts afresh at every fill that covers
// the whole image, so it holds one redraw's operations; its storage is kept
// from one redraw to the next, so a canvas that has drawn once records
// without allocating.

#include <QFont>
#include <QRgb>
#include <vector>

#include "vcl/Graphics.h"

namespace vcl {

// One operation with what it was drawn with. Points: FillRect and Rectangle
// their two corners, LineTo the pen position and the end, Segments each
// segment's two ends, Polyline every
// point, TextOut its top-left corner.
struct RecordedOperation {
  TCanvasOperation::Kind kind = TCanvasOperation::FillRect;
  std::vector<TPoint> points;
  String text;
  QRgb pen = 0;
  int penWidth = 1;
  QRgb brush = 0;
  // The canvas's clip rectangle, when it had one.
  bool clipped = false;
  TRect clip;
  // TextOut: the font, its colour, its ascent and the text's extent; no
  // font when the text could not be drawn (no application).
  bool hasFont = false;
  QFont font;
  QRgb fontColor = 0;
  int ascent = 0;
  TSize extent{0, 0};
};

class CanvasRecord {
 public:
  // A picture of width x height logical pixels in the background colour,
  // with nothing drawn on it.
  void Start(QRgb background, int width, int height) {
    background_ = background;
    width_ = width;
    height_ = height;
    count_ = 0;
    replayable_ = true;
  }

  // The image took a new size, keeping what fits of the old picture on the
  // background colour. A picture with nothing drawn on it starts again; one
  // with drawing no longer follows from its operations (what fell outside a
  // smaller image is lost, what lay outside the old one never showed) until
  // the next fill of the whole image.
  void Resized(QRgb background, int width, int height) {
    if (width == width_ && height == height_) return;  // another ratio: the same picture
    if (count_ == 0 && background == background_)
      Start(background, width, height);
    else {
      width_ = width;
      height_ = height;
      replayable_ = false;
    }
  }

  // A new operation at the end, its points emptied (storage kept).
  RecordedOperation& Add(TCanvasOperation::Kind kind) {
    if (count_ == operations_.size()) operations_.emplace_back();
    RecordedOperation& operation = operations_[count_++];
    operation.kind = kind;
    operation.points.clear();
    operation.hasFont = false;
    return operation;
  }

  // Whether the operations, drawn on the background, give the picture of an
  // image of width x height logical pixels.
  bool Replays(int width, int height) const { return replayable_ && width == width_ && height == height_; }
  QRgb Background() const { return background_; }
  const RecordedOperation* begin() const { return operations_.data(); }
  const RecordedOperation* end() const { return operations_.data() + count_; }

 private:
  QRgb background_ = 0xFFFFFFFF;
  int width_ = 0, height_ = 0;
  bool replayable_ = true;
  std::vector<RecordedOperation> operations_;
  std::size_t count_ = 0;
};

}  // namespace vcl
