// The script entity collector and its queries: `TQDPasPar` reads script
// text with the platform's script parser kit and builds a tree of named
// entities (`TQDParEntity`), one per declaration it meets, with its kind,
// type text, line range and module; the completion form adds entities of
// the interpreter's registrations and of the reserved words to the same
// tree. The queries answer the script editor: the completion list at a
// caret line, the type chain of an identifier path, the parameter text of a
// called routine and the texts shown for an entity.
//
// Syntax errors in script text are silent: parsing goes on and whatever was
// recognised stays in the tree. Type chains and heritage walks are bounded,
// so that a type naming itself (directly or through others) ends the walk.
//
// One collector belongs to one thread (the completion form's).
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/script/ScriptParser.h"

namespace vcl {
class TIcon;
}

namespace zt {

// The kind of an entity.
enum TQDStatementType : Byte {
  stRoot = 0,
  stUses = 1,
  stFunction = 2,
  stProcedure = 3,
  stFormalParam = 4,
  stVar = 5,
  stType = 6,
  stConst = 7,
  stLocalVar = 8,
  stLocalType = 9,
  stLocalConst = 10,
  stClass = 11,
  stConstructor = 12,
  stDestructor = 13,
  stClassFunction = 14,
  stClassProcedure = 15,
  stEvent = 16,
  stProperty = 17,
  stIndexProperty = 18,
  stEnum = 19,
  stEnumSet = 20,
  stEnumVar = 21,
  stEnumSetVar = 22,
  stMethod = 23,
  stReserved = 24,
  stUnknown = 25,
  stDataField = 26,
  stDataClass = 27,
};

// Module names of entities that come from no script.
inline constexpr const Char* QDModuleSys = u"-sys-";            // the interpreter's registrations
inline constexpr const Char* QDModuleLocal = u"-loc-";          // a script parsed without a name
inline constexpr const Char* QDModuleReserved = u"-reserved-";  // reserved words
inline constexpr const Char* QDModuleFunc = u"-func-";
inline constexpr const Char* QDModuleData = u"-data-";

// stFunction, stProcedure, stClassFunction, stClassProcedure.
bool QDIsRoutineKind(TQDStatementType kind);

class TQDParEntity;
class TQDPasPar;

// The children of an entity, in creation order; freeing the list frees
// every entity it holds, last first.
class TQDParEntities {
 public:
  TQDParEntities() = default;
  ~TQDParEntities();
  TQDParEntities(const TQDParEntities&) = delete;
  TQDParEntities& operator=(const TQDParEntities&) = delete;

  Integer Count() const { return Integer(fItems.size()); }
  TQDParEntity* Items(Integer index) const { return fItems[size_t(index)]; }
  TQDParEntity* operator[](Integer index) const { return Items(index); }
  Integer IndexOf(const TQDParEntity* entity) const;
  // The first entity named exactly `name`; nil when there is none.
  TQDParEntity* FindName(const String& name) const;
  auto begin() const { return fItems.begin(); }
  auto end() const { return fItems.end(); }

 private:
  friend class TQDParEntity;
  friend class TQDPasPar;
  void Append(TQDParEntity* entity);
  void Remove(TQDParEntity* entity);

  // The children's names hashed by their places in the list, so that a
  // list of many siblings finds a name without walking them all: an open
  // table (linear probing) whose slots hold a place + 1, 0 being free, at
  // most three quarters full, one slot per name: the place of the first
  // child of that name (a script may declare one name thousands of times,
  // which must not make one run of them all). A short list is walked
  // instead and keeps no table until it grows past kIndexFrom; a child
  // leaving from anywhere but the end moves the places behind it, and the
  // table is dropped and made again by the next FindName. A non-empty table
  // always indexes the first child of every name.
  static size_t NameHash(std::u16string_view name);
  void BuildIndex() const;
  // The slot of `name`; the table size when none (`freeSlot` := the free
  // slot that ended the search).
  size_t SlotOfName(std::u16string_view name, size_t* freeSlot) const;
  // Indexes the child at `place` unless an earlier one has its name (the
  // table has room).
  void IndexPlace(Cardinal place) const;
  // The slot holding `entity` (by its current name); the table size when
  // none (another child of its name comes first).
  size_t SlotOf(const TQDParEntity* entity) const;
  void EraseSlot(size_t slot) const;
  // Renames a child, keeping the table.
  void Rename(TQDParEntity* entity, const String& name);
  static constexpr size_t kIndexFrom = 16;
  static constexpr size_t kIndexMost = 0x7fffffff;  // longer lists are walked

  std::vector<TQDParEntity*> fItems;
  mutable std::vector<Cardinal> fSlots;
  // The table met a name held twice since it was made.
  mutable bool fDuplicates = false;
};

class TQDParEntity : public TObject {
 public:
  // Appends the new entity to `aParent`'s children (none for a root).
  explicit TQDParEntity(TQDParEntity* aParent);
  // Leaves the parent's children and frees the own children and icon.
  ~TQDParEntity() override;

