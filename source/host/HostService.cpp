/*
 * Runs commands in the session of their connection and hands out the services that do it. Execute
 * asks THost for the session, takes the session's lock, makes it current on the thread and runs
 * the command in a new THostContext. The context holds only the host and the connection, so its
 * session calls go back to THost. The pool lends services out and keeps returned ones for reuse
 * under its own lock. The application-context services are thin adapters that record a call or
 * pass it on to THost.
 */
#include "host/HostService.h"

#include <algorithm>

#include "base/lib/Core/Backend.Env.h"
#include "base/lib/Core/uTCPMemory.h"
#include "host/HostSession.h"
#include "host/HostStorage.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt::host {

// ---------------------------------------------------------------------------
// Wire

CmdPtr ZtHostWireCopy(ICmd* cmd) {
  IPtr<TZtMemoryTCPWriter> writer(NewObject<TZtMemoryTCPWriter>());
  TCmd::SerializeTo(writer.get(), cmd);
  IPtr<TZtMemoryTCPReader> reader(NewObject<TZtMemoryTCPReader>(writer->TakeBytes()));
  CmdPtr copy = TCmd::DeserializeFrom(reader.get());
  // Catches a writer and a reader that disagree about the layout: if 12 bytes were written and
  // only 8 read, the 4 left over raise here instead of being lost silently.
  if (reader->Remaining() != 0) throw ETCPError(u"The command left data unread on the wire.");
  return copy;
}

MsgPtr ZtHostWireCopy(IMsg* msg) {
  IPtr<TZtMemoryTCPWriter> writer(NewObject<TZtMemoryTCPWriter>());
  TMsg::SerializeTo(writer.get(), msg);
  IPtr<TZtMemoryTCPReader> reader(NewObject<TZtMemoryTCPReader>(writer->TakeBytes()));
  MsgPtr copy = TMsg::DeserializeFrom(reader.get());
  if (reader->Remaining() != 0) throw ETCPError(u"The answer left data unread on the wire.");
  return copy;
}

// The exception normally leaves through ReadException, which rebuilds it from the bytes. The throw
// at the end is reached only if that call returns, and keeps the promise of [[noreturn]].
void ZtHostWireRaise(const Exception& e) {
  IPtr<TZtMemoryTCPWriter> writer(NewObject<TZtMemoryTCPWriter>());
  writer->HandleException(e);
  IPtr<TZtMemoryTCPReader> reader(NewObject<TZtMemoryTCPReader>(writer->TakeBytes()));
  reader->ReadException();
  throw ETCPError(u"The failure did not cross the wire.");
}

// ---------------------------------------------------------------------------
// Context

THostContext::THostContext(THost* host, TMaybe<TSessionConnectionItem> connection, IPtr<IEnv> env)
    : fHost(host), fConnection(std::move(connection)), fEnv(env ? std::move(env) : New::Empty()) {}

// The present context is left as it is. A null `env` is allowed: the constructor replaces it with
// an empty environment, so GetEnv on the new context has one to answer.
IPtr<IContext> THostContext::WithEnv(IEnv* env) {
  fHost->Record(u"Context.WithEnv");
  return IPtr<IContext>(NewObject<THostContext>(fHost, fConnection, IPtr<IEnv>(env)));
}

IPtr<IZtLoadedKeys> THostContext::GetLoadedKeys() {
  fHost->Record(u"Context.GetLoadedKeys");
  return fHost->Session(fConnection)->LoadedKeys();
}

IPtr<ISession> THostContext::GetSession() {
  fHost->Record(u"Context.GetSession");
  return IPtr<ISession>(fHost->Session(fConnection));
}

void THostContext::ReleaseSession() {
  fHost->Record(u"Context.ReleaseSession");
  fHost->ReleaseSession(fConnection);
}

// ---------------------------------------------------------------------------
// Service

