/*
 * Draws a whole signal squeezed into the window's width, one column of minimum and maximum a
 * pixel, with a frame around the samples in view and a line for a placed cursor. Setting another
 * signal marks the columns stale, and the next Draw measures them again, paints, and records the
 * frame's edges, which a mouse press is then tested against. Mouse positions become samples that
 * go out through OnCentre and OnZoom; the view itself is not changed here, and the frame moves
 * when the owner sets a new view and draws.
 */
#include "gui/OverviewWindow.h"

#include <algorithm>

#include "gui/GraphTypes.h"

namespace {

constexpr int WHEEL_NOTCH = 120;
// Pixels kept free above and below the columns.
constexpr int MARGIN = 2;

}  // namespace

TFormOverview::TFormOverview(TComponent* Owner) : TForm(Owner) {
  PublishHandler("FormShow", TNotifyEvent([this](TObject* sender) { FormShow(sender); }));
  PublishHandler("FormResize", TNotifyEvent([this](TObject* sender) { FormResize(sender); }));
  // Wraps a method as an event handler. The arguments are passed on as lvalues, so that a
  // reference parameter such as the wheel's Handled can bind to the caller's variable.
  auto forward = [this](auto method) {
    return [this, method](auto&&... arguments) { (this->*method)(arguments...); };
  };
  PublishHandler("PaintBoxOverviewMouseDown",
                 TMouseEvent(forward(&TFormOverview::PaintBoxOverviewMouseDown)));
  PublishHandler("PaintBoxOverviewMouseMove",
                 TMouseMoveEvent(forward(&TFormOverview::PaintBoxOverviewMouseMove)));
  PublishHandler("PaintBoxOverviewMouseUp", TMouseEvent(forward(&TFormOverview::PaintBoxOverviewMouseUp)));
  PublishHandler("PaintBoxOverviewMouseWheel",
                 TMouseWheelEvent(forward(&TFormOverview::PaintBoxOverviewMouseWheel)));
  LoadLayout("TFORMOVERVIEW");
  PaintBoxOverview = FindChild<TPaintBox>("PaintBoxOverview");
}

void TFormOverview::FormShow(TObject* /*Sender*/) { Draw(); }
void TFormOverview::FormResize(TObject* /*Sender*/) { Draw(); }

// An unchanged signal returns early and keeps the measured columns, so the owner can call this at
// every update. The generation tells apart two signals at the same address with the same length.
// The data and summaries are kept as pointers and read by later draws, so they must outlive their
// use here or be dropped with ReleaseSignal.
void TFormOverview::SetSignal(const TTraceSignal& signal, std::uint64_t generation,
                              const TExactSummaries* summaries) {
  if (signal.Demo == demo_ && signal.Data == signal_.Data && signal.Length == signal_.Length &&
      generation == generation_ && summaries == summaries_)
    return;
  signal_ = signal;
  demo_ = signal.Demo;
  generation_ = generation;
  // Without them (no memory, a Cancel) the columns are measured from the
  // samples: the same columns, slower.
  summaries_ = summaries;
  length_ = signal.Demo ? DEMO_OVERVIEW_LENGTH : (signal.Data ? signal.Length : 0);
  stale_ = true;
}

void TFormOverview::ReleaseSignal() {
  signal_ = TTraceSignal::Buffer(nullptr, 0);
  demo_ = false;
  summaries_ = nullptr;
  length_ = 0;
  stale_ = true;
}

// The inverse of SampleAt for columns that hold samples. With 10 samples in 4 pixels the columns
// start at 0, 2, 5 and 7: sample 5 gives (6 * 4 - 1) / 10 = 2, sample 4 gives 1. A sample past the
// end counts as the last one; -1 means there is nothing to place it on.
int TFormOverview::XOf(std::uint64_t sample) const {
  const int width = Width();
  if (length_ == 0 || width <= 0) return -1;
  // The column c holds sample s where floor(c * N / W) <= s, the last such c.
  const std::uint64_t w = static_cast<std::uint64_t>(width);
  const std::uint64_t column = ((std::min(sample, length_ - 1) + 1) * w - 1) / length_;
  return static_cast<int>(std::min<std::uint64_t>(column, w - 1));
}

// Returns the middle sample of the pixel's column: with 10 samples in 4 pixels, x = 1 covers 2 to
// 4 and gives 3. In a window wider than the signal a column may be empty and gives its start. An x
// outside the window counts as the nearest edge.
std::uint64_t TFormOverview::SampleAt(int x) const {
  const int width = Width();
  if (length_ == 0 || width <= 0) return 0;
  const auto w = static_cast<std::uint64_t>(width);
  const auto c = static_cast<std::uint64_t>(std::clamp(x, 0, width - 1));
  const std::uint64_t first = c * length_ / w, end = (c + 1) * length_ / w;
  return end > first ? first + (end - first - 1) / 2 : std::min(first, length_ - 1);
}

