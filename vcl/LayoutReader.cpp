// The reader of stored layouts (vcl/Layout.md): JSON through Qt's parser,
// components created through the class registry, properties and events set
// through tables registered once per class. Every open, parse, class,
// property, value, reference and handler is checked; a failure throws an
// Exception that names the resource and the object.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Layout_p.h"
#include "vcl/Menus.h"
#include "vcl/Qt_p.h"
#include "vcl/StdCtrls.h"

namespace vcl {
namespace {

class Reader;
using PropertySetter = std::function<void(TComponent*, const QJsonValue&, Reader&)>;
// Binds a handler to an event; false when the handler has the wrong kind.
using EventBinder = std::function<bool(TComponent*, const TScrollingWinControl::THandler&)>;

// The properties and events of one class, in the order they are applied.
struct ClassTable {
  String className;
  std::function<bool(const TComponent*)> isA;
  std::vector<std::pair<String, PropertySetter>> properties;
  std::vector<std::pair<String, EventBinder>> events;
};

template <class T>
ClassTable Table(const String& name) {
  return ClassTable{name, [](const TComponent* c) { return dynamic_cast<const T*>(c) != nullptr; }, {}, {}};
}

// Binds a handler of the event's own kind (a notify event, a mouse event ...).
template <class T, class Event>
EventBinder Notify(Event T::*event) {
  return [event](TComponent* component, const TScrollingWinControl::THandler& handler) {
    const auto* fitting = std::get_if<Event>(&handler);
    if (!fitting) return false;
    static_cast<T*>(component)->*event = *fitting;
    return true;
  };
}

const std::vector<ClassTable>& ClassTables();

const std::map<String, TColor>& ColorNames() {
  static const std::map<String, TColor> names = {{"clBlack", clBlack},
                                                 {"clMaroon", clMaroon},
                                                 {"clGreen", clGreen},
                                                 {"clNavy", clNavy},
                                                 {"clGray", clGray},
                                                 {"clSilver", clSilver},
                                                 {"clRed", clRed},
                                                 {"clLime", clLime},
                                                 {"clYellow", clYellow},
                                                 {"clBlue", clBlue},
                                                 {"clFuchsia", clFuchsia},
                                                 {"clAqua", clAqua},
                                                 {"clWhite", clWhite},
                                                 {"clWindowText", clWindowText},
                                                 {"clBtnFace", clBtnFace},
                                                 {"clWindow", clSystemColor | 5},
                                                 {"clBtnShadow", clSystemColor | 16},
                                                 {"clBtnHighlight", clSystemColor | 20},
                                                 {"clHighlight", clSystemColor | 13},
                                                 {"clHighlightText", clSystemColor | 14},
                                                 {"clBtnText", clSystemColor | 18}};
  return names;
}

// A reference to another component, resolved once the document is read.
struct PendingReference {
  TComponent* component;
  String objectName;
  String property;
  String target;
  std::function<bool(TComponent* component, TComponent* target)> apply;  // false: wrong class
  String expected;
};

class Reader {
 public:
  Reader(TScrollingWinControl& root, String resource) : root_(root), resource_(std::move(resource)) {}

  void Read() {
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
    ResolveReferences();
  }

