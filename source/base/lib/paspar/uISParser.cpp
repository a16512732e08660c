/*
 * Collects the declarations of a script into a tree of entities while the inherited parser reads
 * it, and answers completion and parameter queries from that tree. The grammar hooks share one
 * active entity: a hook creates a child under it, fills in name or type from the current token,
 * and moves the active place back up when the declaration ends. Entities with equal kind, type and
 * module share one counted record of these, copied on the first change. Queries first turn an
 * identifier into a text of numbered type names, then test each entity's parent against it.
 * Remembered query results hold entity pointers, so they are dropped before a parse and before
 * root children are freed.
 */
#include "base/lib/paspar/uISParser.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "platform/graphics/GfxIcon.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocale.h"

namespace zt {

// Index of this file:
//   [SECTION] Names and texts
//   [SECTION] Entities
//   [SECTION] The collector: tree maintenance
//   [SECTION] The collector: grammar hooks
//   [SECTION] Queries

using script::TScriptTokenKind;

namespace {

// =============================================================================
// [SECTION] Names and texts
// =============================================================================

// Letter case aside: ASCII directly, other letters by their simple case
// mapping.
Char QDFoldChar(Char c) {
  // An ASCII capital lies 32 below its small letter: "A" (65) becomes "a" (97). Another letter
  // whose lower case is not a single unit comes back unchanged, so folding never alters the length
  // of a text.
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? Char(c + 32) : c;
  const String lower = AnsiLowerCase(StringView(&c, 1));
  return lower.size() == 1 ? lower[0] : c;
}

// Folds unit by unit, so the result has the length of `s` and a position found in it is also a
// position in the original.
String QDFold(StringView s) {
  String out(s);
  for (auto& c : out) c = QDFoldChar(c);
  return out;
}

// Texts of different length can be refused at once because folding maps one unit to one unit.
// Identical units are passed without folding, which spares the locale call for equal letters
// outside ASCII.
bool QDSameName(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && QDFoldChar(a[i]) != QDFoldChar(b[i])) return false;
  return true;
}

// The kinds a declaration gets inside a routine. NextToken uses this test to leave such a
// declaration when a word that cannot belong to it arrives.
bool QDIsLocalKind(TQDStatementType kind) {
  return kind == stLocalVar || kind == stLocalType || kind == stLocalConst;
}

bool QDIsTopDeclKind(TQDStatementType kind) { return kind == stVar || kind == stType || kind == stConst; }

// Gives the fixed-width level that IsCorrectParentClass reads back from a chain: 7 becomes "07"
// and 19 becomes "19". Only the last two digits are kept, so a level must stay below 100.
String QDTwoDigits(Integer level) {
  String s;
  s.push_back(Char(u'0' + (level / 10) % 10));
  s.push_back(Char(u'0' + level % 10));
  return s;
}

// Cuts blanks, tabs and all other units up to the space from both ends. For a text of nothing
// else, `b` reaches `e` and the result is empty.
String QDTrim(StringView s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return String(s.substr(b, e - b));
}

// The type a chain walks on from `e`: a class's ancestor, the first entry of
// its heritage ("TBase" of "TBase,IBar": the rest are interfaces, whose
// members it does not inherit); any other entity's type text.
String QDWalkedType(const TQDParEntity* e) {
  // Without a comma `find` gives npos, and `substr` then takes the whole heritage.
  if (e->StatementKind() != stClass) return e->TypeEnt();
  const String& heritage = e->TypeEnt();
  return QDTrim(StringView(heritage).substr(0, heritage.find(u',')));
}

// The depth-first walk of the tree below `from` (not `from` itself): each
// entity before its children; stops at the first entity `test` accepts.
// The walk keeps its own stack: a script of many unclosed routines nests
// them thousands deep.
template <class Test>
TQDParEntity* QDSearch(const TQDParEntity* from, Test&& test) {
  // Each stack entry is a parent and the index of its next child to visit, so the walk goes on
  // where it stopped once a subtree is done.
  std::vector<std::pair<const TQDParEntity*, Integer>> stack{{from, 0}};
  while (!stack.empty()) {
    // These are references into the last stack entry. The `emplace_back` below may move the
    // stack's storage, so `next` is advanced before it and neither name is used after it.
    auto& [parent, next] = stack.back();
    if (next >= parent->KindPars().Count()) {
      stack.pop_back();
      continue;
    }
    TQDParEntity* e = parent->KindPars()[next++];
    if (test(e)) return e;
    if (e->KindPars().Count() > 0) stack.emplace_back(e, 0);
  }
  return nullptr;
}

// Runs QDSearch with a test that accepts nothing, so the whole tree is visited. `visit` must not
// free entities, as the walk still holds pointers to them and to their parents.
template <class Visit>
void QDVisitAll(const TQDParEntity* from, Visit&& visit) {
  QDSearch(from, [&](TQDParEntity* e) {
    visit(e);
    return false;
  });
}

// Whether the path of `e` (its names from the first level down, joined by
// "."; "ROOT" for a root) equals `path`, letter case aside; compared from
// the end, so that a mismatch costs little however deep `e` lies.
bool QDPathEquals(const TQDParEntity* e, StringView path) {
  // For an entity Bar in a class TFoo, the path "tfoo.bar" loses "bar", then the dot, then "tfoo",
  // and ends empty: a match.
  if (!e->Parent()) return QDSameName(path, u"ROOT");
  for (const TQDParEntity* p = e; p->Parent(); p = p->Parent()) {
    const String& name = p->NameEnt();
    if (path.size() < name.size() || !QDSameName(path.substr(path.size() - name.size()), name)) return false;
    path.remove_suffix(name.size());
    // A dot is due only between two names. Directly below the root no name comes before this one,
    // so none is asked for.
    if (p->Parent()->Parent()) {
      if (path.empty() || path.back() != u'.') return false;
      path.remove_suffix(1);
    }
  }
  // Text left over means that `path` names more levels than the entity has above it.
  return path.empty();
}

// The heritage walk and the type chain stop after this many steps, so that
// a cycle of type names ends.
constexpr Integer kQDMaxTypeLevel = 19;

}  // namespace

// Constructors and destructors do not count here. The tests for local entities, the nesting of
// headings and the handling of "end" all rest on this set, so adding a kind changes each of them.
bool QDIsRoutineKind(TQDStatementType kind) {
  return kind == stFunction || kind == stProcedure || kind == stClassFunction || kind == stClassProcedure;
}

// =============================================================================
// [SECTION] Entities
// =============================================================================

TQDParEntities::~TQDParEntities() {
  // The whole subtree is gathered first and each entity emptied before it
  // is freed, so that freeing a deep tree does not recurse.
  std::vector<TQDParEntity*> subtree;
  // Pushed from last to first, so the entities of one list are also freed from last to first.
  for (auto it = fItems.rbegin(); it != fItems.rend(); ++it) subtree.push_back(*it);
  fItems.clear();
  fSlots.clear();
  // The loop goes by index because the vector grows while it is walked. It ends when no gathered
  // entity has children left to add.
  for (size_t i = 0; i < subtree.size(); ++i) {
    TQDParEntity* e = subtree[i];
    e->fParent = nullptr;  // already out of its list
    if (!e->fMore) continue;
    auto& children = e->fMore->Kids.fItems;
    for (auto it = children.rbegin(); it != children.rend(); ++it) subtree.push_back(*it);
    children.clear();
    e->fMore->Kids.fSlots.clear();
  }
  // By now each entity has neither parent nor children, so its destructor does not call Remove and
  // does not descend, and the order of freeing does not matter.
  for (TQDParEntity* e : subtree) delete e;
}

// Hashes the exact letters: the name table tells "Foo" from "foo", unlike the queries, which
// compare with QDSameName.
size_t TQDParEntities::NameHash(std::u16string_view name) { return std::hash<std::u16string_view>()(name); }

// Makes an open-addressing table of a power of two, at least 64 and at least twice the number of
// children, so that a mask can replace the modulo and probe runs stay short. For 100 children the
// size goes 64, 128, 256. A slot holds a child's place plus one; 0 means free.
void TQDParEntities::BuildIndex() const {
  size_t size = 64;
  while (size < fItems.size() * 2) size *= 2;
  fSlots.assign(size, 0);
  fDuplicates = false;
  for (size_t i = 0; i < fItems.size(); ++i) IndexPlace(Cardinal(i));
}

