/*
 * Answers lookups, exact searches, searches by beginning and whisperer suggestions over a database
 * table that a row of HOST_ROLLS describes. A roll checks the field names of its definition
 * against the real columns when it is made; its later queries quote checked names and bind the
 * values. Calls that work through parameters read _ID, _Text and _TextField, and write _ID and
 * _Text back only when they succeed. Each query holds the connection's lock until its rows are
 * read. THostRolls makes a roll at the first request and keeps it by class and mask.
 */
#include "host/HostRoll.h"

#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uRollMultiChoice.h"
#include "host/HostDatabase.h"
#include "host/HostRollSite.h"
#include "host/HostStandIn.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlGuid.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"

namespace zt::host {

namespace {

// A name from a roll definition as an SQL identifier.
String RollIdentifier(StringView name) {
  // Identifiers cannot be bound like values, so they are quoted, with inner quotes doubled: a"b
  // becomes "a""b".
  String out = u"\"";
  for (char16_t c : name) {
    out += c;
    if (c == u'"') out += u'"';
  }
  return out + u"\"";
}

// A-Z upper-cased; other characters as they are (the roll's fields ignore
// the case of A-Z only, as SQLite's NOCASE does).
String RollFoldAscii(StringView text) {
  String out(text);
  for (char16_t& c : out)
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  return out;
}

// The parts of a ";" list, trimmed, empty ones left out.
std::vector<String> RollSplitList(StringView text) {
  std::vector<String> out;
  size_t start = 0;
  // The comparison includes the end so that a last part is still taken, and stepping past the end
  // stops the loop. "A;;B" is cut at 0, 2 and 3 into A, a dropped blank and B; then `start` is 5
  // and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find(u';', start);
    if (end == StringView::npos) end = text.size();
    String part = Trim(text.substr(start, end - start));
    if (!part.empty()) out.push_back(part);
    start = end + 1;
  }
  return out;
}

bool RollMultiChoice(TZtParameters* params) { return params && params->ParamAsBoolean(u"_MultiChoice", false); }

// Above every text that begins with a prefix: the prefix followed by the
// highest character (U+10FFFF); texts compare as UTF-8 bytes.
String RollPrefixEnd(StringView prefix) { return String(prefix) + u"\xDBFF\xDFFF"; }

}  // namespace

THostRoll::THostRoll(THost* host, THostRollDefinition definition, Integer mask)
    : fHost(host), fDef(std::move(definition)), fMask(mask) {
  // Several methods take SearchFields.front() without asking, so an empty list is refused here.
  if (fDef.SearchFields.empty())
    throw EHost(Format(u"The roll of %s names no search field.", {fDef.Table}));
  const auto connection = fHost->Database().OwnConnection();
  THostSQLiteGuard guard(connection->Lock());
  {
    auto stmt = connection->Prepare(u"SELECT name FROM pragma_table_info(?1)");
    stmt->BindText(1, fDef.Table);
    while (stmt->Step()) {
      const String column = stmt->ColumnText(0);
      fColumns.emplace(RollFoldAscii(column), column);
    }
  }
  if (fColumns.empty()) throw EHost(Format(u"The roll's table %s does not exist.", {fDef.Table}));
  // From here on the definition holds the names as the table spells them; a field the table lacks
  // throws.
  fDef.IDField = Column(fDef.IDField);
  for (String& field : fDef.SearchFields) field = Column(field);
  for (String& field : fDef.EditableFields) field = Column(field);
  fWhispererTextField = fDef.SearchFields.front();
  // Indexes for the searches (names made from the checked column names).
  std::vector<String> indexed{fDef.IDField};
  indexed.insert(indexed.end(), fDef.SearchFields.begin(), fDef.SearchFields.end());
  for (const String& column : indexed) {
    // For table T and column CODE the name is HOST_ROLL_T_CODE. IF NOT EXISTS covers another roll
    // on the same table and an ID field that is also a search field. The index must use NOCASE as
    // the queries do, or SQLite could not use it for them.
    const String name = u"HOST_ROLL_" + fDef.Table + u"_" + column;
    connection->Exec(u"CREATE INDEX IF NOT EXISTS " + RollIdentifier(name) + u" ON " + RollIdentifier(fDef.Table) +
                     u" (" + RollIdentifier(column) + u" COLLATE NOCASE)");
  }
}

// Finds a column whatever the case of A-Z in `field` and returns the table's own spelling, or
// throws. ValueOf, FirstEqual, BeginningSQL and From all pass their field through here before it
// enters the SQL text, so a new query should do the same.
String THostRoll::Column(StringView field) const {
  const auto found = fColumns.find(RollFoldAscii(field));
  if (found == fColumns.end())
    throw EHost(Format(u"The roll of %s has no field %s.", {fDef.Table, String(field)}));
  return found->second;
}

