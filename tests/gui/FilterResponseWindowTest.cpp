// View > Filter Response: the curves and marks of the window agree with
// `sigmetra response` at the window's own pixel columns.

#include <cmath>
#include <sstream>

#include "WindowFixture.h"
#include "gui/SampleRate.h"
#include "tests/console/ChildProcess.h"

namespace {

class FilterResponseWindowTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(ShowAndSettle());
  }
};

struct ResponseLine {
  double f, gain;
  std::string decibels;
};

std::vector<ResponseLine> SigmetraResponse(const char* filter, int points) {
  ChildProcess sigmetra(SIGMETRA_PATH, ChildProcess::Input::Closed, ChildProcess::OutputTo::Pipe, "",
                        {"response", "--filter", filter, "--points", std::to_string(points)});
  EXPECT_TRUE(sigmetra.Wait(std::chrono::seconds(20)));
  EXPECT_EQ(sigmetra.ExitStatus(), 0) << sigmetra.Errors();
  std::vector<ResponseLine> lines;
  std::istringstream text(sigmetra.Output());
  for (ResponseLine line; text >> line.f >> line.gain >> line.decibels;) lines.push_back(line);
  return lines;
}

TEST_F(FilterResponseWindowTest, CurvesAndMarksAgreeWithTheCommandLine) {
  ChooseMenuItem(Form->MenuItemViewFilterResponse);
  TFormFilterResponse* window = Form->FormFilterResponse;
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Visible());
  const int columns = window->PlotRight() - window->PlotLeft();
  ASSERT_GT(columns, 100);

  const char* const filters[] = {"A", "B"};
  for (int index : {0, 1}) {
    SCOPED_TRACE(filters[index]);
    // One line per pixel column of the plot: line i is f = i / (2N), the
    // frequency of the curve's point i.
    const std::vector<ResponseLine> lines = SigmetraResponse(filters[index], columns);
    const std::vector<TPoint>& curve = window->Curve(index);
    ASSERT_EQ(lines.size(), curve.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ASSERT_EQ(curve[i].x, window->PlotLeft() + static_cast<int>(i));
      // The command's gain has six digits: the curve lies within a pixel
      // of it, on the bottom edge where the command says -inf.
      if (lines[i].decibels == "-inf") {
        EXPECT_EQ(curve[i].y, window->PlotBottom()) << "f " << lines[i].f;
      } else {
        EXPECT_NEAR(curve[i].y, window->DecibelY(20 * std::log10(lines[i].gain)), 1) << "f " << lines[i].f;
      }
    }
    // The -3 dB point lies in the step where the command's dB first reach
    // -3, and every frequency with a gain of 0 is a marked zero.
    const TFilterResponseMarks& marks = window->Marks(index);
    std::size_t k = 0;
    while (k < lines.size() && std::stod(lines[k].decibels) > -3.0) ++k;
    ASSERT_GT(k, 0u);
    ASSERT_LT(k, lines.size());
    EXPECT_GT(marks.CutOff, lines[k - 1].f - 1e-6);
    EXPECT_LE(marks.CutOff, lines[k].f + 1e-6);
    for (const ResponseLine& line : lines) {
      if (line.decibels != "-inf") continue;
      bool marked = false;
      for (double zero : marks.Zeros) marked = marked || std::fabs(zero - line.f) < 1e-6;
      EXPECT_TRUE(marked) << "no zero marked at " << line.f;
    }
    EXPECT_NE(window->Legend(index).find("-3 dB at"), std::string::npos);
  }
  // The zero of Type B at half the sample rate is on the command's last line.
  EXPECT_EQ(SigmetraResponse("B", columns).back().decibels, "-inf");
}

// The texts the window draws at a sample rate (0: none).
std::vector<String> ResponseTexts(TFormFilterResponse& window, double rate) {
  std::vector<String> texts;
  window.PaintBoxResponse->Canvas()->SetOperationHook([&](const TCanvasOperation& operation) {
    if (operation.kind == TCanvasOperation::TextOut) texts.push_back(operation.text);
  });
  window.SetSampleRate(rate == 0 ? 1 : 0);  // a change, so that the next one draws
  texts.clear();
  window.SetSampleRate(rate);
  window.PaintBoxResponse->Canvas()->SetOperationHook(nullptr);
  return texts;
}

bool HasText(const std::vector<String>& texts, const String& part) {
  for (const String& text : texts)
    if (text.find(part) != String::npos) return true;
  return false;
}

TEST_F(FilterResponseWindowTest, HertzAreThoseOfTheSampleRateWhenThereIsOne) {
  ChooseMenuItem(Form->MenuItemViewFilterResponse);
  TFormFilterResponse* window = Form->FormFilterResponse;
  ASSERT_NE(window, nullptr);
  const std::vector<String> described = ResponseTexts(*window, 0);
  EXPECT_TRUE(HasText(described, "(in Hz at 10 ms per sample)"));
  EXPECT_TRUE(HasText(described, "50 Hz"));

  const std::vector<String> at48k = ResponseTexts(*window, 48000);
  EXPECT_TRUE(HasText(at48k, "(in Hz at a sample rate of 48 kHz)"));
  for (const char* division : {"0 Hz", "4.8 kHz", "9.6 kHz", "14.4 kHz", "19.2 kHz", "24 kHz"}) {
    SCOPED_TRACE(division);
    EXPECT_TRUE(HasText(at48k, division));
  }
  EXPECT_FALSE(HasText(at48k, "50 Hz"));
  EXPECT_FALSE(HasText(at48k, "ms per sample"));
  for (int index : {0, 1}) {
    const String legend = window->Legend(index);
    EXPECT_NE(legend.find(" kHz), zeros at"), String::npos) << legend;
    // The cut-off in hertz is the one in cycles per sample times the rate.
    EXPECT_NE(legend.find(FrequencyText(window->Marks(index).CutOff * 48000)), String::npos) << legend;
  }

  EXPECT_EQ(ResponseTexts(*window, 0), described) << "no rate: the described texts again";
}

}  // namespace
