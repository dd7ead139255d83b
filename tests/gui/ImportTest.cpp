// File > Import through the real window: the real open-file dialog, then
// the real import dialog (TFormImport from its layout) answered as a person
// would, with the combo boxes chosen, the fields typed and OK or Cancel
// clicked; the samples loaded, the traces drawn and the readout's notes.
#include <sndfile.h>

#include <QComboBox>
#include <QMessageBox>
#include <cstdint>
#include <vector>

#include "GraphInput.h"
#include "WindowFixture.h"
#include "gui/ImportWindow.h"
#include "gui/LoadSeams_p.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WavHeader.h"

namespace {

// Drives File > Import and File > Open through test seams, which are callbacks that take the place
// of a person at the modal dialogs. Import() sets the callbacks, chooses the menu item and hands
// the import dialog to a lambda from the test, so the expectations inside that lambda run while
// the dialog is open. Tests that load a file first leave demo mode with StartInFileMode. After a
// load they compare Samples(), the recorded polyline of the unfiltered trace and the hint over the
// graph with values worked out beforehand. Messages gathers the text of the boxes shown, so a test
// can also prove that none appeared.
class ImportTest : public WindowFixture {
 protected:
  // The base fixture is set up first. The callback then answers a message box at once, since a
  // modal box left open would hold up the test, and keeps its text for later checks.
  void SetUp() override {
    WindowFixture::SetUp();
    Seams::MessageBoxAnswer() = [this](QMessageBox& box) {
      Messages.push_back(box.text().toStdString());
      box.accept();
    };
  }
  // The seams are reached through static functions and outlive the test, so they are emptied here.
  // The sample limit set by the last test relies on this, as that test does not clear it itself.
  void TearDown() override {
    Seams::ModalFormShown() = nullptr;
    Seams::WindowLoadOptions() = nullptr;
    WindowFixture::TearDown();
  }

  // The Demo mode item works as a toggle: choosing it from the demo mode at start-up leads to file
  // mode, where Import is enabled. The redraw that this causes is waited for before a test starts
  // its own work.
  void StartInFileMode() {
    ShowAndSettle();
    ChooseMenuItem(Form->MenuItemModeDemo);
    ASSERT_TRUE(WaitForRedraw());
    ASSERT_TRUE(Form->MenuItemFileImport->Enabled());
  }

  // Chooses File > Import, picks path in the file dialog and hands the
  // import dialog to answer, which sets it up and clicks OK or Cancel (or
  // leaves it open, which cancels it). Returns how many import dialogs
  // opened.
  int Import(const String& path, const std::function<void(TFormImport&)>& answer) {
    // The callbacks below hold references to this counter and to the parameters, so they must not
    // outlive the call. The count stays 0 when the menu item is disabled and no dialog opens.
    int opened = 0;
    // Runs once the form is shown. The cast checks that it is the import dialog, and an ASSERT
    // that fails here leaves the lambda, not Import().
    Seams::ModalFormShown() = [&](TForm& form) {
      auto* import = dynamic_cast<TFormImport*>(&form);
      ASSERT_NE(import, nullptr);
      ++opened;
      EXPECT_TRUE(import->Visible());
      answer(*import);
    };
    // QFileDialog declares accept() as protected, while QDialog has it public. The cast makes the
    // call possible, and because accept() is virtual the file dialog's own version still runs.
    Seams::OpenDialogAnswer() = [&](QFileDialog& dialog) {
      dialog.selectFile(QString::fromStdString(path));
      static_cast<QDialog&>(dialog).accept();
    };
    ChooseMenuItem(Form->MenuItemFileImport);
    // Both callbacks are dropped before their captured locals go out of scope. A later dialog
    // would otherwise call into a dead stack frame.
    Seams::OpenDialogAnswer() = nullptr;
    Seams::ModalFormShown() = nullptr;
    return opened;
  }