  // ---- values ----
  [[noreturn]] void Fail(const String& what) const {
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
    if (value.isString()) {
      auto found = ColorNames().find(FromQString(value.toString()));
      if (found == ColorNames().end())
        Fail("property " + property_ + ": unknown colour " + FromQString(value.toString()));
      return found->second;
    }
    const double number = value.toDouble();
    if (!value.isDouble() || number != std::floor(number) ||
        number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::uint32_t>::max())
      Fail("property " + property_ + " needs a colour name or number");
    return static_cast<TColor>(static_cast<std::uint32_t>(static_cast<long long>(number)));
  }
  template <class E>
  E Enum(const QJsonValue& value, const std::map<String, E>& names) const {
    if (value.isString()) {
      auto found = names.find(FromQString(value.toString()));
      if (found != names.end()) return found->second;
    }
    String known;
    for (const auto& [name, unused] : names) known += (known.empty() ? "" : ", ") + name;
    Fail("property " + property_ + " needs one of " + known);
  }
  TFont Font(const QJsonValue& value, const TFont& current) {
    if (!value.isObject()) Fail("property " + property_ + " needs an object");
    TFont font = current;
    const QJsonObject object = value.toObject();
    const String outer = property_;
    for (auto it = object.begin(); it != object.end(); ++it) {
      const String key = FromQString(it.key());
      property_ = outer + "." + key;
      if (key == "Name") {
        font.SetName(Text(*it));
      } else if (key == "Height") {
        font.SetHeight(Int(*it));
      } else if (key == "Size") {
        font.SetHeight(-(Int(*it) * 96 + 36) / 72);
      } else if (key == "Color") {
        font.SetColor(Color(*it));
      } else if (key == "Charset") {
        font.SetCharset(it->isString() ? Enum<TFontCharset>(*it, {{"DEFAULT_CHARSET", DEFAULT_CHARSET},
                                                                  {"ANSI_CHARSET", 0},
                                                                  {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET}})
                                       : Int(*it));
      } else if (key == "Style") {
        if (!it->isArray()) Fail("property " + property_ + " needs a list of styles");
        TFontStyles styles = 0;
        for (const QJsonValue& style : it->toArray())
          styles |= Enum<TFontStyle>(style, {{"fsBold", fsBold},
                                             {"fsItalic", fsItalic},
                                             {"fsUnderline", fsUnderline},
                                             {"fsStrikeOut", fsStrikeOut}});
        font.SetStyle(styles);
      } else {
        Fail("unknown font property " + key);
      }
    }
    property_ = outer;
    return font;
  }
  template <class T>
  void Reference(TComponent* component, const QJsonValue& value, std::function<void(TComponent*, T*)> apply,
                 const String& expected) {
    pending_.push_back(PendingReference{component, object_, property_, Text(value),
                                        [apply](TComponent* c, TComponent* target) {
                                          T* typed = dynamic_cast<T*>(target);
                                          if (!typed) return false;
                                          apply(c, typed);
                                          return true;
                                        },
                                        expected});
  }

 private:
  // The component of a document entry, with the frame whose inner
  // components its "inherited" children name (nullptr outside a frame).
  void ReadRoot(const QJsonObject& object) {
    CheckKeys(object);
    object_ = RequiredText(object, "name");
    const String className = RequiredText(object, "class");
    if (TComponentClassCheck isA = FindComponentClassCheck(className); isA && !isA(&root_))
      Fail("the root is not of class " + className);
    if (object.contains("inline") || object.contains("inherited"))
      Fail("the root cannot be inline or inherited");
    root_.SetName(object_);
    class_ = className;
    ReadBody(object, &root_, nullptr);
  }

  void ReadChildren(const QJsonObject& object, TComponent* enclosing, TFrame* frame) {
    if (!object.contains("children")) return;
    if (!object["children"].isArray()) Fail("children must be a list");
    const String enclosingName = object_;
    for (const QJsonValue& value : object["children"].toArray()) {
      object_ = enclosingName;
      if (!value.isObject()) Fail("a child is not an object");
      ReadChild(value.toObject(), enclosing, frame);
    }
    object_ = enclosingName;
  }

