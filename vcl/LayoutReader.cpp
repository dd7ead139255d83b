// The reader of stored layouts (vcl/Layout.md): JSON through Qt's parser,
// components created through the class registry, properties and events set
// through the records of their classes (vcl/ComponentClass_p.h). Every open, parse, class,
// property, value, reference and handler is checked; a failure throws an
// Exception that names the resource and the object.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "vcl/ComponentClass_p.h"
#include "vcl/Forms.h"
#include "vcl/Layout_p.h"
#include "vcl/Qt_p.h"

namespace vcl {
namespace {

// A reference to another component, resolved once the document is read.
struct PendingReference {
  TComponent* component;
  // Kept for the message: by the time the reference is resolved, object_ has moved on to other
  // objects.
  String objectName;
  // Points into the class record's own list of properties, so that list must not change while a
  // document is being read.
  const PropertyRecord* property;
  String target;
};

// Walks one document depth first: a new entry is created, named, placed, given its properties and
// events, and only then are its children read. object_, class_ and property_ say where the reading
// stands and feed the messages, so a step that moves to another object sets them before anything
// about that object can fail. A Reader serves a single document, as pending_ is not emptied after
// use.
class Reader {
 public:
  Reader(TScrollingWinControl& root, String resource) : root_(root), resource_(std::move(resource)) {}

  void Read() {
    // The leading ":" selects Qt's resources built into the program: the resource Main is read
    // from ":/resources/Main.json".
    const QString path = ":/resources/" + ToQString(resource_) + ".json";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      throw Exception("Layout " + resource_ + ": cannot open the resource " + FromQString(path));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
      throw Exception("Layout " + resource_ + ": not valid JSON at offset " + std::to_string(error.offset) +
                      ": " + FromQString(error.errorString()));
    if (!document.isObject()) throw Exception("Layout " + resource_ + ": the document is not an object");
    ReadRoot(document.object());
    // Runs last because a reference may name a component that stands further down in the document.
    ResolveReferences();
  }

 private:
  // ---- values ----
  [[noreturn]] void Fail(const String& what) const {
    // object_ is still empty until the root's name has been read; such failures show "?" as the
    // object.
    throw Exception("Layout " + resource_ + ", object " + (object_.empty() ? String("?") : object_) + ": " +
                    what);
  }