  // Chooses the item of a combo box as a person would.
  static void Choose(TComboBox* combo, const String& item) {
    auto* box = vcl::WidgetAs<QComboBox>(*combo);
    // findText looks for the whole text and gives -1 when there is none. The ASSERT then returns
    // before the box is changed.
    const int index = box->findText(QString::fromStdString(item));
    ASSERT_GE(index, 0) << item << " is not an item";
    box->setCurrentIndex(index);
    // Qt emits activated when a user picks an item, not when code sets the index. It is therefore
    // emitted by hand, so that handlers of either signal run.
    emit box->activated(index);
  }
  static void ChooseFormat(TFormImport& import, const String& name) {
    // Compares the item's text up to its first space, so "s24be" finds the item whatever
    // description follows it. An item without a space is compared whole, because substr accepts
    // npos as a length.
    for (const String& item : import.ComboBoxFormat->Items())
      if (item.substr(0, item.find(' ')) == name) return Choose(import.ComboBoxFormat, item);
    ADD_FAILURE() << "no format " << name;
  }

  // Returns a copy, which stays valid after another file replaces the signal. With no signal
  // loaded it is empty.
  std::vector<short> Samples() const {
    if (!Form->SignalData) return {};
    return std::vector<short>(Form->SignalData.get(), Form->SignalData.get() + Form->SignalDataCount);
  }

  // The points of the unfiltered trace of a redraw.
  std::vector<TPoint> RedrawUnfilteredTrace() {
    // The trace must be shown to be drawn, so its box is ticked first if need be. It stays ticked
    // afterwards.
    if (!Form->FrameFilterSettingNone->CheckBoxShowWave->Checked())
      Form->FrameFilterSettingNone->CheckBoxShowWave->SetChecked(true);
    // Forgets the operations recorded so far, so that the polylines read below come from the
    // redraw that follows.
    ClearOperations();
    Form->UpdateGraph->Execute();
    EXPECT_TRUE(WaitForRedraw());
    std::vector<TPoint> points;
    // The trace is recognised by its pen, which has the colour of the unfiltered frame's panel. If
    // several polylines match, the last one counts; if none does, the result is empty.
    for (const TCanvasOperation& operation : OperationsOf(TCanvasOperation::Polyline))
      if (operation.penColor == Form->FrameFilterSettingNone->PanelColor->Color()) points = operation.points;
    return points;
  }

  // The readout over the graph's first column, which shows a sample of
  // every signal, with the unfiltered trace drawn.
  String Readout() {
    // The redraw comes before the hover, so the hint read afterwards belongs to the signal now
    // shown.
    RedrawUnfilteredTrace();
    GraphInput::Hover(Form->ImageGraph, 40, 150);
    return Form->ImageGraph->Hint();
  }

