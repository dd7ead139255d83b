#include "vcl/Component.h"

#include <algorithm>
#include <map>

#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  // Newest first, as the classic library destroys what an owner holds.
  while (!components_.empty()) {
    TComponent* child = components_.back();
    components_.pop_back();
    child->owner_ = nullptr;
    delete child;
  }
  if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(const String& name) const {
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

void TComponent::InsertComponent(TComponent* component) {
  if (component->owner_ == this) return;
  if (component->owner_) component->owner_->RemoveComponent(component);
  component->owner_ = this;
  components_.push_back(component);
}

namespace {
struct RegisteredClass {
  TComponentFactory factory;
  TComponentClassCheck isA;
};
template <class T>
RegisteredClass Entry() {
  return RegisteredClass{[](TComponent* owner) -> TComponent* { return new T(owner); },
                         [](const TComponent* c) { return dynamic_cast<const T*>(c) != nullptr; }};
}

// Filled with the layer's own classes from the start.
std::map<String, RegisteredClass>& Registry() {
  static std::map<String, RegisteredClass> registry = {{"TLabel", Entry<TLabel>()},
                                                       {"TEdit", Entry<TEdit>()},
                                                       {"TCheckBox", Entry<TCheckBox>()},
                                                       {"TGroupBox", Entry<TGroupBox>()},
                                                       {"TPanel", Entry<TPanel>()},
                                                       {"TPaintBox", Entry<TPaintBox>()},
                                                       {"TTimer", Entry<TTimer>()},
                                                       {"TUpDown", Entry<TUpDown>()},
                                                       {"TMainMenu", Entry<TMainMenu>()},
                                                       {"TMenuItem", Entry<TMenuItem>()},
                                                       {"TColorDialog", Entry<TColorDialog>()},
                                                       {"TOpenDialog", Entry<TOpenDialog>()},
                                                       {"TActionList", Entry<TActionList>()},
                                                       {"TAction", Entry<TAction>()},
                                                       {"TFrame", Entry<TFrame>()}};
  return registry;
}
}  // namespace

void RegisterComponentClass(const String& className, TComponentFactory factory) {
  RegisterComponentClass(className, std::move(factory), nullptr);
}

void RegisterComponentClass(const String& className, TComponentFactory factory, TComponentClassCheck isA) {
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
