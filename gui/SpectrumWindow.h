#pragma once
// TFormSpectrum: the tool window of View > Spectrum. It follows the main
// window's view: after each redraw the window hands it the shown traces and
// the samples of the view (or of the selection), and it draws for each trace
// its spectrum as `sigmetra spectrum` computes it (Welch's average in
// segments of 256 ... 65536 samples), the level in dB against the frequency
// from 0 to half the sample rate, in the trace's colour. With "Expected
// response" ticked, each filter trace also has a thin curve of the
// unfiltered spectrum plus the filter's gain in dB, where its measured curve
// should lie. The spectra are computed on a worker thread, never on the
// drawing path; a new request cancels the one still running, and a timer
// picks the result up. Under the pointer, a line gives the frequency and
// each curve's level there.

#include <atomic>
#include <cstdint>
#include <future>
#include <vector>

#include "analysis/Spectrum.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

// One shown trace: its caption, colour and values, over the requested
// samples moved on by Offset (a delay-corrected trace's dropped columns).
// Filter is the FILTERS selector of a filter trace with weights, whose
// expected curve is Unfiltered's spectrum plus its gain; FILTER_NONE for
// every other trace.
struct TSpectrumTrace {
  String Caption;
  TColor Color = clBlack;
  TTraceValues Values;
  std::uint64_t Offset = 0;
  std::uint16_t Filter = 0;
  TTraceValues Unfiltered;
};

// One curve as computed: the levels in dB of bins 0 ... N/2 (empty when
// its range holds less than a segment), and whether it is an expected
// curve.
struct TSpectrumCurve {
  String Caption;
  TColor Color = clBlack;
  bool Expected = false;
  std::uint64_t First = 0, Last = 0;  // the samples measured
  std::vector<double> Levels;
};

class TFormSpectrum : public TForm {
 public:
  TPanel* PanelOptions = nullptr;
  TLabel* LabelSegment = nullptr;
  TEdit* EditSegment = nullptr;
  TUpDown* UpDownSegment = nullptr;
  TCheckBox* CheckBoxLogFrequency = nullptr;
  TCheckBox* CheckBoxExpected = nullptr;
  TPaintBox* PaintBoxSpectrum = nullptr;
  TTimer* TimerResults = nullptr;

  explicit TFormSpectrum(TComponent* Owner);
  // Cancels and waits for a computation that still runs.
  ~TFormSpectrum() override;

  void FormShow(TObject* Sender);
  void FormResize(TObject* Sender);
  void EditSegmentChange(TObject* Sender);
  void UpDownSegmentClick(TObject* Sender, TUDBtnType Button);
  void CheckBoxLogFrequencyClick(TObject* Sender);
  void CheckBoxExpectedClick(TObject* Sender);
  void PaintBoxSpectrumMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void TimerResultsTimer(TObject* Sender);

  // Starts the spectra of every trace over the samples first ... last - 1
  // (each trace's moved on by its Offset, up to the end of its values) on a
  // worker thread, after cancelling the one before, if it still runs.
  // selection: the samples are the selection's, not the view's (for the
  // message of a short range). rate: the signal's sample rate in hertz, 0
  // for none. The traces' signal must stay until Settle.
  void Follow(std::vector<TSpectrumTrace> traces, std::uint64_t first, std::uint64_t last, bool selection,
              double rate);
  // Cancels a computation that runs and waits until it has ended: before
  // the samples it reads go.
  void Settle();
  // A computation runs or its result has not been shown yet.
  bool Pending() const { return pending_.valid(); }
  // Whether the window takes the view's spectra: while it is shown.
  bool Following() const { return Visible(); }

  // The segment length the spectra take (the box's last valid value).
  std::uint32_t Segment() const { return segment_; }
  // What the last drawing drew: the curves in drawing order (each measured
  // curve, then each expected one), their points (one per pixel column of
  // the plot, the highest level of the bins in the column), the message
  // shown instead of curves (empty when curves are drawn).
  const std::vector<TSpectrumCurve>& Curves() const { return curves_; }
  const std::vector<TPoint>& CurvePoints(std::size_t index) const { return points_[index]; }
  const String& Message() const { return message_; }
  // The pointer's line: the frequency and each curve's level there (empty
  // while the pointer is not over the plot).
  const String& Readout() const { return readout_; }
  double SampleRate() const { return rate_; }

  // The plot's edges, in paint box pixels, and its vertical range in dB.
  int PlotLeft() const { return left_; }
  int PlotRight() const { return right_; }
  int PlotTop() const { return top_; }
  int PlotBottom() const { return bottom_; }
  double TopDecibels() const { return topDb_; }
  double BottomDecibels() const { return bottomDb_; }
  // The y of a level (minus infinity and anything below the plot's range on
  // its bottom edge), and the frequency in cycles per sample at an x of the
  // plot (on a logarithmic axis from bin 1 of the segment up).
  int DecibelY(double decibels) const;
  double FrequencyAt(double x) const;
  // The bins k0 ... k1 whose frequency lies within column x of the plot
  // (the nearest bin when none does); the point there is their highest.
  void ColumnBins(int x, std::uint32_t& k0, std::uint32_t& k1) const;

 private:
  struct TResult {
    std::uint32_t Segment = 0;
    bool Cancelled = false;
    std::vector<TSpectrumCurve> Curves;
  };
  // The options changed: the last request again.
  void Recompute();
  void Start();
  void ShowResult();
  void Draw();
  void UpdateReadout(int x);
  double FrequencyX(double f) const;
  String FrequencyLabel(double f) const;

  std::future<TResult> pending_;
  std::atomic<bool> cancel_{false};
  // The last request, kept for a change of the options.
  std::vector<TSpectrumTrace> traces_;
  std::uint64_t first_ = 0, last_ = 0;
  bool selection_ = false;
  double rate_ = 0;
  std::uint32_t segment_ = SPECTRUM_DEFAULT_SEGMENT;
  std::uint32_t shownSegment_ = SPECTRUM_DEFAULT_SEGMENT;  // the result's
  bool requested_ = false;

  std::vector<TSpectrumCurve> curves_;
  std::vector<std::vector<TPoint>> points_;
  String message_;
  String readout_;
  int pointerX_ = -1;
  int left_ = 0, right_ = 1, top_ = 0, bottom_ = 1;
  double topDb_ = 0, bottomDb_ = -120;
};
