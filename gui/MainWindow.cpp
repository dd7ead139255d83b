#include "gui/MainWindow.h"

#include <string>

#include "gui/BusyCursor.h"
#include "vcl/Dialogs.h"

TFormMainWindow* FormMainWindow = nullptr;

TFormMainWindow::TFormMainWindow(TComponent* Owner) : TForm(Owner) {
  auto handler = [this](void (TFormMainWindow::*method)(TObject*)) {
    return TNotifyEvent([this, method](TObject* sender) { (this->*method)(sender); });
  };
  PublishHandler("FormCreate", handler(&TFormMainWindow::FormCreate));
  PublishHandler("FormDestroy", handler(&TFormMainWindow::FormDestroy));
  PublishHandler("FormShow", handler(&TFormMainWindow::FormShow));
  PublishHandler("FormPaint", handler(&TFormMainWindow::FormPaint));
  PublishHandler("FormResize", handler(&TFormMainWindow::FormResize));
  PublishHandler("MenuItemFileOpenClick", handler(&TFormMainWindow::MenuItemFileOpenClick));
  PublishHandler("MenuItemFileImportClick", handler(&TFormMainWindow::MenuItemFileImportClick));
  PublishHandler("MenuItemFileSavePictureClick", handler(&TFormMainWindow::MenuItemFileSavePictureClick));
  PublishHandler("MenuItemFileExportColumnsClick", handler(&TFormMainWindow::MenuItemFileExportColumnsClick));
  PublishHandler("MenuItemFileExitClick", handler(&TFormMainWindow::MenuItemFileExitClick));
  PublishHandler("MenuItemModeDemoClick", handler(&TFormMainWindow::MenuItemModeDemoClick));
  PublishHandler("MenuItemViewStatisticsClick", handler(&TFormMainWindow::MenuItemViewStatisticsClick));
  PublishHandler("MenuItemViewFilterResponseClick",
                 handler(&TFormMainWindow::MenuItemViewFilterResponseClick));
  PublishHandler("MenuItemViewOverviewClick", handler(&TFormMainWindow::MenuItemViewOverviewClick));
  PublishHandler("MenuItemViewSpectrumClick", handler(&TFormMainWindow::MenuItemViewSpectrumClick));
  PublishHandler("MenuItemHelpAboutClick", handler(&TFormMainWindow::MenuItemHelpAboutClick));
  PublishHandler("EditTimeResolutionChange", handler(&TFormMainWindow::EditTimeResolutionChange));
  PublishHandler("UpdateGraphExecute", handler(&TFormMainWindow::UpdateGraphExecute));
  PublishHandler("TimerTimer", handler(&TFormMainWindow::TimerTimer));
  PublishHandler("ImageGraphFrame", handler(&TFormMainWindow::ImageGraphFrame));
  PublishHandler("MenuItemViewDifferenceClick", handler(&TFormMainWindow::MenuItemViewDifferenceClick));
  PublishHandler("MenuItemViewTrueExtremesClick", handler(&TFormMainWindow::MenuItemViewTrueExtremesClick));
  PublishHandler("MenuItemViewScaleInClick", handler(&TFormMainWindow::MenuItemViewScaleInClick));
  PublishHandler("MenuItemViewScaleOutClick", handler(&TFormMainWindow::MenuItemViewScaleOutClick));
  PublishHandler("MenuItemViewScaleFitClick", handler(&TFormMainWindow::MenuItemViewScaleFitClick));
  PublishHandler("MenuItemViewScaleResetClick", handler(&TFormMainWindow::MenuItemViewScaleResetClick));
  PublishHandler("MenuItemViewSampleRateClick", handler(&TFormMainWindow::MenuItemViewSampleRateClick));
  PublishHandler("MenuItemViewTimeAxisClick", handler(&TFormMainWindow::MenuItemViewTimeAxisClick));
  PublishHandler("MenuItemViewGoToSampleClick", handler(&TFormMainWindow::MenuItemViewGoToSampleClick));
  PublishHandler("MenuItemViewFindExcursionClick", handler(&TFormMainWindow::MenuItemViewFindExcursionClick));
  PublishHandler("MenuItemViewFindNextClick", handler(&TFormMainWindow::MenuItemViewFindNextClick));
  PublishHandler("MenuItemViewFindPreviousClick", handler(&TFormMainWindow::MenuItemViewFindPreviousClick));
  PublishHandler("TimerExcursionTimer", handler(&TFormMainWindow::TimerExcursionTimer));
  PublishHandler("UpDownTimeResolutionClick", TUDClickEvent([this](TObject* sender, TUDBtnType button) {
                   UpDownTimeResolutionClick(sender, button);
                 }));
  auto forward = [this](auto method) {
    return [this, method](auto&&... arguments) { (this->*method)(arguments...); };
  };
  PublishHandler("ImageGraphMouseDown", TMouseEvent(forward(&TFormMainWindow::ImageGraphMouseDown)));
  PublishHandler("ImageGraphMouseMove", TMouseMoveEvent(forward(&TFormMainWindow::ImageGraphMouseMove)));
  PublishHandler("ImageGraphMouseUp", TMouseEvent(forward(&TFormMainWindow::ImageGraphMouseUp)));
  PublishHandler("ImageGraphMouseWheel", TMouseWheelEvent(forward(&TFormMainWindow::ImageGraphMouseWheel)));
  PublishHandler("ImageGraphKeyDown", TKeyEvent(forward(&TFormMainWindow::ImageGraphKeyDown)));
  PublishHandler("FormDragOverFiles", TDragOverFilesEvent(forward(&TFormMainWindow::FormDragOverFiles)));
  PublishHandler("FormDropFiles", TDropFilesEvent(forward(&TFormMainWindow::FormDropFiles)));

  // The layout places three filter setting frames.
  RegisterClass<TFrameFilterSetting>("TFrameFilterSetting");
  LoadLayout("TFORMMAINWINDOW");

  ImageGraph = FindChild<TPaintBox>("ImageGraph");
  PanelControlArea = FindChild<TPanel>("PanelControlArea");
  GroupBoxConfig = FindChild<TGroupBox>("GroupBoxConfig");
  LabelTimeResolution = FindChild<TLabel>("LabelTimeResolution");
  UpDownTimeResolution = FindChild<TUpDown>("UpDownTimeResolution");
  EditTimeResolution = FindChild<TEdit>("EditTimeResolution");
  LabelTimeResolutionUnit = FindChild<TLabel>("LabelTimeResolutionUnit");
  MainMenu = FindChild<TMainMenu>("MainMenu");
  MenuItemFile = FindChild<TMenuItem>("MenuItemFile");
  MenuItemFileOpen = FindChild<TMenuItem>("MenuItemFileOpen");
  MenuItemFileImport = FindChild<TMenuItem>("MenuItemFileImport");
  MenuItemFileSavePicture = FindChild<TMenuItem>("MenuItemFileSavePicture");
  MenuItemFileExportColumns = FindChild<TMenuItem>("MenuItemFileExportColumns");
  MenuItemFileSeparator = FindChild<TMenuItem>("MenuItemFileSeparator");
  MenuItemFileExit = FindChild<TMenuItem>("MenuItemFileExit");
  MenuItemMode = FindChild<TMenuItem>("MenuItemMode");
  MenuItemModeDemo = FindChild<TMenuItem>("MenuItemModeDemo");
  MenuItemView = FindChild<TMenuItem>("MenuItemView");
  MenuItemViewRawMinusTypeA = FindChild<TMenuItem>("MenuItemViewRawMinusTypeA");
  MenuItemViewRawMinusTypeB = FindChild<TMenuItem>("MenuItemViewRawMinusTypeB");
  MenuItemViewTypeAMinusTypeB = FindChild<TMenuItem>("MenuItemViewTypeAMinusTypeB");
  MenuItemViewTrueExtremes = FindChild<TMenuItem>("MenuItemViewTrueExtremes");
  MenuItemViewScaleSeparator = FindChild<TMenuItem>("MenuItemViewScaleSeparator");
  MenuItemViewScaleIn = FindChild<TMenuItem>("MenuItemViewScaleIn");
  MenuItemViewScaleOut = FindChild<TMenuItem>("MenuItemViewScaleOut");
  MenuItemViewScaleFit = FindChild<TMenuItem>("MenuItemViewScaleFit");
  MenuItemViewScaleReset = FindChild<TMenuItem>("MenuItemViewScaleReset");
  MenuItemViewTimeSeparator = FindChild<TMenuItem>("MenuItemViewTimeSeparator");
  MenuItemViewSampleRate = FindChild<TMenuItem>("MenuItemViewSampleRate");
  MenuItemViewTimeAxis = FindChild<TMenuItem>("MenuItemViewTimeAxis");
  MenuItemViewFindSeparator = FindChild<TMenuItem>("MenuItemViewFindSeparator");
  MenuItemViewGoToSample = FindChild<TMenuItem>("MenuItemViewGoToSample");
  MenuItemViewFindExcursion = FindChild<TMenuItem>("MenuItemViewFindExcursion");
  MenuItemViewFindNext = FindChild<TMenuItem>("MenuItemViewFindNext");
  MenuItemViewFindPrevious = FindChild<TMenuItem>("MenuItemViewFindPrevious");
  MenuItemViewStatisticsSeparator = FindChild<TMenuItem>("MenuItemViewStatisticsSeparator");
  MenuItemViewStatistics = FindChild<TMenuItem>("MenuItemViewStatistics");
  MenuItemViewFilterResponse = FindChild<TMenuItem>("MenuItemViewFilterResponse");
  MenuItemViewOverview = FindChild<TMenuItem>("MenuItemViewOverview");
  MenuItemViewSpectrum = FindChild<TMenuItem>("MenuItemViewSpectrum");
  MenuItemHelp = FindChild<TMenuItem>("MenuItemHelp");
  MenuItemHelpAbout = FindChild<TMenuItem>("MenuItemHelpAbout");
  FrameFilterSettingNone = FindChild<TFrameFilterSetting>("FrameFilterSettingNone");
  FrameFilterSettingTypeA = FindChild<TFrameFilterSetting>("FrameFilterSettingTypeA");
  FrameFilterSettingTypeB = FindChild<TFrameFilterSetting>("FrameFilterSettingTypeB");
  OpenDialogFileSelect = FindChild<TOpenDialog>("OpenDialogFileSelect");
  SaveDialogPicture = FindChild<TSaveDialog>("SaveDialogPicture");
  SaveDialogColumns = FindChild<TSaveDialog>("SaveDialogColumns");
  Timer = FindChild<TTimer>("Timer");
  TimerExcursion = FindChild<TTimer>("TimerExcursion");
  ActionList = FindChild<TActionList>("ActionList");
  UpdateGraph = FindChild<TAction>("UpdateGraph");
  GraphPlot.SetPaintBox(ImageGraph);
}

