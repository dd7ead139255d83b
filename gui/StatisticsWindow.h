#pragma once
// TFormStatistics: the small tool window of View > Statistics. It follows the
// main window's view: after each redraw the window hands it the shown traces
// and the samples of the view, and it shows for each trace the number of
// samples (also for each difference trace), the minimum and the maximum with the sample of their first
// occurrence, the peak-to-peak, the mean and the RMS, exact (the analysis that
// `sigmetra stats` prints). They are computed on a worker thread, never on
// the drawing path; a timer picks the result up. Ctrl+C copies them as
// tab-separated text. The window is as tall as its rows: it grows and shrinks
// with the traces shown, up to the screen's height, and beyond that shows a
// vertical scroll bar (the mouse wheel, the arrows, Page Up/Down, Home and
// End scroll). While a cursor is placed, a section below the rows gives
// the cursors' samples (with a sample rate their times), B - A, and each
// trace's value at them; S selects the samples A ... B, as a right drag
// on the graph does.

#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <vector>

#include "analysis/ExactSummaries.h"
#include "analysis/TraceStatistics.h"
#include "analysis/TrueExtremes.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

// One shown trace: its caption and its values, over the view's samples
// moved on by Offset (a delay-corrected trace's dropped columns).
struct TStatisticsTrace {
  String Caption;
  TTraceValues Values;
  std::uint64_t Offset = 0;
};

// The cursors A and B as the graph has them: which are placed and on what
// sample, the view's resolution (a cursor's value is its column's true
// range, its sample's value at 1), the shown signal's sample rate (0 for
// none) and the summaries to read long columns from (null: the samples).
struct TStatisticsCursors {
  std::array<bool, 2> Placed{};
  std::array<std::uint64_t, 2> Sample{};
  std::uint16_t Resolution = 1;
  double SampleRate = 0;
  const TExactSummaries* Summaries = nullptr;
  bool Any() const { return Placed[0] || Placed[1]; }
  bool Both() const { return Placed[0] && Placed[1]; }
};

class TFormStatistics : public TForm {
 public:
  TPaintBox* PaintBoxStatistics = nullptr;
  TTimer* TimerResults = nullptr;

  explicit TFormStatistics(TComponent* Owner);
  // Waits for a computation that still runs.
  ~TFormStatistics() override;

  void FormShow(TObject* Sender);
  void FormResize(TObject* Sender);
  void PaintBoxStatisticsKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
  // A double-click on a "Min at" or "Max at" cell asks OnGoToSample for the
  // sample whose column draws that value (a delay-corrected row's sample
  // less its offset).
  void PaintBoxStatisticsMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  std::function<void(TObject* Sender, std::uint64_t Sample)> OnGoToSample;
  void TimerResultsTimer(TObject* Sender);

  // Starts the statistics of every trace over the samples first ... last - 1
  // (each trace's moved on by its Offset, up to the end of its values) on a
  // worker thread, after
  // waiting for the one before, if it still runs. The traces' signal must
  // stay until Settle.
  void Follow(std::vector<TStatisticsTrace> traces, std::uint64_t first, std::uint64_t last);
  // The cursors that the next Follow shows; the summaries stay until Settle.
  void SetCursors(const TStatisticsCursors& cursors) { cursors_ = cursors; }
  // S, while both cursors are placed: the window asks for the samples
  // A ... B to be selected.
  TNotifyEvent OnSelectCursorRange;
  // Waits until no computation runs: before the samples it reads go.
  void Settle();
  // A computation runs or its result has not been shown yet.
  bool Pending() const { return pending_.valid(); }
  // Whether the window takes the view's statistics: while it is shown, and
  // while it is being opened, so that it opens at the height of its rows.
  bool Following() const { return Visible() || opening_; }
  void SetOpening(bool opening) { opening_ = opening; }
  // What the window shows, as tab-separated text: a header line, then a
  // line per trace; while a cursor is placed, an empty line and the
  // cursor section's lines.
  String Text() const;

 private:
  struct TRow {
    String Caption;
    std::uint64_t First = 0;
    std::uint64_t Last = 0;  // one past the last sample
    std::uint64_t Offset = 0;
    TTraceStatistics Statistics;
  };
  // Each trace's values at A and at B, as the worker reads them.
  struct TCursorRow {
    String Caption;
    std::array<TTrueRange, 2> At{};
  };
  struct TResult {
    std::vector<TRow> Rows;
    TStatisticsCursors Cursors;
    std::vector<TCursorRow> CursorRows;
  };
  // The cells of the header and of each row.
  std::vector<std::vector<String>> Cells() const;
  // The cells of the cursor section, none while no cursor is placed.
  std::vector<std::vector<String>> CursorCells() const;
  std::vector<std::vector<String>> CursorValueCells() const;
  // Draws lines of cells from y on, each column as wide as its widest cell.
  void DrawCells(const std::vector<std::vector<String>>& cells, int y);
  // The height of a line of text, and of the header with this many rows
  // below it, margins included.
  int LineHeight();
  int RowsHeight(std::size_t rows);
  // Makes the client area as tall as the header and this many rows, when
  // their count changed or the window opens.
  void SizeToRows(std::size_t rows);
  void Draw();
  // Where the cells lie: each column's left edge and width, and a line's
  // height.
  struct TCellLayout {
    std::vector<int> Lefts;
    std::vector<int> Widths;
    int LineHeight = 0;
  };
  TCellLayout CellLayout(const std::vector<std::vector<String>>& cells);
  // Takes a finished computation's rows and shows them.
  void ShowResult();

  std::future<TResult> pending_;
  std::vector<TRow> rows_;
  TStatisticsCursors cursors_;       // for the next Follow
  TStatisticsCursors shownCursors_;  // those shown
  std::vector<TCursorRow> cursorRows_;
  bool opening_ = false;
  // The count of rows the window was last made as tall as.
  std::size_t sizedRows_ = static_cast<std::size_t>(-1);
};