MsgPtr THostService::Execute(ICmd* cmd, const TMaybe<TSessionConnectionItem>& connection) {
  // Must come before the recording, which already asks the command for its class name.
  if (!cmd) throw EHost(u"The service was given no command.");
  fHost->Record(u"Service.Execute " + cmd->GetClassName());
  CmdPtr run(cmd);
  if (fHost->Options().WireRoundTrip) run = ZtHostWireCopy(cmd);
  // Declared before the lock guard on purpose: the mutex lives inside the session, and locals go
  // in reverse order, so the lock is freed before this reference is dropped. It also holds the
  // session when the command calls ReleaseSession on its context.
  const IPtr<THostSession> session = fHost->Session(connection);
  // The mutex is recursive, so a command that executes another one for the same session on this
  // thread does not block itself.
  std::lock_guard lk(session->ExecuteLock());
  // Read only once the lock is held, because another call of the session could begin or end a
  // transaction until then.
  const bool inTransaction = session->DBConnection().InTransaction();
  const IPtr<IContext> context(NewObject<THostContext>(fHost, connection, nullptr));
  THostSession::TCurrentGuard current(session.get());
  MsgPtr answer;
  try {
    answer = run->Run(context.get());
  } catch (const Exception& e) {
    // A transaction begun by this call does not outlive its failure.
    if (!inTransaction && session->DBConnection().InTransaction()) session->DBConnection().RollbackQuietly();
    // Does not return, so the plain rethrow below serves only the case without the wire.
    if (fHost->Options().WireRoundTrip) ZtHostWireRaise(e);
    throw;
  } catch (...) {
    if (!inTransaction && session->DBConnection().InTransaction()) session->DBConnection().RollbackQuietly();
    // Any other failure crosses a real transport as the framework error it
    // converts to, like every other.
    if (fHost->Options().WireRoundTrip) ZtHostWireRaise(*AcquireCurrentException());
    throw;
  }
  // A command may answer nothing; a null answer is passed on without a trip over the wire.
  if (answer && fHost->Options().WireRoundTrip) answer = ZtHostWireCopy(answer.get());
  return answer;
}

// ---------------------------------------------------------------------------
// Pool

IPtr<IService> THostServicePool::Acquire() {
  std::lock_guard lk(fLock);
  // Only services handed out count against the limit. With PoolSize 2 and two services out, the
  // caller gets null at once; there is no waiting.
  if (Integer(fOut.size()) >= fHost->Options().PoolSize) {
    fHost->Record(u"Pool.Acquire nothing");
    return nullptr;
  }
  IPtr<IService> service;
  if (!fFree.empty()) {
    // The service returned last goes out first. A new one is made only when none is free, so free
    // and lent services together stay within PoolSize as long as that option does not change.
    service = fFree.back();
    fFree.pop_back();
  } else {
    service = fHost->NewService();
  }
  // A bare pointer, used only to recognise the service when it comes back. The entry counts
  // against PoolSize until Release is called with that service.
  fOut.push_back(service.get());
  fHost->Record(u"Pool.Acquire");
  return service;
}

// Recognises a service by its address. Releasing the same one twice is harmless to the free list:
// the second call no longer finds it among those handed out.
void THostServicePool::Release(IService* service) {
  std::lock_guard lk(fLock);
  const auto it = std::find(fOut.begin(), fOut.end(), service);
  if (it == fOut.end()) {
    // Not the pool's (a service the factory made, or nothing).
    fHost->Record(service ? u"Pool.Release other" : u"Pool.Release nothing");
    return;
  }
  fOut.erase(it);
  // Wrapping the pointer gives the pool a counted reference again, which it did not hold while the
  // service was out.
  fFree.emplace_back(service);
  fHost->Record(u"Pool.Release");
}

Integer THostServicePool::Outstanding() {
  std::lock_guard lk(fLock);
  return Integer(fOut.size());
}

// ---------------------------------------------------------------------------
// Application-context services

THostServicePoolACe::THostServicePoolACe(THost* host)
    : fHost(host), fPool(IPtr<IZtServicePool>(NewObject<THostServicePool>(host))) {}

// The pool is made once in the constructor, so callers share one limit and one free list.
IPtr<IZtServicePool> THostServicePoolACe::GetPool() {
  fHost->Record(u"ServicePoolACe.GetPool");
  return fPool;
}

IPtr<IInterface> THostObjectFactoryACe::CreateObject(const TGUID& classId) { return fHost->CreateObject(classId); }

IPtr<IZtComStorage> THostStorageProvider::GetStorage() {
  fHost->Record(u"Provider.GetStorage");
  return fHost->NewStorage(false);
}

// GetStorage keeps no reference to what it hands out, so there is nothing to take back here.
void THostStorageProvider::ReleaseStorage(IZtComStorage*) { fHost->Record(u"Provider.ReleaseStorage"); }

IPtr<IZtLocalStorageProvider> THostLocalStorageACe::GetProvider() {
  fHost->Record(fProvider ? u"LocalStorageACe.GetProvider" : u"LocalStorageACe.GetProvider nothing");
  return fProvider;
}

IPtr<IZtServerLockTable> THostAppServerLocksACe::GetLocks() {
  fHost->Record(u"AppServerLocksACe.GetLocks");
  return fHost->AppServerLocks();
}

}  // namespace zt::host
