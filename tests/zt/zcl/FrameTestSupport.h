// Shared helpers of the frame tests: docks with a chosen tabbed path and
// visibility, frame forms that write every call into a shared log, a class
// factory in an application context of its own that makes them, and a
// frame that fails to go.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/lib/Core/Backend.Types.h"
#include "base/lib/Core/iContextualObject.h"
#include "base/lib/Core/uDataSetEventHandlers.h"
#include "base/lib/Core/uParams.h"
#include "platform/rtl/RtlGuid.h"
#include "platform/vcl/VclControls.h"
#include "zt/zcl/iFrameController.h"
#include "zt/zcl/iFrameForms.h"
#include "zt/zcl/uFrameNull.h"
#include "zt/zrl/uAppContext.h"
#include "TestSupport.h"

namespace frametest {

using namespace zt;
using Log = std::vector<std::string>;
using ::U8;

inline constexpr TGUID CLSID_FormA = TGUID::Parse("{11111111-0000-4000-8000-00000000000A}");
inline constexpr TGUID CLSID_FormB = TGUID::Parse("{11111111-0000-4000-8000-00000000000B}");
inline constexpr TGUID CLSID_NotAForm = TGUID::Parse("{11111111-0000-4000-8000-00000000000C}");
inline constexpr TGUID CLSID_NoInjection = TGUID::Parse("{11111111-0000-4000-8000-00000000000D}");
inline constexpr TGUID CLSID_Converter = TGUID::Parse("{11111111-0000-4000-8000-00000000000E}");

// A dock whose tabbed path and visibility the test chooses.
class TFakeDock : public TInterfacedObject, public virtual IZtWinControl {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtWinControl)
  TFakeDock(String path, bool visible) : Path(std::move(path)), Visible(visible) {}
  vcl::TWinControl* GetParent() override { return nullptr; }
  void SetParent(vcl::TWinControl*) override {}
  vcl::TWinControl* GetControl() override { return nullptr; }
  String TabbedParentPath() override { return Path; }
  bool IsOnVisiblePage() override { return Visible; }
  String Path;
  bool Visible;
};

inline IPtr<TFakeDock> NewDock(String path = String(), bool visible = true) {
  return IPtr<TFakeDock>(NewObject<TFakeDock>(std::move(path), visible));
}

// Behaviour of the fake forms, shared by every form a factory makes.
struct TFormScript {
  Log* Calls = nullptr;
  // The control FocusControl focuses (nil: the form cannot focus the field).
  vcl::TWinControl* FocusTarget = nullptr;
  bool CanLeave = true;
  // A call of this name (e.g. "Dock") raises.
  std::string FailOn;
  // Run by the form's Deactivate.
  std::function<void()> OnDeactivate;
};