  // Texts of the message boxes in the order they were shown.
  std::vector<String> Messages;
  TestFolder Folder;
};

// A wave of a few thousand samples, different in each column.
std::vector<short> Wave(int count, int period, int amplitude, int offset = 0) {
  // The values span about half the amplitude on either side of the offset. Wave(3000, 53, 9000,
  // 500) starts with 500 + 9000 * (0 - 26) / 53 = 500 - 4415 = -3915. The periods used are primes
  // other than 7, so a wave runs through all its remainders before it repeats.
  std::vector<short> samples;
  for (int i = 0; i < count; ++i)
    samples.push_back(static_cast<short>(offset + amplitude * ((i * 7) % period - period / 2) / period));
  return samples;
}

// Writes one number per line, the plain form that File > Open reads without being told a column.
String Lines(const std::vector<short>& samples) {
  String text;
  for (short s : samples) text += std::to_string(s) + "\n";
  return text;
}

TEST_F(ImportTest, ImportIsEnabledAndDisabledLikeOpen) {
  ShowAndSettle();
  EXPECT_FALSE(Form->MenuItemFileImport->Enabled()) << "demo mode";
  // In demo mode the menu item is disabled, so choosing it must open no import dialog, even with a
  // readable file at hand.
  EXPECT_EQ(Import(Folder.Write("a.csv", "5\n"), [](TFormImport&) {}), 0);
  ChooseMenuItem(Form->MenuItemModeDemo);
  EXPECT_TRUE(Form->MenuItemFileImport->Enabled());
  EXPECT_EQ(Form->MenuItemFileImport->Enabled(), Form->MenuItemFileOpen->Enabled());
  ChooseMenuItem(Form->MenuItemModeDemo);
  EXPECT_FALSE(Form->MenuItemFileImport->Enabled());
}

TEST_F(ImportTest, ColumnByHeaderNameDrawsThatColumnAsAPlainFileWould) {
  StartInFileMode();
  // The two columns differ from the first sample on, -1979 against -3915, so loading the wrong one
  // cannot pass.
  const std::vector<short> ch1 = Wave(3000, 97, 4000), ch2 = Wave(3000, 53, 9000, 500);
  String csv = "time,ch1,ch2\n";
  for (size_t i = 0; i < ch1.size(); ++i)
    csv += std::to_string(static_cast<double>(i) / 1000) + "," + std::to_string(ch1[i]) + "," +
           std::to_string(ch2[i]) + "\n";
  const String table = Folder.Write("table.csv", csv);

  ASSERT_EQ(Import(table,
                   [&](TFormImport& import) {
                     EXPECT_EQ(import.ComboBoxReadAs->ItemIndex(), TFormImport::raDelimitedText);
                     EXPECT_EQ(import.ComboBoxColumnName->Items(),
                               (std::vector<String>{"(by number)", "time", "ch1", "ch2"}));
                     Choose(import.ComboBoxColumnName, "ch2");
                     EXPECT_EQ(import.Layout().ColumnName, "ch2");
                     // Choosing a name also fills in its number: time is 1, ch1 is 2 and ch2 is 3.
                     EXPECT_EQ(import.EditColumn->Text(), "3");
                     EXPECT_TRUE(import.ButtonOK->Enabled()) << import.StatusText();
                     // Skipping the header's line takes its names away, and
                     // with them the name chosen: column 3 by its number.
                     TypeInto(import.EditSkipLines, "1");
                     EXPECT_EQ(import.ComboBoxColumnName->ItemIndex(), 0);
                     EXPECT_TRUE(import.ButtonOK->Enabled()) << import.StatusText();
                     EXPECT_EQ(import.Layout().Column, 3u);
                     ASSERT_FALSE(import.Preview().Rows.empty());
                     // The preview lists skipped lines too. Row 0 is the skipped header, and row 1
                     // holds the first sample.
                     EXPECT_EQ(import.Preview().Rows[1].Value, ch2[0]);
                     // With no line skipped the header gives its names again. The name has to be
                     // chosen anew, because the skip had set the box back to "(by number)".
                     TypeInto(import.EditSkipLines, "0");
                     Choose(import.ComboBoxColumnName, "ch2");
                     ClickWidget(import.ButtonOK);
                   }),
            1);
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Form->FileName, table);
  EXPECT_EQ(Samples(), ch2);
  const std::vector<TPoint> imported = RedrawUnfilteredTrace();
  ASSERT_FALSE(imported.empty());

  // The same samples as a plain file give the trace to compare with: both the values and the drawn
  // points must agree.
  ASSERT_EQ(OpenThroughDialog(Folder.Write("ch2.csv", Lines(ch2))), 1);
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Samples(), ch2);
  EXPECT_EQ(RedrawUnfilteredTrace(), imported);
  EXPECT_TRUE(Messages.empty());
}

// Writes 16-bit stereo with the samples interleaved, left before right. The loop runs over left,
// so right must be at least as long.
void WriteStereoWav(const String& path, const std::vector<short>& left, const std::vector<short>& right) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<short> frames;
  for (size_t i = 0; i < left.size(); ++i) {
    frames.push_back(left[i]);
    frames.push_back(right[i]);
  }
  // The count is in frames, not in single samples: 2000 frames take 4000 shorts from the vector.
  EXPECT_EQ(sf_writef_short(file, frames.data(), static_cast<sf_count_t>(left.size())),
            static_cast<sf_count_t>(left.size()));
  // Closing completes the file, so it must happen before the dialog reads it.
  sf_close(file);
}