// FormDestroy deletes the measuring object; this only covers a form that is
// deleted without its destroy event. SignalData goes with the form.
TFormMainWindow::~TFormMainWindow() {
  // The statistics window goes after the samples it may still be reading.
  if (FormStatistics) FormStatistics->Settle();
  if (FormSpectrum) FormSpectrum->Settle();
  SettleFind();
  delete MeasureSignal;
}

void TFormMainWindow::FormCreate(TObject* /*Sender*/) { MeasureSignal = new CMeasureSignal(); }

void TFormMainWindow::FormDestroy(TObject* /*Sender*/) {
  if (FormStatistics) FormStatistics->Settle();
  if (FormSpectrum) FormSpectrum->Settle();
  SettleFind();
  delete MeasureSignal;
  MeasureSignal = nullptr;
}

void TFormMainWindow::FormShow(TObject* /*Sender*/) {
  FileName = "noname.csv";
  MenuItemModeDemoClick(this);  // starts unchecked, so this turns demo mode on
  RequestRedraw();
}

void TFormMainWindow::FormPaint(TObject* /*Sender*/) { RequestRedraw(); }

// A resize can come before FormCreate (the layout sizes the form) or after
// FormDestroy; only a form with its measuring object has anything to redraw.
void TFormMainWindow::FormResize(TObject* /*Sender*/) {
  if (MeasureSignal) RequestRedraw();
}

