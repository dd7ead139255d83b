#pragma once
// TFormMainWindow: the program's only window. It holds the graph, the control
// panel with the resolution box and the three filter setting frames, the menu,
// the one measuring object and the loaded samples, and owns the redraw cycle:
// every change only requests a redraw (enables the 100 ms timer), and the
// timer then sets the caption, draws the graph frame and the selected traces.
// Beyond that, the user can look around in a long signal (View): drag, wheel
// and keys on the graph, a readout under the pointer, a dropped file.

#include <atomic>
#include <future>
#include <memory>
#include <vector>

#include "analysis/ExcursionSearch.h"
#include "engine/MeasureSignal.h"
#include "gui/FilterSettingFrame.h"
#include "gui/GraphPlot.h"
#include "gui/OverviewWindow.h"
#include "gui/ResponseWindow.h"
#include "gui/SpectrumWindow.h"
#include "gui/StatisticsWindow.h"
#include "signal/LoadedSignal.h"
#include "signalfile/SignalFile.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

class TFormMainWindow : public TForm {
 public:
  TPaintBox* ImageGraph = nullptr;
  TPanel* PanelControlArea = nullptr;
  TGroupBox* GroupBoxConfig = nullptr;
  TLabel* LabelTimeResolution = nullptr;
  TUpDown* UpDownTimeResolution = nullptr;
  TEdit* EditTimeResolution = nullptr;
  TLabel* LabelTimeResolutionUnit = nullptr;
  TMainMenu* MainMenu = nullptr;
  TMenuItem* MenuItemFile = nullptr;
  TMenuItem* MenuItemFileOpen = nullptr;
  TMenuItem* MenuItemFileImport = nullptr;
  TMenuItem* MenuItemFileSavePicture = nullptr;
  TMenuItem* MenuItemFileExportColumns = nullptr;
  TMenuItem* MenuItemFileSeparator = nullptr;
  TMenuItem* MenuItemFileExit = nullptr;
  TMenuItem* MenuItemMode = nullptr;
  TMenuItem* MenuItemModeDemo = nullptr;
  // View: the difference traces, the vertical scale's commands, Statistics.
  TMenuItem* MenuItemView = nullptr;
  TMenuItem* MenuItemViewRawMinusTypeA = nullptr;
  TMenuItem* MenuItemViewRawMinusTypeB = nullptr;
  TMenuItem* MenuItemViewTypeAMinusTypeB = nullptr;
  TMenuItem* MenuItemViewTrueExtremes = nullptr;
  TMenuItem* MenuItemViewScaleSeparator = nullptr;
  TMenuItem* MenuItemViewScaleIn = nullptr;
  TMenuItem* MenuItemViewScaleOut = nullptr;
  TMenuItem* MenuItemViewScaleFit = nullptr;
  TMenuItem* MenuItemViewScaleReset = nullptr;
  TMenuItem* MenuItemViewTimeSeparator = nullptr;
  TMenuItem* MenuItemViewSampleRate = nullptr;
  TMenuItem* MenuItemViewTimeAxis = nullptr;
  TMenuItem* MenuItemViewFindSeparator = nullptr;
  TMenuItem* MenuItemViewGoToSample = nullptr;
  TMenuItem* MenuItemViewFindExcursion = nullptr;
  TMenuItem* MenuItemViewFindNext = nullptr;
  TMenuItem* MenuItemViewFindPrevious = nullptr;
  TMenuItem* MenuItemViewStatisticsSeparator = nullptr;
  TMenuItem* MenuItemViewStatistics = nullptr;
  TMenuItem* MenuItemViewFilterResponse = nullptr;
  TMenuItem* MenuItemViewOverview = nullptr;
  TMenuItem* MenuItemViewSpectrum = nullptr;
  // Help: who the program is.
  TMenuItem* MenuItemHelp = nullptr;
  TMenuItem* MenuItemHelpAbout = nullptr;
  TFrameFilterSetting* FrameFilterSettingNone = nullptr;
  TFrameFilterSetting* FrameFilterSettingTypeA = nullptr;
  TFrameFilterSetting* FrameFilterSettingTypeB = nullptr;
  TOpenDialog* OpenDialogFileSelect = nullptr;
  TSaveDialog* SaveDialogPicture = nullptr;
  TSaveDialog* SaveDialogColumns = nullptr;
  TTimer* Timer = nullptr;
  TTimer* TimerExcursion = nullptr;
  TActionList* ActionList = nullptr;
  TAction* UpdateGraph = nullptr;