// Probes slot by slot from the name's home. It returns the slot of the name, or the table size
// when the name is absent, and then reports the free slot where it would go. The table must exist
// and have a free slot, or the probe would not end; Append keeps it at most three quarters full.
size_t TQDParEntities::SlotOfName(std::u16string_view name, size_t* freeSlot) const {
  const size_t mask = fSlots.size() - 1;
  size_t at = NameHash(name) & mask;
  for (; fSlots[at] != 0; at = (at + 1) & mask)
    if (fItems[fSlots[at] - 1]->fNameEnt == name) return at;
  if (freeSlot) *freeSlot = at;
  return fSlots.size();
}

// Enters the child at `place` under its current name. A name has one slot, which keeps the lowest
// place: for children 3 and 7 of one name the slot holds 4 (3 plus one), whichever is entered
// first. `fDuplicates` records that a name occurred twice, so that Rename knows it must look for a
// successor.
void TQDParEntities::IndexPlace(Cardinal place) const {
  size_t free = 0;
  const size_t slot = SlotOfName(fItems[place]->fNameEnt, &free);
  if (slot == fSlots.size()) {
    fSlots[free] = place + 1;
    return;
  }
  fDuplicates = true;
  if (fSlots[slot] > place + 1) fSlots[slot] = place + 1;
}

// Finds a slot only when `entity` is the first child of its name. A later child of the same name
// has no slot and gives the table size, like an unknown name.
size_t TQDParEntities::SlotOf(const TQDParEntity* entity) const {
  const size_t slot = SlotOfName(entity->fNameEnt, nullptr);
  return slot < fSlots.size() && fItems[fSlots[slot] - 1] == entity ? slot : fSlots.size();
}

void TQDParEntities::EraseSlot(size_t slot) const {
  // Each later slot of the run moves into the hole unless its name's home
  // lies cyclically in (hole, slot].
  const size_t mask = fSlots.size() - 1;
  // Simply emptying the slot would cut the probe run, and names behind it would no longer be
  // found. With two names of home 5 in slots 5 and 6, erasing 5 moves the second back to 5 and
  // frees 6.
  size_t hole = slot;
  fSlots[hole] = 0;
  for (size_t at = (hole + 1) & mask; fSlots[at] != 0; at = (at + 1) & mask) {
    const size_t home = NameHash(fItems[fSlots[at] - 1]->fNameEnt) & mask;
    // The second form serves a run that wraps past the table's end. With the hole at 63 and an
    // entry at 0, home 0 stays, while home 63 moves into the hole.
    const bool stays = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
    if (stays) continue;
    fSlots[hole] = fSlots[at];
    fSlots[at] = 0;
    hole = at;
  }
}

Integer TQDParEntities::IndexOf(const TQDParEntity* entity) const {
  const auto it = std::find(fItems.begin(), fItems.end(), entity);
  return it == fItems.end() ? -1 : Integer(it - fItems.begin());
}

// Returns the first child of exactly this name, or null. Short lists, and lists above
// `kIndexMost`, are scanned; for the sizes between, a table dropped by Remove is built again here,
// on the first lookup that needs it.
TQDParEntity* TQDParEntities::FindName(const String& name) const {
  if (fSlots.empty() && (fItems.size() <= kIndexFrom || fItems.size() > kIndexMost)) {
    for (TQDParEntity* e : fItems)
      if (e->fNameEnt == name) return e;
    return nullptr;
  }
  if (fSlots.empty()) BuildIndex();
  const size_t slot = SlotOfName(name, nullptr);
  return slot < fSlots.size() ? fItems[fSlots[slot] - 1] : nullptr;
}

// Adds the child and keeps the name table in step. The table grows beyond three quarters full:
// with 64 slots, child 48 is just placed, while child 49 (196 > 192) causes a rebuild with 128.
// The entity's name is hashed here, so it must be set before the call or changed through Rename
// afterwards.
void TQDParEntities::Append(TQDParEntity* entity) {
  fItems.push_back(entity);
  if (fItems.size() > kIndexMost) {
    fSlots = {};
  } else if (!fSlots.empty()) {
    if (fItems.size() * 4 > fSlots.size() * 3)
      BuildIndex();
    else
      IndexPlace(Cardinal(fItems.size() - 1));
  } else if (fItems.size() > kIndexFrom) {
    BuildIndex();
  }
}

// Changes the name of a child together with its table entry. Names must not be changed behind the
// table's back: entries are found by hashing the name the entity bears at that moment.
void TQDParEntities::Rename(TQDParEntity* entity, const String& name) {
  if (fSlots.empty()) {
    entity->fNameEnt = name;
    return;
  }
  size_t place = 0;
  const size_t slot = SlotOf(entity);
  if (slot < fSlots.size()) {
    // The first child of its name: the next one of the old name, if any,
    // takes its slot.
    place = fSlots[slot] - 1;
    // Done while the entity still has its old name. Only later places can hold the next child of
    // that name, since this one was the first.
    EraseSlot(slot);
    if (fDuplicates)
      for (size_t i = place + 1; i < fItems.size(); ++i)
        if (fItems[i]->fNameEnt == entity->fNameEnt) {
          IndexPlace(Cardinal(i));
          break;
        }
  } else {
    // A later child of its name: looked for from the back, where new
    // children are named.
    const auto at = std::find(fItems.rbegin(), fItems.rend(), entity);
    if (at == fItems.rend()) {  // not a child: cannot be, the table goes
      fSlots = {};
      entity->fNameEnt = name;
      return;
    }
    place = size_t(fItems.rend() - at) - 1;
  }
  // The new name is set only after the old entry is gone. IndexPlace then hashes the new name, and
  // keeps an earlier child of that name if there is one.
  entity->fNameEnt = name;
  IndexPlace(Cardinal(place));
}

// Takes the entity out of the list without freeing it. Removing the last child leaves all other
// places valid, so the table survives; any other removal shifts places and drops it.
void TQDParEntities::Remove(TQDParEntity* entity) {
  if (!fSlots.empty()) {
    if (!fItems.empty() && fItems.back() == entity) {
      // The last child: when it is the first of its name it is the only
      // one, and its slot goes.
      const size_t slot = SlotOf(entity);
      if (slot < fSlots.size()) EraseSlot(slot);
      // Popped only after the slot work, because SlotOf and EraseSlot read children through their
      // places in `fItems`.
      fItems.pop_back();
      return;
    }
    // The places behind it move: the table is made again when needed.
    fSlots = {};
  }
  // Looked for from the back, where entities are freed from (a tree being
  // cleared), so that freeing many siblings is linear.
  const auto at = std::find(fItems.rbegin(), fItems.rend(), entity);
  // The base of a reverse iterator points one behind its element, hence the step with `std::next`
  // before taking it. An entity that is not in the list is ignored.
  if (at != fItems.rend()) fItems.erase(std::next(at).base());
}

// Makes an unnamed entity: it joins the parent's list under the empty name, and SetNameEnt moves
// its table entry later. A null parent makes a root.
TQDParEntity::TQDParEntity(TQDParEntity* aParent) {
  if (aParent) {
    fParent = aParent;
    aParent->More().Kids.Append(this);
  }
}

TQDParEntity::TQDParEntity(TQDParEntity* aParent, const String& aName, TShape* shape)
    : fParent(aParent), fNameEnt(aName) {
  // The name is already set by the initializer when Append puts the entity into the name table.
  // `aParent` must not be null here.
  Adopt(shape);
  aParent->More().Kids.Append(this);
}

// An entity without children may have no list of its own; one shared empty list is returned then,
// so that callers can iterate without a test and reading allocates nothing.
const TQDParEntities& TQDParEntity::KindPars() const {
  static const TQDParEntities kNone;
  return fMore ? fMore->Kids : kNone;
}

TQDParEntity::TMore& TQDParEntity::More() {
  if (!fMore) fMore = std::make_unique<TMore>();
  return *fMore;
}

TQDParEntity::TExtra& TQDParEntity::Extra() {
  TMore& more = More();
  if (!more.Extra) more.Extra = std::make_unique<TExtra>();
  return *more.Extra;
}

const String& TQDParEntity::EmptyText() {
  static const String kEmpty;
  return kEmpty;
}

// Returns a shape that this entity alone holds, so that a change does not reach others. A shared
// shape is copied with a count of one and only then released, since the copy reads from it. When
// two variables share a shape and one gets a new type, the other keeps the old one.
TQDParEntity::TShape& TQDParEntity::OwnShape() {
  if (!fShape) {
    fShape = new TShape;
  } else if (fShape->Refs > 1) {
    auto* copy = new TShape{1, fShape->Kind, fShape->Type, fShape->Module};
    Release(fShape);
    fShape = copy;
  }
  return *fShape;
}

