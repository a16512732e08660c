// Two small analyses of the SQL of a dynamic SQL, over the tokens of the
// SQL tokenizer (base/lib/Core/uSqlTokenizer.h):
//
// - `TZtSQLJoin.FindParentBinding` finds, in the JOIN clause that attaches
//   a table alias to a dataset, the alias and field of the parent table the
//   joined alias is bound to: LEFT JOIN Firms F ON F.ID = A.Firm_ID gives
//   A and Firm_ID. The first comparison of the ON clause that links the
//   joined alias to another alias decides.
// - `ZtMatchingJoinWhereMarks` tells whether every top-level FROM of an SQL
//   text carries both a where mark ("{WHERE}" or "{ANDWHERE}") and a join
//   mark ("{JOIN}").
//
// Both only read the text; nothing here builds SQL.
#pragma once

#include "platform/rtl/RtlInterface.h"

namespace zt {

// Empty texts: no binding.
struct TZtSQLJoinBindingResult {
  String Alias;
  String FieldName;
  friend bool operator==(const TZtSQLJoinBindingResult&, const TZtSQLJoinBindingResult&) = default;
};

struct IZtSQLJoin : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{FC7ED2F4-F931-4151-8165-1A89B58A9FA0}");
  // True when the fragment was analysed (the answer may still be empty);
  // False, with an empty answer and the line "Parse SQL JOIN Error." in the
  // log "DataProtectionReportExport", when it could not be (text that the
  // SQL tokenizer does not know). Never raises.
  virtual bool FindParentBinding(const String& fragment, TZtSQLJoinBindingResult& bindingResult) = 0;
};

class TZtSQLJoin : public TInterfacedObject, public virtual IZtSQLJoin {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtSQLJoin)
  static IPtr<IZtSQLJoin> New() { return IPtr<IZtSQLJoin>(NewObject<TZtSQLJoin>()); }
  bool FindParentBinding(const String& fragment, TZtSQLJoinBindingResult& bindingResult) override;
};

// True when every top-level FROM of `sql` (outside parentheses) is followed,
// before the next one and outside parentheses, by a where mark and a join
// mark (ignoring case); True for a text without a top-level FROM. Errors of
// the SQL tokenizer (ENotMatched) pass on.
bool ZtMatchingJoinWhereMarks(const String& sql);

}  // namespace zt