TEST_F(ImportTest, ChannelTwoOfAStereoSoundFileIsItsRightChannel) {
  StartInFileMode();
  const std::vector<short> left = Wave(2000, 31, 3000), right = Wave(2000, 89, 20000, -100);
  const String path = Folder.PathOf("stereo.wav");
  WriteStereoWav(path, left, right);
  std::vector<short> mean;
  // The sum is an int and cannot overflow a short. Division drops the fraction towards zero:
  // sample 2 is (-96 - 6841) / 2 = -3468.5, which becomes -3468, where another rounding gives
  // -3469.
  for (size_t i = 0; i < left.size(); ++i) mean.push_back(static_cast<short>((left[i] + right[i]) / 2));

  struct Row {
    const char* name;
    bool mean;
    std::vector<short> samples;
  } const rows[] = {{"channel 2", false, right}, {"the mean of both", true, mean}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(Import(path,
                     [&](TFormImport& import) {
                       EXPECT_EQ(import.ComboBoxReadAs->ItemIndex(), TFormImport::raSoundFile);
                       EXPECT_FALSE(import.GroupBoxText->Enabled());
                       EXPECT_TRUE(import.GroupBoxChannel->Enabled());
                       if (row.mean)
                         ClickWidget(import.CheckBoxMeanOfChannels);
                       else
                         TypeInto(import.EditChannel, "2");
                       EXPECT_EQ(import.Preview().Channels, 2u);
                       ASSERT_FALSE(import.Preview().Rows.empty());
                       // An exact comparison works for the mean as well, since the first sum,
                       // -1451 - 9987 = -11438, is even and needs no rounding.
                       EXPECT_EQ(import.Preview().Rows[0].Value, row.samples[0]);
                       EXPECT_NE(import.StatusText().find("2 channels, 8000 Hz"), String::npos)
                           << import.StatusText();
                       ClickWidget(import.ButtonOK);
                     }),
              1);
    ASSERT_TRUE(WaitForRedraw());
    const std::vector<short> samples = Samples();
    ASSERT_EQ(samples.size(), row.samples.size());
    // libsndfile's mean may round the other way.
    for (size_t i = 0; i < samples.size(); ++i) ASSERT_NEAR(samples[i], row.samples[i], 1) << i;
    // The tolerance of 1 is meant for the mean. A single channel must arrive unchanged.
    if (!row.mean) {
      EXPECT_EQ(samples, right);
    }
  }
}

TEST_F(ImportTest, RawBigEndian24BitTwoChannelsGivesTheChosenChannel) {
  StartInFileMode();
  const std::vector<short> first = Wave(1500, 41, 30000), second = Wave(1500, 67, 12000, 77);
  String bytes = "HEADER";  // six bytes to skip
  for (size_t i = 0; i < first.size(); ++i) {
    // A frame holds both channels, three bytes each, high byte first. The second channel starts
    // with -5833, which is E937 in hex, so its bytes are E9 37 5A; dropping the 5A gives -5833
    // back.
    for (short s : {first[i], second[i]}) {
      // The 16-bit value on top, a low byte that must be dropped.
      bytes += static_cast<char>((s >> 8) & 0xFF);
      bytes += static_cast<char>(s & 0xFF);
      bytes += static_cast<char>(0x5A);
    }
  }
  const String path = Folder.Write("stereo.bin", bytes);
  ASSERT_EQ(Import(path,
                   [&](TFormImport& import) {
                     // The dialog proposes delimited text for this file, so the raw reading has to
                     // be chosen before its fields can be used.
                     EXPECT_EQ(import.ComboBoxReadAs->ItemIndex(), TFormImport::raDelimitedText);
                     Choose(import.ComboBoxReadAs, "Raw samples");
                     EXPECT_TRUE(import.GroupBoxRaw->Enabled());
                     EXPECT_FALSE(import.GroupBoxText->Enabled());
                     ChooseFormat(import, "s24be");
                     TypeInto(import.EditChannels, "2");
                     // Six bytes are also the length of one frame here. Without the skip the
                     // channels would still line up, but one false sample would come first, which
                     // the comparison with second catches.
                     TypeInto(import.EditSkipBytes, "6");
                     TypeInto(import.EditChannel, "2");
                     const TSignalLayout layout = import.Layout();
                     EXPECT_EQ(layout.Format, TSampleFormat::S24BE);
                     EXPECT_EQ(layout.Channels, 2u);
                     EXPECT_EQ(layout.SkipBytes, 6u);
                     EXPECT_EQ(layout.Channel, 2u);
                     ASSERT_FALSE(import.Preview().Rows.empty());
                     EXPECT_EQ(import.Preview().Rows[0].Value, second[0]);
                     ClickWidget(import.ButtonOK);
                   }),
            1);
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Samples(), second);
}