  explicit TFormMainWindow(TComponent* Owner);
  ~TFormMainWindow() override;

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormPaint(TObject* Sender);
  void FormResize(TObject* Sender);
  void MenuItemFileOpenClick(TObject* Sender);
  // File > Import (MainWindowFile.cpp): a file, then how to read it
  // (TFormImport), then the load File > Open does.
  void MenuItemFileImportClick(TObject* Sender);
  // Keeping what the graph shows (MainWindowSave.cpp): its picture as PNG
  // or SVG, its drawn columns as CSV.
  void MenuItemFileSavePictureClick(TObject* Sender);
  void MenuItemFileExportColumnsClick(TObject* Sender);
  void MenuItemFileExitClick(TObject* Sender);
  void MenuItemModeDemoClick(TObject* Sender);
  void MenuItemViewStatisticsClick(TObject* Sender);
  void MenuItemViewFilterResponseClick(TObject* Sender);
  // View > Overview (MainWindowOverview.cpp).
  void MenuItemViewOverviewClick(TObject* Sender);
  void MenuItemViewSpectrumClick(TObject* Sender);
  void MenuItemHelpAboutClick(TObject* Sender);
  void UpDownTimeResolutionClick(TObject* Sender, TUDBtnType Button);
  void EditTimeResolutionChange(TObject* Sender);
  void UpdateGraphExecute(TObject* Sender);
  void TimerTimer(TObject* Sender);
  // Navigation's redraw, at the display's pace (ImageGraph's OnFrame).
  void ImageGraphFrame(TObject* Sender);
  // View (MainWindowGraph.cpp): a difference item toggles its check mark;
  // the scale's items do what their keys do on the graph.
  void MenuItemViewDifferenceClick(TObject* Sender);
  void MenuItemViewScaleInClick(TObject* Sender);
  void MenuItemViewScaleOutClick(TObject* Sender);
  void MenuItemViewScaleFitClick(TObject* Sender);
  void MenuItemViewScaleResetClick(TObject* Sender);
  // True Extremes toggles the bars of the columns' true ranges.
  void MenuItemViewTrueExtremesClick(TObject* Sender);
  // The sample rate and the time axis (MainWindowTime.cpp): Sample Rate asks
  // for the shown signal's rate, Time Axis toggles the time labels.
  void MenuItemViewSampleRateClick(TObject* Sender);
  void MenuItemViewTimeAxisClick(TObject* Sender);
  // Going to a sample and finding excursions (MainWindowFind.cpp). Go to
  // Sample asks for a sample number (or, with a sample rate, a time); Find
  // Excursion for a shown trace's caption and a band "lo ... hi"; Find
  // Next (F3) and Find Previous (Shift+F3) search on a worker thread, and
  // TimerExcursion picks up the result.
  void MenuItemViewGoToSampleClick(TObject* Sender);
  void MenuItemViewFindExcursionClick(TObject* Sender);
  void MenuItemViewFindNextClick(TObject* Sender);
  void MenuItemViewFindPreviousClick(TObject* Sender);
  void TimerExcursionTimer(TObject* Sender);
  // Moves the view so that the column holding `sample` is the middle one
  // (as far as the signal's start and last page allow) and marks it until
  // the next move; false when the signal has no such sample.
  bool GoToSample(std::uint64_t sample);
  // What the last search found, or that it found nothing, as the readout's
  // last line; empty before any search.
  String FindNote;
  // A search runs or its result has not been taken yet.
  bool FindPending() const { return FindSearch.valid(); }
  // Cancels a running search and waits for it: before the samples or the
  // summaries it reads change.
  void SettleFind();

  void UpdateCaption();
  // Reads fileName with layout (the default: as File > Open reads it).
  void LoadSignalFile(String fileName, const TSignalLayout& layout = TSignalLayout());
  // What the graph draws at a redraw, and works with at an input, read
  // from the controls: the resolution text, demo mode, the signal, each
  // frame's Show box, tag, Correct Delay box, colour and caption, and the
  // check marks of the difference traces in View.
  TGraphRequest GraphRequest() const;

