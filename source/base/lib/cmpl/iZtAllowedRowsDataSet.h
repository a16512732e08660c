// What data sets outside this library can do for the framework DB grid.
//
// A data set that can narrow itself to the rows whose IDs it is given
// reads its rows by its data parameters: given a parameter
// "_AllowedStrings" whose object is a string list of row IDs, it holds only
// those rows. The grid's export walks a filtered data set of this kind that
// way instead of seeking each ID.
//
// A data set that selects rows itself marks the grid's selected rows by ID
// and inverts them without the grid walking its cursor.
//
// A paging data set tells the record count and position it knows.
//
// The data sets themselves are no part of this library; the grid reaches
// them only through the interfaces below.
#pragma once

#include "base/lib/Core/uParams.h"
#include "platform/db/DbBookmarkList.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlStringList.h"

namespace zt {

// The data parameters the data set reads by at the moment.
struct IZtDataParamsHolder : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{3AF785EC-D9DE-4453-814A-8C344D8B4BF0}");
  // Owned by the holder.
  virtual TZtParameters* GetDataParams() = 0;
};

// The data set's row filter.
struct IZtDataSetRowFilter : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{38BAD3AA-A834-4AF8-8490-B2A4721B60FF}");
  virtual IPtr<IZtDataParamsHolder> GetDataParamsHolder() = 0;
};

struct IZtAllowedRowsDataSet : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{FBA9C912-1B2A-4690-92F4-BC3E547241C5}");
  virtual IPtr<IZtDataSetRowFilter> GetRowFilter() = 0;
};

struct IZtDataSetRowSelector : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{69AF6C13-CF5F-4003-8A3F-894E94DF4472}");
  // Adds to `bookmarks` the rows whose IDs `ids` holds; every row when
  // `ids` is nil or empty.
  virtual void SelectRows(vcl::TBookmarkList* bookmarks, rtl::TStrings* ids) = 0;
  // Every row selected in `bookmarks` unselected, and the others selected.
  virtual void InvertSelection(vcl::TBookmarkList* bookmarks) = 0;
};

struct IPagingDataSetPosition : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{A15B586D-34A0-45BC-9861-71F2EEA6E286}");
  // Named apart from the data set's own record count and number.
  virtual Integer GetPagingRecordCount() = 0;
  virtual Integer GetPagingRecordPosition() = 0;
};

// The name of the data parameter that carries the allowed row IDs.
inline constexpr char16_t SZtAllowedStringsParam[] = u"_AllowedStrings";

}  // namespace zt
