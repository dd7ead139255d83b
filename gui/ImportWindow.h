#pragma once
// TFormImport: the modal dialog of File > Import. It says how a file is to
// be read (TSignalLayout): as delimited text (separator, lines to skip, the
// column by number or by the header's name, decimal comma, a scale), as raw
// samples (format, channels, header bytes) or as a sound file, with the
// channel read or the mean of all channels for the last two. A preview of
// the file's first lines or frames and of the samples they give follows
// every change (PreviewSignalFile); an error that the preview reports, or
// a field that is not a number, is shown and disables OK.

#include <cstdint>
#include <vector>

#include "signalfile/SignalFile.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TFormImport : public TForm {
 public:
  // How the file is read: the entries of ComboBoxReadAs, in its order.
  enum TReadAs { raDelimitedText, raRawSamples, raSoundFile };
  // The entries of ComboBoxSeparator, in its order.
  enum TSeparatorChoice { spDetected, spComma, spSemicolon, spTab, spBlanks };

  TLabel* LabelFile = nullptr;
  TLabel* LabelReadAs = nullptr;
  TComboBox* ComboBoxReadAs = nullptr;
  TGroupBox* GroupBoxText = nullptr;
  TLabel* LabelSeparator = nullptr;
  TComboBox* ComboBoxSeparator = nullptr;
  TLabel* LabelSkipLines = nullptr;
  TEdit* EditSkipLines = nullptr;
  TLabel* LabelColumn = nullptr;
  TEdit* EditColumn = nullptr;
  TLabel* LabelColumnName = nullptr;
  TComboBox* ComboBoxColumnName = nullptr;
  TCheckBox* CheckBoxDecimalComma = nullptr;
  TLabel* LabelScale = nullptr;
  TEdit* EditScale = nullptr;
  TGroupBox* GroupBoxRaw = nullptr;
  TLabel* LabelFormat = nullptr;
  TComboBox* ComboBoxFormat = nullptr;
  TLabel* LabelChannels = nullptr;
  TEdit* EditChannels = nullptr;
  TLabel* LabelSkipBytes = nullptr;
  TEdit* EditSkipBytes = nullptr;
  TGroupBox* GroupBoxChannel = nullptr;
  TLabel* LabelChannel = nullptr;
  TEdit* EditChannel = nullptr;
  // A sample rate for a file that gives none, or instead of its own: empty
  // for the file's own (or none).
  TLabel* LabelSampleRate = nullptr;
  TEdit* EditSampleRate = nullptr;
  TCheckBox* CheckBoxMeanOfChannels = nullptr;
  TLabel* LabelPreview = nullptr;
  TPaintBox* PaintBoxPreview = nullptr;
  TLabel* LabelStatus = nullptr;
  TButton* ButtonOK = nullptr;
  TButton* ButtonCancel = nullptr;

  explicit TFormImport(TComponent* Owner);

  // Starts on fileName: reads it by its content and name once, sets the
  // controls to what that found (a sound file, raw samples for a .raw or
  // .pcm name, else delimited text with everything detected) and shows the
  // preview.
  void SetFileName(const String& fileName);
  const String& FileName() const { return fileName_; }

  // The layout that the controls say; with a field that is not a number,
  // the default layout (and FieldError, after the preview, says which).
  TSignalLayout Layout() const;
  // The rate typed in EditSampleRate in hertz, 0 when it is empty (the
  // file's own, or none).
  double SampleRate() const;
  const String& FieldError() const { return fieldError_; }
  // The last preview and what the dialog says about it: an error, or what
  // the reading finds.
  const TSignalPreview& Preview() const { return preview_; }
  String StatusText() const { return LabelStatus->Caption(); }
  // The preview's rows as shown, a line each, tab-separated: the line (or
  // frame) number, its role (skipped, header, stop; empty for a sample), the
  // text, and the sample it gives.
  String PreviewText() const;

  // Every control's change: the preview follows.
  void ControlChange(TObject* Sender);
  void ComboBoxColumnNameChange(TObject* Sender);
  void PaintBoxPreviewPaint(TObject* Sender);
  void FormResize(TObject* Sender);

 private:
  // The layout that the controls say; error says which field is not a
  // number (empty when none).
  TSignalLayout ReadControls(String& error) const;
  // Reads the preview with Layout() and shows it, its status and whether
  // OK may be chosen.
  void Refresh();
  // Enables the groups that the chosen reading uses.
  void EnableGroups();
  // Puts the header's names into ComboBoxColumnName, keeping the chosen
  // one; false when the names no longer hold it (the column is then read
  // by its number).
  bool ShowColumnNames(const std::vector<String>& names);
  void DrawPreview();
  std::vector<std::vector<String>> PreviewCells() const;

  String fileName_;
  TSignalPreview preview_;
  String fieldError_;
  // The header's names that ComboBoxColumnName lists after its first entry.
  std::vector<String> columnNames_;
  // The first lines of text that the layout does not fit, shown instead of
  // the preview's rows.
  std::vector<String> errorLines_;
  bool refreshing_ = false;
};
