#pragma once
// TFormFilterResponse: the window of View > Filter Response. It draws the
// magnitude response of Type A and Type B from 0 to half the sample rate (in
// cycles per sample, and in hertz at the sample period SAMPLE_PERIOD_MS that
// SigmetraCon prints its delay in), in dB, computed from the filters' own
// weight tables (analysis/FilterResponse.h, the figures `sigmetra response`
// prints), with each filter's -3 dB point and its zeros marked, on the same
// canvas as the graph. Where the signal has a sample rate, the hertz are
// those at that rate instead.

#include <array>
#include <vector>

#include "analysis/FilterResponse.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

class TFormFilterResponse : public TForm {
 public:
  // The lowest gain the plot shows; lower gains (and zeros) lie on its
  // bottom edge.
  static constexpr double FLOOR_DB = -60.0;

  TPaintBox* PaintBoxResponse = nullptr;

  explicit TFormFilterResponse(TComponent* Owner);

  void FormShow(TObject* Sender);
  void FormResize(TObject* Sender);

  // The colours of the two curves (the Type A and Type B frames' colours).
  void SetColors(TColor typeA, TColor typeB);
  // The shown signal's sample rate in hertz, 0 for none (the hertz at
  // SAMPLE_PERIOD_MS per sample); redraws when it changes.
  void SetSampleRate(double hertz);
  double SampleRate() const { return sampleRate_; }

  // What the last drawing drew, index 0 for Type A and 1 for Type B: the
  // curve's points (one per pixel column of the plot, from f = 0 at the
  // left edge to f = 1/2 at the right), the marks, and the legend line.
  const std::vector<TPoint>& Curve(int index) const { return curves_[static_cast<std::size_t>(index)]; }
  const TFilterResponseMarks& Marks(int index) const { return marks_[static_cast<std::size_t>(index)]; }
  String Legend(int index) const;
  // The plot's edges, in paint box pixels.
  int PlotLeft() const { return left_; }
  int PlotRight() const { return right_; }
  int PlotTop() const { return top_; }
  int PlotBottom() const { return bottom_; }
  // The y of a gain in dB (minus infinity and anything below FLOOR_DB on
  // the bottom edge), and the x of a frequency in cycles per sample.
  int DecibelY(double decibels) const;
  int FrequencyX(double f) const;

 private:
  void Draw();
  // The text of a frequency in cycles per sample as hertz, with `digits`
  // decimals at SAMPLE_PERIOD_MS per sample, or at the sample rate.
  String Hertz(double f, int digits) const;

  std::array<TColor, 2> colors_ = {clRed, clLime};
  double sampleRate_ = 0;
  std::array<TFilterResponseMarks, 2> marks_;
  std::array<std::vector<TPoint>, 2> curves_;
  int left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
};