void THostRoll::Unsupported(StringView what) {
  throw EHost(Format(u"The stand-in's roll does not offer %s.", {String(what)}));
}

void THostRoll::Record(StringView call) { fHost->Record(u"Roll." + String(call) + u" " + fDef.Table); }

std::unique_ptr<THostSQLiteStatement> THostRoll::Prepare(THostSQLiteConnection& connection, const String& sql) {
  return connection.Prepare(sql);
}

bool THostRoll::IsNullID(const String& id) { return id.empty() || id == GetNullID(); }

// _TextField may name any column of the table, not just a search field. An unknown name throws
// instead of making the caller answer false.
String THostRoll::TextFieldOf(TZtParameters* params) const {
  const String asked = params ? params->ParamAsString(u"_TextField", u"") : String();
  return asked.empty() ? fDef.SearchFields.front() : Column(asked);
}

void THostRoll::Answer(TZtParameters* params, const THostRollRecord& record) {
  if (!params) return;
  params->GetOrCreateParam(dtString, u"_ID")->SetAsString(record.ID);
  params->GetOrCreateParam(dtString, u"_Text")->SetAsString(record.Text);
}

// Tells two cases apart: nullopt means there is no such record, an empty string can also mean that
// the record's value is NULL. The ID is compared without regard to the case of A-Z.
std::optional<String> THostRoll::ValueOf(StringView id, StringView field) {
  const String column = Column(field);
  const auto connection = fHost->Database().OwnConnection();
  THostSQLiteGuard guard(connection->Lock());
  auto stmt = Prepare(*connection, u"SELECT " + RollIdentifier(column) + u" FROM " + RollIdentifier(fDef.Table) +
                                        u" WHERE " + RollIdentifier(fDef.IDField) + u" = ?1 COLLATE NOCASE LIMIT 1");
  stmt->BindText(1, id);
  if (!stmt->Step()) return std::nullopt;
  return stmt->ColumnClass(0) == THostValueClass::Null ? String() : stmt->ColumnText(0);
}

// Texts that differ only in the case of A-Z are equal here, so the ID decides among them and the
// choice does not depend on the query plan. The record carries the text as stored, not as typed.
std::optional<THostRollRecord> THostRoll::FirstEqual(StringView field, StringView text) {
  const String column = RollIdentifier(Column(field));
  const auto connection = fHost->Database().OwnConnection();
  THostSQLiteGuard guard(connection->Lock());
  auto stmt = Prepare(*connection, u"SELECT " + RollIdentifier(fDef.IDField) + u", " + column + u" FROM " +
                                        RollIdentifier(fDef.Table) + u" WHERE " + column +
                                        u" = ?1 COLLATE NOCASE ORDER BY " + column + u" COLLATE NOCASE, " +
                                        RollIdentifier(fDef.IDField) + u" LIMIT 1");
  stmt->BindText(1, text);
  if (!stmt->Step()) return std::nullopt;
  return THostRollRecord{stmt->ColumnText(0), stmt->ColumnText(1)};
}

// A range is used in place of LIKE, so % and _ in the typed text are ordinary characters and the
// NOCASE index can serve the search. For "ab" the range runs from "ab" to just below "ab" with the
// highest character added: "ABC" is inside, "ac" is outside. Parameter 1 is the beginning, 2 the
// upper end and 3 the limit.
String THostRoll::BeginningSQL(StringView field) const {
  const String column = RollIdentifier(Column(field));
  return u"SELECT " + RollIdentifier(fDef.IDField) + u", " + column + u" FROM " + RollIdentifier(fDef.Table) +
         u" WHERE " + column + u" >= ?1 COLLATE NOCASE AND " + column + u" < ?2 COLLATE NOCASE ORDER BY " + column +
         u" COLLATE NOCASE LIMIT ?3";
}

std::vector<THostRollRecord> THostRoll::Beginning(StringView field, StringView prefix, Integer limit) {
  const auto connection = fHost->Database().OwnConnection();
  THostSQLiteGuard guard(connection->Lock());
  auto stmt = Prepare(*connection, BeginningSQL(field));
  stmt->BindText(1, prefix);
  stmt->BindText(2, RollPrefixEnd(prefix));
  stmt->BindInt64(3, limit);
  std::vector<THostRollRecord> out;
  while (stmt->Step()) out.push_back({stmt->ColumnText(0), stmt->ColumnText(1)});
  return out;
}

