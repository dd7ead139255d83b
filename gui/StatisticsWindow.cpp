/*
 * Computes the statistics and cursor values of the shown traces on a worker thread and draws them
 * as text tables. Follow starts the worker and keeps its future in pending_; the timer handler
 * polls it, or Settle waits for it, and ShowResult then replaces rows_, shownCursors_ and
 * cursorRows_ together. Draw, Text and the double-click handler all build their cells from these
 * three members, so the picture, the copied text and the hit test agree. The worker uses only what
 * Follow captured and the data that refers to, so that data must outlive the computation.
 */
#include "gui/StatisticsWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "gui/SampleRate.h"
#include "gui/TimeAxis.h"
#include "vcl/Clipbrd.h"

namespace {

// The virtual key code of C, which Ctrl+C copies with.
constexpr std::uint16_t KEY_C = 'C';
constexpr int CELL_GAP = 12;
constexpr int LINE_GAP = 4;
constexpr int MARGIN = 6;
// S selects the samples A ... B.
constexpr std::uint16_t KEY_S = 'S';

// The seconds of one unit of a time's text (minutes and hours carry their
// decimals on the seconds).
double UnitSeconds(TTimeUnit unit) {
  switch (unit) {
    case TTimeUnit::Nanoseconds:
      return 1e-9;
    case TTimeUnit::Microseconds:
      return 1e-6;
    case TTimeUnit::Milliseconds:
      return 1e-3;
    default:
      return 1;
  }
}

// A time of `seconds` (of either sign) at `rate` hertz, with the digits it
// takes to tell a sample from the next: "22.68 ms", "-1.50000 s".
String TimeOf(double seconds, double rate) {
  const double period = 1 / rate;
  const double magnitude = std::fabs(seconds);
  // The sample period is the floor, so that a time of 0 gets the unit of one sample period and not
  // always nanoseconds.
  const TTimeUnit unit = TimeUnitFor(std::max(magnitude, period));
  // At 44100 Hz a period is 0.0227 ms, whose -log10 is 1.64, so times in ms get 2 decimals; in
  // seconds it is 4.64, which gives 5. A period longer than the unit gives a negative count, which
  // the clamp turns into 0.
  const int digits = static_cast<int>(std::ceil(-std::log10(period / UnitSeconds(unit))));
  const int decimals = std::clamp(digits, 0, MostTimeDecimals(std::max(magnitude, period), unit));
  // TimeText takes no negative times, so the sign is written here and only the magnitude is passed
  // on.
  return (seconds < 0 ? "-" : "") + TimeText(magnitude, unit, decimals);
}

const char* const SELECT_HINT = "S: select the samples A ... B";

String RangeText(const TTrueRange& range) {
  if (range.Min == range.Max) return std::to_string(range.Min);
  return std::to_string(range.Min) + " to " + std::to_string(range.Max);
}

// The lines of the cursor section below the header and the rows: an empty
// line, the cursors' three or four, an empty line, the traces' header and
// rows, and with both cursors the line that says how to select A ... B.
std::size_t CursorLineCount(const TStatisticsCursors& cursors, std::size_t traces) {
  if (!cursors.Any()) return 0;
  // Must match the lines that Draw places, or the window gets the wrong height. With both cursors
  // and 2 traces: 1 + 3 + 1 + 1 + 1 + 2 + 1 = 10. The cursor lines are three even with one cursor
  // placed, as CursorCells keeps a line for the other.
  return 1 + 3 + (cursors.Both() ? 1 : 0) + 1 + 1 + traces + (cursors.Both() ? 1 : 0);
}

}  // namespace

