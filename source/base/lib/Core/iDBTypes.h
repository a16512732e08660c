// Database localisation: the character sets, collations and sort settings
// the data layer uses on the three database servers (Firebird, Oracle,
// Microsoft SQL Server) for each national localisation, the COLLATE clause
// of generated SQL, and the prefix of national string literals.
//
// Every table lookup first asks the client settings of the top application
// context: when the service `IZtZantorClientACe` is registered and its
// UseCzechCollate setting is on, the Czech entries are used whatever
// localisation was asked for. Without the service (a tool, a test) the
// setting counts as off.
//
// The texts returned are fixed names from the tables below, never anything
// taken from outside, so they can be put into SQL as they are.
#pragma once

#include "platform/rtl/RtlTypes.h"
#include "zt/zrl/iLocalization.h"

namespace zt {

// Database kinds.
inline constexpr Byte ZtDatabaseFirebird = 0;
inline constexpr Byte ZtDatabaseOracle = 1;
inline constexpr Byte ZtDatabaseMSSQL = 2;

// Collation kinds.
inline constexpr Byte ZtCollationUnicodeCaseInsensitive = 0;
inline constexpr Byte ZtCollationUnicodeCaseSensitive = 1;
inline constexpr Byte ZtCollationAnsi = 2;

// The database kind of the running product edition: edition 2 Oracle,
// edition 4 SQL Server, any other Firebird. Set at unit initialisation (a
// test may change it; put it back afterwards).
extern Byte ZtDatabaseKindOfEdition;
// The database kind whose SQL the framework writes (the SQL dialect
// conversion reads it): the edition's kind from unit initialisation on;
// tests set it and put it back.
extern Byte ZtDatabaseDialect;
// The database kind the running edition works with (as above).
Byte ZtDatabaseKindOfRunningEdition();

struct CFxDatabaseLocalization {
  CFxDatabaseLocalization() = delete;

  using TKind = CFxLocalization::TKind;

  // The localisation the tables are read for: lkCzech when the client
  // settings ask for the Czech collation, else `kind`.
  static TKind EffectiveKind(TKind kind);

  // The tables. A localisation outside the three raises the assertion
  // failure with CFxLocalization::UnknownLocalizationText.
  static String FB_Ansi_Charset(TKind kind);
  static String FB_Ansi_Collation(TKind kind);
  static String FB_Unicode_Charset(TKind kind);
  static String FB_Unicode_Collation_Case_Insensitive(TKind kind);
  static String FB_Unicode_Collation_Case_Sensitive(TKind kind);
  static String FB_Unicode_Collation_Locale(TKind kind);
  static String MSSQL_Ansi_Collation(TKind kind);
  static String MSSQL_Unicode_Collation_Case_Insensitive(TKind kind);
  static String MSSQL_Unicode_Collation_Case_Sensitive(TKind kind);
  static String ORA_NLS_SORT_SessionParameter(TKind kind);
  static String ORA_Unicode_Collation_Case_Insensitive(TKind kind);
  static String ORA_Unicode_Collation_Case_Sensitive(TKind kind);
};

// "COLLATE <name>" for a column comparison, the name chosen by database
// kind and collation kind; the ANSI collation on Oracle has no clause (the
// empty text). Another collation or database kind raises the assertion
// failure.
String ZtCollateClause(Byte collationKind, Byte databaseKind, CFxLocalization::TKind kind);

// The prefix of a quoted string literal for a column of type code
// `columnTypeCode`: "N" for the national-character string types (11, 12,
// 13) on Oracle and SQL Server, else the empty text. A type code above 13,
// or a database kind of the edition outside the three, raises the
// assertion failure.
String ZtNationalLiteralPrefix(Byte columnTypeCode);

// Unit initialisation: sets ZtDatabaseKindOfEdition and ZtDatabaseDialect.
void InitializeDBTypes();

}  // namespace zt