// Takes records from a text upward in the order of the field, with no upper end. NULL values never
// satisfy the comparison, so such records are left out even when `from` is empty.
std::vector<THostRollRecord> THostRoll::From(StringView field, StringView from, Integer limit) {
  const String column = RollIdentifier(Column(field));
  const auto connection = fHost->Database().OwnConnection();
  THostSQLiteGuard guard(connection->Lock());
  auto stmt = Prepare(*connection, u"SELECT " + RollIdentifier(fDef.IDField) + u", " + column + u" FROM " +
                                        RollIdentifier(fDef.Table) + u" WHERE " + column +
                                        u" >= ?1 COLLATE NOCASE ORDER BY " + column + u" COLLATE NOCASE LIMIT ?2");
  stmt->BindText(1, from);
  stmt->BindInt64(2, limit);
  std::vector<THostRollRecord> out;
  while (stmt->Step()) out.push_back({stmt->ColumnText(0), stmt->ColumnText(1)});
  return out;
}

// Joins the other search fields of a record in the order of the definition, leaving out the
// caption's field and empty values, as in "K1 · Brno". It runs one query per field, each taking
// the connection's lock anew.
String THostRoll::SecondaryRow(StringView id, StringView captionField) {
  String out;
  for (const String& field : fDef.SearchFields) {
    if (SameText(field, captionField)) continue;
    const auto value = ValueOf(id, field);
    if (!value || value->empty()) continue;
    if (!out.empty()) out += u" \x00B7 ";
    out += *value;
  }
  return out;
}

String THostRoll::Header(Integer searchField) const {
  // A definition may have fewer headers than search fields; the remaining fields get an empty one.
  return searchField < Integer(fDef.Headers.size()) ? fDef.Headers[size_t(searchField)] : String();
}

TGUID THostRoll::SiteClassID() { return HostRollSiteClass(fDef.ClassID); }

bool THostRoll::HasSiteCaching() { return fHost && fHost->RollSiteCaching(); }

String THostRoll::GetDeafultDescriptionFieldName() {
  // The second search field describes the record; with a single search field that one has to
  // serve.
  return fDef.SearchFields.size() > 1 ? fDef.SearchFields[1] : fDef.SearchFields.front();
}

// Both lists get the field's name, and either may be null when the caller does not need it.
void THostRoll::EditableFields(rtl::TStrings* names, rtl::TStrings* values) {
  for (const String& field : fDef.EditableFields) {
    if (names) names->Add(field);
    if (values) values->Add(field);
  }
}

// Fills in the text for the _ID in `params`. False leaves `params` unchanged, whether the ID is
// null or has no record. A record whose text is NULL still counts as found and answers an empty
// text.
bool THostRoll::LookUp(TZtParameters* params) {
  Record(u"LookUp");
  if (!params) return false;
  if (RollMultiChoice(params)) return LookUpMultiChoice(params);
  const String id = params->ParamAsString(u"_ID", u"");
  if (IsNullID(id)) return false;
  const String field = TextFieldOf(params);
  const auto value = ValueOf(id, field);
  if (!value) return false;
  Answer(params, {id, *value});
  return true;
}

String THostRoll::LookUp(const String& id, const String& fieldName, TZtParameters*) {
  Record(u"LookUp");
  // A missing record and an empty value look the same here; the overload with `result` tells them
  // apart.
  return ValueOf(id, fieldName).value_or(String());
}

bool THostRoll::LookUp(const String& id, const String& fieldName, String& result, TZtParameters*) {
  Record(u"LookUp");
  const auto value = ValueOf(id, fieldName);
  // Without a record `result` keeps what the caller had in it.
  if (value) result = *value;
  return value.has_value();
}

bool THostRoll::LookUp(const String& id, TZtParameters* params) {
  Record(u"LookUp");
  return ValueOf(id, TextFieldOf(params)).has_value();
}

// The reverse of LookUp: takes _Text and fills in the ID. The text is written back too, so the
// user's spelling gives way to the stored one.
bool THostRoll::FindExact(TZtParameters* params) {
  Record(u"FindExact");
  if (!params) return false;
  if (RollMultiChoice(params)) return FindExactMultiChoice(params);
  const String text = params->ParamAsString(u"_Text", u"");
  if (text.empty()) return false;
  const auto record = FirstEqual(TextFieldOf(params), text);
  if (!record) return false;
  Answer(params, *record);
  return true;
}

