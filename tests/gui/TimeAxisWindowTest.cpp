// View > Sample Rate and View > Time Axis in the real window: the rate from a
// sound file's header or typed, the X labels as times while ticked, and the
// described labels whenever the time axis is not in use.
#include <QInputDialog>
#include <QMessageBox>
#include <cstring>
#include <string>

#include "WindowFixture.h"
#include "gui/SampleRate.h"
#include "tests/support/TestFolder.h"

namespace {

using Labels = std::vector<String>;

// A mono 16-bit PCM WAV file of `count` samples of a ramp at `rate` frames a
// second.
std::string WavBytes(std::uint32_t rate, std::uint32_t count) {
  std::string bytes;
  auto add = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  bytes += "RIFF";
  add(36 + 2 * count, 4);
  bytes += "WAVEfmt ";
  add(16, 4);
  add(1, 2);  // PCM
  add(1, 2);  // one channel
  add(rate, 4);
  add(2 * rate, 4);
  add(2, 2);
  add(16, 2);
  bytes += "data";
  add(2 * count, 4);
  for (std::uint32_t i = 0; i < count; ++i) add(static_cast<std::uint16_t>(i % 2000 - 1000), 2);
  return bytes;
}

class TimeAxisWindowTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(ShowAndSettle());
  }
  void TearDown() override {
    Seams::InputDialogAnswer() = nullptr;
    WindowFixture::TearDown();
  }

  void LoadFile(const std::string& name, const std::string& bytes) {
    if (Form->MenuItemModeDemo->Checked()) ChooseMenuItem(Form->MenuItemModeDemo);
    Form->LoadSignalFile(Folder.Write(name, bytes));
  }

  // The X labels of a redraw: the texts drawn after the seven of the
  // vertical axis.
  Labels XLabels() {
    Redraw();
    Labels labels;
    const std::vector<TCanvasOperation> texts = OperationsOf(TCanvasOperation::TextOut);
    for (std::size_t i = 7; i < texts.size(); ++i) labels.push_back(texts[i].text);
    return labels;
  }

  // Chooses View > Sample Rate and answers its box with each text in turn
  // (OK), then with Cancel; the texts the box offered and the messages
  // shown, in order.
  void AnswerSampleRate(const std::vector<String>& typed, std::vector<String>* offered = nullptr,
                        std::vector<String>* messages = nullptr) {
    std::size_t next = 0;
    Seams::InputDialogAnswer() = [&](QInputDialog& dialog) {
      if (offered) offered->push_back(dialog.textValue().toStdString());
      if (next == typed.size()) return;  // left open: cancelled
      dialog.setTextValue(QString::fromStdString(typed[next++]));
      dialog.accept();
    };
    Seams::MessageBoxAnswer() = [&](QMessageBox& box) {
      if (messages) messages->push_back(box.text().toStdString());
      box.accept();
    };
    ChooseMenuItem(Form->MenuItemViewSampleRate);
    Seams::InputDialogAnswer() = nullptr;
    Seams::MessageBoxAnswer() = nullptr;
  }

  TestFolder Folder;
};

const Labels DESCRIBED = {"0.0E+0", "5.4E+1", "1.1E+2", "1.6E+2", "2.1E+2", "2.7E+2", "3.2E+2"};

TEST_F(TimeAxisWindowTest, ASoundFilesRateGivesTimeLabelsWhileTicked) {
  EXPECT_FALSE(Form->MenuItemViewTimeAxis->Enabled()) << "the demo has no rate";
  EXPECT_FALSE(Form->MenuItemViewTimeAxis->Checked());
  EXPECT_EQ(XLabels(), DESCRIBED);
  ChooseMenuItem(Form->MenuItemViewTimeAxis);  // disabled: nothing happens
  EXPECT_FALSE(Form->MenuItemViewTimeAxis->Checked());

  LoadFile("tone.wav", WavBytes(48000, 100000));
  ASSERT_EQ(Form->SignalDataCount, 100000);
  EXPECT_EQ(Form->SampleRate(), 48000);
  EXPECT_TRUE(Form->MenuItemViewTimeAxis->Enabled());
  EXPECT_FALSE(Form->MenuItemViewTimeAxis->Checked()) << "off until ticked";
  Redraw();
  const std::vector<TCanvasOperation> described = Operations;

  ChooseMenuItem(Form->MenuItemViewTimeAxis);
  EXPECT_TRUE(Form->MenuItemViewTimeAxis->Checked());
  EXPECT_EQ(XLabels(), (Labels{"0.0 ms", "1.1 ms", "2.2 ms", "3.3 ms", "4.5 ms", "5.6 ms", "6.7 ms"}));

  // Unticked, every operation of the picture is the described one again.
  ChooseMenuItem(Form->MenuItemViewTimeAxis);
  Redraw();
  EXPECT_EQ(Operations.size(), described.size());
  for (std::size_t i = 0; i < std::min(Operations.size(), described.size()); ++i) {
    EXPECT_EQ(Operations[i].kind, described[i].kind) << i;
    EXPECT_EQ(Operations[i].points, described[i].points) << i;
    EXPECT_EQ(Operations[i].text, described[i].text) << i;
  }

  // A text file says nothing of a rate: the time axis goes with the rate.
  ChooseMenuItem(Form->MenuItemViewTimeAxis);
  LoadFile("plain.csv", "1\n2\n3\n");
  EXPECT_EQ(Form->SampleRate(), 0);
  EXPECT_FALSE(Form->MenuItemViewTimeAxis->Enabled());
  EXPECT_FALSE(Form->MenuItemViewTimeAxis->Checked());
  EXPECT_EQ(XLabels(), DESCRIBED);
}