// The comparison comes first so that setting an equal value does not split a shared shape. The
// setters for type and module do the same.
void TQDParEntity::SetStatementKind(TQDStatementType value) {
  if (StatementKind() != value) OwnShape().Kind = value;
}

void TQDParEntity::SetTypeEnt(const String& value) {
  if (TypeEnt() != value) OwnShape().Type = value;
}

void TQDParEntity::AppendTypeEnt(std::u16string_view separator, std::u16string_view text) {
  String& type = OwnShape().Type;
  type += separator;
  type += text;
}

void TQDParEntity::SetModuleName(const String& value) {
  if (ModuleName() != value) OwnShape().Module = value;
}

// Leaves the parent's list first, while the name that Remove may look up still exists. Children
// are then freed with the list, whose destructor has already cut their links to this entity.
TQDParEntity::~TQDParEntity() {
  if (fParent) {
    fParent->fMore->Kids.Remove(this);
    fParent = nullptr;
  }
  fMore.reset();
  Release(fShape);
}

void TQDParEntity::SetParent(TQDParEntity* value) {
  if (value == fParent) return;
  // Walks from the new parent up to its root before anything changes. A cycle would make each
  // later walk towards the root endless.
  for (const TQDParEntity* p = value; p; p = p->fParent)
    if (p == this) AssertFailed(u"An entity cannot move under itself", __FILE__, __LINE__);
  if (fParent) fParent->fMore->Kids.Remove(this);
  // The entity goes to the end of the new parent's list. With a null parent it belongs to no list,
  // so no parent frees it any more.
  fParent = value;
  if (value) value->More().Kids.Append(this);
}

// An entity without a parent is a root and keeps the name "ROOT" whatever is asked for. For a
// child the change goes through the parent's list, which holds the name table.
void TQDParEntity::SetNameEnt(const String& value) {
  if (!fParent) {
    fNameEnt = u"ROOT";
    return;
  }
  if (value == fNameEnt) return;
  fParent->fMore->Kids.Rename(this, value);
}

// Keeps a copy of its own, so the caller still owns `value`. Null removes the icon without
// creating the extra record just to leave it empty.
void TQDParEntity::SetIcon(vcl::TIcon* value) {
  if (!value) {
    if (HasExtra()) fMore->Extra->Icon.reset();
    return;
  }
  auto copy = std::make_unique<vcl::TIcon>();
  copy->Assign(value);
  Extra().Icon = std::move(copy);
}

Integer TQDParEntity::Level() const {
  Integer level = 0;
  for (const TQDParEntity* p = fParent; p; p = p->fParent) ++level;
  return level;
}

// True for whatever lies directly under a routine: its parameters, but also its local variables,
// types, constants and nested routines.
bool TQDParEntity::IsLocalParam() const { return fParent && QDIsRoutineKind(fParent->StatementKind()); }

bool TQDParEntity::IsLocalParamAtLine(Integer aLine, const String& aModuleName) const {
  if (!IsLocalParam() || ModuleName() != aModuleName) return false;
  if (aLine < fParent->fStartLineNumber) return false;
  return aLine < fParent->EndLineNumber() || fParent->EndLineNumber() == 0;
}

bool TQDParEntity::IsCorrectParentClass(const String& aClass, const String& aIdentifier, Integer& aLevel) const {
  aLevel = 0;
  if (!fParent) return false;
  if (fParent->StatementKind() == stClass) {
    // For a member of a class, the chain from ResolveTypeChain, such as "00TFoo;01TBase;02", is
    // searched for the class's name with a ";" behind it. The two digits before the name are its
    // level: a member of TBase gets 1. Requiring them keeps a class Base from matching the end of
    // "TBase;".
    const String chain = QDFold(aClass);
    const String needle = QDFold(fParent->fNameEnt) + u";";
    for (size_t at = chain.find(needle); at != String::npos; at = chain.find(needle, at + 1)) {
      // At a position of at least 3 (1-based) behind two digits.
      if (at >= 2 && chain[at - 2] >= u'0' && chain[at - 2] <= u'9' && chain[at - 1] >= u'0' &&
          chain[at - 1] <= u'9') {
        aLevel = Integer(chain[at - 2] - u'0') * 10 + Integer(chain[at - 1] - u'0');
        return true;
      }
    }
    return false;
  }
  // For a parent that is no class, `aIdentifier` must be the parent's full path. The level is then
  // fixed at 1.
  if (QDPathEquals(fParent, aIdentifier)) {
    aLevel = 1;
    return true;
  }
  return false;
}

// Builds the text shown behind a name. A function with a parameter A of type Integer and result
// String gives "(A: Integer): String"; a variable gives ": Integer". For the kinds in the switch,
// parameters found in the stored `Param` text replace the list made from the children.
String TQDParEntity::Arguments() const {
  String text;
  const TQDStatementType k = StatementKind();
  if (QDIsRoutineKind(k) || k == stConstructor || k == stDestructor) {
    String list;
    bool any = false;
    for (const TQDParEntity* child : KindPars()) {
      if (child->StatementKind() != stFormalParam) continue;
      if (any) list += u"; ";
      list += child->fNameEnt + u": " + child->TypeEnt();
      any = true;
    }
    if (any) text = u"(" + list + u")";
  }
  switch (k) {
    case stFunction: case stProcedure: case stFormalParam: case stVar: case stType: case stConst:
    case stLocalVar: case stLocalType: case stLocalConst: case stClassFunction: case stProperty:
    case stIndexProperty: case stEnumVar: case stEnumSetVar: case stMethod: {
      const String formal = ParamFormalParMethod();
      if (!formal.empty()) {
        text = u"(" + formal + u")";
        const String result = ParamResultMethod();
        if (!result.empty()) text += u": " + result;
      } else if (!TypeEnt().empty()) {
        text += u": " + TypeEnt();
      }
      break;
    }
    default:
      break;
  }
  return text;
}

String TQDParEntity::NameWithParent() const {
  if (fParent && fParent->StatementKind() == stClass) return fParent->fNameEnt + u"." + fNameEnt;
  return fNameEnt;
}

String TQDParEntity::ParentClass() const {
  return fParent && fParent->StatementKind() == stClass ? fParent->fNameEnt : String();
}

// Joins the names from the first level down to this entity; the root's own name is left out. An
// empty first name still gets its dot, as in ".A", which is the form QDPathEquals accepts.
String TQDParEntity::FullPath() const {
  if (!fParent) return u"ROOT";
  std::vector<const String*> names;
  for (const TQDParEntity* p = this; p->fParent; p = p->fParent) names.push_back(&p->fNameEnt);
  String path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!path.empty() || it != names.rbegin()) path += u".";
    path += **it;
  }
  return path;
}

// Takes the text between the first "(" and the first ")": "function Foo(A: Integer): String" gives
// "A: Integer". Missing or reversed parentheses give an empty text.
String TQDParEntity::ParamFormalParMethod() const {
  const size_t open = Param().find(u'(');
  const size_t close = Param().find(u')');
  if (open == String::npos || close == String::npos || close < open) return String();
  return Param().substr(open + 1, close - open - 1);
}

String TQDParEntity::ParamTypeMethod() const {
  const size_t blank = Param().find(u' ');
  return blank == String::npos ? String() : Param().substr(0, blank);
}

String TQDParEntity::ParamNameMethod() const {
  const size_t blank = Param().find(u' ');
  if (blank == String::npos) return String();
  // Without parentheses the name runs to a ":" or the end.
  size_t end = Param().find(u'(');
  // `find` gives npos when there is no ":", and `min` turns that into the end of the text.
  if (end == String::npos) end = std::min(Param().find(u':'), Param().size());
  // A "(" before the first blank, as in "(A: Integer)", means the text starts with the parameters
  // and holds no name.
  if (end <= blank) return String();
  return QDTrim(StringView(Param()).substr(blank + 1, end - blank - 1));
}

// Gives a result type only when the text's first word is "function", letter case aside. With
// parentheses the result is looked for behind "):", as the first ":" would belong to a parameter;
// without them it follows the first ":". The result is cut at 255 units.
String TQDParEntity::ParamResultMethod() const {
  if (!QDSameName(ParamTypeMethod(), u"function")) return String();
  String result;
  if (Param().find(u'(') != String::npos) {
    const size_t at = Param().find(u"):");
    if (at != String::npos) result = QDTrim(StringView(Param()).substr(at + 2));
  } else {
    const size_t at = Param().find(u':');
    if (at != String::npos) result = QDTrim(StringView(Param()).substr(at + 1));
  }
  if (result.size() > 255) result.resize(255);
  return result;
}

