/*
 * Gives the multi-action a menu control that can offer its items in a choice dialog, and brackets
 * execution with profiler calls. Execute and ExecuteItem both fetch the profiler through Profiler,
 * which looks it up once and keeps the result, and both run without profiling when there is none.
 */
#include "zt/zcl/uZtMultiAction.h"

#include <vector>

#include "platform/classes/ClassesPersistent.h"
#include "platform/vcl/VclForms.h"
#include "zt/zcl/fChoice.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

using namespace vcl;

// [SECTION] the choice entry -------------------------------------------------------------------------------

void TZtMultiMenuControl::Choice() {
  std::vector<String> items;
  for (Integer i = 0; i < Items()->Count(); ++i) items.push_back(Items()->Strings(i));
  String hint;
  if (auto* action = dynamic_cast<TCustomAction*>(Action())) hint = action->Hint();
  Integer preselected = 0;
  if (auto* multi = dynamic_cast<TZCLCustMultiAction*>(Action())) preselected = multi->ChoiceDefault();
  // The result is an index into items, which was filled in the order of Items(), so it can go
  // straight to DoClick; a negative result clicks nothing.
  const Integer chosen = ZtChoiceDialog(GetParentForm(this), Caption(), items, preselected, 0, hint);
  if (chosen >= 0) DoClick(this, chosen);
}

// [SECTION] the product multi-action -----------------------------------------------------------------------

TZCLMultiMenuControl* TZtMultiAction::CreateMultiMenuControl(TComponent* owner) {
  return new TZtMultiMenuControl(owner);
}

IPtr<IZtProfiler> TZtMultiAction::Profiler() {
  if (!fProfilerAsked) {
    // Set before the lookup, so a missing context or service is not searched for again on later
    // calls; fProfiler then stays null.
    fProfilerAsked = true;
    if (IPtr<IZtApplicationContext> context = GetAppContext())
      if (auto service = ContextQuery<IZtProfilerACe>(context.get())) fProfiler = service->GetALAProfiler();
  }
  IPtr<IZtProfiler> out;
  if (fProfiler) Supports(fProfiler, out);
  return out;
}

void TZtMultiAction::ExecuteItem(Integer index, bool withoutActionListCheck) {
  const IPtr<IZtProfiler> profiler = Profiler();
  if (profiler) profiler->EnterProc(Name(), u"ExecuteItem", nullptr);
  try {
    TZCLMultiAction::ExecuteItem(index, withoutActionListCheck);
  } catch (...) {
    // The exit is reported on the error path too, so each EnterProc gets its ExitProc before the
    // exception goes on. The normal exit call stands outside the try, so an error raised by it
    // does not report a second exit.
    if (profiler) profiler->ExitProc(Name(), u"ExecuteItem", nullptr);
    throw;
  }
  if (profiler) profiler->ExitProc(Name(), u"ExecuteItem", nullptr);
}

bool TZtMultiAction::Execute() {
  const IPtr<IZtProfiler> profiler = Profiler();
  if (profiler) profiler->EnterProc(Name(), u"Execute", nullptr);
  // Assigned inside the try and read after it; the catch rethrows, so the return is not reached
  // without a value.
  bool result;
  try {
    result = TZCLMultiAction::Execute();
  } catch (...) {
    if (profiler) profiler->ExitProc(Name(), u"Execute", nullptr);
    throw;
  }
  if (profiler) profiler->ExitProc(Name(), u"Execute", nullptr);
  return result;
}

void InitializeZtMultiAction() { RegisterClass(TZtMultiMenuControl::StaticClass()); }

void FinalizeZtMultiAction() { UnRegisterClass(TZtMultiMenuControl::StaticClass()); }

}  // namespace zt
