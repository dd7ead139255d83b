#pragma once
// Small forms and frames built from the test layouts, and bounded waits on
// the event loop, for the component layer's tests.

#include <QApplication>
#include <functional>
#include <map>

#include "tests/support/EventLoop.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/Qt_p.h"
#include "vcl/StdCtrls.h"

// A frame with a group box, a check box, a panel, a label and a colour dialog.
class TTestFrame : public TFrame {
 public:
  explicit TTestFrame(TComponent* owner) : TFrame(owner) {
    PublishHandler("FramePanelClick", [this](TObject*) { ++PanelClicks; });
    LoadLayout("TTESTFRAME");
  }
  int PanelClicks = 0;
};

// A form whose handlers count how often each component raised them.
class TTestForm : public TForm {
 public:
  TTestForm(TComponent* owner, const String& resource) : TForm(owner) {
    RegisterClass<TTestFrame>("TTestFrame");
    PublishHandler("Counted", [this](TObject* sender) {
      auto* component = dynamic_cast<TComponent*>(sender);
      ++Raised[component ? component->Name() : String("?")];
    });
    PublishHandler("FormPaint", [this](TObject*) {
      ++Paints;
      if (OnPaintDraws) OnPaintDraws();
    });
    PublishHandler("FormResize", [this](TObject*) { ++Resizes; });
    PublishHandler("UpDownClick",
                   TUDClickEvent([this](TObject*, TUDBtnType button) { ArrowClicks.push_back(button); }));
    LoadLayout(resource);
  }
  template <class T>
  T* Find(const String& name) const {
    return FindChild<T>(name);
  }

  std::map<String, int> Raised;
  int Paints = 0;
  int Resizes = 0;
  std::function<void()> OnPaintDraws;
  std::vector<TUDBtnType> ArrowClicks;
};