// =============================================================================
// [SECTION] The collector: tree maintenance
// =============================================================================

TQDPasPar::TQDPasPar()
    : fRootEntity(std::make_unique<TQDParEntity>(nullptr)), fLastResultList(std::make_unique<TStringList>()) {
  fRootEntity->SetStatementKind(stRoot);
  fRootEntity->SetNameEnt(u"ROOT");
}

// `fShapes` holds one reference for each shape in it, which must be given back here; the entities
// release their own.
TQDPasPar::~TQDPasPar() { ForgetShapes(); }

void TQDPasPar::ForgetShapes() {
  for (TQDParEntity::TShape*& shape : fShapes) {
    TQDParEntity::Release(shape);
    shape = nullptr;
  }
}

// Gives many entities one type while keeping them on a common shape. For "A, B, C: Integer" the
// three start with the same shape: A gets a copy with the new type, and B and C then adopt that
// copy instead of making two more.
void TQDPasPar::SetTypes(TQDParEntity* const* entities, size_t count, const String& type) {
  // The last shape replaced and its replacement, both held while in use,
  // so that a freed shape's address cannot come back as another.
  TQDParEntity::TShape* from = nullptr;
  TQDParEntity::TShape* to = nullptr;
  for (size_t i = 0; i < count; ++i) {
    TQDParEntity* e = entities[i];
    if (e->TypeEnt() == type) continue;
    if (from && e->fShape == from) {
      e->Adopt(to);
      continue;
    }
    TQDParEntity::Release(from);
    TQDParEntity::Release(to);
    from = e->fShape;
    // Must come before SetTypeEnt: the extra reference makes OwnShape copy instead of changing in
    // place, so `from` keeps its old contents for comparison with the entities that follow.
    TQDParEntity::Retain(from);
    e->SetTypeEnt(type);
    to = e->fShape;
    TQDParEntity::Retain(to);
  }
  TQDParEntity::Release(from);
  TQDParEntity::Release(to);
}

// Parses the given module, then the units its "uses" entities name, fetching their text through
// the event. The entity limit counts over all of them together, as `fCollected` is reset only
// here. Earlier entities are not cleared.
bool TQDPasPar::Parse(TStrings* aStrings, const String& aModuleName, bool aWithImplementation) {
  if (!aStrings) AssertFailed(u"No script text", __FILE__, __LINE__);
  fWithImplementation = aWithImplementation;
  fCollected = 0;
  ParseModule(aStrings, aModuleName);
  // Used units named by the module; units named inside them wait for a
  // later parse.
  const Integer count = fRootEntity->KindPars().Count();
  // The count is taken before any unit is parsed, and the live count is checked as well because
  // the event handler may shorten the list.
  for (Integer i = 0; i < count && i < fRootEntity->KindPars().Count(); ++i) {
    TQDParEntity* entity = fRootEntity->KindPars()[i];
    if (entity->StatementKind() != stUses || IsModuleLoaded(entity->NameEnt()) || !fOnGetUsesStreamEvent) continue;
    // A copy, so that the name does not depend on the entity once the handler and the next parse
    // run.
    const String unitName = entity->NameEnt();
    TStringList unitText;
    fOnGetUsesStreamEvent(unitName, &unitText);
    // A text of fewer than two lines counts as not supplied.
    if (unitText.Count() >= 2) ParseModule(&unitText, unitName);
  }
  return true;
}

// Joins the lines with CR LF, resets the parse state, runs the grammar and trims the lists. Two
// units a line are reserved for the line ends.
void TQDPasPar::ParseModule(TStrings* aStrings, const String& aModuleName) {
  String text;
  const Integer n = aStrings->Count();
  size_t length = 0;
  for (Integer i = 0; i < n; ++i) length += aStrings->Get(i).size() + 2;
  text.reserve(length);
  for (Integer i = 0; i < n; ++i) {
    text += aStrings->Get(i);
    text += u"\r\n";
  }
  ForgetQueries();
  SetActive(fRootEntity.get());
  // The kept shapes carry the module's name, but CreateNewEntity compares only their kind. Without
  // this, entities of the new module would bear the name of the previous one.
  if (fModuleName != aModuleName) ForgetShapes();
  fModuleName = aModuleName;
  fMethodLevel = 0;
  fBeginLevel = 0;
  // No token ends at -1, so NextToken does not take the first one for a token it has already
  // handled.
  fLastPos = -1;
  fWorkList.clear();
  fNameInTypeDecl.clear();
  fStartIdentifierList = false;
  fInClass = false;
  InterfaceOnly = !fWithImplementation;
  fTextReleased = false;
  Run(std::move(text));
  // The text goes; an entity made later still takes the line the parse
  // ended at.
  fLineAfterParse = CurrentLine();
  fLineStartAfterParse = LineStartPos();
  ReleaseText();
  fTextReleased = true;
  // What the parse leaves is kept at its size: the work lists freed, the
  // lists without spare room.
  fWorkList = {};
  fClassFields = {};
  if (fRootEntity->fMore) fRootEntity->fMore->Kids.fItems.shrink_to_fit();
  QDVisitAll(fRootEntity.get(), [](TQDParEntity* e) {
    if (e->fMore) e->fMore->Kids.fItems.shrink_to_fit();
  });
  SetActive(fRootEntity.get());
}

void TQDPasPar::ClearRootChildren(const std::function<bool(const TQDParEntity*)>& which) {
  // The remembered results may hold entities that go now.
  ForgetQueries();
  const TQDParEntities& children = fRootEntity->KindPars();
  // Goes backwards, as the entity's destructor takes it out of this same list: places still to be
  // visited do not move, and freeing the last child keeps Remove cheap.
  for (Integer i = children.Count() - 1; i >= 0; --i) {
    if (i >= children.Count()) continue;
    TQDParEntity* child = children[i];
    if (which(child)) {
      if (fActiveEntity == child) fActiveEntity = nullptr;
      delete child;
    }
  }
  // The list holds bare pointers, some of which may now be freed.
  fWorkList.clear();
}

void TQDPasPar::ClearEntitiesByModuleName(const String& aModuleName) {
  ClearRootChildren([&](const TQDParEntity* e) { return aModuleName.empty() || e->ModuleName() == aModuleName; });
}

// Clears a module and the units it names directly, not those named in turn by these units. An
// empty name clears all modules.
void TQDPasPar::ClearEntitiesByUnitName(const String& aModuleName) {
  if (aModuleName.empty()) {
    ClearEntitiesByModuleName(aModuleName);
    return;
  }
  // The unit names are copied first, because clearing frees the entities that hold them.
  std::vector<String> units;
  for (const TQDParEntity* e : fRootEntity->KindPars())
    if (e->StatementKind() == stUses && e->ModuleName() == aModuleName && !e->NameEnt().empty())
      units.push_back(e->NameEnt());
  for (const String& unit : units) ClearEntitiesByModuleName(unit);
  ClearEntitiesByModuleName(aModuleName);
}

void TQDPasPar::ClearEntitiesWithoutBasic() {
  ClearRootChildren([](const TQDParEntity* e) {
    return e->ModuleName() != QDModuleSys && e->ModuleName() != QDModuleReserved;
  });
}

void TQDPasPar::ClearReserved() {
  ClearRootChildren([](const TQDParEntity* e) { return e->StatementKind() == stReserved; });
}

// A module counts as loaded when at least one root child bears its name, compared exactly. One
// whose parse left no root child is therefore asked for again.
bool TQDPasPar::IsModuleLoaded(const String& aModuleName) const {
  for (const TQDParEntity* e : fRootEntity->KindPars())
    if (e->ModuleName() == aModuleName) return true;
  return false;
}