  void ReadChild(const QJsonObject& object, TComponent* enclosing, TFrame* frame) {
    CheckKeys(object);
    object_ = RequiredText(object, "name");
    const bool inherited = Flag(object, "inherited");
    const bool isInline = Flag(object, "inline");
    if (inherited) {
      if (isInline) Fail("an inherited object cannot be inline as well");
      if (!frame) Fail("inherited, but not inside an inline frame");
      TComponent* component = frame->FindComponent(object_);
      if (!component) Fail("the frame " + frame->Name() + " has no component of this name");
      if (object.contains("class")) {
        const String className = RequiredText(object, "class");
        TComponentClassCheck isA = FindComponentClassCheck(className);
        if (!isA) Fail("unknown class " + className);
        if (!isA(component)) Fail("the frame's component is not of class " + className);
      }
      if (auto* control = dynamic_cast<TControl*>(component); control && control->Parent() != enclosing)
        Fail("the frame's component is not placed in " + (enclosing ? enclosing->Name() : String("?")));
      class_ = object.contains("class") ? RequiredText(object, "class") : String();
      ReadBody(object, component, frame);
      return;
    }

    const String className = RequiredText(object, "class");
    TComponentFactory factory = FindComponentClass(className);
    if (!factory) Fail("unknown class " + className);
    if (root_.FindComponent(object_)) Fail("a component of this name exists already");
    TComponent* component = nullptr;
    const String name = object_;
    try {
      component = factory(&root_);
    } catch (const Exception& e) {
      Fail("creating " + className + " failed: " + e.Message());
    }
    object_ = name;
    if (!component) Fail("class " + className + " created nothing");
    component->SetName(object_);
    TFrame* innerFrame = frame;
    if (isInline) {
      innerFrame = dynamic_cast<TFrame*>(component);
      if (!innerFrame) Fail("inline, but " + className + " is not a frame class");
    }
    Attach(component, enclosing);
    class_ = className;
    ReadBody(object, component, innerFrame);
  }

  // Puts a new component where the document places it.
  void Attach(TComponent* component, TComponent* enclosing) {
    if (auto* control = dynamic_cast<TControl*>(component)) {
      auto* parent = dynamic_cast<TWinControl*>(enclosing);
      if (!parent) Fail("a control must stand inside a form, frame or windowed control");
      control->SetParent(parent);
    } else if (auto* item = dynamic_cast<TMenuItem*>(component)) {
      if (auto* menu = dynamic_cast<TMainMenu*>(enclosing))
        menu->Items()->Add(item);
      else if (auto* parentItem = dynamic_cast<TMenuItem*>(enclosing))
        parentItem->Add(item);
      else
        Fail("a menu item must stand inside a main menu or a menu item");
    } else if (auto* action = dynamic_cast<TAction*>(component)) {
      auto* list = dynamic_cast<TActionList*>(enclosing);
      if (!list) Fail("an action must stand inside an action list");
      action->SetActionList(list);
    }
  }

  void ReadBody(const QJsonObject& object, TComponent* component, TFrame* frame) {
    ApplyProperties(object, component);
    BindEvents(object, component);
    ReadChildren(object, component, frame);
  }

  void ApplyProperties(const QJsonObject& object, TComponent* component) {
    if (!object.contains("properties")) return;
    if (!object["properties"].isObject()) Fail("properties must be an object");
    const QJsonObject properties = object["properties"].toObject();
    // Each name belongs to the most derived class that has it; the base
    // classes' properties are applied first (Width before ClientWidth,
    // Min and Max before Position), whatever the order in the document.
    std::vector<const ClassTable*> tables;
    for (const ClassTable& table : ClassTables())
      if (table.isA(component)) tables.push_back(&table);
    std::map<String, const ClassTable*> owner;
    for (auto it = properties.begin(); it != properties.end(); ++it) {
      const String key = FromQString(it.key());
      for (const ClassTable* table : tables) {
        for (const auto& [name, setter] : table->properties)
          if (name == key) owner.emplace(key, table);
        if (owner.count(key)) break;
      }
      if (!owner.count(key)) Fail("unknown property " + key + " for class " + ClassName(tables));
    }
    for (auto table = tables.rbegin(); table != tables.rend(); ++table)
      for (const auto& [name, setter] : (*table)->properties)
        if (auto found = owner.find(name); found != owner.end() && found->second == *table) {
          property_ = name;
          setter(component, properties[ToQString(name)], *this);
        }
    property_.clear();
  }