  // Looking around in the signal (MainWindowGraph.cpp).
  void ImageGraphMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ImageGraphMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void ImageGraphMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ImageGraphMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos,
                            bool& Handled);
  void ImageGraphKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
  // A dropped file (MainWindowFile.cpp).
  void FormDragOverFiles(TObject* Sender, const TFileNames& FileNames, bool& Accept);
  void FormDropFiles(TObject* Sender, const TFileNames& FileNames);

  CMeasureSignal* MeasureSignal = nullptr;
  T_DATASET_FOR_DISPLAY DisplayData{};
  String FileName;
  std::vector<T_DATASET_FOR_DISPLAY> DisplayDataList;
  // The loaded signal: its samples (exactly SignalDataCount of them, null
  // for none), which the buffer source of MeasureSignal borrows; their
  // exact summaries, built by the load and lent to MeasureSignal with them
  // (none when the load did not finish them: Cancel, no memory, which only
  // makes long columns slower), and the differences' summary, built when a
  // difference trace is first drawn and lent to the graph; and after a load
  // stopped before the end of its file, how much it kept (LoadStopped:
  // "Loading stopped at 26 % of the file: the signal is its first ...",
  // or that the file holds more samples than a signal can; empty when the
  // signal is all the file gave). Signal.Notes() are the reading's notes
  // (ReadingNotes), which the readout shows with the signal.
  TLoadedSignal Signal;
  const TSampleArray& SignalData = Signal.Samples();
  const int& SignalDataCount = Signal.Count();
  const String& LoadStopped = Signal.StopNote();
  // The demo's sample rate in hertz, 0 for none (set in View > Sample
  // Rate only); a loaded file's lives with it in Signal. Neither is kept
  // between runs.
  double DemoSampleRate = 0;
  // The shown signal's rate, and setting it; Time Axis and the Filter
  // Response window follow it.
  double SampleRate() const;
  void SetSampleRate(double hertz);
  // True while LoadSignalFile reads: the redraw waits until it has ended.
  bool Loading = false;
  // The search that Find Excursion set up: the trace (its caption and
  // values, a corrected filter's read without the correction and moved by
  // FindShift samples, as the trace draws it), the band, and the run found
  // last, from which F3 and Shift+F3 go on while the view is where that
  // find put it.
  struct TFindSetup {
    bool Set = false;
    String Caption;
    TTrace Read;
    std::uint64_t Shift = 0;
    TExcursionBounds Bounds;
    String BandText;
    bool HasRun = false;
    std::uint64_t RunFirst = 0, RunLast = 0;
    std::uint64_t Generation = 0;
  } Find;
  std::future<TExcursion> FindSearch;
  std::shared_ptr<std::atomic<bool>> FindCancel;
  TSearchDirection FindDirection = TSearchDirection::Forward;
  std::uint64_t FindStart = 0;
  // The signal goes: the statistics that read it end first, the measuring
  // object gets an empty buffer, the graph forgets what it drew and shows
  // the next signal from its start.
  void ReleaseSignal();
  // The samples become the signal and the measuring object's buffer.
  // With the notes of its reading.
  void AdoptSignal(TSampleArray samples, int count, String stopNote, std::vector<String> notes = {});
  // The graph on ImageGraph: it draws the frame and the traces with
  // MeasureSignal, DisplayData and DisplayDataList, keeps the view and what
  // it drew, and says what an input on it means.
  TGraphPlot GraphPlot;
  // View > Statistics: made at its first opening, owned by the window.
  TFormStatistics* FormStatistics = nullptr;
  // View > Filter Response: likewise.
  TFormFilterResponse* FormFilterResponse = nullptr;
  // View > Overview: likewise.
  TFormOverview* FormOverview = nullptr;
  // View > Spectrum: likewise (MainWindowSpectrum.cpp).
  TFormSpectrum* FormSpectrum = nullptr;

 private:
  // A redraw request: enables the one-shot timer. Requests made before it
  // fires are served by its one redraw.
  void RequestRedraw() { Timer->SetEnabled(true); }
  // The redraw itself: caption, frame, traces, readout; a failure beeps.
  void Redraw();
  // Builds the differences' summary of the loaded signal, once, when a
  // difference trace is to be drawn.
  void SummariseDifferencesToDraw();
  // What File > Open does with the chosen name, also for a dropped file,
  // and File > Import with its layout: the name becomes FileName, its
  // samples the signal, and a redraw follows.
  void OpenSignalFile(const String& fileName, const TSignalLayout& layout = TSignalLayout());
  // Whether a drag of these files may drop on the window.
  bool TakesDroppedFiles(const TFileNames& fileNames) const;
  // Does what an input on the graph asked for: a new resolution goes into
  // the box as typed text, and a new resolution or a moved view asks the
  // graph for its next frame. The box's change event is the input's own, so
  // the timer stays as it was before the input.
  void ApplyGraphInput(const TGraphInput& input);
  void UpdateReadout();
  // After the shown signal's rate may have changed: Time Axis is enabled
  // only with a rate (and unticked without one), and the Filter Response
  // window takes it. The caller requests the redraw.
  void SampleRateChanged();
  // Hands the statistics window, while it is shown, the traces and samples
  // of the view as the last redraw drew them.
  void UpdateStatistics();
  // The Statistics window's S: the samples between the cursors become the
  // selection.
  void SelectCursorRange();
  // Hands the overview, while it is shown, the signal, the view's extent
  // and the cursors, and lets it draw.
  void UpdateOverview();
  // The overview's click and drag: the view centred on a sample; its
  // wheel: the view zoomed about one.
  void CentreViewOn(std::uint64_t sample);
  void ZoomViewAbout(std::uint64_t sample, int notches);
  // Hands the spectrum window, while it is shown, the traces and samples of
  // the view (or the selection) as the last redraw drew them.
  void UpdateSpectrum();
  // Starts a search in a direction from where the view or the last find is.
  void StartFind(TSearchDirection direction);
};

extern TFormMainWindow* FormMainWindow;
