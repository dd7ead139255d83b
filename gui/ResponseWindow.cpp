/*
 * Draws the gain curves of two filters into a paint box. The constructor fetches each filter's
 * cut-off and zeros; a show, a resize, new colours or a changed sample rate then repaints
 * everything through Draw. Draw first sets the plot's edges, which DecibelY and FrequencyX read to
 * place grid, curves and marks, so those two give useful pixels only after a first Draw. The
 * points of each curve stay in curves_ until the next Draw.
 */
#include "gui/ResponseWindow.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/MeasureSignal.h"
#include "gui/SampleRate.h"

namespace {

// The curves: each filter with weights, in the order of FILTERS (Type A,
// then Type B, as SetColors takes their colours).
constexpr std::array<const TFilterRow*, 2> CurveFilters() {
  std::array<const TFilterRow*, 2> curves{};
  std::size_t count = 0;
  for (const TFilterRow& row : FILTERS) {
    if (row.Taps > 0 && count < curves.size()) curves[count] = &row;
    count += row.Taps > 0 ? 1 : 0;
  }
  // count runs on past the array's size, so a third filter with weights makes it differ from 2.
  // The throw is then reached while CURVE_FILTERS is evaluated as a constant, which stops the
  // build instead of dropping a curve.
  return count == curves.size() ? curves : throw "a curve for every filter with weights";
}
constexpr std::array<const TFilterRow*, 2> CURVE_FILTERS = CurveFilters();
constexpr int DECIBEL_STEP = 10;        // between horizontal grid lines
constexpr int FREQUENCY_DIVISIONS = 5;  // 0.1 cycles per sample each
constexpr int MARK = 3;                 // half the size of a mark

String Fixed(double value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

}  // namespace

TFormFilterResponse::TFormFilterResponse(TComponent* Owner) : TForm(Owner) {
  PublishHandler("FormShow", TNotifyEvent([this](TObject* sender) { FormShow(sender); }));
  PublishHandler("FormResize", TNotifyEvent([this](TObject* sender) { FormResize(sender); }));
  LoadLayout("TFORMFILTERRESPONSE");
  PaintBoxResponse = FindChild<TPaintBox>("PaintBoxResponse");
  for (std::size_t i = 0; i < 2; ++i) marks_[i] = FilterResponseMarks(CURVE_FILTERS[i]->Selector);
}

void TFormFilterResponse::FormShow(TObject* /*Sender*/) { Draw(); }

void TFormFilterResponse::FormResize(TObject* /*Sender*/) { Draw(); }

void TFormFilterResponse::SetColors(TColor typeA, TColor typeB) {
  colors_ = {typeA, typeB};
  Draw();
}

void TFormFilterResponse::SetSampleRate(double hertz) {
  if (hertz == sampleRate_) return;
  sampleRate_ = hertz;
  Draw();
}

// With a rate of 48000, f = 0.25 is 12000 Hz and reads "12 kHz"; digits counts only on the path
// without a rate.
String TFormFilterResponse::Hertz(double f, int digits) const {
  if (sampleRate_ > 0) return FrequencyText(f * sampleRate_);
  return Fixed(f * SAMPLE_RATE_HZ, digits) + " Hz";
}

String TFormFilterResponse::Legend(int index) const {
  const TFilterResponseMarks& marks = marks_[static_cast<std::size_t>(index)];
  String text = String(CURVE_FILTERS[static_cast<std::size_t>(index)]->Label) + ": -3 dB at " +
                Fixed(marks.CutOff, 6) + " (" + Hertz(marks.CutOff, 2) + "), zeros at";
  for (double zero : marks.Zeros) text += " " + Fixed(zero, 6);
  return text;
}

int TFormFilterResponse::DecibelY(double decibels) const {
  // Gains above 0 dB are held at the top edge, so a curve cannot leave the plot. With top_ 40 and
  // bottom_ 340, -30 dB is half of FLOOR_DB and lands at 40 + 150 = 190.
  const double shown = std::isinf(decibels) || decibels < FLOOR_DB ? FLOOR_DB : std::min(decibels, 0.0);
  return top_ + static_cast<int>(shown / FLOOR_DB * (bottom_ - top_));
}

int TFormFilterResponse::FrequencyX(double f) const {
  return left_ + static_cast<int>(f / 0.5 * (right_ - left_));
}

void TFormFilterResponse::Draw() {
  TCanvas* canvas = PaintBoxResponse->Canvas();
  const int width = PaintBoxResponse->Width();
  const int height = PaintBoxResponse->Height();
  const int line = canvas->TextExtent("0").cy + 4;
  left_ = 8 + canvas->TextExtent("-60 dB").cx + 6;
  // At least one pixel wide however narrow the window, since the curve loop below divides by
  // right_ - left_.
  right_ = std::max(left_ + 1, width - 40);
  // A title line above the plot; below it the frequencies in two rows
  // (cycles per sample, hertz) and the legend in two more.
  top_ = 2 * line;
  const int below = line / 2 + 2;
  bottom_ = std::max(top_ + 1, height - below - 4 * line - 6);
  const int cyclesRow = bottom_ + below;
  const int legendRow = cyclesRow + 2 * line + 2;

  canvas->Brush()->SetColor(Color());
  canvas->FillRect(Rect(0, 0, width, height));
  canvas->Pen()->SetWidth(1);
  canvas->Font()->SetColor(clBlack);

  // The grid: every 10 dB down to the floor, every 0.1 cycles per sample
  // (10 Hz) across.
  for (int db = 0; db >= FLOOR_DB; db -= DECIBEL_STEP) {
    const int y = DecibelY(db);
    canvas->Pen()->SetColor(db == 0 ? clBlack : clSilver);
    canvas->MoveTo(left_, y);
    // LineTo leaves out its end point, as in GDI, so the + 1 brings the line up to right_ itself.
    canvas->LineTo(right_ + 1, y);
    const String text = std::to_string(db) + " dB";
    const TSize extent = canvas->TextExtent(text);
    canvas->TextOut(left_ - 6 - extent.cx, y - extent.cy / 2, text);
  }
  for (int i = 0; i <= FREQUENCY_DIVISIONS; ++i) {
    // Computed from i rather than summed up, so no rounding builds up and the last line is at
    // exactly 0.5.
    const double f = 0.5 * i / FREQUENCY_DIVISIONS;
    const int x = FrequencyX(f);
    canvas->Pen()->SetColor(i == 0 ? clBlack : clSilver);
    canvas->MoveTo(x, top_);
    canvas->LineTo(x, bottom_ + 1);
    const String cycles = Fixed(f, 1);
    const String hertz = Hertz(f, 0);
    canvas->TextOut(x - canvas->TextExtent(cycles).cx / 2, cyclesRow, cycles);
    canvas->TextOut(x - canvas->TextExtent(hertz).cx / 2, cyclesRow + line, hertz);
  }
  // The -60 dB grid line left the bottom edge silver; this black line goes over it and over the
  // feet of the vertical lines, so it must come after both loops.
  canvas->Pen()->SetColor(clBlack);
  canvas->MoveTo(left_, bottom_);
  canvas->LineTo(right_ + 1, bottom_);
  // Six digits keep a rate such as 11025 Hz whole as "11.025 kHz", which the default four would
  // round.
  const String at = sampleRate_ > 0 ? "a sample rate of " + FrequencyText(sampleRate_, 6)
                                    : std::to_string(SAMPLE_PERIOD_MS) + " ms per sample";
  canvas->TextOut(8, 4, "Gain in dB against f in cycles per sample (in Hz at " + at + ")");

  // The curves, one point per pixel column, then the marks over them: a
  // square at the -3 dB point, a cross on the bottom edge at each zero.
  for (std::size_t i = 0; i < 2; ++i) {
    std::vector<TPoint>& curve = curves_[i];
    curve.clear();
    // Both ends are included, so f runs from exactly 0 to exactly 0.5 over right_ - left_ + 1
    // points.
    for (int x = left_; x <= right_; ++x) {
      const double f = 0.5 * (x - left_) / (right_ - left_);
      curve.push_back(Point(x, DecibelY(GainDecibels(FilterGain(CURVE_FILTERS[i]->Selector, f)))));
    }
    canvas->Pen()->SetColor(colors_[i]);
    // Polyline takes the index of the last point, as in the VCL, hence the size less one.
    canvas->Polyline(curve.data(), static_cast<int>(curve.size()) - 1);
    const int cx = FrequencyX(marks_[i].CutOff);
    const int cy = DecibelY(-3.0);
    // The right and bottom edges are exclusive, so the + 1 gives a square of 7 pixels with the
    // point in its middle.
    canvas->Rectangle(cx - MARK, cy - MARK, cx + MARK + 1, cy + MARK + 1);
    for (double zero : marks_[i].Zeros) {
      const int zx = FrequencyX(zero);
      canvas->MoveTo(zx - MARK, bottom_ - MARK);
      canvas->LineTo(zx + MARK + 1, bottom_ + MARK + 1);
      canvas->MoveTo(zx + MARK, bottom_ - MARK);
      canvas->LineTo(zx - MARK - 1, bottom_ + MARK + 1);
    }
    canvas->Font()->SetColor(colors_[i]);
    canvas->TextOut(8, legendRow + static_cast<int>(i) * line, Legend(static_cast<int>(i)));
  }
  canvas->Font()->SetColor(clBlack);
}