TQDParEntity* TQDPasPar::CreateNewEntity(TQDParEntity* aParent, TQDStatementType aStatementKind,
                                         const String& aName) {
  // Creates a child or returns the existing one of exactly that name, whatever its kind; callers
  // must not assume that the result has the kind they asked for. The empty name counts too, so a
  // child still unnamed is taken up again.
  if (!aParent) aParent = fRootEntity.get();
  if (TQDParEntity* existing = aParent->KindPars().FindName(aName)) return existing;
  // The limit itself may be reached; the next new entity throws before anything is allocated.
  if (++fCollected > fMaxEntities) throw EQDTooManyEntities(Format(SQDTooManyEntities, {fModuleName, fMaxEntities}));
  // One shape per kind is kept for reuse. Kinds beyond `stDataClass` share the place of
  // `stUnknown`, which is why the kind is compared as well. The cache's own reference makes an
  // entity copy the shape before changing it, so the kept one stays without a type.
  TQDParEntity::TShape*& shape = fShapes[aStatementKind <= stDataClass ? aStatementKind : stUnknown];
  if (!shape || shape->Kind != aStatementKind) {
    TQDParEntity::Release(shape);
    shape = new TQDParEntity::TShape{1, aStatementKind, String(), fModuleName};
  }
  auto* entity = new TQDParEntity(aParent, aName, shape);
  entity->SetStartLineNumber((fTextReleased ? fLineAfterParse : CurrentLine()) + 1);
  entity->SetTokenPos(fTextReleased ? fLineStartAfterParse : LineStartPos());
  return entity;
}

// =============================================================================
// [SECTION] The collector: grammar hooks
// =============================================================================

void TQDPasPar::NextToken() {
  // The inherited call moves on first; the tests below look at the token just reached. An
  // unchanged read position means that it was handled before, and counting a "begin" twice would
  // upset the nesting.
  TScriptParser::NextToken();
  if (ReadPos() == fLastPos) return;
  if (IsWord(u"class")) fInClass = true;
  TQDParEntity* a = ActiveEntity();
  // A local declaration ends at the routine's "begin" or at a nested heading. The active entity is
  // read again after each step, since the step may have moved it.
  if (QDIsLocalKind(a->StatementKind()) && (IsWord(u"begin") || IsWord(u"function") || IsWord(u"procedure")))
    SetActive(a->Parent());
  a = ActiveEntity();
  if (QDIsTopDeclKind(a->StatementKind()) && (IsWord(u"const") || IsWord(u"type") || IsWord(u"var")))
    SetActive(a->Parent());
  a = ActiveEntity();
  if (QDIsLocalKind(a->StatementKind()) && (IsWord(u"const") || IsWord(u"type") || IsWord(u"var")))
    SetActive(a->Parent());
  // Each of these words is closed by an "end" of its own, so all three raise the level.
  if (IsWord(u"begin") || IsWord(u"case") || IsWord(u"try")) {
    ++fBeginLevel;
    a = ActiveEntity();
    // The first "begin" after a declaration section closes that section: with a root-level
    // variable active, the root becomes active.
    if (fBeginLevel == 1 && !QDIsRoutineKind(a->StatementKind()) && a->Parent()) SetActive(a->Parent());
  }
  a = ActiveEntity();
  if (QDIsRoutineKind(a->StatementKind()) && IsWord(u"end")) {
    // Only the "end" met at level 1 closes the routine. In "begin if a then begin end; end" the
    // level runs 1, 2, 1, 0, and the second "end" sets the end line and returns to the parent.
    if (fBeginLevel == 1) a->SetEndLineNumber(CurrentLine() + 1);
    if (fBeginLevel == 1 && a->Parent() && fMethodLevel > 0) {
      SetActive(a->Parent());
      --fMethodLevel;
    }
    if (fBeginLevel > 0) --fBeginLevel;
  }
  fLastPos = ReadPos();
}

void TQDPasPar::Expected(TScriptTokenKind kind, StringView text) {
  TQDParEntity* a = ActiveEntity();
  // Gathers the names of an enumeration in its type text: behind "(" the first token gives "(Red",
  // the next one "(Red, Green".
  if (fStartIdentifierList && (a->StatementKind() == stType || a->StatementKind() == stLocalType)) {
    a->AppendTypeEnt(a->TypeEnt() == u"(" ? u"" : u", ", TokenText());
  }
  if (kind == TScriptTokenKind::Identifier) fInClass = false;
  TScriptParser::Expected(kind, text);
}

void TQDPasPar::IdentList() {
  // The flag is lowered on an exception too; otherwise later calls of Expected would add their
  // tokens to whatever type is active.
  fStartIdentifierList = true;
  try {
    TScriptParser::IdentList();
  } catch (...) {
    fStartIdentifierList = false;
    throw;
  }
  fStartIdentifierList = false;
}

// Opens a routine under the nearest enclosing routine, or under the root. Climbing first leaves
// any open declaration. The entity stays unnamed until the name hook runs, and `fMethodLevel`
// counts it as open until its "end" or HeadingWithoutBody.
void TQDPasPar::BeginRoutine(TQDStatementType kind) {
  TQDParEntity* a = ActiveEntity();
  while (a->Parent() && !QDIsRoutineKind(a->StatementKind())) a = a->Parent();
  SetActive(a);
  ++fMethodLevel;
  SetActive(CreateNewEntity(a, kind, String()));
}

void TQDPasPar::FunctionHeading() {
  BeginRoutine(stFunction);
  TScriptParser::FunctionHeading();
}

void TQDPasPar::ProcedureHeading() {
  BeginRoutine(stProcedure);
  TScriptParser::ProcedureHeading();
}

void TQDPasPar::FunctionProcedureName() {
  // The token is read before the inherited call, which carries the grammar on. Naming an entity
  // afterwards does not look for a namesake, so overloaded routines become separate children of
  // one name.
  ActiveEntity()->SetNameEnt(TokenText());
  TScriptParser::FunctionProcedureName();
}

// A heading without a block of its own (an interface routine, a forward or
// external one) has no "end" to close it: it ends here, so that the next
// heading does not nest inside it.
void TQDPasPar::HeadingWithoutBody() {
  TQDParEntity* a = ActiveEntity();
  if (QDIsRoutineKind(a->StatementKind()) && a->Parent()) {
    SetActive(a->Parent());
    if (fMethodLevel > 0) --fMethodLevel;
  }
  TScriptParser::HeadingWithoutBody();
}

void TQDPasPar::ClassMethodHeading() {
  TQDParEntity* owner = ActiveEntity();
  TQDStatementType kind;
  // "class" before "function" or "procedure" makes a class method. The flag is used up here, so
  // that it does not mark the next heading as well.
  if (fInClass && (IsWord(u"function") || IsWord(u"procedure"))) {
    kind = IsWord(u"function") ? stClassFunction : stClassProcedure;
    fInClass = false;
  } else if (IsWord(u"function")) {
    kind = stFunction;
  } else if (IsWord(u"constructor")) {
    kind = stConstructor;
  } else if (IsWord(u"destructor")) {
    kind = stDestructor;
  } else {
    kind = stProcedure;
  }
  SetActive(CreateNewEntity(owner, kind, String()));
  TScriptParser::ClassMethodHeading();
}

void TQDPasPar::ClassMethodName() {
  ActiveEntity()->SetNameEnt(TokenText());
  TScriptParser::ClassMethodName();
}

void TQDPasPar::ConstructorName() {
  ActiveEntity()->SetNameEnt(TokenText());
  TScriptParser::ConstructorName();
}

void TQDPasPar::DestructorName() {
  ActiveEntity()->SetNameEnt(TokenText());
  TScriptParser::DestructorName();
}

void TQDPasPar::ClassMethodOrProperty() {
  TScriptParser::ClassMethodOrProperty();
  // Method and property hooks leave their entity active; this returns to the class, so that the
  // next member becomes a sibling and not a child.
  if (TQDParEntity* parent = ActiveEntity()->Parent()) SetActive(parent);
}

void TQDPasPar::ClassProperty() {
  SetActive(CreateNewEntity(ActiveEntity(), stProperty, String()));
  TScriptParser::ClassProperty();
}

void TQDPasPar::PropertyName() {
  fInClass = false;
  ActiveEntity()->SetNameEnt(TokenText());
  TScriptParser::PropertyName();
}

// A class's fields become its `stVar` children, each with the type of its
// declaration, so that completion after "object." offers them beside the
// methods and properties.
void TQDPasPar::ClassField() {
  TQDParEntity* owner = ActiveEntity();
  if (owner->StatementKind() != stClass) {
    TScriptParser::ClassField();
    return;
  }
  // Set only while the field's declaration is read: FieldName and FieldType act on it, and null
  // makes them plain pass-throughs.
  fFieldsClass = owner;
  fClassFields.clear();
  try {
    TScriptParser::ClassField();
  } catch (...) {
    fFieldsClass = nullptr;
    throw;
  }
  fFieldsClass = nullptr;
}

