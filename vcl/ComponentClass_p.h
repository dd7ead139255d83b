#pragma once
// Private to the layer: one record per component class that stored layouts
// name (vcl/Layout.md), kept in the .cpp of the class family beside the
// class. A record holds the class's factory, its type check, its properties
// (each with its getter and setter) and its events; it names the record of
// its nearest base class, so that a class has its own properties and those
// of its bases. The layout reader only walks the document and converts its
// values; what a class knows, its record says.

#include <functional>
#include <utility>
#include <variant>
#include <vector>

#include "vcl/Component.h"
#include "vcl/Graphics.h"

class TScrollingWinControl;

namespace vcl {

// The names of an enumeration's values, in declaration order.
using EnumNames = std::vector<std::pair<String, int>>;
// Colour names (clRed ..., clBtnFace ...: vcl/ColorNames.cpp), font styles
// and character sets (vcl/FontFace.cpp).
const EnumNames& ColorNames();
const EnumNames& FontStyleNames();
const EnumNames& CharsetNames();

// What a layout value of a property must be.
enum class PropertyKind {
  Int,
  Count,  // an integer of 0 or more
  Bool,
  Text,
  Color,      // a colour name or number
  Enum,       // one of the record's names
  Font,       // an object of font fields, applied over the current font
  Reference,  // the name of another component of the layout, resolved at the end
};

// A property's value: colours and enumerations as int.
using PropertyValue = std::variant<bool, int, String, TFont, TComponent*>;

struct ComponentClass;
using ClassRef = const ComponentClass& (*)();

struct PropertyRecord {
  String name;
  PropertyKind kind = PropertyKind::Int;
  std::function<PropertyValue(TComponent&)> get;
  std::function<void(TComponent&, const PropertyValue&)> set;
  const EnumNames* names = nullptr;  // Enum: the value names
  ClassRef target = nullptr;         // Reference: the class the target must be of
  String targetDescription;          // Reference: that class in words, for errors
};

struct EventRecord {
  String name;
  // Binds the handler; false when the handler has the wrong kind.
  std::function<bool(TComponent&, const THandler&)> bind;
};

struct ComponentClass {
  String name;
  ClassRef base = nullptr;                         // nullptr for TComponent
  std::function<TComponent*(TComponent*)> create;  // empty: a layout cannot create it
  std::function<bool(const TComponent*)> isA;      // of this class or derived from it
  // In the order they are applied.
  std::vector<PropertyRecord> properties;
  std::vector<EventRecord> events;
  // Where a new component of this class may stand: puts it into its
  // enclosing object and returns true, or returns false when it cannot stand
  // there (placementRule says where it can). Empty: anywhere, with no parent.
  std::function<bool(TComponent& component, TComponent* enclosing)> place;
  String placementRule;

