// View > Go to Sample, and View > Find Excursion with Find Next (F3) and
// Find Previous (Shift+F3): moving the view to a sample, and to the next or
// previous value of a trace outside a band, found on a worker thread.

#include <chrono>
#include <string>
#include <vector>

#include "gui/ExcursionQuery.h"
#include "gui/MainWindow.h"
#include "gui/SamplePosition.h"
#include "vcl/Dialogs.h"

bool TFormMainWindow::GoToSample(std::uint64_t sample) {
  const TGraphRequest request = GraphRequest();
  if (!GraphPlot.GoToSample(sample, ResolutionInteger(request.Resolution), request.Signal)) return false;
  TGraphInput moved;
  moved.Moved = true;
  ApplyGraphInput(moved);
  return true;
}

// Asks until the text names a sample of the signal or the user cancels; a
// text that names none is said why, and offered again to be mended.
void TFormMainWindow::MenuItemViewGoToSampleClick(TObject* /*Sender*/) {
  const TGraphSignal signal = GraphRequest().Signal;
  if (!signal.Present()) return;
  const String prompt =
      SampleRate() > 0 ? "Sample number, or a time (12.5 s, 340 ms, 2:03.5):" : "Sample number:";
  String text;
  while (InputQuery("Go to Sample", prompt, text)) {
    std::uint64_t sample = 0;
    try {
      sample = ReadSamplePosition(text, SampleRate());
    } catch (const EConvertError& error) {
      ShowMessage(error.Message());
      continue;
    }
    if (sample >= signal.Length()) {
      ShowMessage("The signal has no sample " + std::to_string(sample) + ": its last is " +
                  std::to_string(signal.Length() - 1) + ".");
      continue;
    }
    GoToSample(sample);
    return;
  }
}

void TFormMainWindow::MenuItemViewFindExcursionClick(TObject* /*Sender*/) {
  const TGraphRequest request = GraphRequest();
  if (!request.Signal.Present()) return;
  std::vector<String> captions;
  for (const TTraceRequest& trace : request.Traces)
    if (trace.Show) captions.push_back(trace.Caption);
  String text = Find.Set ? Find.Caption + " " + Find.BandText : String();
  while (InputQuery("Find Excursion", "A shown trace and the band of its values, lo ... hi:", text)) {
    TExcursionQuery query;
    try {
      query = ReadExcursionQuery(text, captions);
    } catch (const EConvertError& error) {
      ShowMessage(error.Message());
      continue;
    }
    SettleFind();
    for (const TTraceRequest& trace : request.Traces) {
      if (!trace.Show || trace.Caption != query.Caption) continue;
      Find = TFindSetup();
      Find.Set = true;
      Find.Caption = trace.Caption;
      // A corrected filter trace draws in each column the filter's outputs
      // for the samples d columns on: the search reads those outputs and
      // goes to the column that draws them.
      Find.Read = trace.Trace.IsDifference() ? trace.Trace : TTrace::Filtered(trace.Trace.Filter);
      if (!trace.Trace.IsDifference() && trace.Trace.CorrectDelay)
        Find.Shift = FilterDelay(trace.Trace.Filter);
      Find.Bounds = query.Bounds;
      Find.BandText = BandText(query.Bounds);
      Find.Generation = request.Signal.Generation;
      break;
    }
    StartFind(TSearchDirection::Forward);
    return;
  }
}

void TFormMainWindow::MenuItemViewFindNextClick(TObject* /*Sender*/) {
  if (!Find.Set)
    MenuItemViewFindExcursionClick(this);
  else
    StartFind(TSearchDirection::Forward);
}

void TFormMainWindow::MenuItemViewFindPreviousClick(TObject* /*Sender*/) {
  if (!Find.Set)
    MenuItemViewFindExcursionClick(this);
  else
    StartFind(TSearchDirection::Backward);
}

void TFormMainWindow::StartFind(TSearchDirection direction) {
  SettleFind();  // a new search ends the one before
  const TGraphRequest request = GraphRequest();
  if (!Find.Set || !request.Signal.Present() || Find.Generation != request.Signal.Generation ||
      !request.Resolution.IsResolution()) {
    Find.Set = false;
    return;
  }
  const std::uint16_t r = request.Resolution.Resolution();
  const std::uint64_t shift = std::uint64_t{r} * Find.Shift;
  std::uint64_t start = 0;
  // From the run found last while the view is where that find put it;
  // otherwise from the view's middle column: forward after its samples,
  // backward before them.
  const TGraphMark& mark = GraphPlot.Mark;
  if (Find.HasRun && mark.Active && mark.Signal == request.Signal && mark.Resolution == r &&
      mark.FirstSample == GraphPlot.ViewFirstSample(r, request.Signal) &&
      mark.Sample + shift == Find.RunFirst) {
    start = direction == TSearchDirection::Forward ? Find.RunLast + 1 : Find.RunFirst;
  } else {
    const std::uint64_t first = GraphPlot.ViewFirstSample(r, request.Signal);
    const std::uint64_t middle =
        first + std::uint64_t{r} * static_cast<std::uint64_t>((GraphPlot.PlotColumnCount() - 1) / 2);
    start = middle + shift + (direction == TSearchDirection::Forward ? r : 0);
  }
  FindDirection = direction;
  FindStart = start;
  const TTraceValues values(request.Signal.Analysed(), Find.Read);
  const TExactSummaries* summaries = request.Signal.Exact;
  const TExcursionBounds bounds = Find.Bounds;
  const std::uint64_t to = request.Signal.Demo ? TGraphView::DEMO_VIEW_LENGTH : UINT64_MAX;
  FindCancel = std::make_shared<std::atomic<bool>>(false);
  FindSearch =
      std::async(std::launch::async, [values, summaries, bounds, start, direction, to, cancel = FindCancel] {
        const TExactSummaries none;
        return FindExcursion(values, summaries ? *summaries : none, bounds, start, direction, 0, to,
                             cancel.get());
      });
  TimerExcursion->SetEnabled(true);
}

void TFormMainWindow::TimerExcursionTimer(TObject* /*Sender*/) {
  if (!FindSearch.valid()) {
    TimerExcursion->SetEnabled(false);
    return;
  }
  if (FindSearch.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  TimerExcursion->SetEnabled(false);
  const TExcursion found = FindSearch.get();
  if (found.Cancelled) return;
  const String band = Find.Caption + " outside " + Find.BandText;
  if (!found.Found) {
    FindNote = FindDirection == TSearchDirection::Forward
                   ? "Find: no value of " + band + " from sample " + std::to_string(FindStart) + " to the end"
                   : "Find: no value of " + band + " before sample " + std::to_string(FindStart) +
                         " back to the start";
    UpdateReadout();
    return;
  }
  Find.HasRun = true;
  Find.RunFirst = found.First;
  Find.RunLast = found.Last;
  FindNote = "Find: " + band + " at sample " + std::to_string(found.First) +
             (found.Last > found.First ? " to " + std::to_string(found.Last) : String()) + ", value " +
             std::to_string(found.Extreme);
  const std::uint16_t r = ResolutionOf(GraphRequest().Resolution);
  const std::uint64_t shift = std::uint64_t{r} * Find.Shift;
  GoToSample(found.First >= shift ? found.First - shift : 0);
  UpdateReadout();
}

void TFormMainWindow::SettleFind() {
  if (!FindSearch.valid()) return;
  if (FindCancel) *FindCancel = true;
  FindSearch.wait();
  FindSearch = std::future<TExcursion>();
  if (TimerExcursion) TimerExcursion->SetEnabled(false);
}
