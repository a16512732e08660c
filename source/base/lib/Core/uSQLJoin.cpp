// The JOIN-fragment analysis and the mark check of a dataset's SQL.
#include "base/lib/Core/uSQLJoin.h"

#include <vector>

#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uSqlTokenizer.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uZRLSpecialLogs.h"

namespace zt {

namespace {

// The parts of one comparison after ON: alias and field on each side.
struct TSQLJoinState {
  String OwnAlias;
  String Parts[4];
  String FieldName;
  String Alias;

  // The comparison links the joined alias (on either side) to the other
  // side's alias and field.
  void Resolve() {
    FieldName.clear();
    const String own = ZRLString::AnsiUpperCase(OwnAlias);
    if (own == ZRLString::AnsiUpperCase(Parts[0])) {
      FieldName = Parts[3];
      Alias = Parts[2];
    } else if (own == ZRLString::AnsiUpperCase(Parts[2])) {
      FieldName = Parts[1];
      Alias = Parts[0];
    }
  }

  void ClearAnswer() {
    FieldName.clear();
    Alias.clear();
    for (auto& p : Parts) p.clear();
  }
};

}  // namespace

bool TZtSQLJoin::FindParentBinding(const String& fragment, TZtSQLJoinBindingResult& bindingResult) {
  CFxLog::Log(LogDataProtectionReportExport, llDebug, u"Parse SQL JOIN Fragment: \"%s\"", {fragment});
  try {
    auto tokenizer = TZtSqlTokenizer::New(fragment);
    bindingResult = {};
    TSQLJoinState s;
    Integer i = 0;
    bool afterOn = false;
    for (; !tokenizer->Eof(); tokenizer->Next()) {
      auto token = tokenizer->GetCurrent();
      const TZtSqlToken kind = token->GetToken();
      if (afterOn) {
        if (kind == nstWhiteSpace) continue;
        if (kind == nstAnd || kind == nstOr) {
          s.Resolve();
          i = 0;  // later parts overwrite these from the first on
        } else if (kind == nstIdent || kind == nstString) {
          if (i > 3) {  // a fifth part: no plain alias.field comparison
            s.ClearAnswer();
            break;
          }
          s.Parts[i++] = token->GetValue();
        } else if (kind == nstParameter) {
          // A parameter stands for an empty alias and an empty field; with
          // no room for both it ends the walk as a fifth part does.
          if (i > 2) {
            s.ClearAnswer();
            break;
          }
          s.Parts[i].clear();
          s.Parts[i + 1].clear();
          i += 2;
        }
      } else if (kind == nstIdent) {
        s.OwnAlias = token->GetValue();
      } else if (kind == nstOn) {
        afterOn = true;
      }
    }
    if (ZRLString::IsBlank(s.FieldName)) s.Resolve();
    bindingResult.Alias = s.Alias;
    bindingResult.FieldName = s.FieldName;
    return true;
  } catch (const std::exception&) {
    bindingResult = {};
    CFxLog::Log(LogDataProtectionReportExport, llException, u"Parse SQL JOIN Error.");
    return false;
  }
}

bool ZtMatchingJoinWhereMarks(const String& sql) {
  enum : Byte { kWhereMark = 1, kJoinMark = 2, kBoth = 3 };
  auto tokenizer = TZtSqlTokenizer::New(sql);
  Integer depth = 0;
  std::vector<Byte> marks;
  for (; !tokenizer->Eof(); tokenizer->Next()) {
    auto token = tokenizer->GetCurrent();
    switch (token->GetToken()) {
      case nstFrom:
        if (depth == 0) marks.push_back(0);
        break;
      case nstLeftParen:
        ++depth;
        break;
      case nstRightParen:
        --depth;
        break;
      case nstReplacement2:
        if (depth == 0 && !marks.empty()) {
          const String& text = token->GetValue();
          if (CFxString::AnsiSame(text, u"{WHERE}") || CFxString::AnsiSame(text, u"{ANDWHERE}"))
            marks.back() |= kWhereMark;
          else if (CFxString::AnsiSame(text, u"{JOIN}"))
            marks.back() |= kJoinMark;
        }
        break;
      default:
        break;
    }
  }
  for (Byte m : marks)
    if (m != kBoth) return false;
  return true;
}

}  // namespace zt
