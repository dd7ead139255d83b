#pragma once
// Action lists and actions.
//
// Covers: TActionList (the actions it holds), TAction (Caption, OnExecute,
// Execute). Leaves out: linking actions to controls, categories, updates.

#include "vcl/Classes.h"

class TAction;

class TActionList : public TComponent {
 public:
  explicit TActionList(TComponent* AOwner) : TComponent(AOwner) {}
};

class TAction : public TComponent {
 public:
  explicit TAction(TComponent* AOwner) : TComponent(AOwner) {}

  const String& Caption() const { return caption_; }
  void SetCaption(const String& caption) { caption_ = caption; }
  TActionList* ActionList() const { return actionList_; }
  void SetActionList(TActionList* list) { actionList_ = list; }

  // Raises OnExecute; true when there was a handler.
  bool Execute();

  TNotifyEvent OnExecute;

 private:
  String caption_;
  TActionList* actionList_ = nullptr;
};
