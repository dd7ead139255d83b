#pragma once
// TFormMainWindow: the program's only window. It holds the graph, the control
// panel with the resolution box and the three filter setting frames, the menu,
// the one measuring object and the loaded samples, and owns the redraw cycle:
// every change only requests a redraw (enables the 100 ms timer), and the
// timer then sets the caption, draws the graph frame and the selected traces.

#include <memory>
#include <vector>

#include "engine/MeasureSignal.h"
#include "gui/FilterSettingFrame.h"
#include "gui/SignalFile.h"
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
  TMenuItem* MenuItemFileSeparator = nullptr;
  TMenuItem* MenuItemFileExit = nullptr;
  TMenuItem* MenuItemMode = nullptr;
  TMenuItem* MenuItemModeDemo = nullptr;
  TFrameFilterSetting* FrameFilterSettingNone = nullptr;
  TFrameFilterSetting* FrameFilterSettingTypeA = nullptr;
  TFrameFilterSetting* FrameFilterSettingTypeB = nullptr;
  TOpenDialog* OpenDialogFileSelect = nullptr;
  TTimer* Timer = nullptr;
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
  void MenuItemFileExitClick(TObject* Sender);
  void MenuItemModeDemoClick(TObject* Sender);
  void UpDownTimeResolutionClick(TObject* Sender, TUDBtnType Button);
  void EditTimeResolutionChange(TObject* Sender);
  void UpdateGraphExecute(TObject* Sender);
  void TimerTimer(TObject* Sender);

  void UpdateCaption();
  void DrawGraphFrame();
  void DrawWaves();
  void LoadSignalFile(String fileName);

  CMeasureSignal* MeasureSignal = nullptr;
  T_DATASET_FOR_DISPLAY DisplayData{};
  String FileName;
  std::vector<T_DATASET_FOR_DISPLAY> DisplayDataList;
  // The loaded samples, owned (exactly SignalDataCount of them, null for
  // none); the buffer source of MeasureSignal borrows them.
  TSampleArray SignalData;
  int SignalDataCount = 0;
  // How every load reads its file; a test makes a load slow through OnChunk.
  TSignalFileOptions LoadOptions;
  // True while LoadSignalFile reads: the redraw waits until it has ended.
  bool Loading = false;

 private:
  // A redraw request: enables the one-shot timer. Requests made before it
  // fires are served by its one redraw.
  void RequestRedraw() { Timer->SetEnabled(true); }
};

extern TFormMainWindow* FormMainWindow;
