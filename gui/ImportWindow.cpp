/*
 * Turns the settings of an import dialog into a TSignalLayout and shows how a file reads with
 * them. A change of a control leads to Refresh, which reads the controls, has PreviewSignalFile
 * read the first rows, writes the status line, enables or disables OK and draws the table. Refresh
 * leaves its results in fieldError_, preview_, errorLines_ and columnNames_, which the drawing and
 * the next Refresh use. SetFileName has to come first, as it stores the name that Refresh opens.
 * Layout and SampleRate read the controls again, and their results count only while OK is enabled.
 */
#include "gui/ImportWindow.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <locale>
#include <sstream>

#include "gui/SampleRate.h"

namespace {

constexpr int CELL_GAP = 12;
constexpr int LINE_GAP = 2;
constexpr int MARGIN = 4;
// The rows the preview reads: as many as its box shows at its design size.
constexpr size_t PREVIEW_ROWS = 12;

// Takes off spaces and tabs only. Text of nothing else gives an empty string, which both parsers
// below refuse.
String Trimmed(const String& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == String::npos) return String();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole number from minimum up, as typed (blanks around it aside).
bool ParseWhole(const String& typed, std::uint64_t minimum, std::uint64_t& value) {
  const String text = Trimmed(typed);
  // Eighteen digits always fit in 64 bits, so stoull cannot throw for range. The digit test also
  // keeps out a sign, which stoull would accept: "-1" would wrap to a huge number.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != String::npos) return false;
  value = std::stoull(text);
  // The value is stored even when it is below the minimum, so a caller may use it only after true.
  return value >= minimum;
}

// A number with a decimal point, in any locale.
bool ParseNumber(const String& typed, double& value) {
  const String text = Trimmed(typed);
  if (text.empty()) return false;
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  stream >> value;
  // Reaching the end of the text proves that nothing followed the number: "0.5x" and "0,5" both
  // stop early and are refused. The comparison of the value with itself refuses a NaN.
  return !stream.fail() && stream.eof() && value == value;
}

String SeparatorName(char separator) {
  switch (separator) {
    case ',':
      return "comma";
    case ';':
      return "semicolon";
    case '\t':
      return "tab";
    case TSignalLayout::Blanks:
      return "blanks";
  }
  // Starting from a String appends the character as text; added to the bare literal it would move
  // a pointer instead.
  return String("\"") + separator + "\"";
}

String RoleName(TSignalPreviewRow::TRole role) {
  switch (role) {
    case TSignalPreviewRow::Skipped:
      return "skipped";
    case TSignalPreviewRow::Header:
      return "header";
    case TSignalPreviewRow::Stop:
      return "stops here";
    case TSignalPreviewRow::Sample:
      // A sample needs no word for its role, as its value stands in the last column.
      break;
  }
  return String();
}

// A sample rate without trailing zeros: 44100, 22050.5.
String RateText(double rate) {
  char text[32];
  // Ten significant digits keep a rate such as 22050.5 whole, and the g format drops the zeros
  // after them.
  std::snprintf(text, sizeof text, "%.10g", rate);
  return text;
}

// The first lines of a regular file (one the preview has opened), for
// display only: ended at CR, LF or CR LF, the text at a NUL, each cut to
// 200 characters.
std::vector<String> FirstLines(const String& fileName) {
  std::vector<String> lines;
  std::ifstream file(fileName, std::ios::binary);
  String head(64 * 1024, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  // A file shorter than the buffer leaves the stream in a failed state, so the count of bytes read
  // decides the length, not the stream's state.
  head.resize(static_cast<size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  // Without a NUL, find gives npos, the largest size, and min keeps the whole text.
  head.resize(std::min(head.size(), head.find('\0')));
  size_t at = 0;
  while (at < head.size() && lines.size() < PREVIEW_ROWS) {
    size_t end = head.find_first_of("\r\n", at);
    if (end == String::npos) end = head.size();
    lines.push_back(head.substr(at, std::min<size_t>(end - at, 200)));
    // CR LF counts as one line end: in "a\r\nb" the first line ends at 1 and the next starts at 3.
    // At the end of the text the comparison finds nothing, and the step of 1 ends the loop.
    at = end + (head.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

}  // namespace

TFormImport::TFormImport(TComponent* Owner) : TForm(Owner) {
  // Wraps a method of this form as an event, so that the handlers can be published by name. They
  // are published before the layout is loaded, and the controls are looked up after it, once they
  // exist.
  auto handler = [this](void (TFormImport::*method)(TObject*)) {
    return TNotifyEvent([this, method](TObject* sender) { (this->*method)(sender); });
  };
  PublishHandler("ControlChange", handler(&TFormImport::ControlChange));
  PublishHandler("ComboBoxColumnNameChange", handler(&TFormImport::ComboBoxColumnNameChange));
  PublishHandler("PaintBoxPreviewPaint", handler(&TFormImport::PaintBoxPreviewPaint));
  PublishHandler("FormResize", handler(&TFormImport::FormResize));
  LoadLayout("TFORMIMPORT");
  LabelFile = FindChild<TLabel>("LabelFile");
  LabelReadAs = FindChild<TLabel>("LabelReadAs");
  ComboBoxReadAs = FindChild<TComboBox>("ComboBoxReadAs");
  GroupBoxText = FindChild<TGroupBox>("GroupBoxText");
  LabelSeparator = FindChild<TLabel>("LabelSeparator");
  ComboBoxSeparator = FindChild<TComboBox>("ComboBoxSeparator");
  LabelSkipLines = FindChild<TLabel>("LabelSkipLines");
  EditSkipLines = FindChild<TEdit>("EditSkipLines");
  LabelColumn = FindChild<TLabel>("LabelColumn");
  EditColumn = FindChild<TEdit>("EditColumn");
  LabelColumnName = FindChild<TLabel>("LabelColumnName");
  ComboBoxColumnName = FindChild<TComboBox>("ComboBoxColumnName");
  CheckBoxDecimalComma = FindChild<TCheckBox>("CheckBoxDecimalComma");
  LabelScale = FindChild<TLabel>("LabelScale");
  EditScale = FindChild<TEdit>("EditScale");
  GroupBoxRaw = FindChild<TGroupBox>("GroupBoxRaw");
  LabelFormat = FindChild<TLabel>("LabelFormat");
  ComboBoxFormat = FindChild<TComboBox>("ComboBoxFormat");
  LabelChannels = FindChild<TLabel>("LabelChannels");
  EditChannels = FindChild<TEdit>("EditChannels");
  LabelSkipBytes = FindChild<TLabel>("LabelSkipBytes");
  EditSkipBytes = FindChild<TEdit>("EditSkipBytes");
  GroupBoxChannel = FindChild<TGroupBox>("GroupBoxChannel");
  LabelChannel = FindChild<TLabel>("LabelChannel");
  EditChannel = FindChild<TEdit>("EditChannel");
  CheckBoxMeanOfChannels = FindChild<TCheckBox>("CheckBoxMeanOfChannels");
  LabelPreview = FindChild<TLabel>("LabelPreview");
  PaintBoxPreview = FindChild<TPaintBox>("PaintBoxPreview");
  LabelStatus = FindChild<TLabel>("LabelStatus");
  LabelSampleRate = FindChild<TLabel>("LabelSampleRate");
  EditSampleRate = FindChild<TEdit>("EditSampleRate");
  ButtonOK = FindChild<TButton>("ButtonOK");
  ButtonCancel = FindChild<TButton>("ButtonCancel");
}

void TFormImport::SetFileName(const String& fileName) {
  fileName_ = fileName;
  const size_t slash = fileName.find_last_of('/');
  LabelFile->SetCaption("File: " + (slash == String::npos ? fileName : fileName.substr(slash + 1)));
  // What the file is, read by its content and name as File > Open reads it.
  const TSignalPreview first = PreviewSignalFile(fileName, TSignalLayout(), 1);
  // Any other kind, also the empty one of a file that could not be recognised, starts as delimited
  // text. Only the kind is used from this preview; Refresh reads the file again with the layout of
  // the controls.
  ComboBoxReadAs->SetItemIndex(first.Kind == "sound" ? raSoundFile
                               : first.Kind == "raw" ? raRawSamples
                                                     : raDelimitedText);
  Refresh();
}

double TFormImport::SampleRate() const {
  try {
    // The same parser that Refresh tries, so a rate that leaves OK enabled does not end in the 0
    // below.
    return ReadSampleRate(EditSampleRate->Text());
  } catch (const EConvertError&) {
    return 0;  // OK is disabled while the text is no rate
  }
}

TSignalLayout TFormImport::Layout() const {
  // The message is dropped here: with a faulty field the caller gets a default layout, not a
  // partly filled one.
  String error;
  return ReadControls(error);
}

// An empty error is the sign of success. Each failure returns through fail, which sets the message
// for the status line and gives up the values read so far. Text returns from its own case, while
// raw samples and sound files go on to the channel settings after the switch.
TSignalLayout TFormImport::ReadControls(String& error) const {
  TSignalLayout layout;
  std::uint64_t whole = 0;
  const auto fail = [&error](const String& field) {
    error = field;
    return TSignalLayout();
  };
  error.clear();
  switch (ComboBoxReadAs->ItemIndex()) {
    case raRawSamples: {
      // The format's name is the item's text up to the first blank, or all of it without one, so
      // the items in the layout must begin with a name that SampleFormatFromName knows.
      const String name = ComboBoxFormat->Text().substr(0, ComboBoxFormat->Text().find(' '));
      // A known format with a size of 0 bytes is refused as well, since raw frames need a fixed
      // sample size.
      if (!SampleFormatFromName(name, layout.Format) || SampleFormatBytes(layout.Format) == 0)
        return fail("Choose a sample format.");
      if (!ParseWhole(EditChannels->Text(), 1, whole) || whole > 1024)
        return fail("Channels: a whole number from 1 to 1024.");
      layout.Channels = static_cast<size_t>(whole);
      if (!ParseWhole(EditSkipBytes->Text(), 0, layout.SkipBytes))
        return fail("Header bytes: a whole number.");
      break;
    }
    case raSoundFile:
      layout.Format = TSampleFormat::Auto;
      break;
    // Also taken when nothing is selected in the box.
    default: {
      layout.Format = TSampleFormat::Text;
      layout.Delimited = true;
      // In the order of the combo box's items; the two must change together. Item 0, and no
      // selection at all, give 0, which leaves the separator to be detected.
      static constexpr char SEPARATORS[] = {0, ',', ';', '\t', TSignalLayout::Blanks};
      const int separator = ComboBoxSeparator->ItemIndex();
      layout.Separator = separator > 0 && separator < 5 ? SEPARATORS[separator] : 0;
      if (!ParseWhole(EditSkipLines->Text(), 0, whole)) return fail("Lines to skip: a whole number.");
      layout.SkipLines = static_cast<size_t>(whole);
      const int name = ComboBoxColumnName->ItemIndex();
      // Item 0 stands for a choice by number, so item n is columnNames_[n - 1]. With a name chosen
      // the typed column number is not read, and an unusable one there is no error.
      if (name > 0 && static_cast<size_t>(name) <= columnNames_.size()) {
        layout.ColumnName = columnNames_[static_cast<size_t>(name) - 1];
      } else {
        if (!ParseWhole(EditColumn->Text(), 1, whole)) return fail("Column: a whole number from 1.");
        layout.Column = static_cast<size_t>(whole);
      }
      layout.DecimalComma = CheckBoxDecimalComma->Checked();
      if (!ParseNumber(EditScale->Text(), layout.Scale)) return fail("Scale: a number, such as 0.5.");
      return layout;
    }
  }
  if (CheckBoxMeanOfChannels->Checked()) {
    layout.MeanOfChannels = true;
  } else {
    if (!ParseWhole(EditChannel->Text(), 1, whole)) return fail("Channel: a whole number from 1.");
    layout.Channel = static_cast<size_t>(whole);
  }
  return layout;
}

void TFormImport::ControlChange(TObject* /*Sender*/) { Refresh(); }

void TFormImport::ComboBoxColumnNameChange(TObject* /*Sender*/) {
  // A name chosen gives its column's number; "by number" lets it be typed.
  const int name = ComboBoxColumnName->ItemIndex();
  // Item n is the n-th name, so this holds as long as the names are listed in column order: the
  // third name puts 3 in the edit.
  if (name > 0) EditColumn->SetText(std::to_string(name));
  Refresh();
}

// Runs from the controls to the picture in a fixed order: groups, fields, preview, column names,
// status, OK, drawing. It can be called at any time after SetFileName, and a call that comes in
// while it runs returns at once.
void TFormImport::Refresh() {
  // Setting the column's number from its name changes the edit, whose
  // change comes back here.
  if (refreshing_) return;
  refreshing_ = true;
  EnableGroups();
  const TSignalLayout layout = ReadControls(fieldError_);
  if (fieldError_.empty()) {
    try {
      // Called only for the exception it throws on a text that is no rate; the value itself is
      // read by SampleRate.
      ReadSampleRate(EditSampleRate->Text());
    } catch (const EConvertError& error) {
      fieldError_ = "Sample rate: " + error.Message();
    }
  }
  errorLines_.clear();
  String status;
  if (!fieldError_.empty()) {
    // Clears the old rows, which would otherwise stand under settings they were not read with.
    // columnNames_ stays, so a chosen name outlives a field that is wrong for a moment while it is
    // typed.
    preview_ = TSignalPreview();
    status = fieldError_;
  } else {
    preview_ = PreviewSignalFile(fileName_, layout, PREVIEW_ROWS);
    const int readAs = ComboBoxReadAs->ItemIndex();
    // Setting the error here also disables OK below, though the preview itself succeeded.
    if (preview_.Error.empty() && readAs == raSoundFile && preview_.Kind != "sound")
      preview_.Error = "it is not a sound file that can be read: read it as delimited text or raw samples";
    // A header without the name chosen (other lines skipped) leaves the
    // column to its number: the preview is read again with it.
    if (readAs == raDelimitedText && !ShowColumnNames(preview_.Plan.ColumnNames)) {
      // The flag must be cleared first, or the nested call would return at once and leave the old
      // state. One repeat is enough: ShowColumnNames has gone back to item 0, so there is no name
      // left to lose.
      refreshing_ = false;
      Refresh();
      return;
    }
    if (!preview_.Error.empty()) {
      status = "Cannot read the file: " + preview_.Error + ".";
      // Text that the layout does not fit still shows its lines, without
      // samples, so that the fields can be set by what the file holds.
      if (readAs == raDelimitedText && !preview_.Kind.empty()) errorLines_ = FirstLines(fileName_);
    } else if (readAs == raDelimitedText) {
      const TDelimitedPlan& plan = preview_.Plan;
      status = "Separator: " + SeparatorName(plan.Separator) + (layout.Separator == 0 ? " (detected)" : "") +
               "; column " + std::to_string(plan.Column) + " of " + std::to_string(plan.Columns) + "; " +
               (plan.HasHeader ? "header on line " + std::to_string(plan.HeaderLine) : String("no header")) +
               "; samples from line " + std::to_string(plan.LinesBefore + 1) + ".";
      if (preview_.StopLine != 0)
        status += " Reading stops at line " + std::to_string(preview_.StopLine) + ".";
    } else if (readAs == raRawSamples) {
      status = "Raw samples, " + preview_.Format + ", " + std::to_string(preview_.Channels) +
               (preview_.Channels == 1 ? " channel" : " channels") + "; frames from byte " +
               std::to_string(layout.SkipBytes) + ".";
    } else {
      status = "Sound file: " + preview_.Format + "; " + std::to_string(preview_.Channels) +
               (preview_.Channels == 1 ? " channel" : " channels") +
               (preview_.SampleRate > 0 ? ", " + RateText(preview_.SampleRate) + " Hz." : String("."));
    }
  }
  LabelStatus->SetCaption(status);
  // The kind is tested too, because a faulty field leaves an empty preview and a file may give
  // neither a kind nor an error.
  ButtonOK->SetEnabled(fieldError_.empty() && preview_.Error.empty() && !preview_.Kind.empty());
  DrawPreview();
  refreshing_ = false;
}

void TFormImport::EnableGroups() {
  const int readAs = ComboBoxReadAs->ItemIndex();
  const bool text = readAs == raDelimitedText, raw = readAs == raRawSamples;
  GroupBoxText->SetEnabled(text);
  GroupBoxRaw->SetEnabled(raw);
  // Raw samples and sound files share the channel group, so it follows from not being text.
  GroupBoxChannel->SetEnabled(!text);
  EditChannel->SetEnabled(!text && !CheckBoxMeanOfChannels->Checked());
  // The number can be typed only while no name decides the column. ShowColumnNames repeats this
  // rule, as it may change the selection after this has run.
  EditColumn->SetEnabled(text && ComboBoxColumnName->ItemIndex() <= 0);
}

// Puts the header's names in the combo box and keeps the chosen one by its text, not its place. If
// "b" was item 3 and the new names are "a" and "b", it becomes item 2. False means that the chosen
// name is gone, so the layout just used no longer matches the controls.
bool TFormImport::ShowColumnNames(const std::vector<String>& names) {
  if (names == columnNames_) return true;
  // Read before SetItems and before columnNames_ is replaced, since the index only has a meaning
  // with the old list.
  const int chosen = ComboBoxColumnName->ItemIndex();
  const String chosenName =
      chosen > 0 && static_cast<size_t>(chosen) <= columnNames_.size() ? columnNames_[chosen - 1] : String();
  // The first item is carried over from the present list, so its wording comes from the layout;
  // the literal serves only an empty box.
  std::vector<String> items = {ComboBoxColumnName->Items().empty() ? String("(by number)")
                                                                   : ComboBoxColumnName->Items().front()};
  items.insert(items.end(), names.begin(), names.end());
  ComboBoxColumnName->SetItems(items);
  columnNames_ = names;
  const auto found = std::find(names.begin(), names.end(), chosenName);
  const bool kept = chosenName.empty() || found != names.end();
  ComboBoxColumnName->SetItemIndex(found == names.end() ? 0 : static_cast<int>(found - names.begin()) + 1);
  EditColumn->SetEnabled(ComboBoxColumnName->ItemIndex() <= 0);
  return kept;
}

// Builds the table that DrawPreview and PreviewText share: row 0 holds the headings, and each row
// has four cells, the number, the role, the text and the sample. Both callers index all four, so
// every row must have them, empty or not.
std::vector<std::vector<String>> TFormImport::PreviewCells() const {
  const bool text = preview_.Kind == "text" || preview_.Kind == "delimited text" || !errorLines_.empty();
  const bool sound = preview_.Kind == "sound";
  // A sound file's frames are shown by the sample read alone.
  std::vector<std::vector<String>> cells = {{text ? "Line" : "Frame", "",
                                             text    ? "Text"
                                             : sound ? ""
                                                     : "Stored values",
                                             "Sample"}};
  for (const TSignalPreviewRow& row : preview_.Rows)
    cells.push_back({std::to_string(row.Line), RoleName(row.Role), sound ? String() : row.Text,
                     row.Role == TSignalPreviewRow::Sample ? std::to_string(row.Value) : String()});
  // These lines are counted from the start of the file, as FirstLines skips none.
  for (size_t line = 0; line < errorLines_.size(); ++line)
    cells.push_back({std::to_string(line + 1), String(), errorLines_[line], String()});
  return cells;
}

String TFormImport::PreviewText() const {
  String text;
  const std::vector<std::vector<String>> cells = PreviewCells();
  // Starts at 1 to leave out the headings.
  for (size_t l = 1; l < cells.size(); ++l)
    text += cells[l][0] + "\t" + cells[l][1] + "\t" + cells[l][2] + "\t" + cells[l][3] + "\n";
  return text;
}

void TFormImport::PaintBoxPreviewPaint(TObject* /*Sender*/) {}

// Only the drawing depends on the width, so the file is not read again.
void TFormImport::FormResize(TObject* /*Sender*/) { DrawPreview(); }

// Draws from preview_ and errorLines_ as the last Refresh left them. It measures all the cells
// first, because the columns' places depend on the widest ones, and then draws row by row.
void TFormImport::DrawPreview() {
  TCanvas* canvas = PaintBoxPreview->Canvas();
  canvas->Brush()->SetColor(clWindow);
  canvas->FillRect(Rect(0, 0, PaintBoxPreview->Width(), PaintBoxPreview->Height()));
  const std::vector<std::vector<String>> cells = PreviewCells();
  // The line numbers and roles as wide as their widest cell; the sample
  // at the right edge; the text between, cut by the sample's column.
  int numberWidth = 0, roleWidth = 0, sampleWidth = canvas->TextExtent("-32768").cx, lineHeight = 0;
  for (const std::vector<String>& line : cells) {
    numberWidth = std::max(numberWidth, canvas->TextExtent(line[0]).cx);
    roleWidth = std::max(roleWidth, canvas->TextExtent(line[1]).cx);
    sampleWidth = std::max(sampleWidth, canvas->TextExtent(line[3]).cx);
    lineHeight = std::max(lineHeight, canvas->TextExtent(line[0] + line[2]).cy);
  }
  const int sampleRight = PaintBoxPreview->Width() - MARGIN;
  // With a number 20 wide and a role 50 wide the text starts at 4 + 20 + 12 + 50 + 12 = 98. In a
  // box 400 wide with samples 40 wide it must end by 400 - 4 - 40 - 12 = 344.
  const int textLeft = MARGIN + numberWidth + CELL_GAP + roleWidth + CELL_GAP;
  const int textRight = sampleRight - sampleWidth - CELL_GAP;
  for (size_t l = 0; l < cells.size(); ++l) {
    const std::vector<String>& line = cells[l];
    const int y = MARGIN + static_cast<int>(l) * (lineHeight + LINE_GAP);
    if (y >= PaintBoxPreview->Height()) break;
    TSignalPreviewRow::TRole role = TSignalPreviewRow::Sample;
    // Row l of the table is preview row l - 1, because of the headings. Lines from errorLines_ lie
    // past the preview's rows and keep the plain text colour.
    if (l > 0 && l - 1 < preview_.Rows.size()) role = preview_.Rows[l - 1].Role;
    canvas->Font()->SetColor(l == 0                               ? clBtnShadow
                             : role == TSignalPreviewRow::Stop    ? clRed
                             : role == TSignalPreviewRow::Header  ? clNavy
                             : role == TSignalPreviewRow::Skipped ? clGray
                                                                  : clWindowText);
    canvas->Brush()->SetColor(clWindow);
    canvas->TextOut(MARGIN + numberWidth - canvas->TextExtent(line[0]).cx, y, line[0]);
    canvas->TextOut(MARGIN + numberWidth + CELL_GAP, y, line[1]);
    // The text is cut to what fits before the sample's column.
    String shown = line[2];
    while (!shown.empty() && textLeft + canvas->TextExtent(shown).cx > textRight) shown.pop_back();
    // The mark replaces the last character kept instead of following it: "12.5;13.5" cut to
    // "12.5;13" shows as "12.5;1~". A single character is left as it is.
    if (shown.size() < line[2].size() && shown.size() > 1) shown.back() = '~';
    canvas->TextOut(textLeft, y, shown);
    canvas->TextOut(sampleRight - canvas->TextExtent(line[3]).cx, y, line[3]);
  }
  // Leaves the canvas with the normal text colour, not that of the last row.
  canvas->Font()->SetColor(clWindowText);
}
