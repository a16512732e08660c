/*
 * Walks the sub-keys of one repository key, using a list of names and a cache of one descriptor.
 * CreateFrom sets both up and calls LoadNames, after which lookups by index or by name end in
 * GetCachedItem. The names are a snapshot: NewItem and DeleteItem keep them in step, while changes
 * made elsewhere show up after Refresh.
 */
#include "base/lib/Core/uDescriptorIterators.h"

namespace zt {

TZtCustomDescriptorIterator::TZtCustomDescriptorIterator(IZtApplicationContext* appContext,
                                                         TZtDescriptorClass classOf, const String& key) {
  CreateFrom(appContext, classOf, nullptr, key);
}

TZtCustomDescriptorIterator::~TZtCustomDescriptorIterator() {
  // Has to come first, because the list holds plain pointers and dropping it would not free the
  // cached descriptor.
  ClearItems();
  fDescriptors.Reset();
  fNames.reset();
  fRepository.reset();
}

void TZtCustomDescriptorIterator::CreateFrom(IZtApplicationContext* appContext, TZtDescriptorClass classOf,
                                             TZtCustomDescriptor* owner, const String& key) {
  fAppContext = appContext;
  fKey = key;
  fDescriptors = CFxCollectionsFactory<TZtCustomDescriptor*>::NewStrings();
  fNames = std::make_unique<TStringList>();
  fOwner = owner;
  fClassOf = classOf;
  LoadNames();
}

void TZtCustomDescriptorIterator::CreateRepository(std::unique_ptr<TZtRepository>& repository) {
  if (repository) throw ERepositoryAlreadyAssigned(String(SZtRepositoryAlreadyAssigned));
  repository = std::make_unique<TZtRepository>(fAppContext.get(), true);
}

TZtRepository* TZtCustomDescriptorIterator::Repository() {
  if (!fRepository) CreateRepository(fRepository);
  // Root and key are set again on each call, so callers can pass names relative to fKey whatever
  // was open before.
  fRepository->SetRootKey(ROOT);
  fRepository->OpenKey(fKey, true);
  return fRepository.get();
}

TZtCustomDescriptor* TZtCustomDescriptorIterator::NewDescriptor() {
  if (fClassOf) return fClassOf->Create(fAppContext.get());
  return CreateDefaultItem();
}

TZtCustomDescriptor* TZtCustomDescriptorIterator::GetCachedItem(const String& name) {
  // A hit is answered from memory without asking the repository.
  for (Integer i = 0; i < fDescriptors->GetCount(); ++i)
    if (fDescriptors->GetString(i) == name) return fDescriptors->GetDataValue(i);
  if (!Repository()->KeyExists(name)) return nullptr;
  std::unique_ptr<TZtCustomDescriptor> made(NewDescriptor());
  if (fDescriptors->GetCount() > 0) {
    // The old descriptor is freed when this block ends, by which time the slot already holds the
    // new one. The new one is released from its guard only at the return, so an exception before
    // that does not leak it.
    std::unique_ptr<TZtCustomDescriptor> old(fDescriptors->GetDataValue(0));
    fDescriptors->SetDataValue(0, nullptr);
    fDescriptors->SetString(0, name);
    fDescriptors->SetDataValue(0, made.get());
  } else {
    fDescriptors->AddData(name, made.get());
  }
  return made.release();
}

TZtCustomDescriptor* TZtCustomDescriptorIterator::GetUncachedItem(const String& name) {
  if (!Repository()->KeyExists(name)) return nullptr;
  return NewDescriptor();
}

TZtCustomDescriptor* TZtCustomDescriptorIterator::GetItems(Integer index) {
  return GetCachedItem(fNames->Strings(index));
}

TZtCustomDescriptor* TZtCustomDescriptorIterator::NewItem(const String& ident) {
  // The name is added only when CreateKey reports a new key, so creating an existing one does not
  // list it twice.
  if (Repository()->CreateKey(ident)) fNames->Add(ident);
  return GetCachedItem(ident);
}

bool TZtCustomDescriptorIterator::DeleteItem(const String& ident) {
  const Integer index = fNames->IndexOf(ident);
  if (index < 0) return false;
  fNames->Delete(index);
  // Closing first makes Repository() open the parent key afresh, and ident is then resolved
  // beneath it.
  if (fRepository) fRepository->CloseKey();
  return Repository()->DeleteKey(ident);
}

bool TZtCustomDescriptorIterator::DeleteAllKey() {
  fNames->Clear();
  // Without a repository there is nothing to delete from.
  if (!fRepository) return false;
  // The key to be deleted may be the one still open from Repository(), so it is closed first.
  fRepository->CloseKey();
  return fRepository->DeleteKey(fKey);
}

void TZtCustomDescriptorIterator::ClearItems() {
  if (fNames) fNames->Clear();
  if (!fDescriptors) return;
  while (fDescriptors->GetCount() > 0) {
    delete fDescriptors->GetDataValue(0);
    fDescriptors->Delete(0);
  }
}

void TZtCustomDescriptorIterator::Refresh() {
  ClearItems();
  LoadNames();
}

}  // namespace zt
