// Finding the host context and the object space of what a data-aware
// control shows, whether a control lives on a site form, and the two
// per-user display preferences of lists.
//
// Search order for one component (`ContextOf`): the component itself, its
// owner, the data set of a data source, then, for a control, its parent
// (and so on up to the top-level form). An object gives a context when it
// supports IZtContextualObject. The lookups never raise; nothing found is
// nil.
//
// Sorting preferences: stored per company through the object space taken
// as IZtCompanyCache, under the user's ID followed by
// "/ShowFirstDisplayName"; the stored list holds two Boolean members named
// literally "%s/ShowFirstDisplayName" and "%s/SortObjectField". Nothing
// stored means: display name first, not sorted. An object space that is no
// company cache raises the interface-cast error.
#pragma once

#include <initializer_list>

#include "base/lib/Core/iContextualObject.h"
#include "base/lib/Core/iObjectSpaces.h"
#include "platform/vcl/VclControls.h"

namespace zt {

// A host form says by this marker that it is a site form.
struct IZtSiteForm : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{196D25CE-7F31-420C-AA85-BCC30A3ED60D}");
};

// The context a component's owner hands out when asked (first look-up step).
using TZtOnGetContextEvent = TMethod<IPtr<IZtContext>(TObject* sender)>;

inline constexpr char16_t SZtShowFirstDisplayName[] = u"%s/ShowFirstDisplayName";
inline constexpr char16_t SZtSortObjectField[] = u"%s/SortObjectField";

struct CFxCmplZantor {
  CFxCmplZantor() = delete;

  // The event's answer (asked with a nil sender) when it gives one, else
  // the context of the first component that has one.
  static IPtr<IZtContext> FindContext(const TZtOnGetContextEvent& event,
                                      std::initializer_list<vcl::TComponent*> components);
  // The event's answer when it gives one; else the object space of the
  // context of the first component that has a context (nil when that
  // context has none: later components are not asked).
  static IPtr<IZtObjectSpace> FindObjectSpace(const TZtOnGetObjectSpaceEvent& event,
                                              std::initializer_list<vcl::TComponent*> components);
  // Some control on the way up from `control` (one with a parent and an
  // owner) is owned by a site form.
  static bool IsControlOnSiteForm(vcl::TControl* control);
  // See the top; nothing for a nil object space.
  static void LoadDefaultValueOfSorting(IZtObjectSpace* objectSpace, bool& showFirstDisplayName, bool& sorted);
  static void SaveDefaultValueOfSorting(IZtObjectSpace* objectSpace, bool showFirstDisplayName, bool sorted);

  // The search order of one component (see the top).
  static IPtr<IZtContext> ContextOf(vcl::TComponent* component);
  // The context of an IZtContextualObject, else nil.
  static IPtr<IZtContext> ContextFromObject(TObject* object);
};

}  // namespace zt
