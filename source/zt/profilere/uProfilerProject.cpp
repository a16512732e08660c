// The profiler's project extension.
#include "zt/profilere/uProfilerProject.h"

#include <fstream>
#include <iterator>

#include "base/lib/profilerw/iProfilerAreas.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclAppEvnts.h"
#include "platform/vcl/VclWindows.h"
#include "zt/profilere/uProfilerACe.h"
#include "zt/profilere/uProfilerDataStore.h"

namespace zt {

TZtProfilerProject::TZtProfilerProject() = default;

TZtProfilerProject::~TZtProfilerProject() = default;

void TZtProfilerProject::DoRegisterAplicationContextExtensions(IZtProject* aProject,
                                                               IZtApplicationContext* aTopContext) {
  inherited::DoRegisterAplicationContextExtensions(aProject, aTopContext);
  // The service is registered under its interface id in the top context; the initialise phase then
  // asks its own context for that interface.
  IPtr<IZtProfilerACe> service = NewObject<TZtProfilerACe>();
  IntfCast<IZtApplicationContextInternals>(aTopContext)
      ->RegisterExtension(IZtProfilerACe::IID, service.get());
}

void TZtProfilerProject::DoInitializeAplicationContextExtensions(IZtProject* aProject,
                                                                 IZtApplicationContext* aContext) {
  aProject->Log(llEnter, u"DoInitializeAplicationContextExtensions_DataStore");
  inherited::DoInitializeAplicationContextExtensions(aProject, aContext);
  // The first query initialises the service.
  IPtr<IZtProfilerACe> service = ContextGet<IZtProfilerACe>(aContext);
  // The areas are registered before InitStore because that call may already start profiling.
  ZtRegisterProfilerAreas(service.get());
  InitStore(aProject, service.get());
  aProject->Log(llLeave, u"");

  aProject->Log(llEnter, u"RegisterAplicationContextExtensions_AppEvents");
  auto events = std::make_unique<vcl::TApplicationEvents>();
  events->OnShortCut = MethodOf<&TZtProfilerProject::AppEventsShortCut>(this);
  fAppEvents = std::move(events);
  aProject->Log(llLeave, u"");
}

void TZtProfilerProject::InitStore(IZtProject* aProject, IZtProfilerACe* aProfilerACe) {
  ZT_ASSERT(aProject);
  ZT_ASSERT(aProfilerACe);
  aProject->Log(llEnter, u"InitStore");
  IPtr<IZtProfilerDataStore> store = NewObject<TZtProfilerDataStore>();
  // The member takes the store before Init runs, so DoDispose can still dispose it if Init throws.
  fProfilerDataStore = store;
  IntfCast<IZtProfilerDataStoreInternals>(store)->Init();
  // The service receives the store only after Init, and Start comes last, so profiling begins with
  // a store in place.
  IntfCast<IZtProfilerACeController>(aProfilerACe)->SetDataStore(store.get());
  if (CmdLineHasOption(CommandLineParams(), SZtProfilingAutoStartSwitch))
    IntfCast<IZtProfilingHandler>(aProfilerACe)->Start();
  aProject->Log(llLeave, u"");
}

void TZtProfilerProject::DoDispose() {
  // The listener goes first, so no shortcut reaches this object while the store is being disposed.
  // The test below covers an extension disposed before its initialise phase made a store.
  fAppEvents.reset();
  if (IPtr<IZtProfilerDataStore> store = std::move(fProfilerDataStore))
    IntfCast<IZtDisposable>(store)->Dispose();
  inherited::DoDispose();
}

void TZtProfilerProject::AppEventsShortCut(vcl::TMessage& aMsg, bool&) {
  // A negative state is the high bit of the 16-bit result, meaning the key is down; a key that is
  // merely toggled gives 1 and does not count. Ctrl is tested first, so a key pressed without it
  // costs a single query.
  if (GetKeyState(VK_CONTROL) < 0 && Word(aMsg.WParam) == VK_F12 && GetKeyState(VK_SHIFT) < 0 &&
      GetKeyState(VK_MENU) < 0)
    ShowProfiler();
}

void TZtProfilerProject::ShowProfiler() {
  IPtr<IZtApplicationContext> context = GetAppContext();
  if (IPtr<IZtProfilerACe> service = ContextQuery<IZtProfilerACe>(context.get()))
    IntfCast<IZtProfilingHandler>(service)->ShowControlForm();
}

SmallInt TZtProfilerProject::GetKeyState(Integer aVirtualKey) { return vcl::GetKeyState(aVirtualKey); }

std::vector<String> TZtProfilerProject::CommandLineParams() { return ProcessParams(); }

bool TZtProfilerProject::CmdLineHasOption(const std::vector<String>& aParams, StringView aName) {
  for (const String& param : aParams) {
    StringView rest(param);
    // The double dash has to be tested first: the single-dash branch would leave
    // "-ProfilingAutoStart" of "--ProfilingAutoStart", which never equals the name. The whole rest
    // must match, so "-ProfilingAutoStart=1" does not count.
    if (rest.starts_with(u"--"))
      rest.remove_prefix(2);
    else if (rest.starts_with(u"-") || rest.starts_with(u"/"))
      rest.remove_prefix(1);
    else
      continue;
    if (AnsiSameText(rest, aName)) return true;
  }
  return false;
}

std::vector<String> TZtProfilerProject::ProcessParams() {
  std::vector<String> params;
  // The kernel separates the arguments with NUL bytes. If the file cannot be read, the text stays
  // empty and so does the result.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = 0;
  bool first = true;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    // The last argument may lack its NUL. For "app\0-x\0" the first pass skips "app" and moves to
    // 4, the second stores "-x" and moves to 7, the size, which ends the loop.
    if (end == std::string::npos) end = all.size();
    if (!first) params.push_back(FileNameToString(std::string_view(all).substr(start, end - start)));
    first = false;
    start = end + 1;
  }
  return params;
}

}  // namespace zt
