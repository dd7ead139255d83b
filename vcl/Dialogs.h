#pragma once
// The common dialogs: colour, open-file and save-file. Both are Qt's own dialogs, shown
// modally on screen; a test answers them through vcl/Seams_p.h.
//
// TColorDialog: Color (the dialog opens on it and holds the accepted colour
// afterwards), Ctl3D, Execute (true when a colour was accepted), OnClose
// (raised when the dialog closes, accepted or not, before Execute returns).
// TOpenDialog: Filter in the classic form "description|pattern;pattern|..."
// with patterns matched without regard to case, FilterIndex (1-based: the
// entry chosen in the last Execute; every Execute opens on the first),
// FileName (proposed when the dialog opens: its folder, the current one for
// a bare name, and the name; the chosen full path afterwards), Execute (true
// when a file was chosen; a name of a file that does not exist is accepted;
// entries are listed with their types by name, no file is opened), OnClose.
// TSaveDialog: the same for a file to write, with DefaultExt (put on a name
// typed without an extension, unless the chosen entry's first pattern gives
// one: "*.svg" gives svg) and Title (the dialog's caption); it opens on the
// entry of FilterIndex, and before a file that exists is chosen it asks, as
// Qt's save dialog does, whether to replace it. The patterns of its entries
// match as written and in capitals.
// On screen they are all Qt's own widget dialogs (never the desktop's native
// ones, so a test sees the same dialog as a person); the file dialogs show
// only the descriptions of the filter.
// ShowMessage(text): an information box with the text and an OK button,
// titled with the application's title, shown modally.
// InputQuery(caption, prompt, value): a box titled caption with the prompt,
// one line of text that starts as value, OK and Cancel, shown modally; true,
// and value the text in the line, when OK was chosen; false, and value as it
// was, otherwise.
// Beep(): the platform's default beep, the signal of a failed redraw (tests
// count it through vcl/Seams_p.h).
// Leaves out: font, print and find dialogs; multiple selection.

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

void ShowMessage(const String& text);
bool InputQuery(const String& caption, const String& prompt, String& value);
void Beep();

class TColorDialog : public TComponent {
 public:
  explicit TColorDialog(TComponent* AOwner);

  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool ctl3D) { ctl3D_ = ctl3D; }

  bool Execute();

  TNotifyEvent OnClose;

 private:
  TColor color_ = clBlack;
  bool ctl3D_ = true;
};

class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* AOwner);

  const String& Filter() const { return filter_; }
  void SetFilter(const String& filter) { filter_ = filter; }
  int FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int index) { filterIndex_ = index; }
  const String& FileName() const { return fileName_; }
  void SetFileName(const String& fileName) { fileName_ = fileName; }

  bool Execute();

  TNotifyEvent OnClose;

 protected:
  // Shows Qt's dialog for opening, or for saving.
  bool Run(bool save);

  String filter_;
  int filterIndex_ = 1;
  String fileName_;
  String defaultExt_;
  String title_;
};

class TSaveDialog : public TOpenDialog {
 public:
  explicit TSaveDialog(TComponent* AOwner);

  const String& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const String& extension) { defaultExt_ = extension; }
  const String& Title() const { return title_; }
  void SetTitle(const String& title) { title_ = title; }

  bool Execute();
};