  const ComponentClass* Base() const { return base ? &base() : nullptr; }
  ComponentClass Placed(String rule, std::function<bool(TComponent&, TComponent*)> placement) && {
    placementRule = std::move(rule);
    place = std::move(placement);
    return std::move(*this);
  }
};

// The records of the layer's classes, one line each, bases before the
// classes derived from them: the one list that a new class joins, besides
// its record written beside the class. Each record is built on its first
// use, so the records name one another (a base, a reference's target)
// whatever the order in which the units start.
#define SIGMETRA_LAYER_CLASSES(X)           \
  X(BaseComponentClass) /* Component.cpp */ \
  X(ControlClass)       /* Controls.cpp */  \
  X(WinControlClass)                        \
  X(LabelClass) /* StdCtrls.cpp */          \
  X(EditClass)                              \
  X(CheckBoxClass)                          \
  X(GroupBoxClass)                          \
  X(ButtonClass)                            \
  X(ComboBoxClass)                          \
  X(PanelClass) /* ExtCtrls.cpp */          \
  X(PaintBoxClass)                          \
  X(TimerClass)                             \
  X(UpDownClass)   /* ComCtrls.cpp */       \
  X(MainMenuClass) /* Menus.cpp */          \
  X(MenuItemClass)                          \
  X(ColorDialogClass) /* Dialogs.cpp */     \
  X(OpenDialogClass)                        \
  X(SaveDialogClass)                        \
  X(ActionListClass) /* ActnList.cpp */     \
  X(ActionClass)                            \
  X(FormClass) /* Forms.cpp */              \
  X(FrameClass)

#define SIGMETRA_DECLARE_CLASS(record) const ComponentClass& record();
SIGMETRA_LAYER_CLASSES(SIGMETRA_DECLARE_CLASS)
#undef SIGMETRA_DECLARE_CLASS

// The records of the list above.
const std::vector<ClassRef>& LayerClasses();
// The record of the component's most derived class that has one.
const ComponentClass& ClassOf(const TComponent& component);

// ---- helpers for writing the records ----

// A record of class T. Creatable classes get a factory.
template <class T>
ComponentClass Class(String name, ClassRef base, std::vector<PropertyRecord> properties = {},
                     std::vector<EventRecord> events = {}, bool creatable = true) {
  ComponentClass record;
  record.name = std::move(name);
  record.base = base;
  record.isA = [](const TComponent* component) { return dynamic_cast<const T*>(component) != nullptr; };
  record.properties = std::move(properties);
  record.events = std::move(events);
  if (creatable) record.create = [](TComponent* owner) -> TComponent* { return new T(owner); };
  return record;
}

template <class V>
PropertyValue ToPropertyValue(const V& value) {
  if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, String>)
    return value;
  else if constexpr (std::is_pointer_v<V>)
    return static_cast<TComponent*>(value);
  else
    return static_cast<int>(value);  // integers, colours, enumerations
}

template <class V>
V FromPropertyValue(const PropertyValue& value) {
  if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, String>)
    return std::get<V>(value);
  else if constexpr (std::is_pointer_v<V>)
    return static_cast<V>(std::get<TComponent*>(value));
  else
    return static_cast<V>(std::get<int>(value));
}

template <class T, class Get, class Set>
PropertyRecord Property(String name, PropertyKind kind, Get (T::*get)() const, void (T::*set)(Set)) {
  using Value = std::decay_t<Set>;
  PropertyRecord record;
  record.name = std::move(name);
  record.kind = kind;
  record.get = [get](TComponent& component) {
    return ToPropertyValue<Value>(static_cast<Value>((static_cast<T&>(component).*get)()));
  };
  record.set = [set](TComponent& component, const PropertyValue& value) {
    (static_cast<T&>(component).*set)(FromPropertyValue<Value>(value));
  };
  return record;
}

template <class T, class Get, class Set>
PropertyRecord Property(String name, Get (T::*get)() const, void (T::*set)(Set)) {
  using Value = std::decay_t<Set>;
  constexpr PropertyKind kind = std::is_same_v<Value, bool>     ? PropertyKind::Bool
                                : std::is_same_v<Value, String> ? PropertyKind::Text
                                                                : PropertyKind::Int;
  return Property(std::move(name), kind, get, set);
}

template <class T, class E>
PropertyRecord Property(String name, E (T::*get)() const, void (T::*set)(E), const EnumNames& names) {
  PropertyRecord record = Property(std::move(name), PropertyKind::Enum, get, set);
  record.names = &names;
  return record;
}

template <class T, class Target>
PropertyRecord Reference(String name, Target* (T::*get)() const, void (T::*set)(Target*), ClassRef target,
                         String targetDescription) {
  PropertyRecord record = Property(std::move(name), PropertyKind::Reference, get, set);
  record.target = target;
  record.targetDescription = std::move(targetDescription);
  return record;
}

template <class T, class Handler>
EventRecord Event(String name, Handler T::*event) {
  return EventRecord{std::move(name), [event](TComponent& component, const THandler& handler) {
                       const auto* typed = handler.As<Handler>();
                       if (!typed) return false;
                       static_cast<T&>(component).*event = *typed;
                       return true;
                     }};
}

}  // namespace vcl