void TQDPasPar::FieldName() {
  if (fFieldsClass && IsIdentifier()) fClassFields.push_back(CreateNewEntity(fFieldsClass, stVar, TokenText()));
  TScriptParser::FieldName();
}

void TQDPasPar::FieldType() {
  TQDParEntity* owner = fFieldsClass;
  if (!owner) {
    TScriptParser::FieldType();
    return;
  }
  // The type is read with the last name active; every name takes it.
  const std::vector<TQDParEntity*> fields = std::move(fClassFields);
  fClassFields.clear();
  // Cleared before the type is read, so that field names met inside that type are not taken for
  // fields of this class.
  fFieldsClass = nullptr;
  if (!fields.empty()) SetActive(fields.back());
  TScriptParser::FieldType();
  const String type = fields.back()->TypeEnt();
  // For "A, B: Integer" B has its type already and is passed over, while A takes it from here.
  SetTypes(fields.data(), fields.size(), type);
  SetActive(owner);
}

void TQDPasPar::ClassType() {
  TQDParEntity* a = ActiveEntity();
  // A root-level type is turned into the class in place. In any other case, such as a type local
  // to a routine, the class becomes a child with the name TypeDecl remembered.
  if (a->StatementKind() == stType)
    a->SetStatementKind(stClass);
  else
    SetActive(CreateNewEntity(a, stClass, fNameInTypeDecl));
  fNameInTypeDecl.clear();
  // The word "class" that starts the type is no prefix of its first method.
  fInClass = false;
  TScriptParser::ClassType();
  if (TQDParEntity* parent = ActiveEntity()->Parent()) SetActive(parent);
}

void TQDPasPar::QualifiedIdentifier() {
  TQDParEntity* a = ActiveEntity();
  if (a->StatementKind() == stClass) {
    // The first ancestor sets the type and the others follow behind commas: "TBase", then
    // "TBase,IBar". A ")" in first place, from an empty list, is not stored.
    if (!a->TypeEnt().empty())
      a->AppendTypeEnt(u",", TokenText());
    else if (TokenText() != u")")
      a->SetTypeEnt(TokenText());
  }
  TScriptParser::QualifiedIdentifier();
}

void TQDPasPar::TypeDecl() {
  fNameInTypeDecl = TokenText();
  TQDParEntity* a = ActiveEntity();
  // A new declaration becomes a sibling of the one still active, or a first child when a section
  // has just begun: `stType` under the root, `stLocalType` elsewhere. VarDecl and ConstantDecl
  // follow the same scheme with their own kinds.
  if (a == fRootEntity.get())
    SetActive(CreateNewEntity(a, stType, String()));
  else if (a->StatementKind() == stType)
    SetActive(CreateNewEntity(a->Parent(), stType, String()));
  else if (a->StatementKind() == stLocalType)
    SetActive(CreateNewEntity(a->Parent(), stLocalType, String()));
  else
    SetActive(CreateNewEntity(a, stLocalType, String()));
  TScriptParser::TypeDecl();
}

void TQDPasPar::TypeName() {
  ActiveEntity()->SetNameEnt(TokenText());
  TScriptParser::TypeName();
}

// A class keeps its ancestor list as its type: the types of its fields do
// not replace it.
void TQDPasPar::TypeKind() {
  TQDParEntity* a = ActiveEntity();
  if (a->StatementKind() != stClass) a->SetTypeEnt(TokenText());
  TScriptParser::TypeKind();
}

void TQDPasPar::TypeId() {
  TQDParEntity* a = ActiveEntity();
  // NameListEntry has put the earlier names of the list here, and the active entity is the last
  // one. In "A, B: Integer" both get "Integer" in one call, and the list is emptied for the next
  // declaration.
  if (a->StatementKind() != stClass) fWorkList.push_back(a);
  SetTypes(fWorkList.data(), fWorkList.size(), TokenText());
  fWorkList.clear();
  TScriptParser::TypeId();
}

void TQDPasPar::ParameterNameList() {
  TQDParEntity* a = ActiveEntity();
  // After a first group of parameters the last one is still active, so the next group goes under
  // its parent, the routine.
  TQDParEntity* owner = a->StatementKind() == stFormalParam && a->Parent() ? a->Parent() : a;
  SetActive(CreateNewEntity(owner, stFormalParam, String()));
  TScriptParser::ParameterNameList();
}

void TQDPasPar::NameListEntry(TQDStatementType kind) {
  TQDParEntity* a = ActiveEntity();
  // The first name of a list goes to the unnamed entity made by the declaration hook. Each later
  // one puts the named entity on the work list, to get its type with the others, and opens a
  // sibling.
  if (!a->NameEnt().empty() && a->Parent()) {
    fWorkList.push_back(a);
    SetActive(CreateNewEntity(a->Parent(), kind, TokenText()));
  } else {
    a->SetNameEnt(TokenText());
  }
}

void TQDPasPar::ParameterName() {
  NameListEntry(stFormalParam);
  TScriptParser::ParameterName();
}

void TQDPasPar::FormalParameterList() {
  TScriptParser::FormalParameterList();
  TQDParEntity* a = ActiveEntity();
  // Leaves the last parameter, so that a result type read next goes to the routine.
  if (a->StatementKind() == stFormalParam && a->Parent()) SetActive(a->Parent());
}

void TQDPasPar::VarDecl() {
  TQDParEntity* a = ActiveEntity();
  if (a == fRootEntity.get())
    SetActive(CreateNewEntity(a, stVar, String()));
  else if (a->StatementKind() == stVar)
    SetActive(CreateNewEntity(a->Parent(), stVar, String()));
  else if (a->StatementKind() == stLocalVar)
    SetActive(CreateNewEntity(a->Parent(), stLocalVar, String()));
  else
    SetActive(CreateNewEntity(a, stLocalVar, String()));
  TScriptParser::VarDecl();
}

void TQDPasPar::VarName() {
  TQDParEntity* a = ActiveEntity();
  NameListEntry(a->Parent() == fRootEntity.get() ? stVar : stLocalVar);
  TScriptParser::VarName();
}

void TQDPasPar::ConstantDecl() {
  TQDParEntity* a = ActiveEntity();
  if (a == fRootEntity.get())
    SetActive(CreateNewEntity(a, stConst, String()));
  else if (a->StatementKind() == stConst)
    SetActive(CreateNewEntity(a->Parent(), stConst, String()));
  else if (a->StatementKind() == stLocalConst)
    SetActive(CreateNewEntity(a->Parent(), stLocalConst, String()));
  else
    SetActive(CreateNewEntity(a, stLocalConst, String()));
  TScriptParser::ConstantDecl();
}

void TQDPasPar::ConstName() {
  TQDParEntity* a = ActiveEntity();
  NameListEntry(a->Parent() == fRootEntity.get() ? stConst : stLocalConst);
  TScriptParser::ConstName();
}

void TQDPasPar::ConstValue() {
  ActiveEntity()->SetValueEnt(TokenText());
  TScriptParser::ConstValue();
}

// A unit written as a string constant is named by the string's value.
void TQDPasPar::UsedUnitName() {
  const String name =
      TokenKind() == TScriptTokenKind::String ? script::TScriptLexer::StringValue(TokenText()) : TokenText();
  // The unit is only recorded and does not become active; Parse looks for it among the root's
  // children.
  CreateNewEntity(ActiveEntity(), stUses, name);
  TScriptParser::UsedUnitName();
}

void TQDPasPar::ImplementationSection() {
  if (!fWithImplementation) {
    SkipToEnd();
    return;
  }
  TScriptParser::ImplementationSection();
}

// =============================================================================
// [SECTION] Queries
// =============================================================================

std::vector<String> TQDPasPar::ClassAndAncestors(const String& aClass) const {
  // Follows the ancestors by name among the root's children, taking the first match at each step.
  // For "TFoo = class(TBase, IBar)" it gives TFoo and TBase; a name that is not found is still
  // listed, but ends the walk.
  std::vector<String> names;
  String current = aClass;
  for (Integer step = 0; step <= kQDMaxTypeLevel; ++step) {
    names.push_back(current);
    const TQDParEntity* named = nullptr;
    for (const TQDParEntity* e : fRootEntity->KindPars())
      if (QDSameName(e->NameEnt(), current)) {
        named = e;
        break;
      }
    if (!named) break;
    current = QDWalkedType(named);
    if (current.empty()) break;
  }
  return names;  // a cycle of ancestors ends after the most steps
}