  void BindEvents(const QJsonObject& object, TComponent* component) {
    if (!object.contains("events")) return;
    if (!object["events"].isObject()) Fail("events must be an object");
    const QJsonObject events = object["events"].toObject();
    std::vector<const ClassTable*> tables;
    for (const ClassTable& table : ClassTables())
      if (table.isA(component)) tables.push_back(&table);
    for (auto it = events.begin(); it != events.end(); ++it) {
      const String event = FromQString(it.key());
      const EventBinder* binder = nullptr;
      for (const ClassTable* table : tables) {
        for (const auto& [name, bind] : table->events)
          if (name == event) binder = &bind;
        if (binder) break;
      }
      if (!binder) Fail("unknown event " + event + " for class " + ClassName(tables));
      if (!it->isString()) Fail("event " + event + " needs the name of a handler");
      const String handlerName = FromQString(it->toString());
      const TScrollingWinControl::THandler* handler = root_.FindHandler(handlerName);
      if (!handler) Fail("event " + event + ": " + root_.Name() + " publishes no handler " + handlerName);
      if (!(*binder)(component, *handler))
        Fail("event " + event + ": handler " + handlerName + " does not fit it");
    }
  }

  void ResolveReferences() {
    for (const PendingReference& reference : pending_) {
      object_ = reference.objectName;
      TComponent* target = root_.FindComponent(reference.target);
      if (!target) Fail("property " + reference.property + ": no component " + reference.target);
      if (!reference.apply(reference.component, target))
        Fail("property " + reference.property + ": " + reference.target + " is not a " + reference.expected);
    }
  }

  // The object's class as the document names it, else the nearest known.
  String ClassName(const std::vector<const ClassTable*>& tables) const {
    if (!class_.empty()) return class_;
    return tables.empty() ? String("?") : tables.front()->className;
  }

  void CheckKeys(const QJsonObject& object) {
    static const char* const kKeys[] = {"name",     "class",  "properties", "events",
                                        "children", "inline", "inherited"};
    for (auto it = object.begin(); it != object.end(); ++it)
      if (std::find(std::begin(kKeys), std::end(kKeys), it.key()) == std::end(kKeys)) {
        if (object.contains("name") && object["name"].isString())
          object_ = FromQString(object["name"].toString());
        Fail("unknown entry " + FromQString(it.key()));
      }
  }

