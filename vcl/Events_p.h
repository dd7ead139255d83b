#pragma once
// Private to the layer: the one way the layer raises an event, inside the
// application's guard.

#include <utility>

#include "vcl/Forms.h"
#include "vcl/Layout_p.h"

namespace vcl {

// Raises an event inside the application's guard; nothing when unset or
// while a layout is read (setting a property there is not a change).
template <class Event, class... Args>
void Raise(const Event& event, TObject* sender, Args&&... args) {
  if (!event || ReadingLayout()) return;
  Application->Guard([&] { event(sender, std::forward<Args>(args)...); });
}

}  // namespace vcl
