// Descriptor iterators: a walk over the descriptors stored under one
// repository key, one sub-key per descriptor. The iterator keeps the list of
// the descriptor key names, hands out descriptors by name or by index,
// creates and deletes descriptor keys, and holds at most one descriptor at a
// time (a one-entry cache, compared exactly): a lookup of another name frees
// the one held before. Descendants say where the names come from
// (`LoadNames`) and how a descriptor is opened once made (overriding the
// lookups).
//
// Ownership: the iterator owns its name list, its repository and the cached
// descriptor, which stays valid until the next cached lookup of another
// name, `Refresh` or the iterator's end; an uncached lookup's descriptor
// belongs to the caller.
#pragma once

#include <memory>

#include "base/lib/Core/uDescriptors.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"

namespace zt {

class TZtCustomDescriptorIterator : public TZtPersistent {
  ZT_PERSISTENT_CLASS(TZtCustomDescriptorIterator, TZtPersistent)

  TZtCustomDescriptorIterator() = default;
  // CreateFrom with no owner. Descendants call CreateFrom from their own
  // constructor (LoadNames is theirs).
  TZtCustomDescriptorIterator(IZtApplicationContext* appContext, TZtDescriptorClass classOf, const String& key);
  ~TZtCustomDescriptorIterator() override;

  // Nil: used when no descriptor class is set.
  virtual TZtCustomDescriptor* CreateDefaultItem() { return nullptr; }
  virtual TZtCustomDescriptor* GetCachedItem(const String& name);
  // A new descriptor the caller owns, or nil when the key is missing.
  virtual TZtCustomDescriptor* GetUncachedItem(const String& name);
  virtual void LoadNames() {}
  // Makes the repository; a second one raises ERepositoryAlreadyAssigned.
  virtual void CreateRepository(std::unique_ptr<TZtRepository>& repository);
  // Keeps the arguments, makes the cache and the name list, loads the names.
  virtual void CreateFrom(IZtApplicationContext* appContext, TZtDescriptorClass classOf, TZtCustomDescriptor* owner,
                          const String& key);
  // Drops the names and the cache and loads the names again.
  virtual void Refresh();

  TZtCustomDescriptor* ItemByName(const String& ident) { return GetCachedItem(ident); }
  TZtCustomDescriptor* GetItems(Integer index);
  // Makes the descriptor key (adding its name when it was made) and answers
  // its descriptor.
  TZtCustomDescriptor* NewItem(const String& ident);
  // False when the name is not in the list (found ignoring case).
  bool DeleteItem(const String& ident);
  bool DeleteAllKey();

  Integer Count() const { return fNames ? fNames->Count() : 0; }
  TStrings* Names() const { return fNames.get(); }
  // The repository at root ROOT with the parent key opened (made when
  // missing).
  TZtRepository* Repository();
  TZtCustomDescriptor* Owner() const { return fOwner; }
  const String& Key() const { return fKey; }

 protected:
  TZtCustomDescriptor* NewDescriptor();
  void ClearItems();

  String fKey;
  IPtr<IZtStrings<TZtCustomDescriptor*>> fDescriptors;
  std::unique_ptr<TStringList> fNames;
  TZtCustomDescriptor* fOwner = nullptr;
  TZtDescriptorClass fClassOf = nullptr;
  std::unique_ptr<TZtRepository> fRepository;
  IPtr<IZtApplicationContext> fAppContext;
};

}  // namespace zt
