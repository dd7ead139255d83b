/*
 * Ties components to their owners and maps class names to the functions that create and check
 * them. A component joins its owner's list on construction and leaves it on destruction, and a
 * dying owner deletes what the list still holds. The records listed by LayerClasses serve ClassOf,
 * which walks them on every call, and the name registry, which takes over the creatable ones once,
 * on first use.
 */
#include "vcl/Component.h"

#include <algorithm>
#include <map>

#include "vcl/ComponentClass_p.h"

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  // Newest first, as the classic library destroys what an owner holds.
  while (!components_.empty()) {
    TComponent* child = components_.back();
    components_.pop_back();
    // Already off the list and without an owner, the child skips RemoveComponent in its own
    // destructor. Reading back() anew each round also copes with a child that deletes a sibling.
    child->owner_ = nullptr;
    delete child;
  }
  if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(const String& name) const {
  // A component's name is empty until SetName, so an empty search would return the first unnamed
  // one.
  if (name.empty()) return nullptr;
  for (TComponent* component : components_)
    if (component->name_ == name) return component;
  return nullptr;
}

void TComponent::RemoveComponent(TComponent* component) {
  auto found = std::find(components_.begin(), components_.end(), component);
  if (found == components_.end()) return;
  components_.erase(found);
  component->owner_ = nullptr;
}

namespace vcl {

const ComponentClass& BaseComponentClass() {
  static const ComponentClass record = Class<TComponent>(
      "TComponent", nullptr, {Property("Tag", &TComponent::Tag, &TComponent::SetTag)}, {}, false);
  return record;
}

const std::vector<ClassRef>& LayerClasses() {
#define SIGMETRA_LIST_CLASS(record) record,
  static const std::vector<ClassRef> classes = {SIGMETRA_LAYER_CLASSES(SIGMETRA_LIST_CLASS)};
#undef SIGMETRA_LIST_CLASS
  return classes;
}

const ComponentClass& ClassOf(const TComponent& component) {
  // The classes of one component form a chain of bases: the most derived
  // is the one with the longest chain.
  const ComponentClass* found = &BaseComponentClass();
  int foundDepth = 0;
  for (ClassRef record : LayerClasses()) {
    const ComponentClass& candidate = record();
    if (!candidate.isA(&component)) continue;
    int depth = 0;
    // Counts the steps up to TComponent: TControl has depth 1 and TWinControl 2, so for a plain
    // TWinControl the records of all three match and the deepest wins.
    for (const ComponentClass* base = candidate.Base(); base; base = base->Base()) ++depth;
    if (depth > foundDepth) {
      found = &candidate;
      foundDepth = depth;
    }
  }
  return *found;
}

}  // namespace vcl

namespace {
struct RegisteredClass {
  TComponentFactory factory;
  TComponentClassCheck isA;
};

// Filled with the layer's creatable classes from the start.
std::map<String, RegisteredClass>& Registry() {
  static std::map<String, RegisteredClass> registry = [] {
    std::map<String, RegisteredClass> classes;
    for (vcl::ClassRef record : vcl::LayerClasses()) {
      const vcl::ComponentClass& layerClass = record();
      if (!layerClass.create) continue;
      classes[layerClass.name] = RegisteredClass{layerClass.create, layerClass.isA};
    }
    return classes;
  }();
  return registry;
}
}  // namespace

void RegisterComponentClass(const String& className, TComponentFactory factory, TComponentClassCheck isA) {
  // The first call to Registry() adds the layer's classes before this write, so a program's entry
  // under the same name wins.
  Registry()[className] = RegisteredClass{std::move(factory), std::move(isA)};
}

TComponentFactory FindComponentClass(const String& className) {
  auto found = Registry().find(className);
  return found == Registry().end() ? TComponentFactory() : found->second.factory;
}

TComponentClassCheck FindComponentClassCheck(const String& className) {
  auto found = Registry().find(className);
  return found == Registry().end() ? TComponentClassCheck() : found->second.isA;
}
