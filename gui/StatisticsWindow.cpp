#include "gui/StatisticsWindow.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "vcl/Clipbrd.h"

namespace {

// The virtual key code of C, which Ctrl+C copies with.
constexpr std::uint16_t KEY_C = 'C';
constexpr int CELL_GAP = 12;
constexpr int LINE_GAP = 4;
constexpr int MARGIN = 6;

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
  PaintBoxStatistics = FindChild<TPaintBox>("PaintBoxStatistics");
  TimerResults = FindChild<TTimer>("TimerResults");
}

TFormStatistics::~TFormStatistics() { Settle(); }

void TFormStatistics::FormShow(TObject* /*Sender*/) {
  Draw();
  PaintBoxStatistics->SetFocus();
}

void TFormStatistics::FormResize(TObject* /*Sender*/) { Draw(); }

void TFormStatistics::PaintBoxStatisticsKeyDown(TObject* /*Sender*/, std::uint16_t& Key, TShiftState Shift) {
  if (Key == KEY_C && Shift.Contains(ssCtrl)) {
    Clipboard()->SetAsText(Text());
    Key = 0;
    return;
  }
  // The arrows, Page Up/Down, Home and End scroll rows that the screen is
  // too short for.
  TControlScrollBar* bar = VertScrollBar();
  if (!bar->IsScrollBarVisible()) return;
  const int line = LineHeight() + LINE_GAP;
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
      position = bar->Range();
      break;
    default:
      return;
  }
  bar->SetPosition(position);
  Key = 0;
}

