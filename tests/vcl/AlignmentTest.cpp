// Alignment as the classic library does it: top-aligned controls stack in
// the order of their tops, client takes what the right-aligned panel leaves,
// a panel's bevels inset its children, and every resize re-runs it.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <memory>

#include "LayerTestSupport.h"

namespace {

void ExpectBounds(TControl* control, int left, int top, int width, int height) {
  SCOPED_TRACE(control->Name());
  EXPECT_EQ(control->Left(), left);
  EXPECT_EQ(control->Top(), top);
  EXPECT_EQ(control->Width(), width);
  EXPECT_EQ(control->Height(), height);
  if (vcl::WidgetOf(*control) && !dynamic_cast<TForm*>(control)) {
    EXPECT_EQ(vcl::WidgetOf(*control)->geometry(), QRect(left, top, width, height));
  }
}

TEST(Alignment, FormLayoutAtDesignSizeAndAfterResize) {
  auto form = std::make_unique<TTestForm>(nullptr, "TTESTFORM");
  auto* paintBox = form->Find<TPaintBox>("PaintBox1");
  auto* panel = form->Find<TPanel>("Panel1");
  auto* group = form->Find<TGroupBox>("GroupBox1");
  auto* frame1 = form->Find<TTestFrame>("Frame1");
  auto* frame2 = form->Find<TTestFrame>("Frame2");

  ExpectBounds(paintBox, 0, 0, 202, 300);
  ExpectBounds(panel, 202, 0, 200, 300);
  // Inside the raised bevel; Frame1 (top 65) before Frame2 (top 150) though
  // the document lists Frame2 first; each frame keeps its height of 60.
  ExpectBounds(group, 1, 1, 198, 64);
  ExpectBounds(frame1, 1, 65, 198, 60);
  ExpectBounds(frame2, 1, 125, 198, 60);
  // The frame's client-aligned group box follows the frame's new width.
  ExpectBounds(dynamic_cast<TControl*>(frame1->FindComponent("GroupBoxInner")), 0, 0, 198, 60);
  EXPECT_EQ(vcl::ImageOf(*paintBox->Canvas()).size(), QSize(202, 300));

  form->SetClientWidth(500);
  form->SetClientHeight(200);
  ExpectBounds(paintBox, 0, 0, 300, 200);
  ExpectBounds(panel, 300, 0, 200, 200);
  ExpectBounds(frame2, 1, 125, 198, 60);
  EXPECT_EQ(vcl::ImageOf(*paintBox->Canvas()).size(), QSize(300, 200));

  // Too small for the panel: the client control shrinks to nothing, not below.
  form->SetClientWidth(150);
  ExpectBounds(paintBox, 0, 0, 0, 200);
  ExpectBounds(panel, -50, 0, 200, 200);
}

TEST(Alignment, UserResizeOfTheWindowReAligns) {
  auto form = std::make_unique<TTestForm>(nullptr, "TTESTFORM");
  form->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(vcl::WidgetOf(*form)->window(), 3000));
  const int resizesBefore = form->Resizes;
  // The window as the user drags it: the client area below the menu bar.
  QWidget* window = vcl::WidgetOf(*form);
  window->resize(602, window->height() + 50);
  ASSERT_TRUE(PumpUntil([&] { return form->ClientWidth() == 602; }));
  EXPECT_EQ(form->ClientHeight(), 350);
  EXPECT_EQ(form->Width(), 610);
  EXPECT_EQ(vcl::ClientWidgetOf(*form)->size(), QSize(602, 350));
  ExpectBounds(form->Find<TPaintBox>("PaintBox1"), 0, 0, 402, 350);
  ExpectBounds(form->Find<TPanel>("Panel1"), 402, 0, 200, 350);
  EXPECT_GT(form->Resizes, resizesBefore);
}

