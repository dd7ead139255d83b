#pragma once
// TObject, TComponent and the class registry that stored layouts create
// components through.
//
// Covers: Owner, Name, Tag, FindComponent; an owner
// deletes what it owns (newest first) when it is deleted.
// Leaves out: streaming of properties (the layout reader in Forms does it),
// notifications, interfaces.

#include <any>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "vcl/SysUtils.h"

class TObject {
 public:
  virtual ~TObject() = default;
};

// An event without arguments beyond the object that raised it.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// A handler of any kind of event, as a form publishes it for its layout:
// the std::function of its event (a lambda becomes the std::function of its
// call, so [](TObject*) {} is a TNotifyEvent).
class THandler {
 public:
  template <class Function, class = std::enable_if_t<!std::is_same_v<std::decay_t<Function>, THandler>>>
  THandler(Function function) : function_(std::function(std::move(function))) {}

  // The handler as an event of this kind; nullptr when it is of another.
  template <class Event>
  const Event* As() const {
    return std::any_cast<Event>(&function_);
  }

 private:
  std::any function_;
};

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const String& Name() const { return name_; }
  void SetName(const String& name) { name_ = name; }
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  // The owned component of that name, or nullptr.
  TComponent* FindComponent(const String& name) const;

 private:
  // Gives up an owned component that goes before its owner.
  void RemoveComponent(TComponent* component);

  TComponent* owner_;
  String name_;
  int tag_ = 0;
  std::vector<TComponent*> components_;
};

// Stored layouts name classes; the reader creates them through this registry.
// The layer's own component classes are there from the start (each with its
// properties and events in a record beside the class); a program registers
// its frame classes (RegisterClass<TFrameFilterSetting>("TFrameFilterSetting"))
// before it loads a layout that places them. Such a class has the
// properties and events of the layer's class it derives from.
// Registering a name again replaces the earlier entry.
using TComponentFactory = std::function<TComponent*(TComponent* owner)>;
// Whether a component is of the registered class (or derived from it).
using TComponentClassCheck = std::function<bool(const TComponent* component)>;
void RegisterComponentClass(const String& className, TComponentFactory factory, TComponentClassCheck isA);
// The factory of a registered class, or an empty function.
TComponentFactory FindComponentClass(const String& className);
// The class check of a registered class, or an empty function.
TComponentClassCheck FindComponentClassCheck(const String& className);

template <class T>
void RegisterClass(const String& className) {
  RegisterComponentClass(
      className, [](TComponent* owner) -> TComponent* { return new T(owner); },
      [](const TComponent* component) { return dynamic_cast<const T*>(component) != nullptr; });
}