void TFormStatistics::TimerResultsTimer(TObject* /*Sender*/) {
  if (pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    ShowResult();
}

void TFormStatistics::Follow(std::vector<TStatisticsTrace> traces, std::uint64_t first, std::uint64_t last) {
  Settle();
  const std::size_t count = traces.size();
  pending_ = std::async(std::launch::async, [traces = std::move(traces), first, last] {
    std::vector<TRow> rows;
    for (const TStatisticsTrace& trace : traces) {
      TRow row;
      row.Caption = trace.Caption;
      row.First = first + trace.Offset;
      row.Offset = trace.Offset;
      row.Last = std::max(row.First, std::min(last + trace.Offset, trace.Values.Length()));
      row.Statistics = ComputeTraceStatistics(trace.Values, row.First, row.Last);
      rows.push_back(row);
    }
    return rows;
  });
  // The window takes the height of the rows to come at once, so that it
  // does not show the old count of rows while they are computed.
  SizeToRows(count);
  TimerResults->SetEnabled(true);
}

void TFormStatistics::Settle() {
  if (pending_.valid()) ShowResult();
}

void TFormStatistics::ShowResult() {
  rows_ = pending_.get();
  TimerResults->SetEnabled(false);
  SizeToRows(rows_.size());
  Draw();
}

int TFormStatistics::LineHeight() {
  int height = 0;
  const std::vector<std::vector<String>> cells = Cells();
  for (const String& cell : cells.front())
    height = std::max(height, PaintBoxStatistics->Canvas()->TextExtent(cell).cy);
  return height;
}

int TFormStatistics::RowsHeight(std::size_t rows) {
  const int lines = static_cast<int>(rows) + 1;
  return 2 * MARGIN + lines * (LineHeight() + LINE_GAP) - LINE_GAP;
}

void TFormStatistics::SizeToRows(std::size_t rows) {
  // A height the user gave the window stands until the rows come or go.
  if (rows == sizedRows_ && !opening_) return;
  sizedRows_ = rows;
  // The layer keeps the window on the screen: beyond the screen's height it
  // stays shorter than the rows, and the scroll range brings the bar.
  const int height = RowsHeight(rows);
  VertScrollBar()->SetRange(height);
  SetClientHeight(height);
}

std::vector<std::vector<String>> TFormStatistics::Cells() const {
  std::vector<std::vector<String>> cells = {
      {"Trace", "First", "Last", "Samples", "Min", "Min at", "Max", "Max at", "Peak-to-peak", "Mean", "RMS"}};
  for (const TRow& row : rows_) {
    const TTraceStatistics& s = row.Statistics;
    if (s.Count == 0) {
      cells.push_back({row.Caption, std::to_string(row.First), "", "0", "", "", "", "", "", "", ""});
      continue;
    }
    cells.push_back({row.Caption, std::to_string(row.First), std::to_string(row.Last - 1),
                     std::to_string(s.Count), std::to_string(s.Min), std::to_string(s.MinAt),
                     std::to_string(s.Max), std::to_string(s.MaxAt), std::to_string(s.PeakToPeak()),
                     s.MeanText(), s.RmsText()});
  }
  return cells;
}

String TFormStatistics::Text() const {
  String text;
  for (const std::vector<String>& line : Cells()) {
    for (std::size_t i = 0; i < line.size(); ++i) text += (i ? "\t" : "") + line[i];
    text += "\n";
  }
  return text;
}

void TFormStatistics::Draw() {
  TCanvas* canvas = PaintBoxStatistics->Canvas();
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(Rect(0, 0, PaintBoxStatistics->Width(), PaintBoxStatistics->Height()));
  const std::vector<std::vector<String>> cells = Cells();
  // Numbers end at the column's right edge, the captions start at its left.
  const TCellLayout layout = CellLayout(cells);
  for (std::size_t l = 0; l < cells.size(); ++l) {
    const int y = MARGIN + static_cast<int>(l) * (layout.LineHeight + LINE_GAP);
    for (std::size_t i = 0; i < cells[l].size(); ++i) {
      const int indent = i == 0 ? 0 : layout.Widths[i] - canvas->TextExtent(cells[l][i]).cx;
      if (!cells[l][i].empty()) canvas->TextOut(layout.Lefts[i] + indent, y, cells[l][i]);
    }
  }
}

// Each column as wide as its widest cell.
TFormStatistics::TCellLayout TFormStatistics::CellLayout(const std::vector<std::vector<String>>& cells) {
  TCanvas* canvas = PaintBoxStatistics->Canvas();
  TCellLayout layout;
  layout.Widths.assign(cells[0].size(), 0);
  for (const std::vector<String>& line : cells) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      const TSize extent = canvas->TextExtent(line[i]);
      layout.Widths[i] = std::max(layout.Widths[i], extent.cx);
      layout.LineHeight = std::max(layout.LineHeight, extent.cy);
    }
  }
  int x = MARGIN;
  for (int width : layout.Widths) {
    layout.Lefts.push_back(x);
    x += width + CELL_GAP;
  }
  return layout;
}

void TFormStatistics::PaintBoxStatisticsMouseDown(TObject* /*Sender*/, TMouseButton Button, TShiftState Shift,
                                                  int X, int Y) {
  if (Button != mbLeft || !Shift.Contains(ssDouble) || !OnGoToSample) return;
  const std::vector<std::vector<String>> cells = Cells();
  const TCellLayout layout = CellLayout(cells);
  const int line = (Y - MARGIN) / (layout.LineHeight + LINE_GAP);
  if (Y < MARGIN || line < 1 || static_cast<std::size_t>(line) > rows_.size()) return;
  constexpr std::size_t MIN_AT = 5, MAX_AT = 7;
  for (std::size_t i : {MIN_AT, MAX_AT}) {
    if (X < layout.Lefts[i] || X >= layout.Lefts[i] + layout.Widths[i] + CELL_GAP) continue;
    const TRow& row = rows_[static_cast<std::size_t>(line - 1)];
    if (row.Statistics.Count == 0) return;
    const std::uint64_t at = i == MIN_AT ? row.Statistics.MinAt : row.Statistics.MaxAt;
    OnGoToSample(this, at >= row.Offset ? at - row.Offset : 0);
    return;
  }
}