// A scroll range taller than the client area brings the vertical scroll bar
// at the client area's right: the aligned controls share the range's height
// and the width left of the bar, and scroll under the menu bar; once the
// client area is as tall as the range the bar goes and they fill it again.
TEST(Alignment, ScrollRangeTallerThanTheClientAreaScrollsTheControls) {
  auto form = std::make_unique<TTestForm>(nullptr, "TTESTFORM");
  form->Show();
  QWidget* window = vcl::WidgetOf(*form);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 3000));
  QWidget* client = vcl::ClientWidgetOf(*form);
  const int top = client->geometry().top();
  auto* paintBox = form->Find<TPaintBox>("PaintBox1");
  auto* panel = form->Find<TPanel>("Panel1");

  form->VertScrollBar()->SetRange(500);
  ASSERT_TRUE(form->VertScrollBar()->IsScrollBarVisible());
  QScrollBar* bar = window->findChild<QScrollBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->geometry(), QRect(402 - bar->width(), top, bar->width(), 300));
  EXPECT_EQ(form->ClientHeight(), 300) << "the client area is what shows";
  ExpectBounds(paintBox, 0, 0, 202 - bar->width(), 500);
  ExpectBounds(panel, 202 - bar->width(), 0, 200, 500);

  form->VertScrollBar()->SetPosition(150);
  EXPECT_EQ(form->VertScrollBar()->Position(), 150);
  EXPECT_EQ(client->geometry().top(), top - 150);
  form->VertScrollBar()->SetPosition(1000);
  EXPECT_EQ(form->VertScrollBar()->Position(), 200) << "no further than the range's end";
  EXPECT_EQ(client->mapTo(window, QPoint(0, 500)).y(), window->height());

  window->resize(window->width(), window->height() + 250);
  ASSERT_TRUE(PumpUntil([&] { return form->ClientHeight() == 550; }));
  EXPECT_FALSE(form->VertScrollBar()->IsScrollBarVisible());
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(form->VertScrollBar()->Position(), 0);
  EXPECT_EQ(client->geometry().top(), top);
  ExpectBounds(paintBox, 0, 0, 202, 550);
}

struct BevelCase {
  const char* name;
  TBevelCut outer;
  TBevelCut inner;
  int width;
  int inset;
};

class PanelBevels : public ::testing::TestWithParam<BevelCase> {};

TEST_P(PanelBevels, InsetTheAreaChildrenAreAlignedIn) {
  const BevelCase& bevel = GetParam();
  TPanel panel(nullptr);
  panel.SetBounds(0, 0, 100, 80);
  panel.SetBevelOuter(bevel.outer);
  panel.SetBevelInner(bevel.inner);
  panel.SetBevelWidth(bevel.width);
  auto* child = new TPanel(&panel);
  child->SetParent(&panel);
  child->SetAlign(alClient);
  ExpectBounds(child, bevel.inset, bevel.inset, 100 - 2 * bevel.inset, 80 - 2 * bevel.inset);
}

INSTANTIATE_TEST_SUITE_P(Bevels, PanelBevels,
                         ::testing::Values(BevelCase{"None", bvNone, bvNone, 1, 0},
                                           BevelCase{"Raised", bvRaised, bvNone, 1, 1},
                                           BevelCase{"Lowered", bvLowered, bvNone, 1, 1},
                                           BevelCase{"RaisedAndLowered", bvRaised, bvLowered, 1, 2},
                                           BevelCase{"RaisedWidth3", bvRaised, bvNone, 3, 3}),
                         [](const ::testing::TestParamInfo<BevelCase>& row) {
                           return std::string(row.param.name);
                         });

TEST(Alignment, EverySideInTheClassicOrderAndHiddenControlsTakeNoRoom) {
  TPanel parent(nullptr);
  parent.SetBevelOuter(bvNone);
  parent.SetBounds(0, 0, 200, 100);
  auto add = [&](const char* name, TAlign align, int width, int height) {
    auto* control = new TPanel(&parent);
    control->SetName(name);
    control->SetBounds(0, 0, width, height);
    control->SetParent(&parent);
    control->SetAlign(align);
    return control;
  };
  TPanel* top = add("Top", alTop, 10, 20);
  TPanel* bottom = add("Bottom", alBottom, 10, 15);
  TPanel* left = add("Left", alLeft, 30, 10);
  TPanel* right = add("Right", alRight, 40, 10);
  TPanel* client = add("Client", alClient, 1, 1);
  TPanel* hidden = add("Hidden", alTop, 10, 7);
  // A second top-aligned control placed below the first by its top.
  hidden->SetTop(50);
  ExpectBounds(top, 0, 0, 200, 20);
  ExpectBounds(hidden, 0, 20, 200, 7);
  hidden->SetVisible(false);
  ExpectBounds(bottom, 0, 85, 200, 15);
  ExpectBounds(left, 0, 20, 30, 65);
  ExpectBounds(right, 160, 20, 40, 65);
  ExpectBounds(client, 30, 20, 130, 65);
  parent.SetHeight(60);
  ExpectBounds(bottom, 0, 45, 200, 15);
  ExpectBounds(client, 30, 20, 130, 25);
}

}  // namespace