TEST_F(ImportTest, EveryRawFormatCanBeChosen) {
  StartInFileMode();
  const String path = Folder.Write("any.raw", String(64, '\x01'));
  ASSERT_EQ(Import(path,
                   [&](TFormImport& import) {
                     EXPECT_EQ(import.ComboBoxReadAs->ItemIndex(), TFormImport::raRawSamples);
                     // Takes the formats from the program's own list, so one added there is tested
                     // too. Its combo box item must begin with the name that SampleFormatName
                     // gives.
                     for (TSampleFormat format : RawSampleFormats()) {
                       SCOPED_TRACE(SampleFormatName(format));
                       ChooseFormat(import, SampleFormatName(format));
                       EXPECT_EQ(import.Layout().Format, format);
                       EXPECT_EQ(import.Preview().Format, SampleFormatName(format));
                       EXPECT_TRUE(import.ButtonOK->Enabled()) << import.StatusText();
                     }
                   }),
            1);
}

TEST_F(ImportTest, PreviewShowsTheRolesOfTheLinesAndWhereTheReadingStops) {
  StartInFileMode();
  const String path = Folder.Write("notes.csv", "# logger 7\ntime;level\n0;12\n1;-3,5\n2;oops\n3;4\n");
  ASSERT_EQ(Import(path,
                   [&](TFormImport& import) {
                     TypeInto(import.EditSkipLines, "1");
                     TypeInto(import.EditColumn, "2");
                     ClickWidget(import.CheckBoxDecimalComma);
                     TypeInto(import.EditScale, "10");
                     // A preview line holds the line number, its role, its text and its value,
                     // parted by tabs. Role and value may be empty.
                     EXPECT_EQ(import.PreviewText(),
                               "1\tskipped\t# logger 7\t\n"
                               "2\theader\ttime;level\t\n"
                               "3\t\t0;12\t120\n"
                               "4\t\t1;-3,5\t-35\n"
                               "5\tstops here\t2;oops\t\n");
                     EXPECT_NE(import.StatusText().find("Separator: semicolon (detected)"), String::npos)
                         << import.StatusText();
                     EXPECT_NE(import.StatusText().find("Reading stops at line 5."), String::npos)
                         << import.StatusText();
                     EXPECT_TRUE(import.ButtonOK->Enabled());
                     ClickWidget(import.ButtonOK);
                   }),
            1);
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Samples(), (std::vector<short>{120, -35}));
  // The note counts lines of the file from 1, the skipped one included, so it names the same line
  // as the preview.
  EXPECT_NE(Readout().find("Reading stopped at line 5: \"2;oops\""), String::npos) << Readout();
  EXPECT_TRUE(Messages.empty()) << "a stop line is said in the readout only";
}

