#include "gui/SpectrumWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/FilterResponse.h"
#include "gui/SampleRate.h"

namespace {

constexpr int MARGIN = 8;
constexpr int LABEL_GAP = 6;
// The plot spans this many dB at least and at most, fitted to the measured
// curves; lower levels lie on its bottom edge.
constexpr double LEAST_SPAN_DB = 40;
constexpr double MOST_SPAN_DB = 140;
// A linear frequency axis has a division every this many pixels or more.
constexpr int LEAST_DIVISION = 70;

String Fixed(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

String LevelText(double decibels) { return std::isinf(decibels) ? "-inf dB" : Fixed(decibels, 1) + " dB"; }

// The smallest of 1, 2, 5 times a power of ten that is at least value.
double NiceStep(double value) {
  const double decade = std::pow(10.0, std::floor(std::log10(value)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * decade >= value * (1 - 1e-9)) return m * decade;
  return 10 * decade;
}

}  // namespace

TFormSpectrum::TFormSpectrum(TComponent* Owner) : TForm(Owner) {
  auto handler = [this](void (TFormSpectrum::*method)(TObject*)) {
    return TNotifyEvent([this, method](TObject* sender) { (this->*method)(sender); });
  };
  PublishHandler("FormShow", handler(&TFormSpectrum::FormShow));
  PublishHandler("FormResize", handler(&TFormSpectrum::FormResize));
  PublishHandler("EditSegmentChange", handler(&TFormSpectrum::EditSegmentChange));
  PublishHandler("CheckBoxLogFrequencyClick", handler(&TFormSpectrum::CheckBoxLogFrequencyClick));
  PublishHandler("CheckBoxExpectedClick", handler(&TFormSpectrum::CheckBoxExpectedClick));
  PublishHandler("TimerResultsTimer", handler(&TFormSpectrum::TimerResultsTimer));
  PublishHandler("UpDownSegmentClick", TUDClickEvent([this](TObject* sender, TUDBtnType button) {
                   UpDownSegmentClick(sender, button);
                 }));
  PublishHandler("PaintBoxSpectrumMouseMove",
                 TMouseMoveEvent([this](TObject* sender, TShiftState shift, int x, int y) {
                   PaintBoxSpectrumMouseMove(sender, shift, x, y);
                 }));
  LoadLayout("TFORMSPECTRUM");
  PanelOptions = FindChild<TPanel>("PanelOptions");
  LabelSegment = FindChild<TLabel>("LabelSegment");
  EditSegment = FindChild<TEdit>("EditSegment");
  UpDownSegment = FindChild<TUpDown>("UpDownSegment");
  CheckBoxLogFrequency = FindChild<TCheckBox>("CheckBoxLogFrequency");
  CheckBoxExpected = FindChild<TCheckBox>("CheckBoxExpected");
  PaintBoxSpectrum = FindChild<TPaintBox>("PaintBoxSpectrum");
  TimerResults = FindChild<TTimer>("TimerResults");
}

TFormSpectrum::~TFormSpectrum() { Settle(); }

void TFormSpectrum::FormShow(TObject* /*Sender*/) { Draw(); }

void TFormSpectrum::FormResize(TObject* /*Sender*/) { Draw(); }

// The box takes a power of two from 256 to 65536 as typed; any other text
// leaves the segment as it was.
void TFormSpectrum::EditSegmentChange(TObject* /*Sender*/) {
  const String text = EditSegment->Text();
  std::uint64_t value = 0;
  bool digits = !text.empty() && text.size() <= 6;
  for (char c : text) {
    digits = digits && c >= '0' && c <= '9';
    if (digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (!digits || !IsSpectrumSegment(value) || value == segment_) return;
  segment_ = static_cast<std::uint32_t>(value);
  int exponent = 0;
  while ((std::uint64_t{1} << exponent) < value) ++exponent;
  UpDownSegment->SetPosition(exponent);
  Recompute();
}

// The arrows double or halve the segment (their position is its exponent).
void TFormSpectrum::UpDownSegmentClick(TObject* /*Sender*/, TUDBtnType /*Button*/) {
  EditSegment->SetText(std::to_string(std::uint32_t{1} << UpDownSegment->Position()));
}

void TFormSpectrum::CheckBoxLogFrequencyClick(TObject* /*Sender*/) {
  UpdateReadout(pointerX_);
  Draw();
}

void TFormSpectrum::CheckBoxExpectedClick(TObject* /*Sender*/) { Recompute(); }

void TFormSpectrum::PaintBoxSpectrumMouseMove(TObject* /*Sender*/, TShiftState /*Shift*/, int X, int Y) {
  const int x = X >= left_ && X <= right_ && Y >= top_ && Y <= bottom_ ? X : -1;
  if (x == pointerX_) return;
  UpdateReadout(x);
  Draw();
}

void TFormSpectrum::TimerResultsTimer(TObject* /*Sender*/) {
  if (pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    ShowResult();
}

void TFormSpectrum::Follow(std::vector<TSpectrumTrace> traces, std::uint64_t first, std::uint64_t last,
                           bool selection, double rate) {
  traces_ = std::move(traces);
  first_ = first;
  last_ = std::max(first, last);
  selection_ = selection;
  rate_ = rate;
  requested_ = true;
  Start();
}

void TFormSpectrum::Recompute() {
  if (requested_)
    Start();
  else
    Draw();
}

void TFormSpectrum::Start() {
  // The running computation is for a request that no longer stands: it
  // looks at the flag between segments and ends soon.
  if (pending_.valid()) {
    cancel_ = true;
    pending_.wait();
    pending_ = {};
    cancel_ = false;
  }
  TimerResults->SetEnabled(false);
  message_.clear();
  if (traces_.empty() || last_ - first_ < segment_) {
    curves_.clear();
    points_.clear();
    if (traces_.empty())
      message_ = "No trace is shown.";
    else if (selection_)
      message_ = "The selection holds fewer than " + std::to_string(segment_) +
                 " samples: select more or choose a shorter segment.";
    else
      message_ = "The view holds fewer than " + std::to_string(segment_) +
                 " samples: zoom out or choose a shorter segment.";
    UpdateReadout(pointerX_);
    Draw();
    return;
  }
  const bool expected = CheckBoxExpected->Checked();
  pending_ = std::async(std::launch::async, [traces = traces_, first = first_, last = last_,
                                             segment = segment_, expected, cancel = &cancel_] {
    TResult result;
    result.Segment = segment;
    auto levels = [&](const TTraceValues& values, std::uint64_t from, std::uint64_t to) {
      std::vector<double> out;
      const TSpectrum spectrum = ComputeSpectrum(values, from, to, segment, 0, cancel);
      result.Cancelled = result.Cancelled || spectrum.Cancelled;
      out.reserve(spectrum.Power.size());
      for (double power : spectrum.Power) out.push_back(SpectrumLevel(power, segment));
      return out;
    };
    std::vector<TSpectrumCurve> expectedCurves;
    for (const TSpectrumTrace& trace : traces) {
      TSpectrumCurve curve;
      curve.Caption = trace.Caption;
      curve.Color = trace.Color;
      curve.First = first + trace.Offset;
      curve.Last = std::max(curve.First, std::min(last + trace.Offset, trace.Values.Length()));
      curve.Levels = levels(trace.Values, curve.First, curve.Last);
      if (result.Cancelled) return result;
      if (expected && trace.Filter != FILTER_NONE) {
        // The unfiltered spectrum of the same samples, the unfiltered
        // trace's own where it is shown over them.
        TSpectrumCurve model = curve;
        model.Expected = true;
        model.Caption += " (expected)";
        model.Levels.clear();
        for (std::size_t j = 0; j < result.Curves.size(); ++j) {
          const TSpectrumCurve& shown = result.Curves[j];
          if (traces[j].Values.Trace() == TTrace::Filtered(FILTER_NONE) && shown.First == model.First &&
              shown.Last == model.Last)
            model.Levels = shown.Levels;
        }
        const std::uint64_t end = std::min(model.Last, trace.Unfiltered.Length());
        if (model.Levels.empty()) model.Levels = levels(trace.Unfiltered, model.First, end);
        if (result.Cancelled) return result;
        for (std::uint32_t k = 0; k < model.Levels.size(); ++k)
          model.Levels[k] += GainDecibels(FilterGainAt(trace.Filter, k, segment));
        expectedCurves.push_back(std::move(model));
      }
      result.Curves.push_back(std::move(curve));
    }
    for (TSpectrumCurve& curve : expectedCurves) result.Curves.push_back(std::move(curve));
    return result;
  });
  TimerResults->SetEnabled(true);
}

void TFormSpectrum::Settle() {
  if (pending_.valid()) {
    cancel_ = true;
    pending_.wait();
    try {
      pending_.get();
    } catch (...) {
      // A cancelled request's failure concerns no one.
    }
    cancel_ = false;
  }
  TimerResults->SetEnabled(false);
  // The request reads samples that are about to go.
  traces_.clear();
  requested_ = false;
}

void TFormSpectrum::ShowResult() {
  TimerResults->SetEnabled(false);
  TResult result;
  try {
    result = pending_.get();
  } catch (const std::bad_alloc&) {
    message_ = "Not enough memory for the spectrum.";
    curves_.clear();
    Draw();
    return;
  }
  if (result.Cancelled) return;
  curves_ = std::move(result.Curves);
  shownSegment_ = result.Segment;
  message_.clear();
  Draw();
  UpdateReadout(pointerX_);
  Draw();
}

int TFormSpectrum::DecibelY(double decibels) const {
  if (std::isnan(decibels) || decibels < bottomDb_) return bottom_;
  const double shown = std::min(decibels, topDb_);
  return top_ + static_cast<int>(std::lround((topDb_ - shown) / (topDb_ - bottomDb_) * (bottom_ - top_)));
}

double TFormSpectrum::FrequencyAt(double x) const {
  const double t = std::clamp((x - left_) / (right_ - left_), 0.0, 1.0);
  if (!CheckBoxLogFrequency->Checked()) return 0.5 * t;
  const double lowest = 1.0 / shownSegment_;
  return lowest * std::pow(0.5 / lowest, t);
}

double TFormSpectrum::FrequencyX(double f) const {
  if (!CheckBoxLogFrequency->Checked()) return left_ + f / 0.5 * (right_ - left_);
  const double lowest = 1.0 / shownSegment_;
  return left_ + std::log(f / lowest) / std::log(0.5 / lowest) * (right_ - left_);
}

void TFormSpectrum::ColumnBins(int x, std::uint32_t& k0, std::uint32_t& k1) const {
  const double n = shownSegment_;
  const std::uint32_t half = shownSegment_ / 2;
  const std::uint32_t lowest = CheckBoxLogFrequency->Checked() ? 1 : 0;
  // The bins at f * N within [x - 1/2, x + 1/2), the last column's up to N/2.
  const double from = std::ceil(FrequencyAt(x - 0.5) * n - 1e-9);
  const double to = x >= right_ ? half : std::ceil(FrequencyAt(x + 0.5) * n - 1e-9) - 1;
  if (x > left_ && from <= to) {
    k0 = std::max(lowest, static_cast<std::uint32_t>(from));
    k1 = std::min(half, static_cast<std::uint32_t>(to));
    if (k0 <= k1) return;
  }
  if (x <= left_ && to >= 0) {
    k0 = lowest;
    k1 = std::max(lowest, std::min(half, static_cast<std::uint32_t>(std::max(0.0, to))));
    return;
  }
  const auto nearest = static_cast<std::uint32_t>(std::lround(FrequencyAt(x) * n));
  k0 = k1 = std::clamp(nearest, lowest, half);
}

String TFormSpectrum::FrequencyLabel(double f) const {
  if (rate_ > 0) return FrequencyText(f * rate_);
  if (f == 0) return "0";
  const int decimals = std::max(1, static_cast<int>(std::ceil(-std::log10(f) - 1e-9)) + 1);
  String text = Fixed(f, decimals);
  while (text.back() == '0' && text.find('.') != String::npos && text[text.size() - 2] != '.')
    text.pop_back();
  return text;
}

void TFormSpectrum::UpdateReadout(int x) {
  pointerX_ = x;
  readout_.clear();
  if (x < 0 || curves_.empty() || !message_.empty()) return;
  const double f = FrequencyAt(x);
  readout_ = rate_ > 0 ? FrequencyText(f * rate_, 5) : Fixed(f, 5) + " cycles/sample";
  std::uint32_t k0 = 0, k1 = 0;
  ColumnBins(x, k0, k1);
  for (const TSpectrumCurve& curve : curves_) {
    if (curve.Levels.size() <= k1) continue;
    double level = -INFINITY;
    for (std::uint32_t k = k0; k <= k1; ++k) level = std::max(level, curve.Levels[k]);
    readout_ += "   " + curve.Caption + ": " + LevelText(level);
  }
}

void TFormSpectrum::Draw() {
  TCanvas* canvas = PaintBoxSpectrum->Canvas();
  const int width = PaintBoxSpectrum->Width();
  const int height = PaintBoxSpectrum->Height();
  const int line = canvas->TextExtent("0").cy + 4;

  // The vertical range: whole tens of dB around the measured curves.
  double highest = -INFINITY, lowest = INFINITY;
  for (const TSpectrumCurve& curve : curves_) {
    if (curve.Expected) continue;
    for (double level : curve.Levels) {
      if (std::isinf(level)) continue;
      highest = std::max(highest, level);
      lowest = std::min(lowest, level);
    }
  }
  if (std::isinf(highest)) highest = 0, lowest = -120;
  topDb_ = 10 * std::ceil(highest / 10);
  bottomDb_ = std::clamp(10 * std::floor(lowest / 10), topDb_ - MOST_SPAN_DB, topDb_ - LEAST_SPAN_DB);

  // A title line above the plot; below it the frequencies, then the
  // pointer's line.
  left_ = MARGIN + canvas->TextExtent("-000 dB").cx + LABEL_GAP;
  right_ = std::max(left_ + 1, width - 3 * MARGIN);
  top_ = 2 * line;
  bottom_ = std::max(top_ + 1, height - 3 * line - MARGIN);
  const int labelRow = bottom_ + LABEL_GAP;
  const int readoutRow = labelRow + line + LABEL_GAP;

  canvas->Brush()->SetColor(Color());
  canvas->FillRect(Rect(0, 0, width, height));
  canvas->Pen()->SetWidth(1);
  canvas->Font()->SetColor(clBlack);

  // The level grid: every 10 dB where the lines stand apart, else every 20
  // or 40.
  double step = 10;
  while (step < MOST_SPAN_DB && (bottom_ - top_) * step / (topDb_ - bottomDb_) < 2 * line) step *= 2;
  for (double db = topDb_; db >= bottomDb_ - 1e-9; db -= step) {
    const int y = DecibelY(db);
    canvas->Pen()->SetColor(clSilver);
    canvas->MoveTo(left_, y);
    canvas->LineTo(right_ + 1, y);
    const String text = Fixed(db, 0) + " dB";
    const TSize extent = canvas->TextExtent(text);
    canvas->TextOut(left_ - LABEL_GAP - extent.cx, y - extent.cy / 2, text);
  }

  // The frequency grid: on a linear axis a round step of hertz (or cycles
  // per sample); on a logarithmic one 1, 2 and 5 in each decade. A label is
  // drawn where it stands clear of the one before.
  std::vector<double> grid;  // in cycles per sample
  const double scale = rate_ > 0 ? rate_ : 1.0;
  if (!CheckBoxLogFrequency->Checked()) {
    const int divisions = std::max(1, (right_ - left_) / LEAST_DIVISION);
    const double unit = NiceStep(0.5 * scale / divisions);
    for (int i = 0; i * unit <= 0.5 * scale * (1 + 1e-9); ++i) grid.push_back(i * unit / scale);
  } else {
    const double low = scale / shownSegment_;
    for (double decade = std::pow(10.0, std::floor(std::log10(low))); decade <= 0.5 * scale; decade *= 10)
      for (double m : {1.0, 2.0, 5.0})
        if (m * decade >= low * (1 - 1e-9) && m * decade <= 0.5 * scale * (1 + 1e-9))
          grid.push_back(m * decade / scale);
  }
  int labelEnd = -1000;
  for (double f : grid) {
    const int x = static_cast<int>(std::lround(FrequencyX(f)));
    canvas->Pen()->SetColor(clSilver);
    canvas->MoveTo(x, top_);
    canvas->LineTo(x, bottom_ + 1);
    const String text = FrequencyLabel(f);
    const int cx = canvas->TextExtent(text).cx;
    const int tx = std::min(x - cx / 2, width - cx - 2);
    if (tx > labelEnd + LABEL_GAP) {
      canvas->TextOut(tx, labelRow, text);
      labelEnd = tx + cx;
    }
  }
  canvas->Pen()->SetColor(clBlack);
  canvas->MoveTo(left_, top_);
  canvas->LineTo(left_, bottom_ + 1);
  canvas->MoveTo(left_, bottom_);
  canvas->LineTo(right_ + 1, bottom_);

  String title = "Level in dB (0 dB: a full-scale sine) against frequency in ";
  title += rate_ > 0 ? "Hz at " + FrequencyText(rate_, 6) : String("cycles per sample");
  if (!curves_.empty() && message_.empty()) {
    const TSpectrumCurve& curve = curves_.front();
    title += "; " + std::to_string(shownSegment_) + " per segment, " +
             std::to_string(SpectrumSegmentCount(curve.First, curve.Last, shownSegment_)) + " averaged";
  }
  canvas->TextOut(MARGIN, MARGIN / 2, title);

  points_.assign(curves_.size(), {});
  if (!message_.empty()) {
    const TSize extent = canvas->TextExtent(message_);
    canvas->TextOut(std::max(MARGIN, (left_ + right_ - extent.cx) / 2), (top_ + bottom_ - extent.cy) / 2,
                    message_);
  } else {
    // The measured curves two pixels wide, the expected ones over them in
    // one.
    for (std::size_t i = 0; i < curves_.size(); ++i) {
      const TSpectrumCurve& curve = curves_[i];
      if (curve.Levels.size() != shownSegment_ / 2 + 1) continue;
      std::vector<TPoint>& points = points_[i];
      for (int x = left_; x <= right_; ++x) {
        std::uint32_t k0 = 0, k1 = 0;
        ColumnBins(x, k0, k1);
        double level = -INFINITY;
        for (std::uint32_t k = k0; k <= k1; ++k) level = std::max(level, curve.Levels[k]);
        points.push_back(Point(x, DecibelY(level)));
      }
      canvas->Pen()->SetColor(curve.Color);
      canvas->Pen()->SetWidth(curve.Expected ? 1 : 2);
      canvas->Polyline(points.data(), static_cast<int>(points.size()) - 1);
    }
    canvas->Pen()->SetWidth(1);
  }
  if (pointerX_ >= 0 && message_.empty()) {
    canvas->Pen()->SetColor(clGray);
    canvas->MoveTo(pointerX_, top_);
    canvas->LineTo(pointerX_, bottom_ + 1);
  }

  // The pointer's line, each curve's part in its colour; without the
  // pointer over the plot, the curves' captions.
  canvas->Brush()->SetColor(Color());
  int x = MARGIN;
  if (!readout_.empty()) {
    const String frequency = readout_.substr(0, readout_.find("   "));
    canvas->Font()->SetColor(clBlack);
    canvas->TextOut(x, readoutRow, frequency);
    x += canvas->TextExtent(frequency).cx;
  }
  std::uint32_t k0 = 0, k1 = 0;
  if (!readout_.empty()) ColumnBins(pointerX_, k0, k1);
  for (const TSpectrumCurve& curve : curves_) {
    if (!message_.empty()) break;
    String text = curve.Caption;
    if (!readout_.empty()) {
      if (curve.Levels.size() <= k1) continue;
      double level = -INFINITY;
      for (std::uint32_t k = k0; k <= k1; ++k) level = std::max(level, curve.Levels[k]);
      text = "   " + text + ": " + LevelText(level);
    } else if (x > MARGIN) {
      text = "   " + text;
    }
    canvas->Font()->SetColor(curve.Color);
    canvas->TextOut(x, readoutRow, text);
    x += canvas->TextExtent(text).cx;
  }
  canvas->Font()->SetColor(clBlack);
}