// A frame form: every call is logged as "<tag>.<call>"; it holds the
// controller it is given until it is disposed.
class TFakeFrameForm : public TInterfacedObject,
                       public virtual IZtFrameForm,
                       public virtual IZtFrame,
                       public virtual IZtFrameControllerInjection,
                       public virtual IZtContextualObject2,
                       public virtual IZtAppContext2,
                       public virtual IZtDisposable {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtFrameForm, IZtFrame, IZtFrameControllerInjection, IZtContextualObject2,
                     IZtAppContext2, IZtDisposable)
  TFakeFrameForm(std::string tag, TFormScript* script) : fTag(std::move(tag)), fScript(script) {}

  void ParentVisible(bool) override { Note("ParentVisible"); }
  void Dock(IZtWinControl* parent) override { Note("Dock(" + (parent ? U8(parent->TabbedParentPath()) : "nil") + ")"); }
  void AfterDocked() override { Note("AfterDocked"); }
  vcl::TDataSource* GetDataSource() override { return fDataSource; }
  void SetDataSource(vcl::TDataSource* value) override {
    fDataSource = value;
    Note(value ? "SetDataSource" : "SetDataSource(nil)");
  }
  void ActivateDataSource() override { Note("ActivateDataSource"); }
  void SetFrameContext(IZtFrameContextContainer* value) override { Note(value ? "SetFrameContext" : "SetFrameContext(nil)"); }

  void Activate() override { Note("Activate"); }
  void Deactivate() override {
    Note("Deactivate");
    if (fScript->OnDeactivate) fScript->OnDeactivate();
  }
  bool GetActivated() override { return false; }
  void Refresh() override { Note("Refresh"); }
  String GetName() override { return fName; }
  void SetName(const String& value) override {
    fName = value;
    Note("SetName(" + U8(value) + ")");
  }
  void LoadProperties(TZtParameters* crate) override {
    Note(crate ? "LoadProperties(" + U8(crate->ParamAsString(u"V", u"-")) + ")" : "LoadProperties(nil)");
  }
  void SaveProperties(TZtParameters* crate) override {
    Note("SaveProperties");
    crate->GetOrCreateParam(dtString, u"V")->SetAsString(S(fTag.c_str()));
  }
  void ResetToDefault() override { Note("ResetToDefault"); }
  bool GetReadOnly() override { return fReadOnly; }
  void SetReadOnly(bool readOnly) override {
    fReadOnly = readOnly;
    Note(readOnly ? "SetReadOnly(1)" : "SetReadOnly(0)");
  }
  void FocusControl(vcl::TDataSource*, const String& field, bool& focused) override {
    Note("FocusControl(" + U8(field) + ")");
    if (fScript->FocusTarget) {
      fScript->FocusTarget->SetFocus();
      focused = true;
    }
  }
  bool CanLeave() override {
    Note("CanLeave");
    return fScript->CanLeave;
  }
  void Resync() override { Note("Resync"); }
  void SetFirstFocus() override { Note("SetFirstFocus"); }
  void SetFrameController(IZtFrameController* value) override {
    fController = value;
    Note(value ? "SetFrameController" : "SetFrameController(nil)");
  }
  void InitContext(IZtContext*) override { Note("InitContext"); }
  void ConnectToAppContext(IZtApplicationContext* context) override {
    Note(context ? "ConnectToAppContext" : "ConnectToAppContext(nil)");
  }
  void Dispose() override {
    Note("Dispose");
    fController = nullptr;
  }

 private:
  void Note(const std::string& call) {
    if (!fScript->FailOn.empty() && call.rfind(fScript->FailOn, 0) == 0)
      throw rtl::Exception(S(("fails: " + call).c_str()));
    if (fScript->Calls) fScript->Calls->push_back(fTag + "." + call);
  }
  std::string fTag;
  TFormScript* fScript;
  String fName;
  bool fReadOnly = false;
  vcl::TDataSource* fDataSource = nullptr;
  IPtr<IZtFrameController> fController;
};

// A form that cannot be given its controller.
class TFormWithoutInjection : public TInterfacedObject, public virtual IZtFrameForm, public virtual IZtDisposable {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtFrameForm, IZtDisposable)
  void ParentVisible(bool) override {}
  void Dock(IZtWinControl*) override {}
  void AfterDocked() override {}
  vcl::TDataSource* GetDataSource() override { return nullptr; }
  void SetDataSource(vcl::TDataSource*) override {}
  void ActivateDataSource() override {}
  void SetFrameContext(IZtFrameContextContainer*) override {}
  void Dispose() override { ++*Disposed; }
  int* Disposed = nullptr;
};

// A settings converter: writes "Converted" into the new entry.
class TFakeConverter : public TInterfacedObject, public virtual IZtFrameDataConversion {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtFrameDataConversion)
  void Convert(TZtParameters* crate, TZtParameters* frameCrate) override {
    frameCrate->GetOrCreateParam(dtString, u"V")->SetAsString(u"Converted");
    ++*Calls;
    LastCrate = crate;
  }
  int* Calls = nullptr;
  TZtParameters* LastCrate = nullptr;
};

