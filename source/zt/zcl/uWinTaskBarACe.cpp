// The task-bar progress service.
#include "zt/zcl/uWinTaskBarACe.h"

#include "platform/vcl/VclForms.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

namespace {

// The cap on the recorded calls: call 1001 pushes out the first, so a long-running process does
// not grow the list without bound.
constexpr size_t kTaskbarCallsKept = 1000;

// Guards `gTaskbarFactory`. It is held only while the factory is copied or swapped, not while one
// runs.
std::mutex gTaskbarFactoryLock;
TZtTaskbarListFactory gTaskbarFactory;

}  // namespace

HResult TZtRecordingTaskbarList::Record(StringView operation, NativeUInt window, UInt64 v1, UInt64 v2) {
  std::lock_guard lock(fLock);
  // Evicting before the push keeps the size at 1000 at most, and erasing at the front leaves the
  // rest ordered from oldest to newest.
  if (fCalls.size() >= kTaskbarCallsKept) fCalls.erase(fCalls.begin());
  fCalls.push_back({String(operation), window, v1, v2});
  return S_OK;
}

HResult TZtRecordingTaskbarList::AddTab(NativeUInt window) { return Record(u"AddTab", window, 0, 0); }
HResult TZtRecordingTaskbarList::DeleteTab(NativeUInt window) { return Record(u"DeleteTab", window, 0, 0); }
// Progress of 3 out of 10 is kept as `Value1` 3 and `Value2` 10.
HResult TZtRecordingTaskbarList::SetProgressValue(NativeUInt window, UInt64 completed, UInt64 total) {
  return Record(u"SetProgressValue", window, completed, total);
}
HResult TZtRecordingTaskbarList::SetProgressState(NativeUInt window, Cardinal flags) {
  return Record(u"SetProgressState", window, flags, 0);
}
HResult TZtRecordingTaskbarList::RegisterTab(NativeUInt tab, NativeUInt mainWindow) {
  return Record(u"RegisterTab", tab, mainWindow, 0);
}
HResult TZtRecordingTaskbarList::UnregisterTab(NativeUInt tab) { return Record(u"UnregisterTab", tab, 0, 0); }

// Returns a copy made under the lock, so a caller can walk it while other threads go on recording.
std::vector<TZtTaskbarCall> TZtRecordingTaskbarList::Calls() const {
  std::lock_guard lock(fLock);
  return fCalls;
}

void TZtRecordingTaskbarList::ClearCalls() {
  std::lock_guard lock(fLock);
  fCalls.clear();
}

// Handing back the previous factory lets a caller restore it later. Services that are already
// initialised keep their object, because the factory is asked only when a service creates its
// list.
TZtTaskbarListFactory ZtSetTaskbarListFactory(TZtTaskbarListFactory factory) {
  std::lock_guard lock(gTaskbarFactoryLock);
  TZtTaskbarListFactory previous = std::move(gTaskbarFactory);
  gTaskbarFactory = std::move(factory);
  return previous;
}

Cardinal ZtTaskBarProgressFlag(TZtTaskBarProgressState state) {
  switch (state) {
    case tbpsNone: return TBPF_NOPROGRESS;
    case tbpsIndeterminate: return TBPF_INDETERMINATE;
    case tbpsNormal: return TBPF_NORMAL;
    case tbpsError: return TBPF_ERROR;
    case tbpsPaused: return TBPF_PAUSED;
  }
  // Reached only by a value outside the enumeration, which then shows no progress.
  return TBPF_NOPROGRESS;
}

void TZtWinTaskBarACe::DoInitialize() {
  inherited::DoInitialize();
  fTaskBarList3 = CreateTaskBarList();
}

void TZtWinTaskBarACe::DoFinalize() {
  // The list goes before the base class finalises, the reverse of `DoInitialize`.
  fTaskBarList3 = nullptr;
  inherited::DoFinalize();
}