void TQDPasPar::ResolveTypeChain(const String& aIdentifier, Integer aLine, const String& aModuleName,
                                 String& aChain, String& aLastType) {
  aChain.clear();
  aLastType.clear();
  if (aIdentifier.empty()) return;
  // The parts from the first on, each resolved in the type the part before
  // it named (the qualifier's parts as a script without a name's): a loop,
  // not a call per part, as a line of a script may hold a path of a
  // hundred thousand parts.
  std::vector<StringView> parts;
  // "A.B" gives "A" and "B"; a text ending in a dot gives an empty last part.
  for (size_t begin = 0;;) {
    const size_t dot = aIdentifier.find(u'.', begin);
    parts.push_back(StringView(aIdentifier).substr(begin, dot == String::npos ? String::npos : dot - begin));
    if (dot == String::npos) break;
    begin = dot + 1;
  }
  const TQDParEntity* found = nullptr;
  String qualifierType;  // the type the part before named
  for (size_t i = 0; i < parts.size(); ++i) {
    const StringView part = parts[i];
    if (i == 0) {
      if (part.empty()) {
        found = nullptr;
      } else {
        const String module =
            parts.size() > 1 || aModuleName.empty() ? String(QDModuleLocal) : aModuleName;
        // Locals visible at the line win over anything else of the name. Only when there are none
        // is the first non-local entity in the tree taken.
        found = QDSearch(fRootEntity.get(), [&](const TQDParEntity* e) {
          return QDSameName(e->NameEnt(), part) && e->IsLocalParamAtLine(aLine, module);
        });
        if (!found)
          found = QDSearch(fRootEntity.get(), [&](const TQDParEntity* e) {
            return QDSameName(e->NameEnt(), part) && !e->IsLocalParam();
          });
      }
    } else {
      // The qualifier's class and its ancestors are found once, not for
      // each entity of the name (a script of thousands of classes with a
      // member of that name asked as many walks of the root).
      const std::vector<String> classes =
          qualifierType.empty() ? std::vector<String>() : ClassAndAncestors(qualifierType);
      found = QDSearch(fRootEntity.get(), [&](const TQDParEntity* e) {
        if (!QDSameName(e->NameEnt(), part)) return false;
        // Without a known type for the part before, the first entity of the name anywhere is
        // accepted.
        if (qualifierType.empty()) return true;
        if (!e->Parent()) return false;
        const String& parentName = e->Parent()->NameEnt();
        return std::any_of(classes.begin(), classes.end(), [&](const String& c) { return QDSameName(c, parentName); });
      });
    }
    if (!found)
      qualifierType.clear();
    else
      qualifierType = found->StatementKind() == stClass ? found->NameEnt() : found->TypeEnt();
  }
  if (!found) return;
  // Both branches lead to one form. With TFoo derived from TBase and TBase from TObject, the class
  // TFoo starts as "00TFoo;01TBase" and a variable of type TFoo as "00TFoo"; the loop brings
  // either to "00TFoo;01TBase;02TObject". `level` is the next number to be written.
  Integer level;
  if (found->StatementKind() == stClass) {
    aChain = u"00" + found->NameEnt() + u";01" + QDWalkedType(found);
    aLastType = found->NameEnt();
    level = 2;
  } else {
    aChain = u"00" + found->TypeEnt();
    aLastType = found->TypeEnt();
    level = 1;
  }
  const TQDParEntity* current = found;
  for (String typeName = QDWalkedType(current); !typeName.empty() && level <= kQDMaxTypeLevel;
       typeName = QDWalkedType(current)) {
    const TQDParEntity* next =
        QDSearch(fRootEntity.get(), [&](const TQDParEntity* e) { return QDSameName(e->NameEnt(), typeName); });
    // A type that is not in the tree ends the chain and gets no ";" behind it, so
    // IsCorrectParentClass does not match it.
    if (!next) break;
    aChain += u";" + QDTwoDigits(level) + QDWalkedType(next);
    ++level;
    current = next;
  }
}

bool TQDPasPar::CorrrectCompletion(const String& aFilter, const String& aIdentifier, const String& aType,
                                   const String& aModuleName, Integer aLine, bool aFindAtBegin,
                                   TStrings* aResultList) {
  if (!aResultList) AssertFailed(u"No result list", __FILE__, __LINE__);
  TQDLastParamRec& memo = fLastParamRec;
  // The same question gets the stored list and result again. GetParameters keeps its answer in the
  // same record, but in other fields and under a flag of its own.
  if (fHasLastQuery && memo.Filter == aFilter && memo.Identifier == aIdentifier && memo.LastType == aType &&
      memo.ModuleName == aModuleName && memo.Line == aLine && memo.FindAtBegin == aFindAtBegin) {
    aResultList->Clear();
    aResultList->AddStrings(fLastResultList.get());
    return memo.LastResult;
  }
  aResultList->BeginUpdate();
  aResultList->Clear();
  String chain;
  String lastType;
  ResolveTypeChain(aIdentifier, aLine, aModuleName, chain, lastType);
  const String filter = QDFold(aFilter);
  bool result = false;
  struct Offer {
    String Key;
    TQDParEntity* Entity;
    Integer Level;  // -1: the key has no level
  };
  std::vector<Offer> offers;
  std::unordered_set<String> keys;  // folded, for the duplicate test
  QDVisitAll(fRootEntity.get(), [&](TQDParEntity* e) {
    const String& name = e->NameEnt();
    if (!filter.empty()) {
      const String folded = QDFold(name);
      if (aFindAtBegin ? folded.compare(0, filter.size(), filter) != 0 || folded.size() < filter.size()
                       : folded.find(filter) == String::npos)
        return;
    }
    Integer level = 0;
    // With an identifier, only members along its type chain or children of that path are offered;
    // without one, first-level entities and the locals visible at the line.
    if (!aIdentifier.empty()) {
      if (!e->IsCorrectParentClass(chain, aIdentifier, level)) return;
    } else if (!e->IsFirstLevel() && !e->IsLocalParamAtLine(aLine, aModuleName)) {
      return;
    }
    if (e->StatementKind() == stUses) return;
    // The key is a blank for a visible local, then two digits of level if there is a chain, then
    // the name, as in "01Caption". Of equal keys the first in tree order stays; the same name at
    // another level has another key and is kept too.
    String key = e->IsLocalParamAtLine(aLine, aModuleName) ? String(u" ") : String();
    if (!chain.empty()) key += QDTwoDigits(level);
    key += name;
    if (!keys.insert(QDFold(key)).second) return;
    const bool levelled = key.size() >= 2 && key[0] >= u'0' && key[0] <= u'9' && key[1] >= u'0' && key[1] <= u'9';
    offers.push_back({key, e, levelled ? Integer(key[0] - u'0') * 10 + Integer(key[1] - u'0') : -1});
    if (QDSameName(name, aFilter)) result = true;
  });
  // By level; entries without one keep their places.
  std::vector<size_t> slots;
  // For levels 1, none, 0 the slots are places 0 and 2; after sorting they hold levels 0 and 1,
  // and the middle entry has not moved. The stable sort keeps tree order within a level.
  std::vector<Offer> levelled;
  for (size_t i = 0; i < offers.size(); ++i)
    if (offers[i].Level >= 0) {
      slots.push_back(i);
      levelled.push_back(offers[i]);
    }
  std::stable_sort(levelled.begin(), levelled.end(),
                   [](const Offer& a, const Offer& b) { return a.Level < b.Level; });
  for (size_t i = 0; i < slots.size(); ++i) offers[slots[i]] = levelled[i];
  for (const Offer& o : offers) aResultList->AddObject(o.Key, o.Entity);
  aResultList->EndUpdate();

  memo.Filter = aFilter;
  memo.Identifier = aIdentifier;
  memo.LastType = aType;
  memo.ModuleName = aModuleName;
  memo.Line = aLine;
  memo.FindAtBegin = aFindAtBegin;
  memo.LastResult = result;
  fHasLastQuery = true;
  // A copy of its own, as the caller may change or free the list it passed in.
  fLastResultList->Clear();
  fLastResultList->AddStrings(aResultList);
  return result;
}

