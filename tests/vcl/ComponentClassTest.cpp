// The records of the layer's component classes: each names its nearest base
// record, and each property's getter reads what its setter wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "LayerTestSupport.h"
#include "vcl/ComponentClass_p.h"

namespace {

// One instance of every class that has a record and can be built alone.
std::vector<std::unique_ptr<TComponent>> OneOfEachClass() {
  std::vector<std::unique_ptr<TComponent>> instances;
  for (vcl::ClassRef record : vcl::LayerClasses())
    if (record().create) instances.emplace_back(record().create(nullptr));
  instances.push_back(std::make_unique<TForm>(nullptr));
  return instances;
}

std::vector<const vcl::ComponentClass*> Chain(const TComponent& component) {
  std::vector<const vcl::ComponentClass*> chain;
  for (const vcl::ComponentClass* c = &vcl::ClassOf(component); c; c = c->Base()) chain.push_back(c);
  return chain;
}

TEST(ComponentClass, EveryRecordThatFitsAnInstanceIsInItsChainOfBases) {
  for (const auto& instance : OneOfEachClass()) {
    const std::vector<const vcl::ComponentClass*> chain = Chain(*instance);
    SCOPED_TRACE(chain.front()->name);
    EXPECT_EQ(chain.back(), &vcl::BaseComponentClass());
    for (const vcl::ComponentClass* c : chain) EXPECT_TRUE(c->isA(instance.get())) << c->name;
    for (vcl::ClassRef record : vcl::LayerClasses()) {
      if (record().isA(instance.get())) {
        EXPECT_NE(std::find(chain.begin(), chain.end(), &record()), chain.end())
            << record().name << " fits, but is not a base in the chain";
      }
    }
  }
  TLabel label(nullptr);
  EXPECT_EQ(vcl::ClassOf(label).name, "TLabel");
  TEdit edit(nullptr);
  EXPECT_EQ(vcl::ClassOf(edit).Base()->name, "TWinControl");
}

// A value other than the current one, of the property's kind.
vcl::PropertyValue OtherValue(const vcl::PropertyRecord& property, const vcl::PropertyValue& current) {
  switch (property.kind) {
    case vcl::PropertyKind::Int:
    case vcl::PropertyKind::Count:
      return std::get<int>(current) + 7;
    case vcl::PropertyKind::Bool:
      return !std::get<bool>(current);
    case vcl::PropertyKind::Text:
      return String("Sample");
    case vcl::PropertyKind::Color:
      return std::get<int>(current) == clRed ? clLime : clRed;
    case vcl::PropertyKind::Enum:
      return std::get<int>(current) == property.names->back().second ? property.names->front().second
                                                                     : property.names->back().second;
    case vcl::PropertyKind::Font: {
      TFont font;
      font.SetName("Sample");
      font.SetHeight(-20);
      return font;
    }
    case vcl::PropertyKind::Reference:
      break;
  }
  return current;
}

TEST(ComponentClass, EveryPropertyReadsBackWhatItsSetterWrote) {
  for (const auto& instance : OneOfEachClass()) {
    for (const vcl::ComponentClass* c : Chain(*instance)) {
      for (const vcl::PropertyRecord& property : c->properties) {
        if (property.kind == vcl::PropertyKind::Reference) continue;  // the layout reader's tests
        SCOPED_TRACE(vcl::ClassOf(*instance).name + "." + property.name);
        const vcl::PropertyValue wanted = OtherValue(property, property.get(*instance));
        property.set(*instance, wanted);
        const vcl::PropertyValue got = property.get(*instance);
        ASSERT_EQ(got.index(), wanted.index());
        if (const auto* font = std::get_if<TFont>(&got)) {
          EXPECT_EQ(font->Name(), "Sample");
          EXPECT_EQ(font->Height(), -20);
        } else if (const auto* number = std::get_if<int>(&got)) {
          EXPECT_EQ(*number, std::get<int>(wanted));
        } else if (const auto* flag = std::get_if<bool>(&got)) {
          EXPECT_EQ(*flag, std::get<bool>(wanted));
        } else {
          EXPECT_EQ(std::get<String>(got), std::get<String>(wanted));
        }
      }
    }
  }
}

}  // namespace