TEST_F(ImportTest, AnErrorOfThePreviewIsShownAndOKIsDisabled) {
  StartInFileMode();
  const String csv = Folder.Write("three.csv", "a,b,c\n1,2,3\n4,5,6\n");
  const String raw = Folder.Write("short.raw", "\x01\x02\x03\x04");
  const String wav = Folder.PathOf("stereo.wav");
  WriteStereoWav(wav, {1, 2, 3}, {4, 5, 6});
  struct Row {
    const char* name;
    String path;
    // The one change that turns a valid proposal into an error. It is null for the missing file,
    // which is in error as soon as the dialog opens.
    std::function<void(TFormImport&)> set;
    const char* said;  // in the status
  } const rows[] = {
      {"a column the text does not have", csv, [](TFormImport& i) { TypeInto(i.EditColumn, "9"); }, "column"},
      {"a channel beyond the sound file's", wav, [](TFormImport& i) { TypeInto(i.EditChannel, "3"); },
       "channel"},
      {"a header larger than the file", raw, [](TFormImport& i) { TypeInto(i.EditSkipBytes, "100"); },
       "header"},
      {"a channel beyond the raw frame", raw, [](TFormImport& i) { TypeInto(i.EditChannel, "2"); },
       "channel"},
      {"a text file read as a sound file", csv,
       [](TFormImport& i) { Choose(i.ComboBoxReadAs, "Sound file"); }, "not a sound file"},
      {"a field that is not a number", csv, [](TFormImport& i) { TypeInto(i.EditScale, "half"); }, "Scale"},
      {"a file that is not there", Folder.PathOf("gone.csv"), nullptr, "cannot be opened"},
  };
  // Loads a signal beforehand, so that each row can show that a refused import leaves it in place.
  ASSERT_EQ(OpenThroughDialog(Folder.Write("kept.csv", "11\n22\n")), 1);
  ASSERT_TRUE(WaitForRedraw());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(Import(row.path,
                     [&](TFormImport& import) {
                       if (row.set) {
                         EXPECT_TRUE(import.ButtonOK->Enabled()) << import.StatusText();
                         row.set(import);
                       }
                       EXPECT_FALSE(import.ButtonOK->Enabled());
                       EXPECT_NE(import.StatusText().find(row.said), String::npos) << import.StatusText();
                       // With column 9 missing from the text, the preview still shows the lines,
                       // but without a role or a value: "a,b,c" is not marked as a header.
                       if (row.path == csv && String(row.said) == "column") {
                         EXPECT_EQ(import.PreviewText(), "1\t\ta,b,c\t\n2\t\t1,2,3\t\n3\t\t4,5,6\t\n")
                             << "the lines without samples";
                       }
                       // A click on the disabled button does nothing.
                       ClickWidget(import.ButtonOK);
                       // The dialog has no result yet, so the click did not close it. It is left
                       // open here, which Import() turns into a cancel.
                       EXPECT_EQ(import.ModalResult(), mrNone);
                     }),
              1);
    EXPECT_EQ(Samples(), (std::vector<short>{11, 22})) << "nothing was loaded";
  }
}

// A rate typed in the dialog becomes the signal's, for the time axis; a
// text that is no rate disables OK and says why.
TEST_F(ImportTest, ASampleRateTypedInTheDialogIsTheSignals) {
  StartInFileMode();
  const String path = Folder.Write("plain.csv", "1\n2\n3\n4\n");
  ASSERT_EQ(Import(path,
                   [&](TFormImport& import) {
                     TypeInto(import.EditSampleRate, "fast");
                     EXPECT_FALSE(import.ButtonOK->Enabled());
                     // rfind with position 0 matches at the very start or not at all, so this asks
                     // that the status begin with the field's name.
                     EXPECT_EQ(import.StatusText().rfind("Sample rate: ", 0), 0u) << import.StatusText();
                     TypeInto(import.EditSampleRate, "48k");
                     EXPECT_TRUE(import.ButtonOK->Enabled()) << import.StatusText();
                     EXPECT_EQ(import.SampleRate(), 48000.0);
                     ClickWidget(import.ButtonOK);
                   }),
            1);
  EXPECT_EQ(Form->SignalDataCount, 4);
  EXPECT_EQ(Form->SampleRate(), 48000.0);
  EXPECT_TRUE(Form->MenuItemViewTimeAxis->Enabled());
}

TEST_F(ImportTest, CancelKeepsTheSignalShown) {
  StartInFileMode();
  const String kept = Folder.Write("kept.csv", Lines(Wave(500, 17, 2000)));
  ASSERT_EQ(OpenThroughDialog(kept), 1);
  ASSERT_TRUE(WaitForRedraw());
  const std::vector<short> before = Samples();
  const std::vector<TPoint> trace = RedrawUnfilteredTrace();
  // The generation tells whether the signal was replaced. Equal samples alone would not show a
  // release followed by a reload of the same file.
  const std::uint64_t generation = Form->Signal.Generation();
  const String other = Folder.Write("other.csv", "x,y\n1,2\n");
  for (const char* how : {"Cancel", "left open"}) {
    SCOPED_TRACE(how);
    ASSERT_EQ(Import(other,
                     [&](TFormImport& import) {
                       // In the second round nothing is clicked, so the dialog is still open when
                       // the callback returns. That must count as a cancel too.
                       if (String(how) == "Cancel") ClickWidget(import.ButtonCancel);
                     }),
              1);
    EXPECT_EQ(Form->Signal.Generation(), generation) << "the signal was never released";
    EXPECT_EQ(Samples(), before);
    EXPECT_EQ(Form->FileName, kept);
    EXPECT_EQ(RedrawUnfilteredTrace(), trace);
  }
}

