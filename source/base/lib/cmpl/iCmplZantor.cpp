/*
 * Finds the context or object space behind a component, tells whether a control sits on a site
 * form, and loads and saves two list display flags. The context lookups ask the caller's event
 * first and then try each component through ContextOf, which tests single objects with
 * ContextFromObject and climbs the parents of controls. Loading and saving share
 * SortingPropertiesName, so both address the same stored entry.
 */
#include "base/lib/cmpl/iCmplZantor.h"

#include <memory>

#include "base/lib/Core/uBusObjX.h"
#include "base/lib/Core/uParams.h"
#include "platform/db/DbDataLinks.h"
#include "platform/rtl/RtlFormat.h"

namespace zt {

namespace {

// Both flags are stored under this one key: user ID "U1" gives "U1/ShowFirstDisplayName".
String SortingPropertiesName(IZtObjectSpace* objectSpace) {
  return Format(SZtShowFirstDisplayName, {ZtUserIDFromCompanyCache(objectSpace)});
}

}  // namespace

IPtr<IZtContext> CFxCmplZantor::ContextFromObject(TObject* object) {
  if (!object) return nullptr;
  IPtr<IZtContextualObject> contextual;
  if (!Supports<IZtContextualObject>(object, contextual)) return nullptr;
  return contextual->GetContext();
}

IPtr<IZtContext> CFxCmplZantor::ContextOf(vcl::TComponent* component) {
  // The parent chain is finite (a control cannot be its own ancestor), so
  // the recursion ends at the top-level form.
  if (!component) return nullptr;
  if (IPtr<IZtContext> context = ContextFromObject(component)) return context;
  // Just the direct owner is asked, not the owner's owner; the climb further up goes through
  // parents.
  if (IPtr<IZtContext> context = ContextFromObject(component->Owner())) return context;
  // A data source ends the search here, whether or not its data set has a context.
  if (auto* source = dynamic_cast<vcl::TDataSource*>(component)) return ContextFromObject(source->DataSet());
  if (auto* control = dynamic_cast<vcl::TControl*>(component)) return ContextOf(control->Parent());
  return nullptr;
}

IPtr<IZtContext> CFxCmplZantor::FindContext(const TZtOnGetContextEvent& event,
                                            std::initializer_list<vcl::TComponent*> components) {
  if (event)
    if (IPtr<IZtContext> context = event(nullptr)) return context;
  for (vcl::TComponent* component : components)
    if (IPtr<IZtContext> context = ContextOf(component)) return context;
  return nullptr;
}

IPtr<IZtObjectSpace> CFxCmplZantor::FindObjectSpace(const TZtOnGetObjectSpaceEvent& event,
                                                    std::initializer_list<vcl::TComponent*> components) {
  if (event) {
    IPtr<IZtObjectSpace> space;
    event(nullptr, space);
    // An event that leaves the space nil counts as no answer, and the components are tried next.
    if (space) return space;
  }
  for (vcl::TComponent* component : components)
    if (IPtr<IZtContext> context = ContextOf(component)) return context->GetObjectSpace();
  return nullptr;
}

bool CFxCmplZantor::IsControlOnSiteForm(vcl::TControl* control) {
  for (vcl::TControl* c = control; c; c = c->Parent()) {
    // A control lacking a parent or an owner is passed over, not taken as the end. A top-level
    // form is therefore recognised as the owner of a control below it, not when the loop reaches
    // the form itself.
    if (!c->Parent() || !c->Owner()) continue;
    if (rtl::Supports(static_cast<TObject*>(c->Owner()), IZtSiteForm::IID)) return true;
  }
  return false;
}

void CFxCmplZantor::LoadDefaultValueOfSorting(IZtObjectSpace* objectSpace, bool& showFirstDisplayName,
                                              bool& sorted) {
  // Both flags keep the caller's values here, so the caller must set them beforehand.
  if (!objectSpace) return;
  const IPtr<IZtCompanyCache> cache = IntfCast<IZtCompanyCache>(objectSpace);
  auto params = std::make_unique<TZtParameters>();
  cache->LoadPropertiesForCompany(SortingPropertiesName(objectSpace), params.get());
  if (params->Count() == 0) {
    showFirstDisplayName = true;
    sorted = false;
    return;
  }
  // The fallbacks repeat the defaults used above for an empty list.
  showFirstDisplayName = params->ParamAsBoolean(SZtShowFirstDisplayName, true);
  sorted = params->ParamAsBoolean(SZtSortObjectField, false);
}

void CFxCmplZantor::SaveDefaultValueOfSorting(IZtObjectSpace* objectSpace, bool showFirstDisplayName,
                                              bool sorted) {
  if (!objectSpace) return;
  const IPtr<IZtCompanyCache> cache = IntfCast<IZtCompanyCache>(objectSpace);
  auto params = std::make_unique<TZtParameters>();
  // The names go in with "%s" unformatted, exactly as LoadDefaultValueOfSorting reads them;
  // changing one side alone would lose the stored choice.
  params->New<TZtBooleanParameter>(SZtShowFirstDisplayName)->SetAsBoolean(showFirstDisplayName);
  params->New<TZtBooleanParameter>(SZtSortObjectField)->SetAsBoolean(sorted);
  cache->SavePropertiesForCompany(SortingPropertiesName(objectSpace), params.get());
}

}  // namespace zt
