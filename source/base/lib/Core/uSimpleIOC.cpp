// The simple inversion-of-control container.
#include "base/lib/Core/uSimpleIOC.h"

#include "platform/rtl/RtlFormat.h"

namespace zt {

namespace {
// With dupError set on a sorted list, adding a name twice raises instead of storing a second entry
// that Find could miss.
template <class T>
IPtr<IZtStrings<T>> NewSortedUniqueList() {
  auto list = CFxCollectionsFactory<T>::NewStrings();
  list->SetDuplicates(dupError);
  list->SetSorted(true);
  return list;
}
}  // namespace

TZtDeprecatedIOC::TZtDeprecatedIOC() : fList(NewSortedUniqueList<std::shared_ptr<TItem>>()) {}

void TZtDeprecatedIOC::CheckArguments(const String& name, const TIOCFunc& proc) {
  if (name.empty()) throw ESimpleIOC_EmptyTypeName(u"Názov musí byť vyplnený!");
  if (!proc) throw ESimpleIOC_NilProc(Format(u"Prečo pre typ %s musí byť odovzdaná!", {name}));
}

void TZtDeprecatedIOC::RegisterType(const String& name, const TIOCFunc& proc) {
  CheckArguments(name, proc);
  Integer index;
  if (fList->Find(name, index))
    throw ESimpleIOC_AlreadyRegistered(Format(u"Druhá registrácia triedy %s!", {name}));
  // The empty second factory marks the entry as not exchanged, so New falls back to the registered
  // one.
  fList->AddData(name, std::make_shared<TItem>(TItem{proc, nullptr}));
}

IPtr<IInterface> TZtDeprecatedIOC::New(const String& name) {
  Integer index;
  if (!fList->Find(name, index))
    throw ESimpleIOC_HaveNotBeenRegistered(Format(u"Trieda %s nebola registrovaná!", {name}));
  // This copy of the shared pointer keeps the item alive while its factory runs.
  const std::shared_ptr<TItem> item = fList->GetDataValue(index);
  return item->OverrideProc ? item->OverrideProc() : item->Proc();
}

void TZtDeprecatedIOC::Exchange(const String& name, const TIOCFunc& proc) {
  CheckArguments(name, proc);
  Integer index;
  if (fList->Find(name, index)) {
    // The registered factory stays in Proc, so RestoreAll can return to it; a second exchange
    // replaces the first one, not the registration.
    fList->GetDataValue(index)->OverrideProc = proc;
  } else {
    // An unknown name becomes an ordinary registration, so RestoreAll leaves this factory in
    // place.
    RegisterType(name, proc);
  }
}

void TZtDeprecatedIOC::RestoreAll() {
  for (Integer i = 0; i < fList->GetCount(); ++i) fList->GetDataValue(i)->OverrideProc = nullptr;
}

TZtSimpleIOC::TZtSimpleIOC() : fList2(NewSortedUniqueList<IPtr<IItem>>()) {}

void TZtSimpleIOC::RestoreAll() {
  TZtDeprecatedIOC::RestoreAll();
  for (Integer i = 0; i < fList2->GetCount(); ++i) fList2->GetDataValue(i)->Restore();
}

IPtr<IZtSimpleIOC> ZtNewSimpleIOC() { return NewObject<TZtSimpleIOC>(); }

}  // namespace zt
