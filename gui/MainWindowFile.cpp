// File > Open: choosing a signal file and loading its samples; a file
// dropped on the window opens the same way, and File > Import loads through
// the same path with the layout its dialog says.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "gui/BusyCursor.h"
#include "gui/ImportWindow.h"
#include "gui/LoadSeams_p.h"
#include "gui/MainWindow.h"
#include "signalfile/SignalFile.h"
#include "vcl/Dialogs.h"
#include "vcl/ProgressWorker.h"

namespace {

// The dialog's entries: the two of text files, then sound files (the
// extensions libsndfile reads), raw samples and every file.
String OpenDialogFilter() {
  String sound;
  for (const String& extension : SoundFileExtensions()) sound += (sound.empty() ? "*." : ";*.") + extension;
  return "CSV files (*.csv)|*.csv|Text files (*.txt)|*.TXT|Sound files|" + sound +
         "|Raw 16-bit samples (*.raw *.pcm)|*.raw;*.pcm|All files (*)|*";
}

// File > Import's entries: delimited text and raw samples of any format
// under the names they usually have, then those of File > Open.
String ImportDialogFilter() {
  return "Delimited text (*.csv *.tsv *.txt *.dat)|*.csv;*.tsv;*.txt;*.dat|"
         "Raw samples (*.raw *.pcm *.bin)|*.raw;*.pcm;*.bin|" +
         OpenDialogFilter();
}

}  // namespace

void TFormMainWindow::MenuItemFileOpenClick(TObject* /*Sender*/) {
  OpenDialogFileSelect->SetFilter(OpenDialogFilter());
  OpenDialogFileSelect->SetFileName(FileName);
  if (!OpenDialogFileSelect->Execute()) return;  // Cancel changes nothing
  OpenSignalFile(OpenDialogFileSelect->FileName());
}

void TFormMainWindow::MenuItemFileImportClick(TObject* /*Sender*/) {
  OpenDialogFileSelect->SetFilter(ImportDialogFilter());
  OpenDialogFileSelect->SetFileName(FileName);
  if (!OpenDialogFileSelect->Execute()) return;  // Cancel changes nothing
  const String fileName = OpenDialogFileSelect->FileName();
  const std::unique_ptr<TFormImport> import(new TFormImport(this));
  // Over the middle of the window.
  import->SetBounds(Left() + (Width() - import->Width()) / 2, Top() + (Height() - import->Height()) / 3,
                    import->Width(), import->Height());
  import->SetFileName(fileName);
  if (import->ShowModal() != mrOk) return;  // Cancel keeps the signal shown
  const TSignalLayout layout = import->Layout();
  const double rate = import->SampleRate();
  OpenSignalFile(fileName, layout);
  // A rate typed in the dialog stands for the file's own.
  if (rate > 0 && SignalData) SetSampleRate(rate);
}

// Decided while the drag is over the window, so that a drop the window
// would refuse never reaches it and never touches the signal.
void TFormMainWindow::FormDragOverFiles(TObject* /*Sender*/, const TFileNames& FileNames, bool& Accept) {
  Accept = TakesDroppedFiles(FileNames);
}

// Raised once the drop has returned to the dragging program: the load and
// its progress dialog run outside the drop.
void TFormMainWindow::FormDropFiles(TObject* /*Sender*/, const TFileNames& FileNames) {
  if (TakesDroppedFiles(FileNames)) OpenSignalFile(FileNames.front());
}

// One local, regular, readable file, while File > Open is enabled (outside
// demo mode) and no load runs.
bool TFormMainWindow::TakesDroppedFiles(const TFileNames& fileNames) const {
  return MenuItemFileOpen->Enabled() && !Loading && fileNames.size() == 1 &&
         FileIsReadable(fileNames.front());
}

void TFormMainWindow::OpenSignalFile(const String& fileName, const TSignalLayout& layout) {
  // The caption names the chosen file even when it yields no samples.
  FileName = fileName;
  LoadSignalFile(FileName, layout);
  RequestRedraw();
  // Said over the window, which redraws behind the message.
  if (!LoadStopped.empty()) ShowMessage(LoadStopped);
}

