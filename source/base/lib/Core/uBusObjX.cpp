/*
 * Builds entity queries from dotted field paths, turns a query into a load operation, and finds
 * the current user's identifier. A query is a tree: PrepareQuery makes one node per class and
 * recurses through object links. MakeLoadEntityOp follows the same tree and composes commands,
 * nested loads and the entity's own load operations into one operation that yields the values or
 * Nothing. Op::LoadEntity turns Nothing into an error. The optional cache is shared by the whole
 * tree of operations.
 */
#include "base/lib/Core/uBusObjX.h"

#include <algorithm>

#include "base/lib/Core/iStructureManagerACe.h"
#include "base/lib/Core/iStructures.h"
#include "base/lib/Core/iZantor.h"
#include "base/lib/Core/uObjects.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocale.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uZRLLogs.h"

namespace zt {

inline constexpr char16_t SZtFallbackUserIDUsed[] =
    u"No company cache to take the user's identifier from: the fallback identifier %s is used.";

namespace {

using TMaybeValues = TMaybe<IPtr<IEntityValues>>;

// "Firm_ID.Name" gives "Firm_ID"; a path without a dot is returned whole.
String FirstComponent(const String& path) {
  const size_t dot = path.find(u'.');
  return dot == String::npos ? path : path.substr(0, dot);
}

// The space's dummy object of the class answers questions about the class without loading a
// record. A class whose object lacks IEntity raises the interface-cast error.
IPtr<IEntity> EntityOf(IZtObjectSpace* objectSpace, const TGUID& classId) {
  return IntfCast<IEntity>(objectSpace->GetDummyObject(classId));
}

// A nil cache and a missing key both give Nothing, so callers need no test of their own.
TMaybeValues FromCache(IZtEntityCache* cache, const String& key) {
  IPtr<IEntityValues> found;
  if (cache && cache->TryGetValue(key, found)) return Maybe::Just(found);
  return Maybe::Nothing<IPtr<IEntityValues>>();
}

}  // namespace

// Takes the persistent class and the nested fields as given; unlike Prepare, it looks nothing up
// in the structure.
IPtr<IEntityQuery> EntityQuery::New(const TGUID& classId, const TGUID& persistClassId,
                                    std::initializer_list<TEntityQueryField> fields) {
  return TEntityQuery::Create(classId, persistClassId, TVec<TEntityQueryField>::FromArray(fields));
}

TEntityQueryField EntityQuery::NewField(String name, IPtr<IEntityQuery> query) {
  return TEntityQueryField(std::move(name), std::move(query));
}

IPtr<IEntityQuery> EntityQuery::Prepare(IZtObjectSpace* objectSpace, const TGUID& classId,
                                        std::initializer_list<String> fields) {
  return PrepareQuery(objectSpace, classId, std::vector<String>(fields));
}

IPtr<IEntityQuery> EntityQuery::Prepare(IZtObjectSpace* objectSpace, const TGUID& classId,
                                        const TVec<String>& fields) {
  return PrepareQuery(objectSpace, classId, std::vector<String>(fields.begin(), fields.end()));
}

// Each recursion strips one path component. For "Code", "Firm_ID.Name" and
// "Firm_ID.Country_ID.Code" the query gets one nested field, Firm_ID, prepared from
// "Country_ID.Code" and "Name"; that query in turn nests Country_ID. This holds while the links
// pass the checks below.
IPtr<IEntityQuery> PrepareQuery(IZtObjectSpace* objectSpace, const TGUID& classId, const std::vector<String>& fields) {
  const TGUID persistClassId = ZtResolvePersistClassId(objectSpace, classId);
  IPtr<IZtBOFieldsStructure> structure;
  StructureManager::Read(
      [&](IZtStructureManager* manager) { structure = manager->GetStructureAs<IZtBOFieldsStructure>(classId); });

  std::vector<String> paths = fields;
  std::sort(paths.begin(), paths.end());
  // Neighbours with the same first component, keeping the dotted paths.
  std::vector<std::vector<String>> groups;
  String groupName;
  // Makes the first path open a group even when its first component is empty and so equals the
  // initial groupName.
  bool open = false;
  for (const String& path : paths) {
    const String first = FirstComponent(path);
    if (!open || !AnsiSameText(first, groupName)) {
      groups.emplace_back();
      groupName = first;
      open = true;
    }
    // A path without a dot belongs to the entity's own row. It may leave its group empty, and the
    // loop below skips such groups.
    if (path.find(u'.') != String::npos) groups.back().push_back(path);
  }

  std::vector<TEntityQueryField> queryFields;
  for (const std::vector<String>& group : groups) {
    if (group.empty()) continue;
    // Asserted only once a dotted path turns up, so a query of plain fields works without a
    // structure.
    ZT_ASSERT_MSG(structure, u"A nested entity query needs the structure manager");
    const String name = FirstComponent(group.front());
    PZtBusinessFieldDescRecord desc = nullptr;
    // An unknown name, or a field that is not a persistent object link, is dropped silently: its
    // paths add nothing to the query.
    if (!structure->FindDescByName(name, desc) || !desc) continue;
    if (!desc->Kind.Contains(fkPersistent) || !desc->Kind.Contains(fkObjectLink)) continue;
    const TGUID linked = desc->CLSID;
    if (!EntityOf(objectSpace, linked)->CanLoadNested()) continue;
    std::vector<String> rest;
    for (const String& path : group) rest.push_back(path.substr(path.find(u'.') + 1));
    queryFields.emplace_back(name, PrepareQuery(objectSpace, linked, rest));
  }
  return TEntityQuery::Create(classId, persistClassId, TVec<TEntityQueryField>::FromArray(std::move(queryFields)));
}

// The list is captured by value because the procedure runs after this call returns. An empty list
// gives a procedure that does nothing.
TEntityProc JoinEntityProcs(const TVec<TEntityProc>& procs) {
  return TEntityProc([procs](IEntity* entity) {
    for (const TEntityProc& proc : procs) proc.Invoke(entity);
  });
}

TOp<TMaybeValues> MakeLoadEntityOp(IZtObjectSpace* objectSpace, IEntityQuery* query, const String& objId,
                                   const TMaybe<String>& parentKey, IZtEntityCache* cache) {
  const IPtr<IEntity> entity = EntityOf(objectSpace, query->GetClassId());
  // With parent key "P1" and objId "Firm_ID" the load id is "P1.Firm_ID"; for a nested field objId
  // is thus the field's name, not an identifier.
  const String loadId = parentKey.GetIsJust() ? parentKey.fValue + u"." + objId : objId;
  const TVec<TOp<TEntityProc>> loadOps = entity->GetLoadOps(loadId);
  const TVec<TEntityQueryField> fields = query->GetFields();
  const CmdPtr cmd(TLoadEntityCmd::New(query->GetPersistClassId(), loadId, cache != nullptr));
  // The handlers run later, so they share this counted reference instead of the caller's raw
  // pointer.
  const IPtr<IZtEntityCache> held(cache);

  // With no nested fields and no load operations a single command is enough, and its handler must
  // itself tell cached, empty and loaded messages apart.
  if (fields.GetCount() == 0 && loadOps.GetCount() == 0) {
    return TOp<TMaybeValues>(cmd, TFuncRef<MsgPtr, TMaybeValues>([held](const MsgPtr& msg) -> TMaybeValues {
                               IPtr<ICachedMsg> cached;
                               // A cached message brings just a key, and the values come from the
                               // cache; if the entry is not there, the result is Nothing.
                               if (Supports<ICachedMsg>(msg, cached)) return FromCache(held.get(), cached->Key());
                               if (Supports(static_cast<IInterface*>(msg.get()), IEmptyMsg::IID))
                                 return Maybe::Nothing<IPtr<IEntityValues>>();
                               const IPtr<ILoadEntityMsg> loaded = IntfCast<ILoadEntityMsg>(msg);
                               IPtr<IEntityValues> values(
                                   TEntityValues::Create(loaded->Row(), nullptr, TVec<TEntityValuesField>()));
                               // Stored under the message's key, not loadId, since lookups use the
                               // key that a cached message reports.
                               if (held) held->Add(loaded->Key(), values);
                               return Maybe::Just(values);
                             }));
  }

  // Accepts a load message only, as the cast raises for others. The cached and empty outcomes are
  // read from the nested result below.
  const TOp<TParentResult> parentOp(cmd, TFuncRef<MsgPtr, TParentResult>([](const MsgPtr& msg) {
                                      const IPtr<ILoadEntityMsg> loaded = IntfCast<ILoadEntityMsg>(msg);
                                      return TParentResult{loaded->Row(), loaded->Key()};
                                    }));
  std::vector<TOp<TEntityValuesField>> fieldOps;
  for (const TEntityQueryField& field : fields) {
    const String name = field.fName;
    // The nested result stays a Maybe inside the field, so a link that yields Nothing does not by
    // itself make the parent Nothing.
    fieldOps.push_back(Op::Map(MakeLoadEntityOp(objectSpace, field.fQuery.get(), name, Maybe::Just(objId), cache),
                               [name](const TMaybeValues& values) { return TEntityValuesField(name, values); }));
  }
  const TOp<TVec<TEntityValuesField>> fieldsOp = Op::Join(TVec<TOp<TEntityValuesField>>::FromArray(std::move(fieldOps)));
  const TOp<TVec<TEntityProc>> procsOp = Op::Join(loadOps);
  using TChild = TPair<TVec<TEntityValuesField>, TVec<TEntityProc>>;
  const TOp<TChild> childOp = Op::Zip(fieldsOp, procsOp, [](const TVec<TEntityValuesField>& f,
                                                            const TVec<TEntityProc>& p) { return TChild(f, p); });
  const auto nestedOp = Op::Nested(objId, parentOp, childOp);
  return Op::Map(nestedOp, [held](const TNestedResult<TParentResult, TChild>& result) -> TMaybeValues {
    // A key here means a cache hit: the parent and child parts are ignored and the cached values
    // are returned.
    if (result.fKey.GetIsJust()) return FromCache(held.get(), result.fKey.fValue);
    if (result.fParent.GetIsNothing() || result.fChild.GetIsNothing()) return Maybe::Nothing<IPtr<IEntityValues>>();
    IPtr<IEntityValues> values(TEntityValues::Create(result.fParent.fValue.Buffer,
                                                     JoinEntityProcs(result.fChild.fValue.fSecond),
                                                     result.fChild.fValue.fFirst));
    // Added after the nested fields and procedures are in place, so a later hit gets the complete
    // values.
    if (held) held->Add(result.fParent.fValue.Key, values);
    return Maybe::Just(values);
  });
}

namespace Op {

// Calling this only builds the operation; the error is raised when its result is mapped. A cache
// miss on a reported key ends in the same error as a missing entity.
TOp<IPtr<IEntityValues>> LoadEntity(IZtObjectSpace* objectSpace, IEntityQuery* query, const String& objId,
                                    IZtEntityCache* cache) {
  const String packed = ZRLGuid::Pack(query->GetPersistClassId());
  return Map(MakeLoadEntityOp(objectSpace, query, objId, Maybe::Nothing<String>(), cache),
             [packed, objId](const TMaybeValues& values) -> IPtr<IEntityValues> {
               if (values.GetIsNothing())
                 throw ZtError::CreateFmt(ZtErrEntityNotFound, SZtEntityNotFound, esInformational, {packed, objId});
               return values.fValue;
             });
}

TOp<IPtr<IEntityValues>> LoadEntity(IZtObjectSpace* objectSpace, IEntityQuery* query, const String& objId) {
  return LoadEntity(objectSpace, query, objId, nullptr);
}

}  // namespace Op

// A nil object, or one without the company cache, gets the configured fallback. The warning is
// written only if the system log exists; the fallback is returned either way.
String ZtUserIDFromCompanyCache(IInterface* object) {
  IPtr<IZtCompanyCache> cache;
  if (object && Supports<IZtCompanyCache>(object, cache)) return cache->GetUserID();
  const String fallback = ZtFrameworkConfig.FallbackUserID;
  if (LogSysLog) LogSysLog->WarningEvent(Format(SZtFallbackUserIDUsed, {fallback}));
  return fallback;
}

}  // namespace zt