TQDParEntity* TQDPasPar::FindEntityByName(TQDParEntity* aParent, const String& aName, Integer aLine) {
  if (aName.empty()) return nullptr;
  if (!aParent) aParent = fRootEntity.get();
  // Each child is tested before the routine it is moved on from is
  // searched; the walk keeps its own stack.
  std::vector<std::pair<const TQDParEntity*, Integer>> stack{{aParent, 0}};
  // Looks through the children in order and enters a function or procedure only when `aLine` lies
  // between its start and end, both included. A line of 0 or less keeps the search to direct
  // children, and a routine with no recorded end is not entered.
  while (!stack.empty()) {
    auto& [parent, next] = stack.back();
    if (next >= parent->KindPars().Count()) {
      stack.pop_back();
      continue;
    }
    TQDParEntity* child = parent->KindPars()[next++];
    if (QDSameName(child->NameEnt(), aName)) return child;
    if ((child->StatementKind() == stFunction || child->StatementKind() == stProcedure) && aLine > 0 &&
        child->StartLineNumber() <= aLine && aLine <= child->EndLineNumber())
      stack.emplace_back(child, 0);
  }
  return nullptr;
}

String TQDPasPar::GetParameters(const String& aFullName, Integer aLine) {
  if (aFullName.empty()) return String();
  // Upper case makes the remembered answer serve any spelling of the name; the entity names are
  // compared with case ignored.
  const String name = AnsiUpperCase(aFullName);
  if (fHasLastParams && name == fLastParamRec.LastFullname && aLine == fLastParamRec.LastY)
    return fLastParamRec.LastResultParams;
  std::vector<String> parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = name.find(u'.', start);
    String part = name.substr(start, dot == String::npos ? String::npos : dot - start);
    if (!part.empty()) parts.push_back(std::move(part));
    if (dot == String::npos) break;
    start = dot + 1;
  }
  auto textOf = [](const TQDParEntity* e) {
    if (!e) return String();
    return e->Param().empty() ? e->Arguments() : e->ParamFormalParMethod();
  };
  String text;
  if (parts.size() == 1) {
    text = textOf(FindEntityByName(fRootEntity.get(), parts[0], aLine));
  } else if (parts.size() > 1) {
    String chain;
    String lastType;
    // Only the part directly before the last is resolved: for "A.B.C" that is "B".
    ResolveTypeChain(parts[parts.size() - 2], aLine, QDModuleLocal, chain, lastType);
    const String& last = parts.back();
    const TQDParEntity* best = nullptr;
    size_t bestPos = String::npos;
    QDVisitAll(fRootEntity.get(), [&](const TQDParEntity* e) {
      if (!QDSameName(e->NameEnt(), last) || !e->Parent() || e->Parent()->NameEnt().empty()) return;
      // The position in the chain ranks the candidates. In "00TFoo;01TBase" TFoo stands at 2 and
      // TBase at 9, so a method of TFoo is preferred to one inherited from TBase. At equal
      // positions the first in tree order stays.
      const size_t pos = chain.find(e->Parent()->NameEnt());
      if (pos == String::npos || pos >= 254) return;  // positions 1 to 254
      if (bestPos == String::npos || pos < bestPos) {
        best = e;
        bestPos = pos;
      }
    });
    text = textOf(best);
  }
  fLastParamRec.LastFullname = name;
  fLastParamRec.LastY = aLine;
  fLastParamRec.LastResultParams = text;
  fHasLastParams = true;
  return text;
}

String TQDPasPar::CorrectTextForNameFull(const String& aText) {
  std::vector<String> parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = aText.find(u'.', start);
    parts.push_back(aText.substr(start, dot == String::npos ? String::npos : dot - start));
    if (dot == String::npos) break;
    start = dot + 1;
  }
  String out;
  for (size_t i = 0; i < parts.size(); ++i) {
    String part = parts[i];
    // Each part but the last is replaced by the type of the first non-class entity of its name:
    // with "Button1: TButton", "Button1.Caption" becomes "TButton.Caption". A class name, or a
    // name not found, stays as written.
    if (i + 1 < parts.size()) {
      const TQDParEntity* e = QDSearch(fRootEntity.get(), [&](const TQDParEntity* x) {
        return x->StatementKind() != stClass && QDSameName(x->NameEnt(), part);
      });
      if (e) part = e->TypeEnt();
    }
    if (i > 0) out += u".";
    out += part;
  }
  return out;
}

namespace {

// `None` means that the text is used up; such a piece has an empty text.
enum class QDPieceKind { None, Keyword, TypeWord, Delimiter, Word };

struct QDPiece {
  QDPieceKind Kind = QDPieceKind::None;
  String Text;
};

bool QDIsHeadDelimiter(Char c) {
  return c == u'(' || c == u')' || c == u',' || c == u':' || c == u';' || c == u'<' || c == u'>';
}

// Reads the next piece of a head-function text from `rest` (which loses it).
QDPiece QDNextPiece(StringView& rest) {
  while (!rest.empty() && rest.front() == u' ') rest.remove_prefix(1);
  QDPiece piece;
  if (rest.empty()) return piece;
  auto startsWith = [&](StringView word) {
    return rest.size() >= word.size() && QDSameName(rest.substr(0, word.size()), word);
  };
  // The blank belongs to the keyword, so that a name such as "FunctionKey" is not split. It is
  // trimmed from the piece but still taken from `rest`.
  for (StringView keyword : {StringView(u"PROCEDURE "), StringView(u"FUNCTION ")})
    if (startsWith(keyword)) {
      piece.Kind = QDPieceKind::Keyword;
      piece.Text = QDTrim(keyword);
      rest.remove_prefix(keyword.size());
      return piece;
    }
  // The type words count only as whole words: "StringLen" is a name.
  const std::pair<StringView, StringView> typeWords[] = {
      {u"NUMERIC", u"Numeric"}, {u"VARIABLE", u"Variable"}, {u"STRING", u"String"}, {u"BOOLEAN", u"Boolean"}};
  for (const auto& [word, typeName] : typeWords)
    if (startsWith(word) && (rest.size() == word.size() || rest[word.size()] == u' ' ||
                             QDIsHeadDelimiter(rest[word.size()]))) {
      piece.Kind = QDPieceKind::TypeWord;
      piece.Text = String(typeName);
      rest.remove_prefix(word.size());
      return piece;
    }
  if (QDIsHeadDelimiter(rest.front())) {
    piece.Kind = QDPieceKind::Delimiter;
    piece.Text = String(1, rest.front());
    rest.remove_prefix(1);
    return piece;
  }
  // The first unit is neither a blank nor a delimiter here, so the word has at least one unit and
  // each call shortens `rest`.
  size_t n = 0;
  while (n < rest.size() && rest[n] != u' ' && !QDIsHeadDelimiter(rest[n])) ++n;
  piece.Kind = QDPieceKind::Word;
  piece.Text = String(rest.substr(0, n));
  rest.remove_prefix(n);
  return piece;
}

}  // namespace

TQDParEntity* TQDPasPar::CreateNewEntityByHeadFunc(const String& aModuleName, TQDParEntity* aParent,
                                                   const String& aFuncStr) {
  // Enters a routine from its heading text. "function Foo(A: Integer): String" gives the entity
  // Foo with the parameter text "(A: Integer)" and the type "String". The kind is `stFunction` for
  // procedures too, and null comes back when no name follows the keywords.
  StringView rest(aFuncStr);
  QDPiece piece = QDNextPiece(rest);
  while (piece.Kind == QDPieceKind::Keyword) piece = QDNextPiece(rest);
  if (piece.Kind != QDPieceKind::Word) return nullptr;
  // May return an entity that already has this name under the parent; its module, and any
  // parameters or type given, are then overwritten.
  TQDParEntity* entity = CreateNewEntity(aParent, stFunction, piece.Text);
  entity->SetModuleName(aModuleName);
  while (!rest.empty() && rest.front() == u' ') rest.remove_prefix(1);
  if (!rest.empty() && rest.front() == u'(') {
    // Without a closing parenthesis the "(" stays in `rest`; the next piece is then no ":", and
    // neither parameters nor type are set.
    const size_t close = rest.find(u')');
    if (close != StringView::npos) {
      entity->SetParam(String(rest.substr(0, close + 1)));
      rest.remove_prefix(close + 1);
    }
  }
  if (QDNextPiece(rest).Text == u":") {
    const QDPiece type = QDNextPiece(rest);
    // Only the four type words are kept as types; whatever else follows the ":" is stored as
    // "TRUE".
    entity->SetTypeEnt(type.Kind == QDPieceKind::TypeWord ? type.Text : String(u"TRUE"));
  }
  return entity;
}

}  // namespace zt
