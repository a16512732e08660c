// A data set whose data protection hides one field on some records only,
// as a host's protection that follows the record's own values does: the
// framework's data controls must follow it from record to record without
// being asked.
#pragma once

#include <set>
#include <vector>

#include "base/lib/Core/iDataSet.h"
#include "platform/db/DbTestSupport.h"

namespace zcltest {

// ID (Integer), NAME (WideString 30), AMOUNT (Float), TYP (Integer),
// FLAG (Boolean); records ID 1 .. count with NAME "Name i", AMOUNT i * 1.5,
// TYP i mod 3, FLAG for odd i. The fields named in `Hidden` are hidden
// while the current record's ID is one of `HiddenOn`.
class TRecordProtectingDataSet : public vcltest::TRefDataSet, public virtual zt::IZtDatasetDataProtection {
 public:
  ZT_INTERFACE_TABLE(vcltest::TRefDataSet, zt::IZtDatasetDataProtection)
  TRecordProtectingDataSet(rtl::Integer count, std::vector<rtl::String> hidden, std::set<rtl::Integer> hiddenOn)
      : Hidden(std::move(hidden)), HiddenOn(std::move(hiddenOn)) {
    FieldDefs()->Add(u"ID", vcl::ftInteger);
    FieldDefs()->Add(u"NAME", vcl::ftWideString, 30);
    FieldDefs()->Add(u"AMOUNT", vcl::ftFloat);
    FieldDefs()->Add(u"TYP", vcl::ftInteger);
    FieldDefs()->Add(u"FLAG", vcl::ftBoolean);
    Open();
    for (rtl::Integer i = 1; i <= count; ++i)
      AppendRecord({rtl::Variant(i), rtl::Variant(u"Name " + rtl::IntToStr(i)), rtl::Variant(i * 1.5),
                    rtl::Variant(i % 3), rtl::Variant(i % 2 == 1)});
    First();
  }
  bool Accessible(rtl::StringView fieldName, rtl::StringView) override {
    bool named = false;
    for (const rtl::String& h : Hidden) named = named || rtl::SameText(fieldName, h);
    return !named || !HiddenOn.count(FieldByName(u"ID")->AsInteger());
  }
  bool AccessibleByField(vcl::TField* field) override { return Accessible(field->FieldName(), u""); }

  std::vector<rtl::String> Hidden;
  std::set<rtl::Integer> HiddenOn;
};

}  // namespace zcltest