namespace {

// A count with its thousands grouped: 168,043,210.
String GroupedCount(std::uint64_t count) {
  String digits = std::to_string(count);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// The share of the file that the samples kept were read from, in whole
// per cent rounded down, so that a load stopped short of the end never
// reads 100 %.
String KeptPercent(const TSignalFileProgress& progress) {
  const std::uint64_t kept = progress.BytesKept, size = progress.FileSize;
  const auto percent =
      size == 0      ? 0u
      : kept >= size ? 100u
                     : static_cast<unsigned>(static_cast<double>(kept) * 100.0 / static_cast<double>(size));
  return std::to_string(percent) + " %";
}

String KeptSamples(std::size_t samples) {
  if (samples == 0) return "no samples were kept.";
  return "the signal is its first " + GroupedCount(samples) + (samples == 1 ? " sample." : " samples.");
}

// What a load that ended before the reading rules end it kept, and why it
// ended; empty for a load read as the rules read it, and for one stopped
// by closing the window, which then closes.
String LoadStoppedText(const TSignalFileProgress& progress, std::size_t samples, bool closeRequested) {
  switch (progress.End.load()) {
    case TSignalReadEnd::Whole:
      return String();
    case TSignalReadEnd::Cancelled:
      if (closeRequested) return String();
      return "Loading stopped at " + KeptPercent(progress) + " of the file: " + KeptSamples(samples);
    case TSignalReadEnd::MemoryRanOut:
      return "Memory ran out at " + KeptPercent(progress) + " of the file: " + KeptSamples(samples);
    case TSignalReadEnd::ReadFailed:
      return "Reading failed at " + KeptPercent(progress) + " of the file (" +
             String(std::strerror(progress.ReadError)) + "): " + KeptSamples(samples);
    case TSignalReadEnd::FileShrank:
      return "The file shrank while it was read, at " + KeptPercent(progress) +
             " of it: " + KeptSamples(samples);
    case TSignalReadEnd::Unreadable:
      return "The file cannot be read (" + QuotedForMessage(progress.Reason) + "): " + KeptSamples(samples);
  }
  return String();
}

// Marks a load in progress for as long as it lives.
class TLoadInProgress {
 public:
  explicit TLoadInProgress(bool& loading) : loading_(loading) { loading_ = true; }
  ~TLoadInProgress() { loading_ = false; }
  TLoadInProgress(const TLoadInProgress&) = delete;
  TLoadInProgress& operator=(const TLoadInProgress&) = delete;

 private:
  bool& loading_;
};

// Builds the exact summaries of the form's new signal on the worker and
// the machine's other cores, in steps between which Cancel is looked for,
// and lends them to its measuring object. A signal too short for a block,
// storage that cannot be had or a Cancel leave it without summaries: the
// traces are then measured from the samples, with the same result.
void SummariseSignal(TFormMainWindow& form, TProgressWorker& dialog, TSignalFileProgress& progress) {
  TLoadedSignal& signal = form.Signal;
  if (!signal.PrepareSummary()) return;
  // The progress handler captures one pointer, which its function keeps
  // without allocating.
  struct TBuilt {
    TProgressWorker& dialog;
    const TLoadedSignal& signal;
    std::atomic<std::uint32_t> blocks{0};
  } built{dialog, signal};
  dialog.OnProgress = [&built](TObject*) {
    built.dialog.SetMax(built.signal.SummaryBlocks());
    built.dialog.SetPosition(built.blocks);
  };
  auto build = [&] { signal.BuildSummary(progress.Cancel, built.blocks, Seams::SummaryThreadStarted()); };
  dialog.Execute(build);
  signal.FinishSummary(built.blocks);
  if (signal.Summary()) form.MeasureSignal->SetSignalSummary(signal.Summary());
}

}  // namespace

// The difference traces' summary is built the first time one of them is
// drawn on the loaded signal, not with the load: most loads never show a
// difference, and it would add about a fifth to a long load. Here it is
// built once per signal, on the machine's cores (about 35 ms for 10^8
// samples); without storage for it the differences are measured from the
// samples, with the same result.
void TFormMainWindow::SummariseDifferencesToDraw() {
  if (MenuItemModeDemo->Checked() || !SignalData || Signal.DifferenceSummary()) return;
  if (!MenuItemViewRawMinusTypeA->Checked() && !MenuItemViewRawMinusTypeB->Checked() &&
      !MenuItemViewTypeAMinusTypeB->Checked())
    return;
  SettleFind();  // a search reads the exact summaries that this lends anew
  Signal.SummariseDifferences();
}

void TFormMainWindow::ReleaseSignal() {
  if (FormStatistics) FormStatistics->Settle();
  if (FormOverview) FormOverview->ReleaseSignal();
  if (FormSpectrum) FormSpectrum->Settle();
  SettleFind();
  MeasureSignal->SetSignalData(0, nullptr);  // takes back the summary too
  Signal.Release();
  GraphPlot.View.Reset();  // a new signal is shown from its start
  GraphPlot.ForgetDrawing();
}

void TFormMainWindow::AdoptSignal(TSampleArray samples, int count, String stopNote,
                                  std::vector<String> notes) {
  Signal.Adopt(std::move(samples), count, std::move(stopNote), std::move(notes));
  MeasureSignal->SetSignalData(SignalDataCount, SignalData.get());
}

// Reads the file's samples into a new SignalData of exactly their number and
// hands it to the measuring object. The samples are collected in one buffer
// that becomes SignalData shrunk to their number, so they are never held
// twice: when memory ran out while they were collected, the samples so far
// are still the signal. A file that is missing, unreadable or malformed just
// gives fewer samples or none; only a failed shrink to the final array
// leaves here (std::bad_alloc), with no signal loaded.
//
// The file is read on a worker thread. A load that lasts longer than half a
// second shows the progress dialog, and the window repaints meanwhile (but
// does not redraw, see TimerTimer); Cancel, Escape or closing the window end
// the reading, and the samples read so far are the signal. A load so stopped
// before the end of its file leaves LoadStopped saying how much it kept;
// a file of more samples than a signal holds, that only its first are kept.
// The reading's notes (where text stopped, a short sound file) stay with
// the signal.
// Then, on the worker again, the samples' exact summaries are built, which
// a Cancel leaves out.
void TFormMainWindow::LoadSignalFile(String fileName, const TSignalLayout& layout) {
  // Set up first, while the window still holds its signal.
  TSignalFileProgress progress;
  TSignalFileOptions options;
  options.Progress = &progress;
  options.Layout = layout;
  if (const auto& adjust = Seams::WindowLoadOptions()) adjust(options);
  TProgressWorker dialog(this);
  dialog.SetCaption(Application->Title());
  dialog.SetText("Reading " + QuotedForMessage(fileName));
  dialog.OnProgress = [&dialog, &progress](TObject*) {
    dialog.SetMax(progress.FileSize);
    dialog.SetPosition(progress.BytesRead);
  };
  dialog.OnCancel = [&progress](TObject*) { progress.Cancel = true; };

  TBusyCursor busy;
  // The source must never borrow a released array, also when this load
  // fails: it gets an empty buffer as soon as the old array goes. The
  // statistics read it on their own thread: they end first.
  ReleaseSignal();

  TSignalSamples samples;
  auto read = [&] { ReadSignalFile(fileName, samples, options); };
  {
    const TLoadInProgress loading(Loading);
    dialog.Execute(read);
  }
  const size_t count = samples.Count();  // the reader stops at the 32-bit count
  // Ended before the reading rules end it (Cancel or Escape, memory, a
  // failed read, a file that shrank; a close request ends the program
  // instead): the signal ends early, and the window says so.
  String stopped = LoadStoppedText(progress, count, dialog.CloseRequested());
  // The sample limit ends the reading by its rules, yet the signal is not
  // all the file holds: said as a stopped load is.
  if (stopped.empty() && progress.TooManySamples) stopped = SampleLimitNote(progress);
  AdoptSignal(samples.TakeExact(), static_cast<int>(count), std::move(stopped),
              ReadingNotes(progress));  // null for no samples
  Signal.SetSampleRate(progress.SampleRate);
  SampleRateChanged();
  if (!progress.Cancel) {
    const TLoadInProgress loading(Loading);
    SummariseSignal(*this, dialog, progress);
  }
}

std::function<void(TSignalFileOptions&)>& Seams::WindowLoadOptions() {
  static std::function<void(TSignalFileOptions&)> adjust;
  return adjust;
}

std::function<void()>& Seams::SummaryThreadStarted() {
  static std::function<void()> started;
  return started;
}
