// Fixtures of the host stand-in: a small text that fills a host database
// with a schema, rows and repository keys (docs/HOST.md). Sections, each
// starting with its header line:
//
//   [sql]                       an SQL script, run as it stands
//   [rows TABLE]                first line the column names, then one row
//                               per line; fields separated by "|"
//   [key ROOTNAME \Path]        repository values of one key, one per line
//                               in the storage file form (HostStorage.h);
//                               the root name may be left out (ROOT)
//
// Row fields: "\|", "\\", "\n", "\r" and "\t" stand for those characters, a
// field that is exactly "\N" is NULL and one starting with "\x" is a blob in
// hexadecimal; every other field is bound as text (the column's type makes
// a number of it) - rows never become SQL text. Lines starting with "#"
// (and blank lines) outside [sql] are skipped. A fixture is loaded in one
// transaction: it loads completely or not at all, and an error names the
// source and line.
#pragma once

#include "host/HostStandIn.h"

namespace zt::host {

struct THostFixture {
  THostFixture() = delete;
  // Into the main database of `host`.
  static void LoadFile(THost& host, const String& fileName);
  static void LoadText(THost& host, StringView text, StringView source = u"fixture");
};

}  // namespace zt::host
