// The framework's data links: the field data link and the general data
// link that can be muted (`IZtDataSetDataLink`), the interface through which
// a data-aware control exposes its link (`IZtDataLinkControl`), and the
// sortable list of bookmarks.
//
// Muting: while a link is disabled its notifications still do the
// platform's bookkeeping (field resolution, modified and editing flags,
// the link's window on the records) but fire no events; enabling it again
// refreshes the owner once (the field link: a reset and an editing
// change; the general link: a data-set change and an editing change).
//
// The field link never writes a field that the data set's data protection
// hides (UpdateData does nothing then).
//
// Both links hand themselves out as interfaces without counting: the owner
// (the control) frees them, interface references never keep them alive.
#pragma once

#include <functional>
#include <vector>

#include "platform/db/DbDataLinks.h"
#include "platform/rtl/RtlInterface.h"

namespace zt {

using rtl::Integer;

struct IZtDataSetDataLink : virtual rtl::IInterface {
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{B041F830-D1D1-4302-B4F7-E83381D577ED}");
  virtual bool GetEnabled() = 0;
  virtual void SetEnabled(bool value) = 0;
};

// Implemented by every framework control that owns a data link.
struct IZtDataLinkControl : virtual rtl::IInterface {
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{F4306147-77D5-41D2-B10D-37B0CC5C1368}");
  virtual bool IsDataLinkUsable() = 0;
  virtual bool GetDataLinkEnabled() = 0;
  virtual void SetDataLinkEnabled(bool value) = 0;
};

class TZtFieldDataLink : public vcl::TFieldDataLink, public virtual IZtDataSetDataLink {
  VCL_CLASS(TZtFieldDataLink, vcl::TFieldDataLink)
  TZtFieldDataLink() = default;

  rtl::HResult QueryInterface(const rtl::TGUID& iid, void** obj) noexcept override;
  Integer _AddRef() noexcept override { return -1; }
  Integer _Release() override { return -1; }

  bool GetEnabled() override { return fEnabled; }
  // Switching on resets the link (the control reloads its value) and
  // tells the editing state again.
  void SetEnabled(bool value) override;

 protected:
  void DoDataChange() override;
  void DoEditingChange() override;
  void DoUpdateData() override;
  void DoActiveChange() override;
  // A request for this link's field reveals the control (its tab sheets
  // become active) and focuses it; the request is answered when the
  // control then has the focus.
  void FocusControl(vcl::TField** field) override;

 private:
  bool fEnabled = true;
};

using TZtDataSetScrollEvent = rtl::TMethod<void(Integer)>;
using TZtDataSetFocusControlEvent = rtl::TMethod<void(vcl::TField**)>;

// A data link whose owner listens through the seven event fields below
// (set directly by the owner).
class TZtDataLink : public vcl::TDataLink, public virtual IZtDataSetDataLink {
  VCL_CLASS(TZtDataLink, vcl::TDataLink)
  TZtDataLink() = default;

  rtl::HResult QueryInterface(const rtl::TGUID& iid, void** obj) noexcept override;
  Integer _AddRef() noexcept override { return -1; }
  Integer _Release() override { return -1; }

  bool GetEnabled() override { return fEnabled; }
  // Switching on runs the data-set-changed and editing-changed
  // notifications.
  void SetEnabled(bool value) override;

  rtl::TNotifyEvent fOnDataSetChanged;
  rtl::TNotifyEvent fOnActiveChanged;
  vcl::TFieldNotifyEvent fOnRecordChanged;
  rtl::TNotifyEvent fOnEditingChanged;
  TZtDataSetScrollEvent fOnDataSetScrolled;
  TZtDataSetFocusControlEvent fOnFocusControl;
  rtl::TNotifyEvent fOnUpdateData;

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(Integer distance) override;
  void EditingChanged() override;
  void FocusControl(vcl::TField** field) override;
  void RecordChanged(vcl::TField* field) override;
  void UpdateData() override;

 private:
  bool fEnabled = true;
};

// A list of bookmarks.
class TZtBookmarks : public std::vector<rtl::TBytes> {
 public:
  using TComparison = std::function<Integer(const rtl::TBytes&, const rtl::TBytes&)>;
  // Sorts by the comparison (negative: the first goes before the second).
  void Sort(const TComparison& comparison);
};

}  // namespace zt
