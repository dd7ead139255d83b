// The records of the layer's component classes: each names its nearest base
// record, and each property's getter reads what its setter wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "LayerTestSupport.h"
#include "vcl/ComponentClass_p.h"

namespace {

// One instance of every class that has a record and can be built alone.
std::vector<std::unique_ptr<TComponent>> OneOfEachClass() {
  // Each entry of LayerClasses() is a function returning a record. A record whose create is null
  // is skipped, since its class cannot be built alone. The rest are built with a null owner, so
  // the unique_ptr is what deletes them.
  std::vector<std::unique_ptr<TComponent>> instances;
  for (vcl::ClassRef record : vcl::LayerClasses())
    if (record().create) instances.emplace_back(record().create(nullptr));
  // TForm is added by hand, so the tests cover it without relying on a create function in its
  // record.
  instances.push_back(std::make_unique<TForm>(nullptr));
  return instances;
}

// Starts at the component's own record and follows Base() until it is null, so front() is the most
// derived record and back() the root. The result holds at least one record, which the callers
// count on.
std::vector<const vcl::ComponentClass*> Chain(const TComponent& component) {
  std::vector<const vcl::ComponentClass*> chain;
  for (const vcl::ComponentClass* c = &vcl::ClassOf(component); c; c = c->Base()) chain.push_back(c);
  return chain;
}

// Checks both directions: each record in the chain accepts the instance, and each listed record
// that accepts it is in the chain. The second catches a record that names too distant a base: if
// TEdit's skipped TWinControl, that record would still fit a TEdit but be absent from its chain.
TEST(ComponentClass, EveryRecordThatFitsAnInstanceIsInItsChainOfBases) {
  for (const auto& instance : OneOfEachClass()) {
    const std::vector<const vcl::ComponentClass*> chain = Chain(*instance);
    SCOPED_TRACE(chain.front()->name);
    EXPECT_EQ(chain.back(), &vcl::BaseComponentClass());
    for (const vcl::ComponentClass* c : chain) EXPECT_TRUE(c->isA(instance.get())) << c->name;
    for (vcl::ClassRef record : vcl::LayerClasses()) {
      if (record().isA(instance.get())) {
        // Records are compared by address, so a record function has to return the same object on
        // every call.
        EXPECT_NE(std::find(chain.begin(), chain.end(), &record()), chain.end())
            << record().name << " fits, but is not a base in the chain";
      }
    }
  }
  // Two fixed answers that do not depend on which records the list holds.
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
      // Takes the last named value, or the first if the last is current: with values 0, 1, 2 a
      // current 0 gives 2 and a current 2 gives 0. The list needs two different values for the
      // result to differ.
      return std::get<int>(current) == property.names->back().second ? property.names->front().second
                                                                     : property.names->back().second;
    case vcl::PropertyKind::Font: {
      TFont font;
      font.SetName("Sample");
      font.SetHeight(-20);
      return font;
    }
    // A reference has no made-up value to offer, so the current one is returned; the test below
    // skips this kind before asking.
    case vcl::PropertyKind::Reference:
      break;
  }
  return current;
}

