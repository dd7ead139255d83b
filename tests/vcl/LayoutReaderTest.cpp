// The layout reader: a form with inline frames and their overrides, and a
// clear error for every kind of fault in a layout.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <memory>

#include "LayerTestSupport.h"
#include "vcl/ActnList.h"

namespace {

TEST(LayoutReader, BuildsFormWithInlineFramesAndTheirOverrides) {
  auto form = std::make_unique<TTestForm>(nullptr, "TTESTFORM");
  EXPECT_EQ(form->Name(), "TestForm");
  EXPECT_EQ(form->Caption(), "Test form");
  EXPECT_EQ(form->Left(), 30);
  EXPECT_EQ(form->Top(), 40);
  // The client size and the outer size differ by 8 across and 46 down, so the two pairs must not
  // be mixed up when the layout changes.
  EXPECT_EQ(form->ClientWidth(), 402);
  EXPECT_EQ(form->ClientHeight(), 300);
  EXPECT_EQ(form->Width(), 410);
  EXPECT_EQ(form->Height(), 346);

  // Each instance has its own components, owned by the frame, with the
  // overrides of its own entry and the frame's defaults elsewhere.
  auto* frame1 = form->Find<TTestFrame>("Frame1");
  // Both frames are of one class, whose constructor loads TTESTFRAME. The inner components
  // therefore exist before the form's layout can apply its overrides to them.
  auto* frame2 = form->Find<TTestFrame>("Frame2");
  EXPECT_EQ(frame1->Tag(), 1);
  EXPECT_EQ(frame2->Tag(), 2);
  auto* group1 = dynamic_cast<TGroupBox*>(frame1->FindComponent("GroupBoxInner"));
  auto* group2 = dynamic_cast<TGroupBox*>(frame2->FindComponent("GroupBoxInner"));
  ASSERT_TRUE(group1 && group2);
  EXPECT_EQ(group1->Caption(), "First");
  EXPECT_EQ(group2->Caption(), "Second");
  // The Qt widget is asked as well, to show that the override reached the screen side and not just
  // the component's own property.
  EXPECT_EQ(static_cast<QGroupBox*>(vcl::WidgetOf(*group1))->title(), "First");
  auto* panel1 = dynamic_cast<TPanel*>(frame1->FindComponent("PanelInner"));
  auto* panel2 = dynamic_cast<TPanel*>(frame2->FindComponent("PanelInner"));
  ASSERT_TRUE(panel1 && panel2);
  EXPECT_EQ(panel1->Color(), clRed);
  EXPECT_EQ(panel2->Color(), clLime);
  EXPECT_EQ(panel1->BevelOuter(), bvLowered);
  EXPECT_EQ(form->FindComponent("PanelInner"), nullptr) << "inner components belong to their frame";

  // The label shows its caption without the access-key mark.
  auto* label = dynamic_cast<TLabel*>(frame1->FindComponent("LabelInner"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(static_cast<QLabel*>(vcl::WidgetOf(*label))->text(), "Label");

  // The frame's own binding goes to the frame; the override's to the form.
  panel2->OnClick(panel2);
  // The panel's binding names FramePanelClick, which the frame publishes, so the count is kept in
  // that frame instance and not in the form.
  EXPECT_EQ(frame2->PanelClicks, 1);
  auto* check2 = dynamic_cast<TCheckBox*>(frame2->FindComponent("CheckBoxInner"));
  ASSERT_NE(check2, nullptr);
  check2->SetChecked(true);
  // Setting the state from code raises the click handler too. Raised is keyed by component name,
  // and the check boxes of both frames share this one.
  EXPECT_EQ(form->Raised["CheckBoxInner"], 1);
  auto* check1 = dynamic_cast<TCheckBox*>(frame1->FindComponent("CheckBoxInner"));
  EXPECT_FALSE(check1->OnClick) << "only the second instance binds its check box";
  EXPECT_TRUE(dynamic_cast<TColorDialog*>(frame1->FindComponent("ColorDialogInner"))->OnClose);

  // References are resolved after reading; the up-down sits beside its edit.
  auto* menu = form->Find<TMainMenu>("MainMenu1");
  EXPECT_EQ(form->Menu(), menu);
  auto* upDown = form->Find<TUpDown>("UpDown1");
  auto* edit = form->Find<TEdit>("Edit1");
  EXPECT_EQ(upDown->Associate(), edit);
  EXPECT_EQ(upDown->Left(), 61);
  EXPECT_EQ(upDown->Top(), 36);
  EXPECT_EQ(upDown->Height(), 20);
  // Min and Max are set before Position, whatever the document's order.
  EXPECT_EQ(upDown->Min(), 5);
  EXPECT_EQ(upDown->Max(), 10);
  EXPECT_EQ(upDown->Position(), 7);
  EXPECT_TRUE(upDown->Wrap());
  EXPECT_EQ(edit->Text(), "7");
  // Indexing the map creates a missing entry with 0, so this holds when the edit has never raised
  // anything.
  EXPECT_EQ(form->Raised["Edit1"], 0) << "setting a property while reading raises nothing";

  auto* timer = form->Find<TTimer>("Timer1");
  EXPECT_FALSE(timer->Enabled());
  EXPECT_EQ(timer->Interval(), 100u);
  auto* action = form->Find<TAction>("Action1");
  EXPECT_EQ(action->ActionList(), form->Find<TActionList>("ActionList1"));
  // Execute both returns true and runs the bound handler, which the count below confirms.
  EXPECT_TRUE(action->Execute());
  EXPECT_EQ(form->Raised["Action1"], 1);
}

TEST(LayoutReader, EveryControlUsesTheFormsFont) {
  auto form = std::make_unique<TTestForm>(nullptr, "TTESTFORM");
  auto* frame = form->Find<TTestFrame>("Frame1");
  auto* check = dynamic_cast<TCheckBox*>(frame->FindComponent("CheckBoxInner"));
  auto* paintBox = form->Find<TPaintBox>("PaintBox1");
  // The font is followed down every route: the form, a control inside a frame, a control directly
  // on the form, and the canvas that control draws with.
  for (TFont* font : {form->Font(), check->Font(), paintBox->Font(), paintBox->Canvas()->Font()}) {
    EXPECT_EQ(font->Name(), "ＭＳ ゴシック");
    EXPECT_EQ(font->Height(), -12);
    EXPECT_EQ(font->Style(), static_cast<TFontStyles>(fsBold));
    EXPECT_EQ(font->Charset(), SHIFTJIS_CHARSET);
  }
  // QFontInfo tells which font Qt really uses, not the one asked for. The components keep the
  // layout's name while the widget draws with another family, so this check needs that family to
  // be available to the test.
  const QFontInfo info(vcl::WidgetOf(*check)->font());
  EXPECT_EQ(info.family(), "BIZ UDGothic");
  EXPECT_TRUE(info.bold());
}

TEST(LayoutReader, RegistryHoldsTheLayersClasses) {
  for (const char* name :
       {"TLabel", "TEdit", "TCheckBox", "TGroupBox", "TPanel", "TPaintBox", "TTimer", "TUpDown", "TMainMenu",
        "TMenuItem", "TColorDialog", "TOpenDialog", "TActionList", "TAction"}) {
    SCOPED_TRACE(name);
    TComponentFactory factory = FindComponentClass(name);
    ASSERT_TRUE(factory);
    // Created without an owner, the component belongs to the unique_ptr and is freed at the end of
    // each pass.
    std::unique_ptr<TComponent> component(factory(nullptr));
    // The lookup gives a test for the class, which is then applied to what the factory made. A
    // name registered with the wrong factory fails here.
    EXPECT_TRUE(FindComponentClassCheck(name)(component.get()));
  }
  // An unknown name gives an empty factory instead of an exception. The reader's own error for
  // this same name is covered by TERRCLASS below.
  EXPECT_FALSE(FindComponentClass("TWidget"));
}

// One faulty layout and what its error must say. For TERRCLASS the message has to contain "Layout
// TERRCLASS", "object Widget1:" and "unknown class TWidget".
struct LayoutError {
  const char* resource;
  const char* object;  // named in the message, or nullptr for the whole document
  const char* cause;   // part of the message
};

class LayoutErrors : public ::testing::TestWithParam<LayoutError> {};

TEST_P(LayoutErrors, ThrowExceptionNamingResourceObjectAndCause) {
  const LayoutError& error = GetParam();
  try {
    // The form's constructor loads the layout, so the exception leaves the constructor and no form
    // is left to clean up.
    TTestForm form(nullptr, error.resource);
    // FAIL returns from the test, so a layout that loads by mistake is reported here and does not
    // reach the catch.
    FAIL() << "the layout was read without an error";
  } catch (const Exception& e) {
    const String message = e.Message();
    EXPECT_NE(message.find(String("Layout ") + error.resource), String::npos) << message;
    // Without this check a null object name would be added to a String, which is undefined.
    if (error.object) {
      // The colon ends the name, so an error about an object called Label10 would not pass for
      // Label1.
      EXPECT_NE(message.find(String("object ") + error.object + ":"), String::npos) << message;
    }
    EXPECT_NE(message.find(error.cause), String::npos) << message;
  }
}

// Each resource name also becomes the name of its test, so it must be unique and hold only
// letters, digits and underscores. The rows with nullptr fail before there is an object to name:
// the resource is missing, is not JSON, or is not an object. An object without a name is reported
// as "?".
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutErrors,
    ::testing::Values(LayoutError{"TERRMISSING", nullptr,
                                  "cannot open the resource :/resources/TERRMISSING.json"},
                      LayoutError{"TERRPARSE", nullptr, "not valid JSON at offset"},
                      LayoutError{"TERRNOTOBJECT", nullptr, "not an object"},
                      LayoutError{"TERRNONAME", "?", "needs a name"},
                      LayoutError{"TERRCLASS", "Widget1", "unknown class TWidget"},
                      LayoutError{"TERRPROPERTY", "Label1", "unknown property Text for class TLabel"},
                      LayoutError{"TERRINTEGER", "Label1", "property Left needs an integer"},
                      LayoutError{"TERRENUM", "Label1", "property Align needs one of"},
                      LayoutError{"TERRCOLOR", "Panel1", "unknown colour clPurplish"},
                      LayoutError{"TERRFONT", "F", "unknown font property Weight"},
                      LayoutError{"TERRHANDLER", "Timer1", "publishes no handler NoSuchHandler"},
                      LayoutError{"TERRHANDLERKIND", "UpDown1", "handler Counted does not fit"},
                      LayoutError{"TERREVENT", "Edit1", "unknown event OnHover for class TEdit"},
                      LayoutError{"TERRREFERENCE", "F", "property Menu: no component NoSuchMenu"},
                      LayoutError{"TERRREFERENCECLASS", "UpDown1", "Timer1 is not a windowed control"},
                      LayoutError{"TERRINHERITED", "Label1", "not inside an inline frame"},
                      LayoutError{"TERRINHERITEDNAME", "NoSuchInner", "has no component of this name"},
                      LayoutError{"TERRDUPLICATE", "Label1", "exists already"},
                      LayoutError{"TERRPLACEMENT", "Label1", "a control must stand inside"},
                      LayoutError{"TERRKEY", "Label1", "unknown entry propertys"},
                      LayoutError{"TERRINLINE", "Label1", "not a frame class"},
                      LayoutError{"TERRROOTCLASS", "F", "not of class TTestFrame"}),
    [](const ::testing::TestParamInfo<LayoutError>& row) { return std::string(row.param.resource); });

}  // namespace