IPtr<IZtTaskbarList3> TZtWinTaskBarACe::CreateTaskBarList() {
  try {
    IPtr<IZtTaskbarList3> list = CreateTaskBarListInstance();
    // Only S_OK passes: any other result, even another success code, drops the object. An
    // exception from the factory or from `HrInit` ends in the same nil, so initialisation goes on
    // without a task bar.
    if (list && list->HrInit() == S_OK) return list;
  } catch (...) {
  }
  return nullptr;
}

IPtr<IZtTaskbarList3> TZtWinTaskBarACe::CreateTaskBarListInstance() {
  TZtTaskbarListFactory factory;
  {
    std::lock_guard lock(gTaskbarFactoryLock);
    // Copied under the lock and called after its release: a factory that itself calls
    // `ZtSetTaskbarListFactory` would otherwise block on a mutex its own thread holds.
    factory = gTaskbarFactory;
  }
  if (factory) return factory();
  return IPtr<IZtTaskbarList3>(NewObject<TZtRecordingTaskbarList>());
}

bool TZtWinTaskBarACe::SetProgressState(NativeUInt window, TZtTaskBarProgressState state) {
  // The local reference keeps the object alive to the end of the call, even if the call leads back
  // to `DoFinalize`, which clears the field. The single-window operations below do the same.
  const IPtr<IZtTaskbarList3> list = fTaskBarList3;
  return list && list->SetProgressState(window, ZtTaskBarProgressFlag(state)) == S_OK;
}

bool TZtWinTaskBarACe::SetProgressValue(NativeUInt window, UInt64 completed, UInt64 total) {
  const IPtr<IZtTaskbarList3> list = fTaskBarList3;
  return list && list->SetProgressValue(window, completed, total) == S_OK;
}

bool TZtWinTaskBarACe::AddTab(NativeUInt window) {
  const IPtr<IZtTaskbarList3> list = fTaskBarList3;
  return list && list->AddTab(window) == S_OK;
}

bool TZtWinTaskBarACe::DeleteTab(NativeUInt window) {
  const IPtr<IZtTaskbarList3> list = fTaskBarList3;
  return list && list->DeleteTab(window) == S_OK;
}

bool TZtWinTaskBarACe::RegisterTab(NativeUInt tab, NativeUInt mainWindow) {
  const IPtr<IZtTaskbarList3> list = fTaskBarList3;
  return list && list->RegisterTab(tab, mainWindow) == S_OK;
}

bool TZtWinTaskBarACe::UnregisterTab(NativeUInt tab) {
  const IPtr<IZtTaskbarList3> list = fTaskBarList3;
  return list && list->UnregisterTab(tab) == S_OK;
}

std::vector<NativeUInt> TZtWinTaskBarACe::AllWindows() {
  std::vector<NativeUInt> windows;
  if (!fTaskBarList3) return windows;
  // The application's task-bar window: its main form's, else its own (none
  // in a library).
  vcl::TForm* mainForm = vcl::Application ? vcl::Application->MainForm() : nullptr;
  // `Handle` would create a missing window, so it is asked only after `HandleAllocated`; a main
  // form without a window takes the first place as 0.
  if (mainForm && ZRLSystem::IsMainThread())
    windows.push_back(mainForm->HandleAllocated() ? mainForm->Handle() : 0);
  else
    windows.push_back(vcl::Application ? vcl::Application->Handle() : 0);
  // Forms live on the main thread: other threads reach the application's
  // window alone.
  if (vcl::Screen && ZRLSystem::IsMainThread())
    for (Integer i = 0; i < vcl::Screen->CustomFormCount(); ++i) {
      vcl::TCustomForm* form = vcl::Screen->CustomForms(i);
      if (form->HandleAllocated() && vcl::IsWindowVisible(form->Handle())) windows.push_back(form->Handle());
    }
  return windows;
}

void TZtWinTaskBarACe::SetProgressStateAll(TZtTaskBarProgressState state) {
  // The handles are gathered once, before the first call, and a window that refuses its call does
  // not stop the remaining ones.
  for (NativeUInt window : AllWindows()) SetProgressState(window, state);
}

void TZtWinTaskBarACe::SetProgressValueAll(UInt64 completed, UInt64 total) {
  for (NativeUInt window : AllWindows()) SetProgressValue(window, completed, total);
}

}  // namespace zt
