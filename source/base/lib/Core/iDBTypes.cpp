// The database localisation tables and clauses.
#include "base/lib/Core/iDBTypes.h"

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlInterface.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iVeltoSystem.h"
#include "zt/zrl/iZantorClientACe.h"

namespace zt {

// Chooses the character set, collation and sort names and the SQL fragments that differ between
// the database servers. The table methods pass a constant row to Lookup, which settles the
// effective localisation and picks one text. ZtCollateClause builds on them from the kinds it is
// given, while ZtNationalLiteralPrefix reads the global edition kind. Both globals start as
// Firebird, so InitializeDBTypes has to run before anything relies on them under another edition.
Byte ZtDatabaseKindOfEdition = ZtDatabaseFirebird;
Byte ZtDatabaseDialect = ZtDatabaseFirebird;

Byte ZtDatabaseKindOfRunningEdition() {
  if (ZRLVeltoSystem::IsActualSystem(2)) return ZtDatabaseOracle;
  if (ZRLVeltoSystem::IsActualSystem(4)) return ZtDatabaseMSSQL;
  // An edition that matches neither test counts as Firebird, with no error raised.
  return ZtDatabaseFirebird;
}

void InitializeDBTypes() {
  ZtDatabaseKindOfEdition = ZtDatabaseKindOfRunningEdition();
  // The two start equal but are independent afterwards: setting one leaves the other alone.
  // Another call of this function overwrites whatever was set in between.
  ZtDatabaseDialect = ZtDatabaseKindOfEdition;
}

namespace {

using TLocKind = CFxLocalization::TKind;

// One table row: the texts for lkCzech, lkSlovak and lkSwitzer.
struct TRow {
  const char16_t* Czech;
  const char16_t* Slovak;
  const char16_t* Switzer;
};

String Lookup(const TRow& row, TLocKind requested) {
  // The override is applied before the switch, so with the Czech setting on even an unknown
  // localisation gets the Czech text and not the assertion. For kMSSQLUnicodeCI, lkSlovak gives
  // Slovak_CI_AS with the setting off and Czech_CI_AS with it on.
  switch (CFxDatabaseLocalization::EffectiveKind(requested)) {
    case CFxLocalization::lkCzech: return row.Czech;
    case CFxLocalization::lkSlovak: return row.Slovak;
    case CFxLocalization::lkSwitzer: return row.Switzer;
  }
  AssertFailed(CFxLocalization::UnknownLocalizationText(), __FILE__, __LINE__);
}

// Texts match the fields of TRow by position: Czech, Slovak, Switzer. A swapped pair would still
// compile and give the wrong name.
constexpr TRow kFBAnsiCharset{u"WIN1250", u"WIN1250", u"WIN1252"};
constexpr TRow kFBAnsiCollation{u"PXW_CSY", u"PXW_CSY", u"PXW_INTL850"};
constexpr TRow kFBUnicodeCharset{u"UTF8", u"UTF8", u"UTF8"};
constexpr TRow kFBUnicodeCI{u"UNICODE_LOCALE_CI", u"UNICODE_LOCALE_CI", u"UNICODE_LOCALE_CI"};
constexpr TRow kFBUnicodeCS{u"UNICODE_LOCALE_CS", u"UNICODE_LOCALE_CS", u"UNICODE_LOCALE_CS"};
constexpr TRow kFBUnicodeLocale{u"cs_CZ", u"sk_SK", u"de_CH"};
constexpr TRow kMSSQLAnsi{u"Czech_CS_AS", u"Slovak_CS_AS", u"Latin1_General_CS_AS"};
constexpr TRow kMSSQLUnicodeCI{u"Czech_CI_AS", u"Slovak_CI_AS", u"Latin1_General_CI_AS"};
constexpr TRow kMSSQLUnicodeCS{u"Czech_CS_AS", u"Slovak_CS_AS", u"Latin1_General_CS_AS"};
constexpr TRow kORANLSSort{u"CZECH", u"SLOVAK", u"SWISS"};
constexpr TRow kORAUnicodeCI{u"XCZECH_CI", u"XSLOVAK_CI", u"XGERMAN_CI"};
constexpr TRow kORAUnicodeCS{u"XCZECH", u"XSLOVAK", u"XGERMAN"};

// The line comes from the caller so that the assertion names the failing switch and not this
// helper. A collation kind of 7 reads "Unknown collation kind 7". Being noreturn, it lets the
// default branches end without a break.
[[noreturn]] void UnknownKind(const char* what, Byte value, int line) {
  AssertFailed(String(u"Unknown ") + String(what, what + std::char_traits<char>::length(what)) + u" " +
                   IntToStr(Integer(value)),
               __FILE__, line);
}

}  // namespace

TLocKind CFxDatabaseLocalization::EffectiveKind(TLocKind kind) {
  const IPtr<IZtApplicationContext> top = ZtTopContext();
  if (!top) return kind;
  IPtr<IInterface> service;
  IPtr<IZtZantorClientACe> settings;
  // The order matters: the first call fetches the service, the second gets the settings interface
  // from it, and only then is `settings` used. If either fails, the requested kind stands.
  if (top->SupportsExtension(IZtZantorClientACe::IID, service) && Supports(service, settings) &&
      settings->GetUseCzechCollate())
    return CFxLocalization::lkCzech;
  return kind;
}

String CFxDatabaseLocalization::FB_Ansi_Charset(TLocKind kind) { return Lookup(kFBAnsiCharset, kind); }
String CFxDatabaseLocalization::FB_Ansi_Collation(TLocKind kind) { return Lookup(kFBAnsiCollation, kind); }
String CFxDatabaseLocalization::FB_Unicode_Charset(TLocKind kind) { return Lookup(kFBUnicodeCharset, kind); }
String CFxDatabaseLocalization::FB_Unicode_Collation_Case_Insensitive(TLocKind kind) {
  return Lookup(kFBUnicodeCI, kind);
}
String CFxDatabaseLocalization::FB_Unicode_Collation_Case_Sensitive(TLocKind kind) {
  return Lookup(kFBUnicodeCS, kind);
}
String CFxDatabaseLocalization::FB_Unicode_Collation_Locale(TLocKind kind) {
  return Lookup(kFBUnicodeLocale, kind);
}
String CFxDatabaseLocalization::MSSQL_Ansi_Collation(TLocKind kind) { return Lookup(kMSSQLAnsi, kind); }
String CFxDatabaseLocalization::MSSQL_Unicode_Collation_Case_Insensitive(TLocKind kind) {
  return Lookup(kMSSQLUnicodeCI, kind);
}
String CFxDatabaseLocalization::MSSQL_Unicode_Collation_Case_Sensitive(TLocKind kind) {
  return Lookup(kMSSQLUnicodeCS, kind);
}
String CFxDatabaseLocalization::ORA_NLS_SORT_SessionParameter(TLocKind kind) {
  return Lookup(kORANLSSort, kind);
}
String CFxDatabaseLocalization::ORA_Unicode_Collation_Case_Insensitive(TLocKind kind) {
  return Lookup(kORAUnicodeCI, kind);
}
String CFxDatabaseLocalization::ORA_Unicode_Collation_Case_Sensitive(TLocKind kind) {
  return Lookup(kORAUnicodeCS, kind);
}

String ZtCollateClause(Byte collationKind, Byte databaseKind, TLocKind kind) {
  using L = CFxDatabaseLocalization;
  String name;
  switch (databaseKind) {
    case ZtDatabaseFirebird:
      switch (collationKind) {
        case ZtCollationUnicodeCaseInsensitive: name = L::FB_Unicode_Collation_Case_Insensitive(kind); break;
        case ZtCollationUnicodeCaseSensitive: name = L::FB_Unicode_Collation_Case_Sensitive(kind); break;
        case ZtCollationAnsi: name = L::FB_Ansi_Collation(kind); break;
        default: UnknownKind("collation kind", collationKind, __LINE__);
      }
      break;
    case ZtDatabaseOracle:
      switch (collationKind) {
        case ZtCollationUnicodeCaseInsensitive: name = L::ORA_Unicode_Collation_Case_Insensitive(kind); break;
        case ZtCollationUnicodeCaseSensitive: name = L::ORA_Unicode_Collation_Case_Sensitive(kind); break;
        // Returning at once skips the last line, which would otherwise produce COLLATE with no
        // name after it.
        case ZtCollationAnsi: return String();  // no clause
        default: UnknownKind("collation kind", collationKind, __LINE__);
      }
      break;
    case ZtDatabaseMSSQL:
      switch (collationKind) {
        case ZtCollationUnicodeCaseInsensitive:
          name = L::MSSQL_Unicode_Collation_Case_Insensitive(kind);
          break;
        case ZtCollationUnicodeCaseSensitive: name = L::MSSQL_Unicode_Collation_Case_Sensitive(kind); break;
        case ZtCollationAnsi: name = L::MSSQL_Ansi_Collation(kind); break;
        default: UnknownKind("collation kind", collationKind, __LINE__);
      }
      break;
    default: UnknownKind("database kind", databaseKind, __LINE__);
  }
  // There is no leading space, so the caller separates the clause from the text before it. SQL
  // Server with the ANSI kind and lkSwitzer gives "COLLATE Latin1_General_CS_AS", unless the Czech
  // setting is on.
  return u"COLLATE " + name;
}

String ZtNationalLiteralPrefix(Byte columnTypeCode) {
  // Codes up to 10 return before the edition is looked at, so an unknown edition kind fails only
  // for 11 to 13.
  if (columnTypeCode <= 10) return String();
  if (columnTypeCode <= 13) {
    // This reads the edition's kind and not ZtDatabaseDialect, so changing the dialect alone
    // doesn't change the prefix.
    switch (ZtDatabaseKindOfEdition) {
      case ZtDatabaseFirebird: return String();
      case ZtDatabaseOracle:
      case ZtDatabaseMSSQL: return u"N";
      default: UnknownKind("database kind", ZtDatabaseKindOfEdition, __LINE__);
    }
  }
  UnknownKind("column type code", columnTypeCode, __LINE__);
}

}  // namespace zt
