// Stand-ins for the host's context, caches, security definitions, rights
// checker and script engine, for the tests of the rights check and the
// system-event hook. Each records what it was asked and answers what the
// test set.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "base/lib/Core/iScriptEngine.h"
#include "base/lib/Core/iObjectSpaces.h"
#include "base/lib/Core/iSecureX.h"
#include "base/lib/Core/iZantor.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uZtObjects.h"

namespace securitytest {

using namespace zt;

// Counts availability questions and runs separately, so a test can tell a script that was only
// asked about from one that was started. Neither method reads the other's state: Run1 works even
// while Available is false.
class TFakeScriptEngine : public TInterfacedObject, public virtual IZtScriptingEngine {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtScriptingEngine)
  bool IsAvailableScript(TZtScriptKind kind, StringView scriptId) override {
    ++AvailabilityChecks;
    LastKind = kind;
    LastScriptId = String(scriptId);
    return Available;
  }
  Variant Run1(TZtScriptKind kind, StringView scriptId, StringView functionName,
               Variant& params) override {
    ++Runs;
    LastFunction = String(functionName);
    // The arguments are recorded before Hook runs, since Hook gets params by reference and may
    // change them as a script would. Runs has also gone up by then, so a Hook that throws still
    // leaves its run counted.
    LastArgs = params;
    if (Hook) Hook(params);
    return Variant();
  }
  bool Available = true;
  std::function<void(Variant&)> Hook;
  Integer AvailabilityChecks = 0;
  Integer Runs = 0;
  TZtScriptKind LastKind = skLibrary;
  String LastScriptId, LastFunction;
  Variant LastArgs;
};

class TFakePoint : public TInterfacedObject, public virtual IZtSecurityPoint {
 public:
  // The table lists IZtSecurityClass and IZtSecurityCommon beside the interface inherited
  // directly, so a query for either of them also finds this object.
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtSecurityPoint, IZtSecurityClass, IZtSecurityCommon)
  TFakePoint(String name, String group) : Name(std::move(name)), Group(std::move(group)) {}
  String Get_Name() override { return Name; }
  String Get_GroupName() override { return Group; }
  Integer GetOperationID(const TGUID& operation) override {
    // Runs ahead of the search, so a test can make the index lookup throw even for an operation
    // that is present. An unset function is skipped, because calling an empty std::function throws
    // std::bad_function_call.
    if (RaiseOnIndex) RaiseOnIndex();
    auto it = Operations.find(ZRLGuid::Pack(operation));
    // An operation that was not entered in Operations answers -1. The keys are packed GUIDs, so
    // tests must fill the map through ZRLGuid::Pack as well.
    return it == Operations.end() ? -1 : it->second;
  }
  String Name, Group;
  std::map<String, Integer> Operations;
  std::function<void()> RaiseOnIndex;
};

// Holds each added point twice: Points finds it by packed id, while Order keeps the sequence of
// adding, which a map sorted by key would lose.
class TFakeDefinitions : public TInterfacedObject, public virtual IZtSecurityDefinitionManager {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtSecurityDefinitionManager)
  IPtr<IZtSecurityPoint> GetPoint(StringView pointId) override {
    // Counted before RaiseOnGet, so a lookup that throws is included. An unknown id gives null and
    // is counted too.
    ++Lookups;
    if (RaiseOnGet) RaiseOnGet();
    auto it = Points.find(String(pointId));
    return it == Points.end() ? nullptr : it->second;
  }
  void EnumClasses(TZtSecurityEnumFuncClass, IInterface*) override {}
  void EnumPoints(TZtSecurityEnumFuncClass enumFunc, IInterface* enumData) override {
    for (const auto& p : Order) enumFunc(p.get(), enumData);
  }
  void EnumPrivileges(TZtSecurityEnumFuncClass, IInterface*) override {}

  // The returned pointer is not owned by the caller; Points and Order hold the references that
  // keep it alive. Adding the same id again replaces the entry in Points, while Order then lists
  // both points.
  TFakePoint* AddPoint(const TGUID& id, String name, String group) {
    TFakePoint* point = NewObject<TFakePoint>(std::move(name), std::move(group));
    Points[ZRLGuid::Pack(id)] = IPtr<IZtSecurityPoint>(point);
    Order.push_back(IPtr<IZtSecurityPoint>(point));
    return point;
  }
  std::map<String, IPtr<IZtSecurityPoint>> Points;
  std::vector<IPtr<IZtSecurityPoint>> Order;
  std::function<void()> RaiseOnGet;
  Integer Lookups = 0;
};

