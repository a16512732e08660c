// The host's order-by dialog. Like the find dialog it is no part of this
// library: the application context's object factory makes it on demand by
// its class ID, and the grids reach it only through the hooks below.
#pragma once

#include "base/lib/Core/iDynamicSQL.h"
#include "base/lib/Core/iZantor.h"
#include "platform/rtl/RtlInterface.h"

namespace rtl {
class TStrings;
}
namespace vcl {
class TForm;
class TWinControl;
}  // namespace vcl

namespace zt {

struct IZtObjectSpace;
struct IZtDatasetProvider;

// Class ID under which the object factory makes the order-by dialog.
inline constexpr TGUID CLSID_ZtOrderByDialog = TGUID::Parse("{F2DA4D70-9316-4B90-AA92-630D6043FD06}");

struct IZtOrderByDialog : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{88F94AA4-B0DA-414D-AEF9-3F157322B860}");
  // Lets the user choose the order of a dynamic SQL, which keeps the
  // choice; false when the user cancelled.
  virtual bool Execute(IZtDynamicSQL* dynSQL, vcl::TForm* parentForm, vcl::TWinControl* parentControl,
                       rtl::TStrings* reportOrderParams, StringView sortKeysSource) = 0;
  virtual bool Execute(IZtDatasetProvider* provider, IZtObjectSpace* objectSpace, vcl::TForm* parentForm,
                       vcl::TWinControl* parentControl, rtl::TStrings* reportOrderParams,
                       StringView sortKeysSource) = 0;
  // The order of an in-memory data set: `allColumns` holds "FIELD=Caption"
  // lines; `sortedColumns` the chosen fields separated by ";".
  virtual bool ExecuteMemoryDialog(IZtContext* context, String& sortedColumns, bool& descending,
                                   rtl::TStrings* allColumns, vcl::TWinControl* parent) = 0;
};

// Each hook takes the top application context's object factory, has it
// make the dialog, and passes its arguments on unchanged, giving back the
// dialog's answer. Nothing is caught (see CFxGridFindDialog).
class CFxOrderByDialog {
 public:
  CFxOrderByDialog() = delete;
  static bool Execute(IZtDynamicSQL* dynSQL, vcl::TForm* parentForm, vcl::TWinControl* parentControl,
                      rtl::TStrings* reportOrderParams, StringView sortKeysSource);
  static bool Execute(IZtDatasetProvider* provider, IZtObjectSpace* objectSpace, vcl::TForm* parentForm,
                      vcl::TWinControl* parentControl, rtl::TStrings* reportOrderParams, StringView sortKeysSource);
  static bool ExecuteMemoryDialog(IZtContext* context, String& sortedColumns, bool& descending,
                                  rtl::TStrings* allColumns, vcl::TWinControl* parent);
};

}  // namespace zt