  int Int(const QJsonValue& value) const {
    const double number = value.toDouble();
    if (!value.isDouble() || number != std::floor(number) || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
      Fail("property " + property_ + " needs an integer");
    return static_cast<int>(number);
  }
  int NonNegative(const QJsonValue& value) const {
    const int number = Int(value);
    if (number < 0) Fail("property " + property_ + " cannot be negative");
    return number;
  }
  bool Bool(const QJsonValue& value) const {
    if (!value.isBool()) Fail("property " + property_ + " needs true or false");
    return value.toBool();
  }
  String Text(const QJsonValue& value) const {
    if (!value.isString()) Fail("property " + property_ + " needs a text");
    return FromQString(value.toString());
  }
  TColor Color(const QJsonValue& value) const {
    // A text must be one of the known colour names; it is not parsed as a number.
    if (value.isString()) return Enum(value, ColorNames(), "unknown colour ");
    const double number = value.toDouble();
    // The range joins the signed and the unsigned 32-bit values, so a system colour may be written
    // either way: 4278190085 and -16777211 both become 0xFF000005, which is clWindow.
    if (!value.isDouble() || number != std::floor(number) ||
        number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::uint32_t>::max())
      Fail("property " + property_ + " needs a colour name or number");
    // Goes through long long because converting a negative double straight to an unsigned type is
    // undefined; from there the value wraps modulo 2^32 and keeps its bit pattern.
    return static_cast<TColor>(static_cast<std::uint32_t>(static_cast<long long>(number)));
  }
  // The value of a name; an unknown name fails with unknownPrefix and the
  // name, anything else with the list of names.
  int Enum(const QJsonValue& value, const EnumNames& names, const char* unknownPrefix = nullptr) const {
    if (value.isString()) {
      const String name = FromQString(value.toString());
      for (const auto& [known, number] : names)
        if (known == name) return number;
      if (unknownPrefix) Fail("property " + property_ + ": " + unknownPrefix + name);
    }
    // Reached by a value that is not a text, or by an unknown name when no prefix was given. Fail
    // does not return, so the function needs no value here.
    String known;
    for (const auto& [name, unused] : names) known += (known.empty() ? "" : ", ") + name;
    Fail("property " + property_ + " needs one of " + known);
  }
  TFont Font(const QJsonValue& value, const TFont& current) {
    if (!value.isObject()) Fail("property " + property_ + " needs an object");
    // Starts from the component's present font, so entries that the document leaves out keep their
    // values.
    TFont font = current;
    const QJsonObject object = value.toObject();
    const String outer = property_;
    for (auto it = object.begin(); it != object.end(); ++it) {
      const String key = FromQString(it.key());
      // Messages name the inner entry while it is read, such as "Font.Height" for a property
      // called Font; the outer name is put back after the loop.
      property_ = outer + "." + key;
      if (key == "Name") {
        font.SetName(Text(*it));
      } else if (key == "Height") {
        font.SetHeight(Int(*it));
      } else if (key == "Size") {
        // Turns points into pixels at 96 per inch, 72 points to the inch; adding 36, half of 72,
        // rounds a positive size to the nearest pixel. Size 9 gives -(864 + 36) / 72 = -12, and
        // size 10 gives -(960 + 36) / 72 = -13. The minus sign makes it a character height rather
        // than a cell height.
        font.SetHeight(-(Int(*it) * 96 + 36) / 72);
      } else if (key == "Color") {
        font.SetColor(Color(*it));
      } else if (key == "Charset") {
        font.SetCharset(it->isString() ? Enum(*it, CharsetNames()) : Int(*it));
      } else if (key == "Style") {
        if (!it->isArray()) Fail("property " + property_ + " needs a list of styles");
        // The list replaces the whole set of styles: an empty list clears it, bold with italic
        // gives 1 | 2 = 3, and a style named twice changes nothing.
        TFontStyles styles = 0;
        for (const QJsonValue& style : it->toArray())
          styles |= static_cast<TFontStyles>(Enum(style, FontStyleNames()));
        font.SetStyle(styles);
      } else {
        Fail("unknown font property " + key);
      }
    }
    property_ = outer;
    return font;
  }

  // Sets one property from its layout value; a reference waits for the end.
  void Apply(const PropertyRecord& property, TComponent* component, const QJsonValue& value) {
    // The kind decides both how the JSON value is checked and which type is handed to set, so the
    // kind in a record must agree with the type its setter takes.
    switch (property.kind) {
      case PropertyKind::Int:
        return property.set(*component, Int(value));
      case PropertyKind::Count:
        return property.set(*component, NonNegative(value));
      case PropertyKind::Bool:
        return property.set(*component, Bool(value));
      case PropertyKind::Text:
        return property.set(*component, Text(value));
      case PropertyKind::Color:
        return property.set(*component, static_cast<int>(Color(value)));
      case PropertyKind::Enum:
        return property.set(*component, Enum(value, *property.names));
      case PropertyKind::Font:
        // Reads the present font first, since Font changes just the entries that the document
        // gives.
        return property.set(*component, Font(value, std::get<TFont>(property.get(*component))));
      case PropertyKind::Reference:
        // Only the shape of the value is checked now; whether the target exists and has the right
        // class is checked in ResolveReferences.
        pending_.push_back(PendingReference{component, object_, &property, Text(value)});
        return;
    }
  }

  // ---- the document ----
  // The component of a document entry, with the frame whose inner
  // components its "inherited" children name (nullptr outside a frame).
  void ReadRoot(const QJsonObject& object) {
    CheckKeys(object);
    object_ = RequiredText(object, "name");
    const String className = RequiredText(object, "class");
    // The class is compared only when the registry knows it. A root of an unregistered class
    // passes, and class_ then carries the document's name for it into the messages.
    if (TComponentClassCheck isA = FindComponentClassCheck(className); isA && !isA(&root_))
      Fail("the root is not of class " + className);
    if (object.contains("inline") || object.contains("inherited"))
      Fail("the root cannot be inline or inherited");
    root_.SetName(object_);
    class_ = className;
    // There is no surrounding frame at the top, so a child marked "inherited" fails unless an
    // inline frame stands between it and the root.
    ReadBody(object, &root_, nullptr);
  }

  void ReadChildren(const QJsonObject& object, TComponent* enclosing, TFrame* frame) {
    if (!object.contains("children")) return;
    if (!object["children"].isArray()) Fail("children must be a list");
    const String enclosingName = object_;
    for (const QJsonValue& value : object["children"].toArray()) {
      // The previous child left its own name in object_; without this a malformed entry would be
      // blamed on its sibling instead of on the parent.
      object_ = enclosingName;
      if (!value.isObject()) Fail("a child is not an object");
      ReadChild(value.toObject(), enclosing, frame);
    }
    object_ = enclosingName;
  }

  void ReadChild(const QJsonObject& object, TComponent* enclosing, TFrame* frame) {
    CheckKeys(object);
    object_ = RequiredText(object, "name");
    // An inherited entry changes a component that the frame already made, while any other entry
    // creates a new one. The two paths share only the reading of the body.
    const bool inherited = Flag(object, "inherited");
    const bool isInline = Flag(object, "inline");
    if (inherited) {
      if (isInline) Fail("an inherited object cannot be inline as well");
      if (!frame) Fail("inherited, but not inside an inline frame");
      // The search is made in the frame and not in the root, so two frames of the same class may
      // hold components of equal names.
      TComponent* component = frame->FindComponent(object_);
      if (!component) Fail("the frame " + frame->Name() + " has no component of this name");
      if (object.contains("class")) {
        const String className = RequiredText(object, "class");
        TComponentClassCheck isA = FindComponentClassCheck(className);
        if (!isA) Fail("unknown class " + className);
        if (!isA(component)) Fail("the frame's component is not of class " + className);
      }
      // An inherited entry cannot move a control: the document must show it under the parent it
      // already has. Components that are not controls, such as menu items, have no such parent and
      // skip the test.
      if (auto* control = dynamic_cast<TControl*>(component); control && control->Parent() != enclosing)
        Fail("the frame's component is not placed in " + (enclosing ? enclosing->Name() : String("?")));
      // The class is optional here. Leaving class_ empty makes ClassName fall back to the
      // component's registered class, instead of naming the class of the object read before.
      class_ = object.contains("class") ? RequiredText(object, "class") : String();
      ReadBody(object, component, frame);
      return;
    }

    const String className = RequiredText(object, "class");
    TComponentFactory factory = FindComponentClass(className);
    if (!factory) Fail("unknown class " + className);
    // References and later duplicates are looked up by name in the root, so a name must be unique
    // there. The test comes before the creation, as the new component would otherwise be in the
    // way.
    if (root_.FindComponent(object_)) Fail("a component of this name exists already");
    TComponent* component = nullptr;
    const String name = object_;
    try {
      // The root is passed as the owner however deep the entry stands; the place in the document
      // matters only to Attach.
      component = factory(&root_);
    } catch (const Exception& e) {
      // Puts this layout and object in front of the inner message, so a failure inside a
      // constructor can be traced to the entry that asked for it.
      Fail("creating " + className + " failed: " + e.Message());
    }
    object_ = name;
    if (!component) Fail("class " + className + " created nothing");
    component->SetName(object_);
    TFrame* innerFrame = frame;
    if (isInline) {
      // From here down, "inherited" refers to this frame. An entry without "inline" hands on the
      // frame it was given.
      innerFrame = dynamic_cast<TFrame*>(component);
      if (!innerFrame) Fail("inline, but " + className + " is not a frame class");
    }
    // Comes before ReadBody, so the component already stands in its place when its children are
    // read and attached to it.
    Attach(component, enclosing);
    // The widget carries the component's name, so that accessibility tools
    // and a look into the running program can tell the controls apart.
    if (auto* control = dynamic_cast<TControl*>(component); control && vcl::WidgetOf(*control))
      vcl::WidgetOf(*control)->setObjectName(vcl::ToQString(object_));
    class_ = className;
    ReadBody(object, component, innerFrame);
  }

  // Puts a new component where the document places it: the first class of
  // its chain that has a rule of placement decides.
  void Attach(TComponent* component, TComponent* enclosing) {
    for (const ComponentClass* layerClass = &ClassOf(*component); layerClass; layerClass = layerClass->Base())
      if (layerClass->place) {
        // The search ends at this rule even when it refuses: a base class's rule is not tried
        // instead. A component whose chain has no rule is left unplaced without a failure.
        if (!layerClass->place(*component, enclosing)) Fail(layerClass->placementRule);
        return;
      }
  }

  void ReadBody(const QJsonObject& object, TComponent* component, TFrame* frame) {
    ApplyProperties(object, component);
    BindEvents(object, component);
    ReadChildren(object, component, frame);
  }

  // The classes of a component, most derived first.
  static std::vector<const ComponentClass*> Chain(const TComponent& component) {
    // FindIn walks this order forwards, so a derived class's entry hides a base entry of the same
    // name; ApplyProperties walks it backwards to set base properties first.
    std::vector<const ComponentClass*> chain;
    for (const ComponentClass* layerClass = &ClassOf(component); layerClass; layerClass = layerClass->Base())
      chain.push_back(layerClass);
    return chain;
  }

  void ApplyProperties(const QJsonObject& object, TComponent* component) {
    if (!object.contains("properties")) return;
    if (!object["properties"].isObject()) Fail("properties must be an object");
    const QJsonObject properties = object["properties"].toObject();
    // Each name belongs to the most derived class that has it; the base
    // classes' properties are applied first (Width before ClientWidth,
    // Min and Max before Position), whatever the order in the document.
    const std::vector<const ComponentClass*> chain = Chain(*component);
    // All names are looked up before any property is set, so an unknown name fails while the
    // component is still untouched by this entry.
    std::vector<std::pair<const PropertyRecord*, QJsonValue>> found;
    for (auto it = properties.begin(); it != properties.end(); ++it) {
      const String key = FromQString(it.key());
      const PropertyRecord* property = FindIn(chain, &ComponentClass::properties, key);
      if (!property) Fail("unknown property " + key + " for class " + ClassName(*component));
      found.emplace_back(property, *it);
    }
    // Within one class the order of its record decides. Records are compared by address, not by
    // name, so a base property hidden by a derived one is passed over and the value is set once,
    // at the derived class's turn.
    for (auto layerClass = chain.rbegin(); layerClass != chain.rend(); ++layerClass)
      for (const PropertyRecord& property : (*layerClass)->properties)
        for (const auto& [record, value] : found)
          if (record == &property) {
            property_ = property.name;
            Apply(property, component, value);
          }
    property_.clear();
  }

  void BindEvents(const QJsonObject& object, TComponent* component) {
    if (!object.contains("events")) return;
    if (!object["events"].isObject()) Fail("events must be an object");
    const QJsonObject events = object["events"].toObject();
    const std::vector<const ComponentClass*> chain = Chain(*component);
    for (auto it = events.begin(); it != events.end(); ++it) {
      const String name = FromQString(it.key());
      const EventRecord* event = FindIn(chain, &ComponentClass::events, name);
      if (!event) Fail("unknown event " + name + " for class " + ClassName(*component));
      if (!it->isString()) Fail("event " + name + " needs the name of a handler");
      const String handlerName = FromQString(it->toString());
      // Handlers are looked up in the root even for components inside a frame. bind then refuses a
      // handler that does not fit the event.
      const THandler* handler = root_.FindHandler(handlerName);
      if (!handler) Fail("event " + name + ": " + root_.Name() + " publishes no handler " + handlerName);
      if (!event->bind(*component, *handler))
        Fail("event " + name + ": handler " + handlerName + " does not fit it");
    }
  }

  // The entry of that name in the most derived class that has one.
  template <class Entry>
  static const Entry* FindIn(const std::vector<const ComponentClass*>& chain,
                             std::vector<Entry> ComponentClass::*entries, const String& name) {
    // The pointer to member chooses the list to search, which lets properties and events share
    // this lookup.
    for (const ComponentClass* layerClass : chain)
      for (const Entry& entry : layerClass->*entries)
        if (entry.name == name) return &entry;
    return nullptr;
  }

  void ResolveReferences() {
    for (const PendingReference& reference : pending_) {
      // Puts back the object that held the reference, so that a failure names it and not the last
      // object read.
      object_ = reference.objectName;
      const PropertyRecord& property = *reference.property;
      TComponent* target = root_.FindComponent(reference.target);
      if (!target) Fail("property " + property.name + ": no component " + reference.target);
      // The class is tested before the setter receives the target, because FindComponent returns
      // just a TComponent.
      if (!property.target().isA(target))
        Fail("property " + property.name + ": " + reference.target + " is not a " +
             property.targetDescription);
      property.set(*reference.component, target);
    }
  }

  // The object's class as the document names it, else the nearest known.
  String ClassName(const TComponent& component) const {
    return class_.empty() ? ClassOf(component).name : class_;
  }

  void CheckKeys(const QJsonObject& object) {
    static const char* const kKeys[] = {"name",     "class",  "properties", "events",
                                        "children", "inline", "inherited"};
    // A misspelt entry, say "propertys", would otherwise be skipped in silence and its contents
    // lost.
    for (auto it = object.begin(); it != object.end(); ++it)
      if (std::find(std::begin(kKeys), std::end(kKeys), it.key()) == std::end(kKeys)) {
        // This check runs before the name is read, so the name is fetched here if it can be;
        // otherwise the message shows the enclosing object.
        if (object.contains("name") && object["name"].isString())
          object_ = FromQString(object["name"].toString());
        Fail("unknown entry " + FromQString(it.key()));
      }
  }

  String RequiredText(const QJsonObject& object, const char* key) {
    const QJsonValue value = object[key];
    // A missing entry reads as an undefined value, which is not a string, so missing, wrongly
    // typed and empty texts share one message.
    if (!value.isString() || value.toString().isEmpty())
      Fail(String("needs a ") + key + " as a non-empty text");
    return FromQString(value.toString());
  }

  bool Flag(const QJsonObject& object, const char* key) const {
    if (!object.contains(key)) return false;
    if (!object[key].isBool()) Fail(String(key) + " needs true or false");
    return object[key].toBool();
  }

  TScrollingWinControl& root_;
  String resource_;
  // Name of the object being read; Fail puts it into its messages.
  String object_;
  String class_;  // of the object being read, when the document names it
  String property_;
  std::vector<PendingReference> pending_;
};

}  // namespace

void ReadLayout(TScrollingWinControl& root, const String& resourceName) {
  // The depth is shared by all readings, so every way out must lower it again. Left raised after a
  // failure, it would make later layouts skip their alignment.
  BeginLayoutReading();
  try {
    Reader(root, resourceName).Read();
  } catch (...) {
    EndLayoutReading();
    throw;
  }
  EndLayoutReading();
  // A layout read while another is being read, for instance by a frame's constructor, finds the
  // depth still at 1 here and leaves the alignment to the outer call, whose AlignTree starts at
  // its own root.
  if (!ReadingLayout()) AlignTree(&root);
}

}  // namespace vcl
