// SQL texts in the framework's one source form for three database engines
// (0 Firebird, 1 Oracle, 2 MS SQL), turned into the SQL of one engine.
//
// The source form: marker lines ("#ALL", "#IB", "#ORA", "#MS", "#ORAMS",
// alone on a line with blanks around them allowed, compared with case) open
// sections that belong to some engines; comments "/*end if*/" and "/*:*/"
// and Oracle's trigger and procedure forms are rewritten per line;
// placeholders "#COLLATION..." stand for COLLATE clauses and "#NVARCHAR",
// "#NCHAR" for the national character types. This is text work only: the
// result is never run here, and nothing in it is quoted or checked.
//
// The collation and national-type steps always follow `ZtDatabaseDialect`,
// also when a conversion is asked for another kind. An unknown database
// kind is an internal assertion; nothing else fails.
#pragma once

#include "platform/rtl/RtlTypes.h"
#include "zt/zrl/iLocalization.h"

namespace zt {

// `ZtSQLScriptForDatabaseKind` for `ZtDatabaseDialect`.
String ZtSQLScriptForDialect(StringView script, bool block);

// The script cut into lines (CR LF, lone CR or lone LF), marker lines and
// empty lines dropped, the lines of the sections `kind` takes rewritten for
// `kind` and joined with CR LF; then the collation placeholders and the
// national character types replaced for `ZtDatabaseDialect`. `block` frames
// an Oracle procedure call in "#SET TERM \\" ... "#SET TERM ;".
String ZtSQLScriptForDatabaseKind(Byte kind, StringView script, bool block);

// `ZtSQLCollationForDatabaseKind` for `ZtDatabaseDialect` and the build's
// localisation.
String ZtSQLCollationForDialect(StringView script);

// Every "#COLLATION_ANSI_MS_ORA", "#COLLATION_CS", "#COLLATION_MS_ORA",
// "#COLLATION_IB_MS" and then "#COLLATION" (any letter case) replaced by the
// COLLATE clause the kind uses there (`ZtCollateClause`), or removed.
String ZtSQLCollationForDatabaseKind(StringView script, Byte kind, CFxLocalization::TKind localization);

}  // namespace zt
