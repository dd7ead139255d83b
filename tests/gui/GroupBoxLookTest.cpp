// The group boxes of the real window as they show on screen: the caption
// sits on the top frame line and breaks it, 8 pixels from the left edge, and
// the controls inside keep their layout positions below it.
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <string>

#include "WindowFixture.h"

namespace {

TColor ColorOf(QRgb pixel) { return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)); }

class GroupBoxLookTest : public WindowFixture {};

TEST_F(GroupBoxLookTest, CaptionBreaksTheTopFrameLine) {
  ShowForm();
  const TColor shadow = ColorToRGB(clBtnShadow), face = ColorToRGB(clBtnFace);
  ASSERT_NE(shadow, face);
  const struct {
    const char* name;
    TGroupBox* box;
    TControl* firstChild;  // the control whose layout place is checked
    TRect childBounds;
  } cases[] = {
      {"GroupBoxConfig", Form->GroupBoxConfig, Form->LabelTimeResolution, Rect(8, 16, 169, 28)},
      {"FrameFilterSettingNone", Form->FrameFilterSettingNone->GroupBoxFilterType,
       Form->FrameFilterSettingNone->CheckBoxShowWave, Rect(12, 16, 109, 33)},
      {"FrameFilterSettingTypeA", Form->FrameFilterSettingTypeA->GroupBoxFilterType,
       Form->FrameFilterSettingTypeA->CheckBoxShowWave, Rect(12, 16, 109, 33)},
      {"FrameFilterSettingTypeB", Form->FrameFilterSettingTypeB->GroupBoxFilterType,
       Form->FrameFilterSettingTypeB->CheckBoxShowWave, Rect(12, 16, 109, 33)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* widget = vcl::WidgetOf(*c.box);
    ASSERT_EQ(c.firstChild->Parent(), c.box);
    EXPECT_EQ(c.firstChild->BoundsRect(), c.childBounds);
    EXPECT_EQ(vcl::WidgetOf(*c.firstChild)->geometry(),
              QRect(c.childBounds.Left, c.childBounds.Top, c.childBounds.Width(), c.childBounds.Height()));

    const QImage shown = widget->grab().toImage();
    ASSERT_EQ(shown.width(), c.box->Width());
    const QFontMetrics metrics(widget->font());
    const int line = metrics.height() / 2 - 1;  // the top frame line, through the caption's middle
    const int captionEnd = 8 + metrics.horizontalAdvance(QString::fromStdString(c.box->Caption()));
    ASSERT_LT(captionEnd + 8, shown.width());
    const auto at = [&](int x, int y) { return ColorOf(shown.pixel(x, y)); };

    // Above the line, left of the caption: the box's face, not a frame.
    for (int y = 0; y < line; ++y) EXPECT_EQ(at(4, y), face) << "y " << y;
    // The line itself left and right of the caption, and its left side.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(at(x, line), shadow) << "x " << x;
    for (int x = captionEnd + 1; x < shown.width() - 2; ++x) EXPECT_EQ(at(x, line), shadow) << "x " << x;
    EXPECT_EQ(at(0, shown.height() / 2), shadow);
    // Under the caption the line is broken: the caption's face and ink.
    int lineUnderCaption = 0, ink = 0;
    for (int x = 8; x < captionEnd; ++x) lineUnderCaption += at(x, line) == shadow;
    for (int y = 0; y < metrics.height(); ++y)
      for (int x = 8; x < captionEnd; ++x) ink += qGray(shown.pixel(x, y)) < 64;
    EXPECT_LT(lineUnderCaption, (captionEnd - 8) / 4);
    EXPECT_GT(ink, 40) << "the caption is drawn";
  }
}

}  // namespace