TFormStatistics::TFormStatistics(TComponent* Owner) : TForm(Owner) {
  auto handler = [this](void (TFormStatistics::*method)(TObject*)) {
    return TNotifyEvent([this, method](TObject* sender) { (this->*method)(sender); });
  };
  PublishHandler("FormShow", handler(&TFormStatistics::FormShow));
  PublishHandler("FormResize", handler(&TFormStatistics::FormResize));
  PublishHandler("TimerResultsTimer", handler(&TFormStatistics::TimerResultsTimer));
  PublishHandler("PaintBoxStatisticsKeyDown",
                 TKeyEvent([this](TObject* sender, std::uint16_t& key, TShiftState shift) {
                   PaintBoxStatisticsKeyDown(sender, key, shift);
                 }));
  PublishHandler("PaintBoxStatisticsMouseDown",
                 TMouseEvent([this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
                   PaintBoxStatisticsMouseDown(sender, button, shift, x, y);
                 }));
  LoadLayout("TFORMSTATISTICS");
  // Both pointers are null up to here, and Draw, Follow and ShowResult use them without a check,
  // so nothing before this point may draw or start a computation.
  PaintBoxStatistics = FindChild<TPaintBox>("PaintBoxStatistics");
  TimerResults = FindChild<TTimer>("TimerResults");
}

// Settling also draws the last result and stops the timer, so the paint box and the timer must
// still exist here.
TFormStatistics::~TFormStatistics() { Settle(); }

void TFormStatistics::FormShow(TObject* /*Sender*/) {
  Draw();
  // The key handler belongs to the paint box, so the box needs the focus for copying, S and the
  // scroll keys to work.
  PaintBoxStatistics->SetFocus();
}

void TFormStatistics::FormResize(TObject* /*Sender*/) { Draw(); }

void TFormStatistics::PaintBoxStatisticsKeyDown(TObject* /*Sender*/, std::uint16_t& Key, TShiftState Shift) {
  if (Key == KEY_C && Shift.Contains(ssCtrl)) {
    Clipboard()->SetAsText(Text());
    // A Key of 0 tells the caller that the key has been used.
    Key = 0;
    return;
  }
  if (Key == KEY_S && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
    // S is used up even when a cursor is missing or nobody listens; it then does nothing.
    if (shownCursors_.Both() && OnSelectCursorRange) OnSelectCursorRange(this);
    Key = 0;
    return;
  }
  // The arrows, Page Up/Down, Home and End scroll rows that the screen is
  // too short for.
  TControlScrollBar* bar = VertScrollBar();
  if (!bar->IsScrollBarVisible()) return;
  const int line = LineHeight() + LINE_GAP;
  // A page is one line less than the visible height, so a line of the old page stays in view: 200
  // pixels with lines of 20 scroll by 180. In a very low window it is still one line.
  const int page = std::max(ClientHeight() - line, line);
  int position = bar->Position();
  switch (Key) {
    case VK_UP:
      position -= line;
      break;
    case VK_DOWN:
      position += line;
      break;
    case VK_PRIOR:
      position -= page;
      break;
    case VK_NEXT:
      position += page;
      break;
    case VK_HOME:
      position = 0;
      break;
    case VK_END:
      // No limits are applied in this switch: End asks for the whole range and Up at the top for a
      // negative position. Keeping it within the limits is left to SetPosition.
      position = bar->Range();
      break;
    default:
      // Other keys leave with Key unchanged, so they stay open to further handling.
      return;
  }
  bar->SetPosition(position);
  Key = 0;
}