class TFakeSecurityManager : public TInterfacedObject, public virtual IZtSecurityManager {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtSecurityManager)
  bool PointAccessCheck(StringView loginId, StringView pointProgId, Integer accessMask) override {
    ++Checks;
    LastLogin = String(loginId);
    LastPoint = String(pointProgId);
    LastMask = accessMask;
    // Thrown only after the question is recorded, so a test can still see which login, point and
    // mask led to the failing check.
    if (Raise) Raise();
    // One shared bit is enough. With Granted = 5, mask 4 gives 4 and is allowed, mask 6 also gives
    // 4 and is allowed, and mask 2 gives 0 and is refused. A mask of 0 is refused whatever is
    // granted.
    return (Granted & accessMask) != 0;
  }
  Integer Granted = 0;  // the mask of the rights held
  std::function<void()> Raise;
  Integer Checks = 0;
  String LastLogin, LastPoint;
  Integer LastMask = 0;
};

// One object plays both the central and the company cache, so whatever a test sets here is seen
// through either. The three service getters answer null once their field is cleared, which lets a
// test take a single service away.
class TFakeCaches : public TInterfacedObject,
                    public virtual IZtCentralCache,
                    public virtual IZtCompanyCache {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtCentralCache, IZtCompanyCache)
  IPtr<IZtContext> CreateContext() override { return nullptr; }
  String GetLoginID() override { return Login; }
  String GetUserID() override { return u"USER000001"; }
  Variant GetParameterValue(const TGUID&) override { return Variant(); }
  void LoadProperties(const String&, TZtParameters*) override {}
  void SaveProperties(const String&, TZtParameters*) override {}
  void LoadPropertiesForCompany(const String&, TZtParameters*) override {}
  void SavePropertiesForCompany(const String&, TZtParameters*) override {}
  IPtr<IZtSecurityDefinitionManager> GetSecurityDefinitionManager() override { return Definitions; }
  IPtr<IZtSecurityManager> GetSecurityManager() override { return Manager; }
  IPtr<IZtScriptingEngine> GetScriptEngine() override { return Engine; }
  String Login = u"jano";
  IPtr<IZtSecurityDefinitionManager> Definitions;
  IPtr<IZtSecurityManager> Manager;
  IPtr<IZtScriptingEngine> Engine;
};

class TFakeContext : public TZtInterfacedObject, public virtual IZtContext {
 public:
  using inherited = TZtInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtContext)
  IPtr<IZtContext> Clone(TZtContextLevel) override { return nullptr; }
  // Both getters convert the same Caches pointer, each to its own interface. Caches must be set
  // before the context is used.
  IPtr<IZtCentralCache> GetCentralCache() override { return Caches; }
  IPtr<IZtCompanyCache> GetCompanyCache() override { return Caches; }
  IPtr<IZtObjectSpace> GetObjectSpace() override { return nullptr; }
  IPtr<IInterface> CreateContextualObject(const TGUID&) override { return nullptr; }
  IPtr<TFakeCaches> Caches;
};

// A context with its caches, definitions, rights checker and script engine.
struct TSecurityHost {
  // Builds the fakes first, then hooks the services into the caches and the caches into the
  // context. Everything is in place before a test can ask the context for anything.
  TSecurityHost() {
    caches = NewObject<TFakeCaches>();
    definitions = NewObject<TFakeDefinitions>();
    manager = NewObject<TFakeSecurityManager>();
    engine = NewObject<TFakeScriptEngine>();
    caches->Definitions = IPtr<IZtSecurityDefinitionManager>(definitions);
    caches->Manager = IPtr<IZtSecurityManager>(manager);
    caches->Engine = IPtr<IZtScriptingEngine>(engine);
    contextObject = NewObject<TFakeContext>();
    contextObject->Caches = IPtr<TFakeCaches>(caches);
    context = IPtr<IZtContext>(contextObject);
    // Each cast names the interface through which IInterface is reached, as every fake derives
    // from more than one base.
    keep = {IPtr<IInterface>(static_cast<IZtCentralCache*>(caches)),
            IPtr<IInterface>(static_cast<IZtSecurityDefinitionManager*>(definitions)),
            IPtr<IInterface>(static_cast<IZtSecurityManager*>(manager)),
            IPtr<IInterface>(static_cast<IZtScriptingEngine*>(engine))};
  }
  // The destructor body runs before the members are destroyed, so the context and the engine still
  // exist while scripting stops.
  ~TSecurityHost() { CFxScripting::Stop(); }

  // These plain pointers give tests access to the fakes' fields and own nothing. The first four
  // are kept valid by keep; contextObject lives through the reference in context.
  TFakeCaches* caches;
  TFakeDefinitions* definitions;
  TFakeSecurityManager* manager;
  TFakeScriptEngine* engine;
  TFakeContext* contextObject;
  IPtr<IZtContext> context;
  // The fakes live as long as the host, whatever a test unhooks.
  std::vector<IPtr<IInterface>> keep;
};

}  // namespace securitytest
