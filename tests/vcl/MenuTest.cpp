// The main menu: Qt's menu bar on the form, items with access keys,
// separators, check marks and enabled state; choosing an item.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <memory>

#include "LayerTestSupport.h"

namespace {

TEST(Menu, BarShowsTheItemsAsTheLayoutDescribes) {
  auto form = std::make_unique<TTestForm>(nullptr, "TTESTFORM");
  QMenuBar* bar = vcl::MenuBarOf(*form->Menu());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->parentWidget(), vcl::WidgetOf(*form));
  const QList<QAction*> top = bar->actions();
  ASSERT_EQ(top.size(), 2);
  EXPECT_EQ(top[0]->text(), "&File");
  EXPECT_EQ(top[1]->text(), "Mode");
  QMenu* file = top[0]->menu();
  ASSERT_NE(file, nullptr);
  const QList<QAction*> items = file->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text(), "&Open");
  EXPECT_FALSE(items[0]->isEnabled());
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2]->text(), "E&xit");
  QAction* demo = top[1]->menu()->actions().value(0);
  ASSERT_NE(demo, nullptr);
  EXPECT_TRUE(demo->isCheckable() && demo->isChecked());
  EXPECT_TRUE(form->Find<TMenuItem>("MenuLine")->IsLine());
  EXPECT_EQ(form->Find<TMenuItem>("MenuDemo")->Parent(), form->Find<TMenuItem>("MenuMode"));
  // The client area lies below the bar.
  EXPECT_EQ(vcl::ClientWidgetOf(*form)->geometry().top(), bar->sizeHint().height());
}

TEST(Menu, ChoosingAnItemRaisesOnClickOnlyWhileEnabledAndLeavesTheCheckMark) {
  auto form = std::make_unique<TTestForm>(nullptr, "TTESTFORM");
  auto* demo = form->Find<TMenuItem>("MenuDemo");
  auto* open = form->Find<TMenuItem>("MenuOpen");

  vcl::ActionOf(*demo)->trigger();
  EXPECT_EQ(form->Raised["MenuDemo"], 1);
  EXPECT_TRUE(demo->Checked()) << "the handler, not the menu, toggles the mark";
  EXPECT_TRUE(vcl::ActionOf(*demo)->isChecked());
  demo->SetChecked(false);
  EXPECT_FALSE(vcl::ActionOf(*demo)->isChecked());
  demo->Click();
  EXPECT_EQ(form->Raised["MenuDemo"], 2);

  open->Click();
  vcl::ActionOf(*open)->trigger();
  EXPECT_EQ(form->Raised["MenuOpen"], 0);
  open->SetEnabled(true);
  EXPECT_TRUE(vcl::ActionOf(*open)->isEnabled());
  vcl::ActionOf(*open)->trigger();
  EXPECT_EQ(form->Raised["MenuOpen"], 1);
}

// A key shown beside the caption: the menu draws the text after the tab in
// its key column; the item does not take the key from the window.
TEST(Menu, ShortCutShowsTheKeyBesideTheCaptionWithoutTakingIt) {
  auto form = std::make_unique<TTestForm>(nullptr, "TTESTFORM");
  auto* open = form->Find<TMenuItem>("MenuOpen");
  QAction* action = vcl::ActionOf(*open);
  EXPECT_EQ(open->ShortCut(), "");
  open->SetShortCut("Shift+Up");
  EXPECT_EQ(open->ShortCut(), "Shift+Up");
  EXPECT_EQ(open->Caption(), "&Open");
  EXPECT_EQ(action->text(), "&Open\tShift+Up");
  EXPECT_TRUE(action->shortcut().isEmpty()) << "the key is not bound to the item";
  open->SetCaption("&Load");
  EXPECT_EQ(action->text(), "&Load\tShift+Up");
  open->SetShortCut("");
  EXPECT_EQ(action->text(), "&Load");
  // A menu keeps its title without a key.
  auto* mode = form->Find<TMenuItem>("MenuMode");
  mode->SetShortCut("F2");
  EXPECT_EQ(vcl::ActionOf(*mode)->menu()->title(), "Mode");
}

// An item that takes its key binds it for the whole window: the key
// chooses the item whichever control has the focus; without TakesShortCut
// again it is only shown.
TEST(Menu, AnItemThatTakesItsShortCutIsChosenByTheKey) {
  auto form = std::make_unique<TTestForm>(nullptr, "TTESTFORM");
  auto* open = form->Find<TMenuItem>("MenuOpen");
  QAction* action = vcl::ActionOf(*open);
  open->SetShortCut("Ctrl+Shift+O");
  open->SetTakesShortCut(true);
  EXPECT_EQ(action->shortcut(), QKeySequence("Ctrl+Shift+O"));
  EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut);
  EXPECT_EQ(action->text(), "&Open\tCtrl+Shift+O");
  open->SetTakesShortCut(false);
  EXPECT_TRUE(action->shortcut().isEmpty());
}

}  // namespace