// Walks the whole chain, so inherited properties are also tried on instances of the derived
// classes, where a setter may act differently.
TEST(ComponentClass, EveryPropertyReadsBackWhatItsSetterWrote) {
  for (const auto& instance : OneOfEachClass()) {
    for (const vcl::ComponentClass* c : Chain(*instance)) {
      for (const vcl::PropertyRecord& property : c->properties) {
        if (property.kind == vcl::PropertyKind::Reference) continue;  // the layout reader's tests
        SCOPED_TRACE(vcl::ClassOf(*instance).name + "." + property.name);
        // The current value is read first because a setter given the value already held would
        // prove nothing.
        const vcl::PropertyValue wanted = OtherValue(property, property.get(*instance));
        property.set(*instance, wanted);
        const vcl::PropertyValue got = property.get(*instance);
        // Fatal on purpose: the std::get calls below would throw if the two values held different
        // alternatives.
        ASSERT_EQ(got.index(), wanted.index());
        if (const auto* font = std::get_if<TFont>(&got)) {
          // Only the two font attributes that OtherValue sets are compared.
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

// The names in backquotes of a cell of the table, those in parentheses
// (remarks on a name) apart.
struct CellNames {
  std::vector<String> names, remarks;
};
// Reads a cell from left to right, tracking the parenthesis depth. For example, "`A`, `B` (not
// `C`)" gives the names A and B and the remark C.
CellNames NamesOf(const String& cell) {
  CellNames found;
  int depth = 0;
  for (size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] == '(') ++depth;
    if (cell[i] == ')') --depth;
    if (cell[i] != '`') continue;
    const size_t end = cell.find('`', i + 1);
    (depth > 0 ? found.remarks : found.names).push_back(cell.substr(i + 1, end - i - 1));
    // Continues after the closing backquote, which would otherwise be taken for the opening of
    // another name.
    i = end;
  }
  return found;
}

// vcl/Layout.md's table of what the reader knows says, for every class whose
// record has properties or events of its own, those names in the order the
// record applies them; every row names a record; the windowed controls' row
// names the controls that are not windowed.
TEST(ComponentClass, TheLayoutFormatsTableIsTheRecordsOwn) {
  std::ifstream file(SIGMETRA_SOURCE_DIR "/vcl/Layout.md");
  ASSERT_TRUE(file) << "vcl/Layout.md";
  struct Row {
    CellNames classCell, properties, events;
  };
  std::map<String, Row> rows;
  String line;
  while (std::getline(file, line)) {
    // Only lines that start with a bar and a backquoted name count as rows, which leaves out
    // headings, separators and prose.
    if (line.rfind("| `", 0) != 0) continue;
    std::vector<String> cells;
    // Dropping the leading bar makes the class cell cells[0]; otherwise an empty cell would come
    // first.
    std::stringstream stream(line.substr(1));
    String cell;
    while (std::getline(stream, cell, '|')) cells.push_back(cell);
    ASSERT_GE(cells.size(), 3u) << line;
    Row row{NamesOf(cells[0]), NamesOf(cells[1]), NamesOf(cells[2])};
    ASSERT_FALSE(row.classCell.names.empty()) << line;
    // Rows are keyed by the first name in the class cell, and emplace refuses a second row with
    // the same key.
    EXPECT_TRUE(rows.emplace(row.classCell.names.front(), row).second) << "two rows for " << line;
  }
  // Gathered in LayerClasses() order, and the remarks are compared as a vector, so the table must
  // list these controls in that order too.
  std::vector<String> notWindowed;
  for (const auto& instance : OneOfEachClass())
    if (vcl::ControlClass().isA(instance.get()) && !vcl::WinControlClass().isA(instance.get()))
      notWindowed.push_back(vcl::ClassOf(*instance).name);
  for (vcl::ClassRef reference : vcl::LayerClasses()) {
    const vcl::ComponentClass& record = reference();
    SCOPED_TRACE(record.name);
    std::vector<String> properties, events;
    for (const vcl::PropertyRecord& property : record.properties) properties.push_back(property.name);
    for (const vcl::EventRecord& event : record.events) events.push_back(event.name);
    const auto row = rows.find(record.name);
    if (row == rows.end()) {
      EXPECT_TRUE(properties.empty() && events.empty()) << "has no row in vcl/Layout.md";
      continue;
    }
    EXPECT_EQ(row->second.properties.names, properties);
    EXPECT_EQ(row->second.events.names, events);
    if (&record == &vcl::WinControlClass()) {
      EXPECT_EQ(row->second.classCell.remarks, notWindowed);
    }
    // Matched rows are removed, so whatever is left after the loop names no record.
    rows.erase(row);
  }
  for (const auto& [name, row] : rows)
    ADD_FAILURE() << "vcl/Layout.md has a row for " << name << ", no record";
}

}  // namespace
