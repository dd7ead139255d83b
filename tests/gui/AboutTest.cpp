// Help > About Sigmetra: the last menu of the window, and a box with the
// build's version, what the program does and its licence.
#include <QMenuBar>
#include <QMessageBox>

#include "WindowFixture.h"
#include "gui/About.h"

namespace {

using AboutTest = ShownWindowFixture;

TEST_F(AboutTest, HelpIsTheLastMenuAndAboutShowsVersionPurposeAndLicence) {
  const QList<QAction*> menus = vcl::WidgetOf(*Form)->window()->findChild<QMenuBar*>()->actions();
  ASSERT_FALSE(menus.isEmpty());
  EXPECT_EQ(menus.back()->text(), "&Help");
  EXPECT_EQ(Form->MenuItemHelpAbout->Caption(), "&About Sigmetra");
  EXPECT_TRUE(Form->MenuItemHelpAbout->Enabled()) << "in demo mode too";

  std::vector<std::pair<QString, QString>> boxes;  // title, text
  Seams::MessageBoxAnswer() = [&boxes](QMessageBox& box) {
    boxes.emplace_back(box.windowTitle(), box.text());
    box.accept();
  };
  ChooseMenuItem(Form->MenuItemHelpAbout);
  ASSERT_EQ(boxes.size(), 1u);
  const std::string text = boxes[0].second.toStdString();
  EXPECT_EQ(text, AboutText());
  EXPECT_EQ(text.rfind(std::string("Sigmetra ") + SIGMETRA_VERSION + "\n", 0), 0u) << text;
  EXPECT_NE(text.find("16-bit signal"), std::string::npos) << text;
  EXPECT_NE(text.find("MIT License"), std::string::npos) << text;
  // Nothing of the window changes.
  EXPECT_TRUE(Form->MenuItemModeDemo->Checked());
  EXPECT_FALSE(RedrawRequested());
}

}  // namespace