// All or nothing: one null or unknown ID makes the whole call false, and since the answer is
// written after the loop, `params` then keeps its old values. For "1; 2" the IDs come back as
// "1;2" and the quoted texts are joined with a comma in the same order.
bool THostRoll::LookUpMultiChoice(TZtParameters* params) {
  const String field = TextFieldOf(params);
  String ids, texts;
  const std::vector<String> asked = RollSplitList(params->ParamAsString(u"_ID", u""));
  for (const String& id : asked) {
    if (IsNullID(id)) return false;
    const auto value = ValueOf(id, field);
    if (!value) return false;
    ids += (ids.empty() ? u"" : u";") + id;
    texts += (texts.empty() ? u"" : u",") + ZtRollMultiChoiceQuoted(*value);
  }
  if (asked.empty()) return false;
  Answer(params, {ids, texts});
  return true;
}

bool THostRoll::FindExactMultiChoice(TZtParameters* params) {
  const String field = TextFieldOf(params);
  String ids, texts;
  const std::vector<String> items = ZtRollMultiChoiceItems(params->ParamAsString(u"_Text", u""));
  for (const String& item : items) {
    const auto record = FirstEqual(field, item);
    // One item without an exact match fails the whole list, as in LookUpMultiChoice.
    if (!record) return false;
    ids += (ids.empty() ? u"" : u";") + record->ID;
    texts += (texts.empty() ? u"" : u",") + ZtRollMultiChoiceQuoted(record->Text);
  }
  if (items.empty()) return false;
  Answer(params, {ids, texts});
  return true;
}

String THostRoll::FindExact(const String& fieldName, const String& value, TZtParameters*) {
  Record(u"FindExact");
  const auto record = FirstEqual(fieldName, value);
  // No match is told by the null ID, which IsNullID recognises, and not by an exception.
  return record ? record->ID : GetNullID();
}

String THostRoll::FindExact(const String& fieldName, double value, TZtParameters* params) {
  // The number is searched as its text, so 2.0 looks for "2". The call is recorded once, by the
  // overload that takes the text.
  return FindExact(fieldName, FloatToStr(value), params);
}

bool THostRoll::FindPart(TZtParameters* params) {
  Record(u"FindPart");
  if (!params) return false;
  const String text = params->ParamAsString(u"_Text", u"");
  if (text.empty()) return false;
  // Takes the first match in the order of the field; that there may be more is not reported.
  const auto records = Beginning(TextFieldOf(params), text, 1);
  if (records.empty()) return false;
  Answer(params, records.front());
  return true;
}

bool THostRoll::Prefill(TZtParameters* params, TZtPrefillingMethod prefilling) {
  Record(u"Prefill");
  if (prefilling != pmOnlyIfOne || !params) return false;
  // Starting from the empty text covers every record with a text, and a limit of 2 is enough to
  // tell a single one from several without reading the table.
  const auto records = From(TextFieldOf(params), u"", 2);
  if (records.size() != 1) return false;
  Answer(params, records.front());
  return true;
}

// `prefilling` matters for vkPrefill alone. vkList and any value without a case reach the
// exception at the end.
bool THostRoll::DeprecatedValidate(TZtValidate type, TZtParameters* params, TZtPrefillingMethod prefilling) {
  switch (type) {
    case vkFindExact: return FindExact(params);
    case vkLookUp: return LookUp(params);
    case vkFindPart: return FindPart(params);
    case vkPrefill: return Prefill(params, prefilling);
    case vkCorrectSelected: return CorrectSelected(params);
    case vkList: break;
  }
  throw EHost(u"The stand-in's roll shows its list through the roll service, not through a validation.");
}

void THostRoll::ConfigWhisperer(const String& textFieldToWhispererSource, TZtParameters*) {
  Record(u"ConfigWhisperer");
  // The choice stays in the roll until the next call. THostRolls hands out the same roll for the
  // same class and mask, so it applies to everyone who uses that roll.
  fWhispererTextField = textFieldToWhispererSource.empty() ? fDef.SearchFields.front()
                                                           : Column(textFieldToWhispererSource);
}

