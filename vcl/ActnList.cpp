/*
 * Raises an action's OnExecute and describes actions and action lists in component records, built
 * once on first use. The record of TAction also carries the placement rule that ties an action to
 * its list.
 */
#include "vcl/ActnList.h"

#include "vcl/ComponentClass_p.h"
#include "vcl/Events_p.h"
#include "vcl/Qt_p.h"

bool TAction::Execute() {
  if (!OnExecute) return false;
  vcl::Raise(OnExecute, this);
  return true;
}

namespace vcl {
const ComponentClass& ActionListClass() {
  static const ComponentClass record = Class<TActionList>("TActionList", BaseComponentClass);
  return record;
}
const ComponentClass& ActionClass() {
  static const ComponentClass record =
      Class<TAction>("TAction", BaseComponentClass,
                     {Property("Caption", &TAction::Caption, &TAction::SetCaption)},
                     {Event("OnExecute", &TAction::OnExecute)})
          .Placed("an action must stand inside an action list",
                  [](TComponent& action, TComponent* enclosing) {
                    // The cast gives null for no enclosing component or one of another type; the
                    // action is then refused.
                    auto* list = dynamic_cast<TActionList*>(enclosing);
                    if (list) static_cast<TAction&>(action).SetActionList(list);
                    return list != nullptr;
                  });
  return record;
}
}  // namespace vcl