  String RequiredText(const QJsonObject& object, const char* key) {
    const QJsonValue value = object[key];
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
  String object_;
  String class_;  // of the object being read, when the document names it
  String property_;
  std::vector<PendingReference> pending_;
};

template <class T>
PropertySetter Setter(void (T::*set)(int)) {
  return [set](TComponent* c, const QJsonValue& v, Reader& r) { (static_cast<T*>(c)->*set)(r.Int(v)); };
}
template <class T>
PropertySetter Setter(void (T::*set)(bool)) {
  return [set](TComponent* c, const QJsonValue& v, Reader& r) { (static_cast<T*>(c)->*set)(r.Bool(v)); };
}
template <class T>
PropertySetter Setter(void (T::*set)(const String&)) {
  return [set](TComponent* c, const QJsonValue& v, Reader& r) { (static_cast<T*>(c)->*set)(r.Text(v)); };
}
template <class T>
PropertySetter ColorSetter(void (T::*set)(TColor)) {
  return [set](TComponent* c, const QJsonValue& v, Reader& r) { (static_cast<T*>(c)->*set)(r.Color(v)); };
}

const std::map<String, TBevelCut>& BevelNames() {
  static const std::map<String, TBevelCut> names = {
      {"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}, {"bvSpace", bvSpace}};
  return names;
}

// Most derived first: a name is looked up from the top of this list.
std::vector<ClassTable> MakeClassTables() {
  std::vector<ClassTable> tables;

  ClassTable upDown = Table<TUpDown>("TUpDown");
  upDown.properties = {
      {"Min", Setter(&TUpDown::SetMin)},
      {"Max", Setter(&TUpDown::SetMax)},
      {"Increment", Setter(&TUpDown::SetIncrement)},
      {"Wrap", Setter(&TUpDown::SetWrap)},
      {"Position", Setter(&TUpDown::SetPosition)},
      {"Associate", [](TComponent* c, const QJsonValue& v, Reader& r) {
         r.Reference<TWinControl>(
             c, v,
             [](TComponent* self, TWinControl* target) { static_cast<TUpDown*>(self)->SetAssociate(target); },
             "windowed control");
       }}};
  upDown.events = {{"OnClick", Notify(&TUpDown::OnClick)}};
  tables.push_back(upDown);

  ClassTable edit = Table<TEdit>("TEdit");
  edit.properties = {{"Text", Setter(&TEdit::SetText)}};
  edit.events = {{"OnChange", Notify(&TEdit::OnChange)}};
  tables.push_back(edit);

  ClassTable checkBox = Table<TCheckBox>("TCheckBox");
  checkBox.properties = {{"Checked", Setter(&TCheckBox::SetChecked)}};
  tables.push_back(checkBox);

  ClassTable panel = Table<TPanel>("TPanel");
  panel.properties = {
      {"BevelOuter", [](TComponent* c, const QJsonValue& v,
                        Reader& r) { static_cast<TPanel*>(c)->SetBevelOuter(r.Enum(v, BevelNames())); }},
      {"BevelInner", [](TComponent* c, const QJsonValue& v,
                        Reader& r) { static_cast<TPanel*>(c)->SetBevelInner(r.Enum(v, BevelNames())); }},
      {"BevelWidth", Setter(&TPanel::SetBevelWidth)}};
  tables.push_back(panel);

  ClassTable paintBox = Table<TPaintBox>("TPaintBox");
  paintBox.events = {
      {"OnPaint", Notify(&TPaintBox::OnPaint)},           {"OnMouseDown", Notify(&TPaintBox::OnMouseDown)},
      {"OnMouseMove", Notify(&TPaintBox::OnMouseMove)},   {"OnMouseUp", Notify(&TPaintBox::OnMouseUp)},
      {"OnMouseWheel", Notify(&TPaintBox::OnMouseWheel)}, {"OnKeyDown", Notify(&TPaintBox::OnKeyDown)}};
  tables.push_back(paintBox);

  ClassTable form = Table<TForm>("TForm");
  form.properties = {{"ClientWidth", Setter(&TForm::SetClientWidth)},
                     {"ClientHeight", Setter(&TForm::SetClientHeight)},
                     {"Menu", [](TComponent* c, const QJsonValue& v, Reader& r) {
                        r.Reference<TMainMenu>(
                            c, v,
                            [](TComponent* f, TMainMenu* menu) { static_cast<TForm*>(f)->SetMenu(menu); },
                            "TMainMenu");
                      }}};
  form.events = {
      {"OnCreate", Notify(&TForm::OnCreate)},      {"OnDestroy", Notify(&TForm::OnDestroy)},
      {"OnShow", Notify(&TForm::OnShow)},          {"OnPaint", Notify(&TForm::OnPaint)},
      {"OnResize", Notify(&TForm::OnResize)},      {"OnDragOverFiles", Notify(&TForm::OnDragOverFiles)},
      {"OnDropFiles", Notify(&TForm::OnDropFiles)}};
  tables.push_back(form);

  ClassTable winControl = Table<TWinControl>("TWinControl");
  winControl.properties = {{"TabOrder", Setter(&TWinControl::SetTabOrder)}};
  tables.push_back(winControl);

  ClassTable control = Table<TControl>("TControl");
  control.properties = {{"Left", Setter(&TControl::SetLeft)},
                        {"Top", Setter(&TControl::SetTop)},
                        {"Width", [](TComponent* c, const QJsonValue& v,
                                     Reader& r) { static_cast<TControl*>(c)->SetWidth(r.NonNegative(v)); }},
                        {"Height", [](TComponent* c, const QJsonValue& v,
                                      Reader& r) { static_cast<TControl*>(c)->SetHeight(r.NonNegative(v)); }},
                        {"Align",
                         [](TComponent* c, const QJsonValue& v, Reader& r) {
                           static_cast<TControl*>(c)->SetAlign(r.Enum<TAlign>(v, {{"alNone", alNone},
                                                                                  {"alTop", alTop},
                                                                                  {"alBottom", alBottom},
                                                                                  {"alLeft", alLeft},
                                                                                  {"alRight", alRight},
                                                                                  {"alClient", alClient}}));
                         }},
                        {"Caption", Setter(&TControl::SetCaption)},
                        {"Color", ColorSetter(&TControl::SetColor)},
                        {"Font",
                         [](TComponent* c, const QJsonValue& v, Reader& r) {
                           auto* target = static_cast<TControl*>(c);
                           target->SetFont(r.Font(v, *target->Font()));
                         }},
                        {"Visible", Setter(&TControl::SetVisible)},
                        {"Enabled", Setter(&TControl::SetEnabled)},
                        {"Hint", Setter(&TControl::SetHint)},
                        {"ShowHint", Setter(&TControl::SetShowHint)}};
  control.events = {{"OnClick", Notify(&TControl::OnClick)}};
  tables.push_back(control);

  ClassTable timer = Table<TTimer>("TTimer");
  timer.properties = {{"Interval",
                       [](TComponent* c, const QJsonValue& v, Reader& r) {
                         static_cast<TTimer*>(c)->SetInterval(static_cast<unsigned>(r.NonNegative(v)));
                       }},
                      {"Enabled", Setter(&TTimer::SetEnabled)}};
  timer.events = {{"OnTimer", Notify(&TTimer::OnTimer)}};
  tables.push_back(timer);

  ClassTable menuItem = Table<TMenuItem>("TMenuItem");
  menuItem.properties = {{"Caption", Setter(&TMenuItem::SetCaption)},
                         {"Checked", Setter(&TMenuItem::SetChecked)},
                         {"Enabled", Setter(&TMenuItem::SetEnabled)},
                         {"Visible", Setter(&TMenuItem::SetVisible)}};
  menuItem.events = {{"OnClick", Notify(&TMenuItem::OnClick)}};
  tables.push_back(menuItem);

  tables.push_back(Table<TMainMenu>("TMainMenu"));

  ClassTable colorDialog = Table<TColorDialog>("TColorDialog");
  colorDialog.properties = {{"Color", ColorSetter(&TColorDialog::SetColor)},
                            {"Ctl3D", Setter(&TColorDialog::SetCtl3D)}};
  colorDialog.events = {{"OnClose", Notify(&TColorDialog::OnClose)}};
  tables.push_back(colorDialog);

  ClassTable openDialog = Table<TOpenDialog>("TOpenDialog");
  openDialog.properties = {{"Filter", Setter(&TOpenDialog::SetFilter)},
                           {"FilterIndex", Setter(&TOpenDialog::SetFilterIndex)},
                           {"FileName", Setter(&TOpenDialog::SetFileName)}};
  openDialog.events = {{"OnClose", Notify(&TOpenDialog::OnClose)}};
  tables.push_back(openDialog);

  ClassTable action = Table<TAction>("TAction");
  action.properties = {{"Caption", Setter(&TAction::SetCaption)}};
  action.events = {{"OnExecute", Notify(&TAction::OnExecute)}};
  tables.push_back(action);

  tables.push_back(Table<TActionList>("TActionList"));

  ClassTable component = Table<TComponent>("TComponent");
  component.properties = {{"Tag", Setter(&TComponent::SetTag)}};
  tables.push_back(component);
  return tables;
}

const std::vector<ClassTable>& ClassTables() {
  static const std::vector<ClassTable> tables = MakeClassTables();
  return tables;
}

}  // namespace

void ReadLayout(TScrollingWinControl& root, const String& resourceName) {
  BeginLayoutReading();
  try {
    Reader(root, resourceName).Read();
  } catch (...) {
    EndLayoutReading();
    throw;
  }
  EndLayoutReading();
  if (!ReadingLayout()) AlignTree(&root);
}

}  // namespace vcl