// Collects suggestions field by field in the order of the definition, so matches in earlier search
// fields come first. A blank value gives an empty list, not null.
IPtr<IZtWhispererItems> THostRoll::GetWhispererItems(const String& value, bool onlyFirstItem, IZtBusinessObject*) {
  Record(u"GetWhispererItems");
  IPtr<IZtWhispererItems> items = TZtWhispererItems::New();
  const String text = Trim(value);
  if (text.empty()) return items;
  const Integer wanted = onlyFirstItem ? 1 : MaxWhispererItems;
  std::vector<String> seen;
  Integer count = 0;
  for (size_t f = 0; f < fDef.SearchFields.size() && count < wanted; ++f) {
    bool first = true;
    // The limit is what remains: if 10 are wanted and the first field gave 4, the second is asked
    // for at most 6. Beginning returns a finished list and has let go of the connection's lock by
    // then, so the queries in the loop body take it for themselves.
    for (const THostRollRecord& record : Beginning(fDef.SearchFields[f], text, wanted - count)) {
      // A record that matched in an earlier field is not offered twice.
      if (std::find(seen.begin(), seen.end(), record.ID) != seen.end()) continue;
      seen.push_back(record.ID);
      // The caption comes from the configured field, which need not be the one that matched; a
      // second query is needed only when they differ.
      const String caption = SameText(fWhispererTextField, fDef.SearchFields[f])
                                 ? record.Text
                                 : ValueOf(record.ID, fWhispererTextField).value_or(String());
      items->Add(NewObject<THostWhispererItem>(record.ID, caption, SecondaryRow(record.ID, fWhispererTextField),
                                               first ? Header(Integer(f)) : String()));
      // Cleared only after an item was added, so the header goes to the first new item of the
      // field even if records already seen came before it.
      first = false;
      ++count;
    }
  }
  items->First();
  return items;
}

// ---------------------------------------------------------------------------

THostRollDefinition THostRolls::Definition(const TGUID& classID) {
  const auto connection = fHost->Database().OwnConnection();
  THostSQLiteGuard guard(connection->Lock());
  auto stmt = connection->Prepare(
      u"SELECT TABLE_NAME, ID_FIELD, SEARCH_FIELDS, HEADERS, DESCRIPTION, WHISPERER_MIN_WIDTH, EDITABLE_FIELDS "
      u"FROM HOST_ROLLS WHERE CLASS_ID = ?1");
  stmt->BindText(1, classID.ToString());
  // An unknown class is an error, so Roll throws and never returns null for it.
  if (!stmt->Step()) throw EHost(Format(u"The host has no roll of the class %s.", {classID.ToString()}));
  THostRollDefinition def;
  def.ClassID = classID;
  def.Table = stmt->ColumnText(0);
  def.IDField = stmt->ColumnText(1);
  def.SearchFields = RollSplitList(stmt->ColumnText(2));
  def.Headers = RollSplitList(stmt->ColumnText(3));
  def.Description = stmt->ColumnText(4);
  // NULL keeps the default width of the definition.
  if (stmt->ColumnClass(5) != THostValueClass::Null) def.WhispererMinWidth = Integer(stmt->ColumnInt64(5));
  def.EditableFields = RollSplitList(stmt->ColumnText(6));
  return def;
}

IPtr<IZtRoll> THostRolls::Roll(const TGUID& classID, Integer mask) {
  fHost->Record(u"RollProvider.GetRoll " + classID.ToString());
  // The mask is part of the key: one class asked for with two masks gives two separate rolls.
  const String key = classID.ToString() + u"/" + IntToStr(mask);
  {
    std::lock_guard<std::mutex> guard(fLock);
    const auto found = fRolls.find(key);
    if (found != fRolls.end()) return found->second;
  }
  // Made outside the mutex, because reading the definition and creating indexes take database
  // work. Two threads may therefore both make a roll for one key.
  IPtr<IZtRoll> roll(NewObject<THostRoll>(fHost, Definition(classID), mask));
  std::lock_guard<std::mutex> guard(fLock);
  // emplace keeps an entry that is already there, so when two threads made the same roll, both
  // return the first one stored and the other is dropped.
  return fRolls.emplace(key, roll).first->second;
}

// Looks only among the rolls already made and returns null if none fits. Rolls of one class with
// different masks share a site class, and the map has no order, so any of them may be the answer.
IPtr<IZtRoll> THostRolls::RollOfSiteClass(const TGUID& siteClassID) {
  std::lock_guard<std::mutex> guard(fLock);
  for (const auto& [key, roll] : fRolls)
    if (roll->SiteClassID() == siteClassID) return roll;
  return nullptr;
}

void THostRolls::Clear() {
  std::unordered_map<String, IPtr<IZtRoll>> rolls;
  {
    std::lock_guard<std::mutex> guard(fLock);
    // The table is emptied under the mutex, but the sites are detached after it is released. The
    // mutex is not recursive, so a call back into Roll or RollOfSiteClass from there would
    // otherwise block. The local map keeps the rolls referenced until the loop is done.
    rolls.swap(fRolls);
  }
  for (auto& [key, roll] : rolls) roll->SetRollSite(nullptr);
}

}  // namespace zt::host
