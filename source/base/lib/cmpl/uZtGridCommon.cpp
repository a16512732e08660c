#include "base/lib/cmpl/uZtGridCommon.h"

#include <memory>

#include "base/lib/Core/iDataSet.h"
#include "base/lib/Core/iOperations.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbFields.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/styles/StyleImageAssets.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uFunc.h"

namespace zt {

bool ZtGridCopyAllowed(IZtContext* context, rtl::TObject* parentForm) {
  if (!context) return true;
  const String point = ZRLGuid::Pack(SZtGridCopyPoint);
  if (ZtIsOperationAllowed(context, point, SZtGridCopyOperation)) return true;
  ZtNotifyMessage(SZtGridNoRightCaption,
                  rtl::Format(SZtGridNoRight, {ZtDescribeSecuredOperation(context, point, SZtGridCopyOperation)}),
                  mdExclamation, parentForm, false, 0);
  return false;
}

namespace {

std::unique_ptr<vcl::TCustomImageList> gGridIndicators;
rtl::Integer gGridIndicatorUsers = 0;

}  // namespace

vcl::TCustomImageList* ZtGridIndicatorImages() { return gGridIndicators.get(); }

void ZtAcquireGridIndicators() {
  if (gGridIndicatorUsers == 0) {
    vcl::TBitmap first;
    vcl::LoadBitmapResource(&first, u"GRDARROW");
    auto list = std::make_unique<vcl::TCustomImageList>(nullptr);
    list->SetSize(first.Width(), first.Height());
    for (const char16_t* name : {u"GRDARROW", u"GRDEDIT", u"GRDINSERT", u"GRDMULTIDOT", u"GRDMULTIARROW"}) {
      vcl::TBitmap glyph;
      vcl::LoadBitmapResource(&glyph, name);
      list->AddMasked(&glyph, vcl::clWhite);
    }
    gGridIndicators = std::move(list);
  }
  ++gGridIndicatorUsers;
}

void ZtReleaseGridIndicators() {
  if (gGridIndicatorUsers <= 0) return;
  if (--gGridIndicatorUsers == 0) gGridIndicators.reset();
}

vcl::TShiftState ZtGridKeyShift(vcl::TShiftState shift) {
  return shift * vcl::TShiftState{vcl::ssShift, vcl::ssCtrl, vcl::ssAlt};
}

rtl::String ZtGridTrimTrailingTabs(rtl::String s) { return s.erase(s.find_last_not_of(u'\t') + 1); }

void ZtGridAppendQuotedCell(rtl::String& out, rtl::StringView text) {
  out += u'"';
  // The runs between double quotes and NULs go in whole, each double quote
  // twice and each NUL as U+FFFD (a NUL would end the clipboard's text).
  size_t from = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'"' && c != u'\0') continue;
    out.append(text.substr(from, i - from));
    out += c == u'"' ? rtl::StringView(u"\"\"") : rtl::StringView(u"\uFFFD");
    from = i + 1;
  }
  out.append(text.substr(from));
  out += u"\"\t";
}

bool ZtGridCalendarDate(rtl::TDateTime value) {
  if (!(value > -1.0e9 && value < 1.0e9)) return false;
  const rtl::TTimeStamp stamp = rtl::DateTimeToTimeStamp(value);
  return stamp.Date >= 1 && stamp.Date <= 3652059;
}

bool ZtGridShowsKind(vcl::TField* field) {
  return dynamic_cast<vcl::TBinaryField*>(field) ||
         (dynamic_cast<vcl::TBlobField*>(field) && !dynamic_cast<vcl::TMemoField*>(field));
}

TZtDataItem* ZtGridDataItemOf(const vcl::TBookmark& bookmark) {
  if (bookmark.size() != 8) return nullptr;
  return static_cast<TZtDataItem*>(const_cast<void*>(CFxBookmark::BookmarkToObject(bookmark)));
}

TZtGridDisabledControls::TZtGridDisabledControls(vcl::TDataSet* dataSet) : fDataSet(dataSet) {
  if (fDataSet) fDataSet->DisableControls();
}

TZtGridDisabledControls::~TZtGridDisabledControls() {
  if (fDataSet) fDataSet->EnableControls();
}

}  // namespace zt