  TQDParEntity* Parent() const { return fParent; }
  // Moves the entity to the end of `value`'s children (nil: detached). A
  // move under the entity itself or one of its descendants is an
  // assertion failure.
  void SetParent(TQDParEntity* value);
  TQDStatementType StatementKind() const { return fShape ? fShape->Kind : stUnknown; }
  void SetStatementKind(TQDStatementType value);
  const String& NameEnt() const { return fNameEnt; }
  // An entity without a parent is always named "ROOT".
  void SetNameEnt(const String& value);
  const String& TypeEnt() const { return fShape ? fShape->Type : EmptyText(); }
  void SetTypeEnt(const String& value);
  const String& ValueEnt() const { return HasExtra() ? fMore->Extra->ValueEnt : EmptyText(); }
  void SetValueEnt(const String& value) { Extra().ValueEnt = value; }
  Integer StartLineNumber() const { return fStartLineNumber; }
  void SetStartLineNumber(Integer value) { fStartLineNumber = value; }
  Integer EndLineNumber() const { return fMore ? fMore->EndLineNumber : 0; }
  void SetEndLineNumber(Integer value) {
    if (fMore || value != 0) More().EndLineNumber = value;
  }
  Integer TokenPos() const { return fTokenPos; }
  void SetTokenPos(Integer value) { fTokenPos = value; }
  // The children (an entity without any holds no list of its own).
  const TQDParEntities& KindPars() const;
  const String& ModuleName() const { return fShape ? fShape->Module : EmptyText(); }
  void SetModuleName(const String& value);
  const String& EnumPar() const { return HasExtra() ? fMore->Extra->EnumPar : EmptyText(); }
  void SetEnumPar(const String& value) { Extra().EnumPar = value; }
  const String& Param() const { return HasExtra() ? fMore->Extra->Param : EmptyText(); }
  void SetParam(const String& value) { Extra().Param = value; }
  vcl::TIcon* Icon() const { return HasExtra() ? fMore->Extra->Icon.get() : nullptr; }
  // Keeps a copy of `value`; nil frees the copy.
  void SetIcon(vcl::TIcon* value);
  // The text inserted on completion; the name while none was set.
  const String& ResultText() const {
    return HasExtra() && !fMore->Extra->ResultText.empty() ? fMore->Extra->ResultText : fNameEnt;
  }
  void SetResultText(const String& value) { Extra().ResultText = value; }

  // The number of ancestors (the root 0, its children 1).
  Integer Level() const;
  bool IsFirstLevel() const { return fParent && !fParent->fParent; }
  // The parent is a routine.
  bool IsLocalParam() const;
  // A parameter or local of a routine of module `aModuleName` whose lines
  // hold `aLine` (a routine not yet closed holds every line from its start).
  bool IsLocalParamAtLine(Integer aLine, const String& aModuleName) const;
  // Whether the entity is offered for a qualifier: a member of a class of
  // the type chain `aClass` (`aLevel` := that class's level), or a child of
  // the entity whose path is `aIdentifier` (`aLevel` := 1).
  bool IsCorrectParentClass(const String& aClass, const String& aIdentifier, Integer& aLevel) const;

  // "(a: Integer; b: String): Boolean" for a routine, ": Integer" for a
  // variable; see the source for the rules.
  String Arguments() const;
  // "TFoo.P" for a member of a class, else the name.
  String NameWithParent() const;
  // The parent's name when the parent is a class, else empty.
  String ParentClass() const;
  // The names from the first level down, joined by "."; "ROOT" for a root.
  String FullPath() const;
  // Parts of a heading text kept in `Param` ("function Max(a: Integer): Integer"
  // or "(a: Integer)"): the text in the first parentheses, the first word,
  // the text between the first blank and "(", and a function's result type.
  String ParamFormalParMethod() const;
  String ParamTypeMethod() const;
  String ParamNameMethod() const;
  String ParamResultMethod() const;

 private:
  friend class TQDParEntities;
  friend class TQDPasPar;
  // The kind, type and module, shared by the entities that have the same
  // (the declarations of one list, the entities of one module): changed in
  // place while one entity holds it, else copied first. Counted without
  // atomics: a tree belongs to one thread.
  struct TShape {
    size_t Refs = 1;
    TQDStatementType Kind = stUnknown;
    String Type;
    String Module;
  };
  static void Retain(TShape* shape) {
    if (shape) ++shape->Refs;
  }
  static void Release(TShape* shape) {
    if (shape && --shape->Refs == 0) delete shape;
  }
  // Takes a reference of `shape` in place of its own.
  void Adopt(TShape* shape) {
    Retain(shape);
    Release(fShape);
    fShape = shape;
  }
  // The own shape, to be changed (copied first while shared).
  TShape& OwnShape();
  // Adds `separator` and `text` to the type text in place, so that a type
  // growing by a name at a time (an enumeration or heritage list of
  // thousands) costs what it holds, not a copy a name.
  void AppendTypeEnt(std::u16string_view separator, std::u16string_view text);
  // A child of `aParent` named `aName`, of `shape` (the collector's way).
  TQDParEntity(TQDParEntity* aParent, const String& aName, TShape* shape);