void TFormMainWindow::MenuItemFileExitClick(TObject* /*Sender*/) { Close(); }

void TFormMainWindow::MenuItemModeDemoClick(TObject* /*Sender*/) {
  const bool demo = !MenuItemModeDemo->Checked();
  MenuItemModeDemo->SetChecked(demo);
  MeasureSignal->SetBehavior(demo ? SOURCE_DEMO : SOURCE_BUFFER);
  MenuItemFileOpen->SetEnabled(!demo);
  MenuItemFileImport->SetEnabled(!demo);
  GraphPlot.View.Reset();
  SampleRateChanged();  // each signal has its own rate
  RequestRedraw();
}

void TFormMainWindow::UpDownTimeResolutionClick(TObject* /*Sender*/, TUDBtnType /*Button*/) {
  RequestRedraw();
}

// The text is the resolution the graph reads, in samples per pixel column;
// it must stay a resolution (1 to MAX_RESOLUTION, the counts Measure can
// take). A replaced text raises this handler again, which then takes the new
// value.
void TFormMainWindow::EditTimeResolutionChange(TObject* /*Sender*/) {
  const TResolutionText read = TResolutionText::Read(EditTimeResolution->Text());
  if (read.IsResolution())
    UpDownTimeResolution->SetPosition(read.Value);  // kept within the arrows' 1..100
  else if (read.IsInteger && read.Value > MAX_RESOLUTION)
    EditTimeResolution->SetText(std::to_string(MAX_RESOLUTION));
  else
    EditTimeResolution->SetText("1");  // no integer, or below 1
  RequestRedraw();
}

