// Entity loads with their linked entities in one round trip: a query tree
// built from dotted field paths ("Firm.Address.City"), the load operation
// of a query (one nested command per entity that has links or further
// loads of its own, a plain load otherwise), the client's dictionary of the
// entities received, the query overloads of `Op::LoadEntity`, and the
// current user's identifier from the company cache.
//
// How a nested load finds its children: the parent's load runs first; its
// row is published under a variable named after the parent's id, and each
// child loads the id "<variable>.<link field>", which the server resolves to
// the link field's value in the parent's row (an empty link loads nothing).
//
// With a cache, the server answers an entity it already sent in the same
// context with its key only, and the load takes the values from the cache;
// every newly received entity is added to it (`IZtDictionary::Add`, so a
// key the cache already holds raises the dictionary's error). Several
// top-level loads run as one batch through the generic `Run::Ops`.
#pragma once

#include <initializer_list>
#include <vector>

#include "base/lib/Core/Backend.Db.h"
#include "base/lib/Core/iObjectSpaces.h"
#include "zt/zrl/iGenericsCollections.h"

namespace zt {

// The client's entities by entity key.
using IZtEntityCache = IZtDictionary<String, IPtr<IEntityValues>>;

// The row and entity key of a loaded parent.
struct TParentResult {
  RcPtr<TZtRowBuffer> Buffer;
  String Key;
};

struct EntityQuery {
  EntityQuery() = delete;
  static IPtr<IEntityQuery> New(const TGUID& classId, const TGUID& persistClassId,
                                std::initializer_list<TEntityQueryField> fields);
  static TEntityQueryField NewField(String name, IPtr<IEntityQuery> query);
  static IPtr<IEntityQuery> Prepare(IZtObjectSpace* objectSpace, const TGUID& classId,
                                    std::initializer_list<String> fields);
  static IPtr<IEntityQuery> Prepare(IZtObjectSpace* objectSpace, const TGUID& classId, const TVec<String>& fields);
};

// The query tree of the dotted paths: paths sorted by code unit, neighbours
// grouped by their first component (ignoring case); a group's first
// component becomes a query field when the class's structure knows it as a
// persistent object link whose class's dummy object can be loaded nested.
// Plain names and other groups are left out silently. A path with a point
// needs the process-wide structure manager (assertion otherwise).
IPtr<IEntityQuery> PrepareQuery(IZtObjectSpace* objectSpace, const TGUID& classId, const std::vector<String>& fields);

// The load of the query's entity `objId` (with `parentKey`, the link field
// `objId` of the parent published under that name); Nothing when the
// entity does not exist or its link is empty. `cache` may be nil.
TOp<TMaybe<IPtr<IEntityValues>>> MakeLoadEntityOp(IZtObjectSpace* objectSpace, IEntityQuery* query,
                                                  const String& objId, const TMaybe<String>& parentKey,
                                                  IZtEntityCache* cache);

// One procedure calling each of `procs` in order.
TEntityProc JoinEntityProcs(const TVec<TEntityProc>& procs);

namespace Op {

// ZtError 1107 when the top entity does not exist (or came as a key the
// cache lacks).
TOp<IPtr<IEntityValues>> LoadEntity(IZtObjectSpace* objectSpace, IEntityQuery* query, const String& objId,
                                    IZtEntityCache* cache);
TOp<IPtr<IEntityValues>> LoadEntity(IZtObjectSpace* objectSpace, IEntityQuery* query, const String& objId);

}  // namespace Op

// The logged-in user's identifier of the object's company cache. Without one
// (or for nil): the setting FallbackUserID of [Client] ("SUPER00000" unless
// configured), and a warning in the system log that it was used.
String ZtUserIDFromCompanyCache(IInterface* object);

}  // namespace zt