  // What few entities hold (the interpreter's and the reserved words'),
  // made when first set: a declaration of a script costs its name and a
  // share of a shape alone.
  struct TExtra {
    String ValueEnt;
    String EnumPar;
    String Param;
    std::unique_ptr<vcl::TIcon> Icon;
    String ResultText;
  };
  // Made with the first child, the first extra text or an end line.
  struct TMore {
    TQDParEntities Kids;
    Integer EndLineNumber = 0;
    std::unique_ptr<TExtra> Extra;
  };
  bool HasExtra() const { return fMore && fMore->Extra; }
  TMore& More();
  TExtra& Extra();
  static const String& EmptyText();
  TQDParEntity* fParent = nullptr;
  String fNameEnt;
  TShape* fShape = nullptr;  // none: stUnknown, no type, no module
  Integer fStartLineNumber = 0;
  Integer fTokenPos = 0;
  std::unique_ptr<TMore> fMore;
};

// The memory of the last completion query and the last parameter query.
struct TQDLastParamRec {
  String Filter;
  String Identifier;
  String LastType;
  String ModuleName;
  Integer Line = 0;
  bool FindAtBegin = false;
  bool LastResult = false;
  String LastFullname;
  Integer LastY = 0;
  String LastResultParams;
};

// Fills the list with the text of the named unit.
using TQDGetUsesStreamEvent = std::function<void(const String& aModuleName, TStrings* aStream)>;

// The most entities one Parse collects, its used units included: a script
// of a person has some thousands, and each costs about a hundred bytes, so
// that a text beyond it (megabytes of declarations) is refused with
// EQDTooManyEntities instead of taking gigabytes.
inline constexpr Integer QDMaxCollectedEntities = 200000;
inline constexpr char16_t SQDTooManyEntities[] =
    u"Skript %s má priveľa deklarácií (viac ako %d): nápoveda kódu ho nenačíta.";
RTL_DECLARE_EXCEPTION(EQDTooManyEntities, Exception)

class TQDPasPar : public script::TScriptParser {
 public:
  TQDPasPar();
  ~TQDPasPar() override;

  // Parses one module (its used units are loaded afterwards through
  // OnGetUsesStreamEvent) and returns true. A nil list is an assertion
  // failure; a text that makes more than MaxEntities entities raises
  // EQDTooManyEntities, the entities made until then staying.
  bool Parse(TStrings* aStrings, const String& aModuleName, bool aWithImplementation);
  // The most entities one Parse makes (QDMaxCollectedEntities).
  Integer MaxEntities() const { return fMaxEntities; }
  void SetMaxEntities(Integer value) { fMaxEntities = value; }

  // Tree maintenance; an empty name clears every child of the root.
  void ClearEntitiesByModuleName(const String& aModuleName);
  // The module's entities and those of the units it uses.
  void ClearEntitiesByUnitName(const String& aModuleName);
  // Keeps only the interpreter's and the reserved words' entities.
  void ClearEntitiesWithoutBasic();
  void ClearReserved();
  bool IsModuleLoaded(const String& aModuleName) const;
  // The child of `aParent` (nil: the root) named exactly `aName`, else a new
  // one of the kind, at the current line, of the current module.
  TQDParEntity* CreateNewEntity(TQDParEntity* aParent, TQDStatementType aStatementKind, const String& aName);

  // --- Queries -----------------------------------------------------------
  // Fills `aResultList` with the entities offered at `aLine` for the typed
  // prefix `aFilter` after the qualifier `aIdentifier`; true when one of
  // them is named `aFilter` (letter case aside). A nil list is an
  // assertion failure.
  bool CorrrectCompletion(const String& aFilter, const String& aIdentifier, const String& aType,
                          const String& aModuleName, Integer aLine, bool aFindAtBegin, TStrings* aResultList);
  // The parameter text of the routine `aFullName` as seen at `aLine`.
  String GetParameters(const String& aFullName, Integer aLine);
  // The first child of `aParent` (nil: the root) named `aName`, looking into
  // the routines whose lines hold `aLine`; nil for an empty name.
  TQDParEntity* FindEntityByName(TQDParEntity* aParent, const String& aName, Integer aLine);
  // "x.Items.Count" -> "TFoo.TList.Count": every part but the last replaced
  // by the type of the first non-class entity of that name.
  String CorrectTextForNameFull(const String& aText);
  // A function entity from a head-function text such as
  // "Sum(a: Numeric): Numeric"; nil when the text does not begin with a name.
  TQDParEntity* CreateNewEntityByHeadFunc(const String& aModuleName, TQDParEntity* aParent, const String& aFuncStr);
  // The type chain of an identifier path ("00TFoo;01TBase;02") and its last
  // type name.
  void ResolveTypeChain(const String& aIdentifier, Integer aLine, const String& aModuleName, String& aChain,
                        String& aLastType);