void TFormMainWindow::UpdateGraphExecute(TObject* /*Sender*/) { RequestRedraw(); }

// The described redraw: at the timer, which it switches off again.
void TFormMainWindow::TimerTimer(TObject* /*Sender*/) {
  // A load keeps the event loop running; the timer stays on and redraws at
  // its first event after the load, once for every request made meanwhile.
  if (Loading) return;
  Redraw();
  Timer->SetEnabled(false);
}

// Navigation's redraw; the timer stays as it is.
void TFormMainWindow::ImageGraphFrame(TObject* /*Sender*/) {
  if (!MeasureSignal) return;  // after the destroy event
  if (Loading)
    RequestRedraw();  // after the load
  else
    Redraw();
}

// The one place that draws. Whatever fails in it is answered by a beep only;
// what was drawn before the failure stays, and the next request redraws all.
void TFormMainWindow::Redraw() {
  {
    TBusyCursor busy;
    try {
      UpdateCaption();
      SummariseDifferencesToDraw();
      const TGraphRequest request = GraphRequest();
      GraphPlot.DrawGraphFrame(request);
      GraphPlot.DrawWaves(request, *MeasureSignal, DisplayData, DisplayDataList);
    } catch (...) {
      Beep();
    }
  }
  // The readout and the statistics follow every redraw, also one that
  // failed and drew nothing to read out.
  UpdateReadout();
  UpdateStatistics();
  UpdateOverview();
  UpdateSpectrum();
}

void TFormMainWindow::UpdateCaption() {
  if (MenuItemModeDemo->Checked())
    SetCaption(String("Sigmeter ") + " [DEMO MODE]");
  else
    SetCaption(String("Sigmeter ") + " [" + FileName + "]");
}
