// Small stateless operations the framework's controls share on the
// platform's controls, components, canvases, button controls and action
// links: the caption-storing and naming rules, the tests around a
// control's data link (usable, enabled, read-only, data protection), the
// look-up of an interface along the owner and parent chain, the
// application context of a component, and rotated text.
//
// Caption storing rule (labels, buttons, panels): a caption is written to
// form files only when HasOwnCaption and CaptionNotLinked are both true.
// Naming rule (labels, buttons): after a rename, a caption for which
// IsDefaultCaption holds becomes the new name.
#pragma once

#include "platform/db/DbDataLinks.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

struct TControlActionLinkHelper {
  TControlActionLinkHelper() = delete;
  static bool CallIsCaptionLinked(vcl::TControlActionLink* link) { return link->IsCaptionLinked(); }
};

struct TControlHelper {
  TControlHelper() = delete;
  static String GetControlText(vcl::TControl* control) { return control->Text(); }
  static vcl::TFont* GetControlFont(vcl::TControl* control) { return control->Font(); }
  static vcl::TColor GetControlColor(vcl::TControl* control) { return control->Color(); }
  static void SetOnClick(vcl::TControl* control, const rtl::TNotifyEvent& event) { control->OnClick = event; }
  // False when the control has an action link whose caption is linked.
  static bool CaptionNotLinked(vcl::TControl* control);
  // The owner is a form still being created, or a control that loads.
  static bool OwnerIsLoading(vcl::TControl* control);
  // After the platform's action-change handling: the Enabled of a custom
  // action (read by name) goes to the control; with `checkDefaults` only
  // while the control is enabled.
  static void SyncEnabledFromAction(vcl::TControl* control, rtl::TObject* sender, bool checkDefaults);
  // The control's own interface; else the search goes on along its owner
  // (when that is a control), then along its parent. Nil at the end.
  static IPtr<IInterface> FindInterface(vcl::TControl* control, const TGUID& iid);
  template <class I>
  static IPtr<I> FindInterface(vcl::TControl* control) {
    IPtr<I> out;
    Supports<I>(FindInterface(control, I::IID), out);
    return out;
  }

  static bool SupportsIntf(IInterface* instance, const TGUID& iid, IPtr<IInterface>& intf);
  static bool SupportsObj(rtl::TObject* object, const TGUID& iid, IPtr<IInterface>& intf);
  static bool SupportsIntfTest(IInterface* instance, const TGUID& iid) { return rtl::Supports(instance, iid); }
  static bool SupportsObjTest(rtl::TObject* object, const TGUID& iid) { return rtl::Supports(object, iid); }
};

struct TComponentHelper {
  TComponentHelper() = delete;
  static bool LinkHasDataSource(const vcl::TDataLink* link) { return link && link->DataSource(); }
  // A field link: a data source with a data set and a field name; any
  // other link: a data source.
  static bool DataLinkUsable(const vcl::TDataLink* link);
  // A field link with a bound field: the field's data protection; true
  // otherwise.
  static bool DataLinkAccessible(const vcl::TDataLink* link);
  static bool DataSetAccessible(vcl::TDataSet* dataSet, StringView fieldName, StringView objectLinkField);
  static bool FieldAccessible(vcl::TDataSet* dataSet, vcl::TField* field);
  // IZtDataSetDataLink of a usable link (false / nothing otherwise).
  static bool DataLinkEnabled(vcl::TDataLink* link);
  static void SetDataLinkEnabled(vcl::TDataLink* link, bool value);
  // For field links (or nil; any other link class: EInvalidCast).
  static bool DataLinkReadOnly(vcl::TDataLink* link, bool defaultValue);
  static void SetDataLinkReadOnly(vcl::TDataLink* link, bool value);
  // SetDataLinkReadOnly unless the component is loading.
  static void ApplyDataLinkReadOnly(vcl::TComponent* component, vcl::TDataLink* link, bool value);
  // The UTF-16 units a text field's value takes at most (its size), the
  // limit of a control that edits it as text; 0 for other fields (blobs,
  // numbers, nil).
  static Integer FieldTextCapacity(vcl::TField* field);
  // Designed and the caption empty.
  static bool IsDefaultCaption(vcl::TComponent* component, const vcl::TDataLink* link, StringView caption);
  // The link is not usable and the caption is neither empty nor the
  // component's name (ignoring case).
  static bool HasOwnCaption(vcl::TComponent* component, const vcl::TDataLink* link, StringView caption);
  static void CallGetChildren(vcl::TComponent* component, const vcl::TGetChildProc& proc, vcl::TComponent* root) {
    component->GetChildren(proc, root);
  }
  static void CallSetDesigning(vcl::TComponent* component, bool value, bool setChildren = true) {
    component->SetDesigning(value, setChildren);
  }
  // The owner's context when it offers IZtAppContext, else the top one.
  static IPtr<IZtApplicationContext> GetAppContext(vcl::TComponent* component);
};

struct TCanvasHelper {
  TCanvasHelper() = delete;
  // Transparent text with the canvas font turned by `angle` (tenths of a
  // degree); the font keeps the orientation afterwards.
  static void OrientedTextOut(vcl::TCanvas* canvas, Integer angle, Integer x, Integer y, StringView text);
  // The same through a temporary font (proof quality); the canvas font is
  // left as it was.
  static void AngleTextOut(vcl::TCanvas* canvas, Integer x, Integer y, Integer angle, StringView text);
};

struct TButtonControlHelper {
  TButtonControlHelper() = delete;
  // The word-wrap flag of buttons and check boxes (false for others).
  static bool GetWordWrap(vcl::TButtonControl* control);
};

}  // namespace zt