// The class factory of the frame tests' application context.
class TFakeClassFactory : public TZtApplicationContextExtension, public virtual IZtObjectFactoryACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtObjectFactoryACe)
  explicit TFakeClassFactory(TFormScript* script) : fScript(script) {}
  IPtr<IInterface> CreateObject(const TGUID& clsid) override {
    if (clsid == CLSID_FormA || clsid == CLSID_FormB) {
      const std::string tag = (clsid == CLSID_FormA ? "A" : "B") + std::to_string(++Created);
      if (fScript->Calls) fScript->Calls->push_back("new " + tag);
      return IPtr<IInterface>(static_cast<IZtFrame*>(NewObject<TFakeFrameForm>(tag, fScript)));
    }
    if (clsid == CLSID_NoInjection) {
      auto* form = NewObject<TFormWithoutInjection>();
      form->Disposed = &NoInjectionDisposed;
      return IPtr<IInterface>(static_cast<IZtFrameForm*>(form));
    }
    if (clsid == CLSID_Converter) {
      auto* converter = NewObject<TFakeConverter>();
      converter->Calls = &Conversions;
      return IPtr<IInterface>(static_cast<IZtFrameDataConversion*>(converter));
    }
    if (clsid == CLSID_NotAForm) return IPtr<IInterface>(NewObject<TInterfacedObject>());
    throw rtl::Exception(u"unknown class");
  }
  int Created = 0;
  int Conversions = 0;
  int NoInjectionDisposed = 0;

 private:
  TFormScript* fScript;
};

// An application context of its own with the fake class factory.
class TFrameWorld {
 public:
  TFrameWorld() : Context(ZtNewApplicationContext(ZtTopContext().get())) {
    Factory = NewObject<TFakeClassFactory>(&Script);
    fFactoryRef = IPtr<IZtObjectFactoryACe>(Factory);
    IntfCast<IZtApplicationContextInternals>(Context)->RegisterExtension(IZtObjectFactoryACe::IID,
                                                                          static_cast<IZtObjectFactoryACe*>(Factory));
    Script.Calls = &Calls;
  }
  ~TFrameWorld() {
    IntfCast<IZtApplicationContextInternals>(Context)->UnregisterExtension(IZtObjectFactoryACe::IID, true);
    IntfCast<IZtDisposable>(Context)->Dispose();
  }
  TFrameWorld(const TFrameWorld&) = delete;
  TFrameWorld& operator=(const TFrameWorld&) = delete;

  // The calls logged since the last Take, then forgotten.
  Log Take() { return std::exchange(Calls, Log()); }

  Log Calls;
  TFormScript Script;
  IPtr<IZtApplicationContext> Context;
  TFakeClassFactory* Factory = nullptr;

 private:
  IPtr<IZtObjectFactoryACe> fFactoryRef;
};

// A frame that raises when it is disposed (its host form refuses to go)
// and, unlike TZtFrame, does not hold its controller (so the controller
// can go with its last reference).
class TFrameFailingDispose : public TZtNullFrame, public virtual IZtFrameControllerInjection {
 public:
  using inherited = TZtNullFrame;
  ZT_INTERFACE_TABLE(inherited, IZtFrameControllerInjection)
  TFrameFailingDispose(String name, int* disposed) : fName(std::move(name)), fDisposed(disposed) {}
  String GetName() override { return fName; }
  void SetFrameController(IZtFrameController*) override {}
  void Dispose() override {
    ++*fDisposed;
    throw rtl::Exception(u"the host form refuses to go: " + fName);
  }

 private:
  String fName;
  int* fDisposed;
};

// A settings list that frees itself.
struct TCrate {
  TCrate() : Params(std::make_unique<TZtParameters>()) {}
  TZtParameters* operator->() const { return Params.get(); }
  TZtParameters* get() const { return Params.get(); }
  // The frame entry "Frames"/key, or nil.
  TZtParameters* Entry(const String& key) const {
    TZtParameter* frames = Params->ParamByName(u"Frames");
    TZtParameter* entry = frames ? frames->AsList()->ParamByName(key) : nullptr;
    return entry ? entry->AsList() : nullptr;
  }
  std::unique_ptr<TZtParameters> Params;
};

}  // namespace frametest