void TFormOverview::Draw() {
  TCanvas* canvas = PaintBoxOverview->Canvas();
  const int width = Width(), height = PaintBoxOverview->Height();
  canvas->Brush()->SetColor(clGray);
  canvas->FillRect(Rect(0, 0, width, height));
  frameLeft_ = frameRight_ = -1;
  if (length_ == 0 || width <= 0) {
    columns_.clear();
    return;
  }
  // Moving the view or a cursor repaints from the kept columns; measuring is needed just for
  // another signal or width.
  if (stale_ || measuredWidth_ != width) {
    columns_.resize(static_cast<std::size_t>(width));
    static const TExactSummaries none;
    OverviewColumns(signal_, summaries_ ? *summaries_ : none, columns_.size(), columns_.data());
    measuredWidth_ = width;
    stale_ = false;
    ++measurings_;
  }
  // Symmetric about zero, as tall as the largest magnitude.
  int range = 1;
  for (const TOverviewColumn& column : columns_) {
    if (column.End == column.First) continue;
    range = std::max({range, -static_cast<int>(column.Min), static_cast<int>(column.Max)});
  }
  // At height 100 and range 48 the scale is 1: value 48 lands on y = 2 and -48 on y = 98.
  const double half = height / 2.0, scale = (half - MARGIN) / range;
  auto y = [&](int value) { return static_cast<int>(half - value * scale); };
  points_.clear();
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    const TOverviewColumn& column = columns_[c];
    if (column.End == column.First) continue;
    points_.push_back(Point(static_cast<int>(c), y(column.Min)));
    points_.push_back(Point(static_cast<int>(c), y(column.Max)));
  }
  canvas->Pen()->SetWidth(1);
  canvas->Pen()->SetStyle(psSolid);
  if (!points_.empty()) {
    canvas->Pen()->SetColor(traceColor_);
    canvas->Polyline(points_.data(), static_cast<int>(points_.size()) - 1);
  }
  // The view's frame around the columns that hold its samples.
  if (viewEnd_ > viewFirst_) {
    frameLeft_ = XOf(viewFirst_);
    // The view's end is one past its last sample, hence the - 1.
    frameRight_ = XOf(viewEnd_ - 1);
    canvas->Pen()->SetColor(clBlack);
    canvas->MoveTo(frameLeft_, 0);
    canvas->LineTo(frameRight_, 0);
    canvas->LineTo(frameRight_, height - 1);
    canvas->LineTo(frameLeft_, height - 1);
    canvas->LineTo(frameLeft_, 0);
  }
  for (std::size_t which = 0; which < CURSOR_COUNT; ++which) {
    // XOf would put a cursor past the end on the last column, so it is skipped here.
    if (!cursorPlaced_[which] || cursorSamples_[which] >= length_) continue;
    const int x = XOf(cursorSamples_[which]);
    canvas->Pen()->SetColor(CURSOR_COLORS[which]);
    canvas->MoveTo(x, 0);
    canvas->LineTo(x, height);
  }
}

void TFormOverview::PaintBoxOverviewMouseDown(TObject* /*Sender*/, TMouseButton Button, TShiftState /*Shift*/,
                                              int X, int /*Y*/) {
  if (Button != mbLeft || length_ == 0) return;
  const std::uint64_t sample = SampleAt(X);
  dragging_ = true;
  // A press on the frame takes it where it is; anywhere else the view is
  // centred there first.
  if (frameLeft_ >= 0 && X >= frameLeft_ && X <= frameRight_) {
    // Keeps the pointer's distance from the view's centre: with a view of 4000 to 6000, a press at
    // 5300 stores 300, and dragging to 5800 then asks for centre 5500.
    grab_ = static_cast<std::int64_t>(sample) - static_cast<std::int64_t>((viewFirst_ + viewEnd_) / 2);
    return;
  }
  grab_ = 0;
  if (OnCentre) OnCentre(this, sample);
}

void TFormOverview::PaintBoxOverviewMouseMove(TObject* /*Sender*/, TShiftState Shift, int X, int /*Y*/) {
  // Ends a drag whose button release did not reach this window.
  if (!Shift.Contains(ssLeft)) dragging_ = false;
  if (!dragging_ || length_ == 0) return;
  const std::int64_t centre = static_cast<std::int64_t>(SampleAt(X)) - grab_;
  // Near the start the centre can fall below zero, which would become a huge sample once unsigned.
  if (OnCentre) OnCentre(this, static_cast<std::uint64_t>(std::max<std::int64_t>(centre, 0)));
}

void TFormOverview::PaintBoxOverviewMouseUp(TObject* /*Sender*/, TMouseButton Button, TShiftState /*Shift*/,
                                            int /*X*/, int /*Y*/) {
  if (Button == mbLeft) dragging_ = false;
}

void TFormOverview::PaintBoxOverviewMouseWheel(TObject* /*Sender*/, TShiftState /*Shift*/, int WheelDelta,
                                               TPoint MousePos, bool& Handled) {
  Handled = true;
  // Small turns add up: three of 50 make 150, one notch with 30 left over. The division truncates
  // towards zero, so turning back works alike.
  wheelRest_ += WheelDelta;
  const int notches = wheelRest_ / WHEEL_NOTCH;
  wheelRest_ -= notches * WHEEL_NOTCH;
  if (notches == 0 || length_ == 0) return;
  if (OnZoom) OnZoom(this, SampleAt(MousePos.x), notches);
}