void TFormStatistics::TimerResultsTimer(TObject* /*Sender*/) {
  // valid() comes first because waiting on an empty future is undefined. The zero wait only asks
  // for the state, so a tick never blocks on a running computation.
  if (pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    ShowResult();
}

void TFormStatistics::Follow(std::vector<TStatisticsTrace> traces, std::uint64_t first, std::uint64_t last) {
  // Takes the previous result first. Assigning to pending_ while it still held a running task
  // would block as well, and that result would be lost.
  Settle();
  // Counted before the lambda's capture moves the traces away.
  const std::size_t count = traces.size();
  // The worker gets its own copy, so a SetCursors call during the computation affects only the
  // next Follow.
  const TStatisticsCursors cursors = cursors_;
  pending_ = std::async(std::launch::async, [traces = std::move(traces), first, last, cursors] {
    TResult result;
    result.Cursors = cursors;
    for (const TStatisticsTrace& trace : traces) {
      TRow row;
      row.Caption = trace.Caption;
      row.First = first + trace.Offset;
      row.Offset = trace.Offset;
      // Last is cut at the end of the values but never falls below First. With samples 1000 to
      // 2000 and Offset 30, a trace of 2010 values gives 1030 to 2010; one of 1020 values gives
      // the empty range 1030 to 1030, not a reversed one.
      row.Last = std::max(row.First, std::min(last + trace.Offset, trace.Values.Length()));
      row.Statistics = ComputeTraceStatistics(trace.Values, row.First, row.Last);
      result.Rows.push_back(row);
    }
    if (cursors.Any()) {
      // A cursor's value is the true range of the column it starts, as the
      // trace draws that column: a delay-corrected trace's outputs for the
      // samples its Offset on.
      static const TExactSummaries none;
      // An empty set stands in for a null pointer, so the call below needs no second form.
      const TExactSummaries& summaries = cursors.Summaries ? *cursors.Summaries : none;
      for (const TStatisticsTrace& trace : traces) {
        TCursorRow row;
        row.Caption = trace.Caption;
        for (std::size_t which = 0; which < 2; ++which) {
          // A cursor that is not placed keeps a default range here; CursorValueCells tests the
          // same flag and leaves its cell blank.
          if (!cursors.Placed[which]) continue;
          row.At[which] = TrueRangeOf(trace.Values.Signal(), summaries, trace.Values.Trace(),
                                      cursors.Sample[which] + trace.Offset, cursors.Resolution);
        }
        result.CursorRows.push_back(row);
      }
    }
    return result;
  });
  // The window takes the height of the rows to come at once, so that it
  // does not show the old count of rows while they are computed.
  SizeToRows(count + CursorLineCount(cursors, count));
  TimerResults->SetEnabled(true);
}

void TFormStatistics::Settle() {
  if (pending_.valid()) ShowResult();
}

void TFormStatistics::ShowResult() {
  // get() waits if the worker still runs and leaves pending_ empty, which makes Pending() false.
  // An exception of the worker is rethrown here, before any shown member changes.
  TResult result = pending_.get();
  rows_ = std::move(result.Rows);
  shownCursors_ = result.Cursors;
  cursorRows_ = std::move(result.CursorRows);
  // There is nothing left to poll; the next Follow turns the timer on again.
  TimerResults->SetEnabled(false);
  SizeToRows(rows_.size() + CursorLineCount(shownCursors_, cursorRows_.size()));
  Draw();
}

int TFormStatistics::LineHeight() {
  int height = 0;
  // The header line is there even without rows, so front() is valid and the height can be measured
  // before the first result.
  const std::vector<std::vector<String>> cells = Cells();
  for (const String& cell : cells.front())
    height = std::max(height, PaintBoxStatistics->Canvas()->TextExtent(cell).cy);
  return height;
}

int TFormStatistics::RowsHeight(std::size_t rows) {
  const int lines = static_cast<int>(rows) + 1;
  // The last line needs no gap below it. Two rows with text 16 high make 3 lines: 12 + 3 * 20 - 4
  // = 68 pixels.
  return 2 * MARGIN + lines * (LineHeight() + LINE_GAP) - LINE_GAP;
}

void TFormStatistics::SizeToRows(std::size_t rows) {
  // A height the user gave the window stands until the rows come or go.
  if (rows == sizedRows_ && !opening_) return;
  // The member starts at the largest size_t, which no real count equals, so the first call always
  // sets the height.
  sizedRows_ = rows;
  // The layer keeps the window on the screen: beyond the screen's height it
  // stays shorter than the rows, and the scroll range brings the bar.
  const int height = RowsHeight(rows);
  VertScrollBar()->SetRange(height);
  SetClientHeight(height);
}

std::vector<std::vector<String>> TFormStatistics::Cells() const {
  // The double-click handler finds "Min at" and "Max at" by their positions 5 and 7 in this list,
  // so a change of the columns must be made there too.
  std::vector<std::vector<String>> cells = {
      {"Trace", "First", "Last", "Samples", "Min", "Min at", "Max", "Max at", "Peak-to-peak", "Mean", "RMS"}};
  for (const TRow& row : rows_) {
    const TTraceStatistics& s = row.Statistics;
    // Without samples there is no last one, and Last - 1 could wrap below 0. The row keeps all
    // eleven cells, blank where there is no value.
    if (s.Count == 0) {
      cells.push_back({row.Caption, std::to_string(row.First), "", "0", "", "", "", "", "", "", ""});
      continue;
    }
    // Last is one past the end, so the cell shows the sample before it: a row over 1030 to 2010
    // reads 1030 and 2009.
    cells.push_back({row.Caption, std::to_string(row.First), std::to_string(row.Last - 1),
                     std::to_string(s.Count), std::to_string(s.Min), std::to_string(s.MinAt),
                     std::to_string(s.Max), std::to_string(s.MaxAt), std::to_string(s.PeakToPeak()),
                     s.MeanText(), s.RmsText()});
  }
  return cells;
}

std::vector<std::vector<String>> TFormStatistics::CursorCells() const {
  std::vector<std::vector<String>> cells;
  const TStatisticsCursors& cursors = shownCursors_;
  if (!cursors.Any()) return cells;
  const bool rate = cursors.SampleRate > 0;
  // Without a sample rate the time columns are left out altogether, which also keeps TimeOf from
  // dividing by 0.
  cells.push_back(rate ? std::vector<String>{"Cursor", "Sample", "Time", "1/Δt"}
                       : std::vector<String>{"Cursor", "Sample"});
  for (std::size_t which = 0; which < 2; ++which) {
    std::vector<String> line = {which == 0 ? "A" : "B"};
    if (cursors.Placed[which]) {
      line.push_back(std::to_string(cursors.Sample[which]));
      if (rate)
        line.push_back(
            TimeOf(static_cast<double>(cursors.Sample[which]) / cursors.SampleRate, cursors.SampleRate));
    }
    cells.push_back(line);
  }
  if (cursors.Both()) {
    // Both samples become signed before the subtraction, so that B before A gives a negative
    // count: A at 500 and B at 200 give -300.
    const std::int64_t samples =
        static_cast<std::int64_t>(cursors.Sample[1]) - static_cast<std::int64_t>(cursors.Sample[0]);
    std::vector<String> line = {"B - A (ΔN, Δt)", std::to_string(samples)};
    if (rate) {
      const double seconds = static_cast<double>(samples) / cursors.SampleRate;
      line.push_back(TimeOf(seconds, cursors.SampleRate));
      // Cursors on the same sample have no frequency, as it would divide by 0. Otherwise 441
      // samples at 44100 Hz are 0.01 s, so 100 Hz, with the sign put in front.
      line.push_back(samples == 0 ? String()
                                  : (samples < 0 ? "-" : "") + FrequencyText(1 / std::fabs(seconds)));
    }
    cells.push_back(line);
  }
  return cells;
}

std::vector<std::vector<String>> TFormStatistics::CursorValueCells() const {
  std::vector<std::vector<String>> cells = {{"Trace", "at A", "at B"}};
  for (const TCursorRow& row : cursorRows_) {
    std::vector<String> line = {row.Caption};
    for (std::size_t which = 0; which < 2; ++which)
      line.push_back(shownCursors_.Placed[which] ? RangeText(row.At[which]) : String());
    cells.push_back(line);
  }
  return cells;
}

String TFormStatistics::Text() const {
  String text;
  auto add = [&text](const std::vector<std::vector<String>>& cells) {
    for (const std::vector<String>& line : cells) {
      // Blank cells keep their tabs, so the values of a row with gaps still land under their
      // headings when pasted.
      for (std::size_t i = 0; i < line.size(); ++i) text += (i ? "\t" : "") + line[i];
      text += "\n";
    }
  };
  add(Cells());
  if (!shownCursors_.Any()) return text;
  text += "\n";
  add(CursorCells());
  text += "\n";
  add(CursorValueCells());
  if (shownCursors_.Both()) text += String(SELECT_HINT) + "\n";
  return text;
}

void TFormStatistics::Draw() {
  TCanvas* canvas = PaintBoxStatistics->Canvas();
  canvas->Brush()->SetColor(Color());
  // The whole box is cleared first, since a shorter table would leave old text around it.
  canvas->FillRect(Rect(0, 0, PaintBoxStatistics->Width(), PaintBoxStatistics->Height()));
  const std::vector<std::vector<String>> cells = Cells();
  DrawCells(cells, MARGIN);
  if (!shownCursors_.Any()) return;
  const int line = LineHeight() + LINE_GAP;
  // The extra 1 is the empty line before the cursor section. With 2 traces and a line step of 20,
  // it starts at 6 + 4 * 20 = 86.
  int y = MARGIN + static_cast<int>(cells.size() + 1) * line;
  const std::vector<std::vector<String>> cursors = CursorCells();
  DrawCells(cursors, y);
  y += static_cast<int>(cursors.size() + 1) * line;
  const std::vector<std::vector<String>> values = CursorValueCells();
  DrawCells(values, y);
  // No extra line here: the hint follows the last trace directly, as CursorLineCount counts it.
  y += static_cast<int>(values.size()) * line;
  if (shownCursors_.Both()) canvas->TextOut(MARGIN, y, SELECT_HINT);
}

void TFormStatistics::DrawCells(const std::vector<std::vector<String>>& cells, int y) {
  TCanvas* canvas = PaintBoxStatistics->Canvas();
  // Numbers end at the column's right edge, the captions start at its left.
  const TCellLayout layout = CellLayout(cells);
  for (std::size_t l = 0; l < cells.size(); ++l) {
    const int top = y + static_cast<int>(l) * (layout.LineHeight + LINE_GAP);
    for (std::size_t i = 0; i < cells[l].size(); ++i) {
      // The width left over goes before the text: a text 45 wide in a column of 60 starts 15
      // further right.
      const int indent = i == 0 ? 0 : layout.Widths[i] - canvas->TextExtent(cells[l][i]).cx;
      if (!cells[l][i].empty()) canvas->TextOut(layout.Lefts[i] + indent, top, cells[l][i]);
    }
  }
}

// Each column as wide as its widest cell.
TFormStatistics::TCellLayout TFormStatistics::CellLayout(const std::vector<std::vector<String>>& cells) {
  TCanvas* canvas = PaintBoxStatistics->Canvas();
  TCellLayout layout;
  for (const std::vector<String>& line : cells) {
    // Lines may differ in length, as in the cursor table, where an unplaced cursor has only its
    // name. The widths grow to the longest line.
    if (layout.Widths.size() < line.size()) layout.Widths.resize(line.size(), 0);
    for (std::size_t i = 0; i < line.size(); ++i) {
      const TSize extent = canvas->TextExtent(line[i]);
      layout.Widths[i] = std::max(layout.Widths[i], extent.cx);
      layout.LineHeight = std::max(layout.LineHeight, extent.cy);
    }
  }
  int x = MARGIN;
  for (int width : layout.Widths) {
    // Widths of 80 and 40 put the first three columns at 6, 98 and 150.
    layout.Lefts.push_back(x);
    x += width + CELL_GAP;
  }
  return layout;
}

void TFormStatistics::PaintBoxStatisticsMouseDown(TObject* /*Sender*/, TMouseButton Button, TShiftState Shift,
                                                  int X, int Y) {
  if (Button != mbLeft || !Shift.Contains(ssDouble) || !OnGoToSample) return;
  const std::vector<std::vector<String>> cells = Cells();
  // Measured anew from the cells that Draw uses, so the click is tested against the columns as
  // drawn.
  const TCellLayout layout = CellLayout(cells);
  const int line = (Y - MARGIN) / (layout.LineHeight + LINE_GAP);
  if (Y < MARGIN || line < 1 || static_cast<std::size_t>(line) > rows_.size()) return;
  constexpr std::size_t MIN_AT = 5, MAX_AT = 7;
  for (std::size_t i : {MIN_AT, MAX_AT}) {
    if (X < layout.Lefts[i] || X >= layout.Lefts[i] + layout.Widths[i] + CELL_GAP) continue;
    const TRow& row = rows_[static_cast<std::size_t>(line - 1)];
    if (row.Statistics.Count == 0) return;
    const std::uint64_t at = i == MIN_AT ? row.Statistics.MinAt : row.Statistics.MaxAt;
    // The position counts in the trace's own values, the view's sample is Offset less: 1530 with
    // Offset 30 asks for 1500. The test keeps the unsigned difference from wrapping.
    OnGoToSample(this, at >= row.Offset ? at - row.Offset : 0);
    return;
  }
}