  TQDParEntity* RootEntity() const { return fRootEntity.get(); }
  TQDParEntity* ActiveEntity() const { return fActiveEntity ? fActiveEntity : fRootEntity.get(); }
  const TQDGetUsesStreamEvent& OnGetUsesStreamEvent() const { return fOnGetUsesStreamEvent; }
  void SetOnGetUsesStreamEvent(TQDGetUsesStreamEvent value) { fOnGetUsesStreamEvent = std::move(value); }
  const TQDLastParamRec& LastParamRec() const { return fLastParamRec; }
  // Drops the memory of the last completion and parameter queries; the
  // tree changes (parsing, clearing) drop it themselves, and whoever adds
  // entities from outside calls it.
  void ForgetQueries() {
    fHasLastQuery = false;
    fHasLastParams = false;
  }

 protected:
  void NextToken() override;
  void Expected(script::TScriptTokenKind kind, StringView text) override;
  void IdentList() override;
  void FunctionHeading() override;
  void ProcedureHeading() override;
  void FunctionProcedureName() override;
  void HeadingWithoutBody() override;
  void ClassMethodHeading() override;
  void ClassMethodName() override;
  void ConstructorName() override;
  void DestructorName() override;
  void ClassMethodOrProperty() override;
  void ClassProperty() override;
  void PropertyName() override;
  void ClassField() override;
  void FieldName() override;
  void FieldType() override;
  void ClassType() override;
  void QualifiedIdentifier() override;
  void TypeDecl() override;
  void TypeName() override;
  void TypeKind() override;
  void TypeId() override;
  void ParameterNameList() override;
  void ParameterName() override;
  void FormalParameterList() override;
  void VarDecl() override;
  void VarName() override;
  void ConstantDecl() override;
  void ConstName() override;
  void ConstValue() override;
  void UsedUnitName() override;
  void ImplementationSection() override;

 private:
  void ParseModule(TStrings* aStrings, const String& aModuleName);
  void SetActive(TQDParEntity* entity) { fActiveEntity = entity; }
  void BeginRoutine(TQDStatementType kind);
  // The name step of variables, constants and parameters: names the active
  // entity, or starts a sibling of kind `kind` when it is named already.
  void NameListEntry(TQDStatementType kind);
  void ClearRootChildren(const std::function<bool(const TQDParEntity*)>& which);
  // `aClass` and the ancestors its heritage walk meets (a name no entity of
  // the root has ends it; a cycle ends after the most steps), in order.
  std::vector<String> ClassAndAncestors(const String& aClass) const;
  // Sets the type text of each entity, sharing one shape among those that
  // shared one before.
  void SetTypes(TQDParEntity* const* entities, size_t count, const String& type);
  void ForgetShapes();

  // Per kind, the shape of a new entity of the current module (made when
  // first needed, dropped when the module changes).
  TQDParEntity::TShape* fShapes[stDataClass + 1] = {};

  std::vector<TQDParEntity*> fWorkList;
  std::unique_ptr<TQDParEntity> fRootEntity;
  TQDParEntity* fActiveEntity = nullptr;
  Integer fBeginLevel = 0;
  Integer fMethodLevel = 0;
  String fModuleName;
  String fNameInTypeDecl;
  TQDGetUsesStreamEvent fOnGetUsesStreamEvent;
  bool fWithImplementation = false;
  bool fStartIdentifierList = false;
  bool fInClass = false;
  // While the names of a class's fields are read: the class, and an entity
  // per name; the fields of a record in their type are no entities.
  TQDParEntity* fFieldsClass = nullptr;
  std::vector<TQDParEntity*> fClassFields;
  Integer fLastPos = -1;
  // Where the last parse ended, its text being freed.
  bool fTextReleased = false;
  Integer fLineAfterParse = 0;
  Integer fLineStartAfterParse = 0;
  // Entities the running Parse made, and the most it may.
  Integer fCollected = 0;
  Integer fMaxEntities = QDMaxCollectedEntities;
  std::unique_ptr<TStringList> fLastResultList;
  TQDLastParamRec fLastParamRec;
  bool fHasLastQuery = false;  // the completion memory holds a query
  bool fHasLastParams = false;  // the parameter memory holds a query
};

}  // namespace zt
