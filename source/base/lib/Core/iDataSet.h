// Shared declarations of the framework's data-set layer: the notify events
// that data sets offer to lists of handlers, the data-protection interface
// through which a data set hides fields from the user, the small
// interfaces grids and controls ask data sets for, and the data-set
// helpers' exception with the bookmark conversion.
#pragma once

#include "base/lib/Core/iEventHandlers.h"
#include "platform/db/DbTypes.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlInterface.h"
#include "zt/zrl/iGenericsCollections.h"

namespace vcl {
class TBookmarkList;
class TDataSet;
class TField;
class TComponent;
}  // namespace vcl

namespace zt {

enum TZtDataSetNotifyEventType : Byte {
  neBeforeOpen, neAfterOpen, neBeforeClose, neAfterClose, neBeforeInsert, neAfterInsert,
  neBeforeEdit, neAfterEdit, neBeforePost, neAfterPost, neBeforeCancel, neAfterCancel,
  neBeforeDelete, neAfterDelete, neBeforeScroll, neAfterScroll
};

struct IZtDataSetNotifyEventHandler : virtual IZtEventHandler<TZtDataSetNotifyEventType> {
  static constexpr TGUID IID = TGUID::Parse("{B61F2DB8-20B4-4E23-BC0B-03782F76CD5F}");
  virtual void Invoke(vcl::TDataSet* dataSet) = 0;
};

struct IZtDataSetNotifyEventHandlers : virtual IZtEventHandlers<TZtDataSetNotifyEventType> {
  static constexpr TGUID IID = TGUID::Parse("{EC3F0AA1-457C-4DCC-8966-3556F43C1D98}");
  // Every active handler of the type, in the order of adding.
  virtual void Invoke(TZtDataSetNotifyEventType type, vcl::TDataSet* dataSet) = 0;
};

// How listeners register notify handlers with a data set.
struct IZtDatasetEvents : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{FB9A2F37-0965-4302-968D-9EDCE2C27496}");
  virtual void AddEvent(IZtDataSetNotifyEventHandler* event) = 0;
  virtual void RemoveEvent(IZtDataSetNotifyEventHandler* event) = 0;
};

// Implemented by data sets whose rows carry values the user may not see.
struct IZtDatasetDataProtection : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{A54437EE-83C5-4434-924E-74373704A03A}");
  // Whether the field (or, when given, the link field it hangs on) may be
  // read.
  virtual bool Accessible(StringView fieldName, StringView objectLinkField) = 0;
  virtual bool AccessibleByField(vcl::TField* field) = 0;
};

// The data set's answer of IZtDatasetDataProtection; True when the data set
// is nil or does not protect fields.
bool ZtDataSetAccessible(vcl::TDataSet* dataSet, StringView fieldName, StringView objectLinkField);

// Grids notice changed rows by hashes.
struct IZtDatasetHashOfCurrentObject : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{4872BE47-7C00-472F-9E57-397533E80BAB}");
  virtual Cardinal GetHashOfCurrentObject() = 0;
};

struct IZtDatasetHashOfActiveBuffer : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{CF711C5A-A8A5-4238-92B9-AF398D86A7E1}");
  virtual Cardinal GetHashOfActiveBuffer() = 0;
};

struct IZtDatasetFields : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{CCE68886-F694-4AF6-BDD2-4C0CF7093381}");
  // Whether the texts of the field carry Unicode data.
  virtual bool HasUnicodeData(StringView fieldName) = 0;
};

// Asked by the DB grid for the bookmarks of its selection that name no
// record any more.
struct IZtOwnGetInvalidBookmaks : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{96653049-167E-490F-91D0-62D2AB38A3F9}");
  // The bookmarks of `bookmarks` that name no record of the data set.
  virtual IPtr<IZtHashSet<TBytes>> GetInvalidBookmarks(vcl::TBookmarkList* bookmarks) = 0;
};

// Asked by the edits before a character is typed into a field.
struct IZtValidationCharObject : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{31EE3889-B63C-49E7-ADBA-B9BD440AFAE1}");
  virtual bool IsValidChar(StringView fieldName, Char key) = 0;
};

// The data-set helpers' exception (message only).
RTL_DECLARE_EXCEPTION(EZtDataSetException, Exception)

inline constexpr char16_t SZtBookmarkSize[] = u"Dáta bookmarku nemajú zodpovedajúcu veľkosť.";

struct CFxBookmark {
  CFxBookmark() = delete;
  // The address an 8-byte bookmark holds (not followed); any other length
  // raises EZtDataSetException "Dáta bookmarku nemajú zodpovedajúcu
  // veľkosť.".
  static const void* BookmarkToObject(const TBytes& input);
};

}  // namespace zt