TEST_F(TimeAxisWindowTest, TypedRateSetsAndOverridesAndABadOneIsSaidAndOfferedAgain) {
  LoadFile("tone.wav", WavBytes(8000, 50000));
  std::vector<String> offered, messages;
  AnswerSampleRate({"fast", "2.5M"}, &offered, &messages);
  EXPECT_EQ(offered, (std::vector<String>{"8k", "fast"})) << "the file's rate, then the text to mend";
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("'fast' is no sample rate"), String::npos) << messages[0];
  EXPECT_EQ(Form->SampleRate(), 2.5e6);
  ChooseMenuItem(Form->MenuItemViewTimeAxis);
  // Samples 0 to 321.6 at 2.5 MHz: 0 to 128.6 µs.
  EXPECT_EQ(XLabels(), (Labels{"0 \xC2\xB5s", "21 \xC2\xB5s", "43 \xC2\xB5s", "64 \xC2\xB5s", "86 \xC2\xB5s",
                               "107 \xC2\xB5s", "129 \xC2\xB5s"}));

  // Cancel leaves the rate as it is.
  AnswerSampleRate({});
  EXPECT_EQ(Form->SampleRate(), 2.5e6);

  // An empty text is no rate: the described labels again.
  AnswerSampleRate({""});
  EXPECT_EQ(Form->SampleRate(), 0);
  EXPECT_FALSE(Form->MenuItemViewTimeAxis->Enabled());
  EXPECT_FALSE(Form->MenuItemViewTimeAxis->Checked());
  EXPECT_EQ(XLabels(), DESCRIBED);
}

TEST_F(TimeAxisWindowTest, EachSignalKeepsItsOwnRateAndTheResponseWindowFollows) {
  LoadFile("tone.wav", WavBytes(48000, 1000));
  ChooseMenuItem(Form->MenuItemViewFilterResponse);
  ASSERT_NE(Form->FormFilterResponse, nullptr);
  EXPECT_EQ(Form->FormFilterResponse->SampleRate(), 48000);
  EXPECT_NE(Form->FormFilterResponse->Legend(0).find(" kHz)"), String::npos);

  ChooseMenuItem(Form->MenuItemModeDemo);
  EXPECT_EQ(Form->SampleRate(), 0) << "the demo has none until one is set";
  EXPECT_EQ(Form->FormFilterResponse->SampleRate(), 0);
  AnswerSampleRate({"100"});
  EXPECT_EQ(Form->SampleRate(), 100);
  EXPECT_EQ(Form->FormFilterResponse->SampleRate(), 100);

  ChooseMenuItem(Form->MenuItemModeDemo);
  EXPECT_EQ(Form->SampleRate(), 48000) << "the file's rate, as before";
  EXPECT_EQ(Form->FormFilterResponse->SampleRate(), 48000);
}

// At widths where the described labels would overlap, every other one is
// left out, the first kept; the ticks all stay.
TEST_F(TimeAxisWindowTest, NarrowGraphLeavesOutLabelsButNoTicks) {
  const struct {
    int width;
    Labels labels;
  } rows[] = {{402, DESCRIBED}, {200, {"0.0E+0", "5.3E+1", "1.1E+2", "1.6E+2"}}, {100, {"0.0E+0", "5.3E+1"}}};
  for (const auto& row : rows) {
    SCOPED_TRACE("width " + std::to_string(row.width));
    SetGraphSize(row.width, 378);
    EXPECT_EQ(XLabels(), row.labels);
    EXPECT_EQ(OperationsOf(TCanvasOperation::MoveTo).size(), 1u + 7u + 7u) << "centre line and every tick";
  }
}

}  // namespace