TEST_F(ImportTest, OpenSaysInTheReadoutWhereTheReadingStopped) {
  StartInFileMode();
  // The header promises 1000 samples and 500 follow. Each is the bytes 10 00, low byte first,
  // which is 16. The length is passed to String because the zero byte would otherwise end the
  // text.
  String cut = Pcm16MonoWavHeader(1000);
  for (int i = 0; i < 500; ++i) cut += String("\x10\x00", 2);
  struct Row {
    const char* name;
    String path;
    std::vector<short> samples;
    String note;
  } const rows[] = {
      {"1.5 on line 4",
       Folder.Write("stop.csv", "100\n-200\n300\n1.5\n400\n"),
       {100, -200, 300},
       "Reading stopped at line 4: \"1.5\""},
      {"a sound file cut short", Folder.Write("cut.wav", cut), std::vector<short>(500, 16),
       "The sound file gave 500 of the 1,000 samples its header promises."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(OpenThroughDialog(row.path), 1);
    ASSERT_TRUE(WaitForRedraw());
    EXPECT_EQ(Samples(), row.samples);
    EXPECT_TRUE(Messages.empty()) << "File > Open stays quiet";
    // Such an end of reading is kept as a note of the signal. LoadStopped stays empty, and with it
    // the readout's "The signal ends early".
    EXPECT_TRUE(Form->LoadStopped.empty());
    EXPECT_EQ(Form->Signal.Notes(), std::vector<String>{row.note});
    const String readout = Readout();
    // The line break before the note checks that it starts a line of its own in the readout.
    EXPECT_NE(readout.find("\n" + row.note), String::npos) << readout;
    EXPECT_EQ(readout.find("The signal ends early"), String::npos) << readout;
    // For as long as the signal is shown: after another redraw and move.
    RedrawUnfilteredTrace();
    GraphInput::Hover(Form->ImageGraph, 41, 100);
    EXPECT_NE(Form->ImageGraph->Hint().find(row.note), String::npos);
    // And gone with it.
    ASSERT_EQ(OpenThroughDialog(Folder.Write("whole.csv", "1\n2\n3\n")), 1);
    ASSERT_TRUE(WaitForRedraw());
    EXPECT_TRUE(Form->Signal.Notes().empty());
    EXPECT_EQ(Readout().find(row.note), String::npos);
  }
}

TEST_F(ImportTest, MoreSamplesThanASignalHoldsIsSaidAsAStoppedLoad) {
  StartInFileMode();
  // Lowers the limit to 4, so a file of six numbers is enough to exceed it. The callback stays set
  // until TearDown.
  Seams::WindowLoadOptions() = [](TSignalFileOptions& options) { options.MaxSamples = 4; };
  ASSERT_EQ(OpenThroughDialog(Folder.Write("long.csv", "1\n2\n3\n4\n5\n6\n")), 1);
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Samples(), (std::vector<short>{1, 2, 3, 4}));
  const String note = "The file holds more than 4 samples: only the first 4 are read.";
  // Unlike a note, reaching the limit fills LoadStopped and is also shown in a message box.
  EXPECT_EQ(Form->LoadStopped, note);
  EXPECT_EQ(Messages, std::vector<String>{note});
  const String readout = Readout();
  EXPECT_NE(readout.find("The signal ends early. " + note), String::npos) << readout;
  // The first and the last place where the text is found are the same, so the readout holds it
  // once.
  EXPECT_EQ(readout.find(note), readout.rfind(note)) << "said once: " << readout;
}

}  // namespace
