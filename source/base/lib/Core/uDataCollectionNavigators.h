// Navigators: the cursor of a framework data set over its data collection.
//
// A navigator keeps the current position, the item at that position (the
// bookmark item) and a status: on an item (`nsBrowse`), before the first
// (`nsBOF`), after the last (`nsEOF`), or on an item that left the
// collection (`nsDeleted`). It listens to its collection: after every change
// while browsing it re-finds its bookmark item (keeping the item and taking
// its new position), or, when the item is gone, keeps the position and takes
// the item now there. While at BOF or EOF changes are ignored; the data set
// repositions explicitly. Moving onto an item asks the collection to load
// the page of items in the direction of travel.
//
// Errors are ZtError, severity esFatal: 3400 "IndexOutOfBounds" for a
// position outside the collection, 3401 "BookmarkNotFound" for an item that
// is not in it, 3403 "DataCollectionNotConnected" for an operation that
// needs a collection when none is set. A bookmark that is not 8 bytes long
// raises EBookmark "Invalid bookmark".
#pragma once

#include "base/lib/Core/uDataCol.h"
#include "platform/db/DbTypes.h"

namespace zt {

enum TZtNavigatorStatus : Byte { nsBrowse, nsBOF, nsEOF, nsDeleted };

inline constexpr char16_t SZtBookmarkNotFound[] = u"BookmarkNotFound";
inline constexpr char16_t SZtDataCollectionNotConnected[] = u"DataCollectionNotConnected";

struct IZtDataCollectionNavigator : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{D60A913E-50B7-4F25-89C5-F4942A29BBCD}");

  // Puts the cursor one item before the first item with the ID (so the next
  // forward step lands on it); False when the ID is not found or is the
  // first item's.
  virtual bool InternalFirstGotoID(Integer& recNo, StringView idForOpen) = 0;
  // Puts the cursor on the first item with the ID (nothing when none).
  virtual void SetPositionToID(Integer& recNo, StringView id) = 0;
  // Selects the item whose key is `id`.
  virtual void SetChanged(StringView id) = 0;
  virtual void Refresh() = 0;
  virtual void Resync() = 0;
  virtual void MoveFirst() = 0;
  virtual void MovePrev() = 0;
  virtual void MoveNext() = 0;
  virtual void MoveLast() = 0;
  virtual void Move(Integer rows) = 0;
  // MoveFirst without a prefetch (for a data set that closes).
  virtual void MoveFirstBeforeClose() = 0;
  virtual void MoveToNavigatorCountIncOne() = 0;
  virtual void FindInSort(StringView sortValue) = 0;
  virtual bool IsEmpty() = 0;
  virtual bool IsBOF() = 0;
  virtual bool IsEOF() = 0;
  virtual void GotoBookmark(const TBytes& bookmark, Integer& recNo) = 0;
  virtual IPtr<IZtCustomDataCollection> GetCollection() = 0;
  virtual void SetCollection(const IPtr<IZtCustomDataCollection>& value) = 0;
  virtual Integer GetCurrent() = 0;
  virtual void SetCurrent(Integer value) = 0;
  virtual TZtDataItem* GetBookmark() = 0;
  virtual void SetBookmark(TZtDataItem* value) = 0;
  virtual TZtDataItem* GetCurrentItem() = 0;
  virtual Integer GetCount() = 0;
  virtual TZtNavigatorStatus GetStatus() = 0;
  virtual TBytes GetBookmarkBytes() = 0;
  virtual void SetBookmarkBytes(const TBytes& value) = 0;
  virtual TNotifyEvent GetOnSynchronize() = 0;
  virtual void SetOnSynchronize(const TNotifyEvent& value) = 0;
  virtual void MoveToBOF() = 0;
  virtual void MoveToEOF() = 0;
  // MovePrev; grBOF into `result` when the cursor is then before the first.
  virtual void MovePrevAndGetResult(vcl::TGetResult& result) = 0;
  virtual void ClearBookmark() = 0;
};

// The base: status, collection and the synchronisation hook.
class TZtNavigator : public TZtInterfacedObject {
 public:
  using inherited = TZtInterfacedObject;

  TZtNavigatorStatus Status() const { return fStatus; }
  const TNotifyEvent& OnSynchronize() const { return fOnSynchronize; }
  void SetOnSynchronizeEvent(const TNotifyEvent& value) { fOnSynchronize = value; }

  virtual void SetCollectionValue(const IPtr<IZtCustomDataCollection>& value) = 0;
  // Re-finds the bookmark item after a collection change.
  virtual void Synchronize() = 0;

 protected:
  // A different status is stored and marked as changed.
  void SetStatusValue(TZtNavigatorStatus value);

  TZtNavigatorStatus fStatus = nsBrowse;
  bool fStatusChanged = false;
  IPtr<IZtCustomDataCollection> fCollection;
  TNotifyEvent fOnSynchronize;
};

class TZtDataCollectionNavigator : public TZtNavigator, public virtual IZtDataCollectionNavigator {
 public:
  using inherited = TZtNavigator;
  ZT_INTERFACE_TABLE(inherited, IZtDataCollectionNavigator)

  TZtDataCollectionNavigator() = default;
  // Unregisters its link from the collection.
  ~TZtDataCollectionNavigator() override;

  // --- IZtDataCollectionNavigator -------------------------------------------------
  bool InternalFirstGotoID(Integer& recNo, StringView idForOpen) override;
  void SetPositionToID(Integer& recNo, StringView id) override;
  void SetChanged(StringView id) override;
  void Refresh() override;
  void Resync() override;
  void MoveFirst() override;
  void MovePrev() override { Move(-1); }
  void MoveNext() override { Move(1); }
  void MoveLast() override;
  void Move(Integer rows) override;
  void MoveFirstBeforeClose() override;
  void MoveToNavigatorCountIncOne() override { Move(GetCount() + 1); }
  void FindInSort(StringView sortValue) override;
  bool IsEmpty() override;
  bool IsBOF() override;
  bool IsEOF() override;
  void GotoBookmark(const TBytes& bookmark, Integer& recNo) override;
  IPtr<IZtCustomDataCollection> GetCollection() override { return fCollection; }
  void SetCollection(const IPtr<IZtCustomDataCollection>& value) override { SetCollectionValue(value); }
  Integer GetCurrent() override { return fCurrent; }
  void SetCurrent(Integer value) override;
  TZtDataItem* GetBookmark() override { return fBookmark; }
  void SetBookmark(TZtDataItem* value) override;
  TZtDataItem* GetCurrentItem() override;
  Integer GetCount() override;
  TZtNavigatorStatus GetStatus() override { return fStatus; }
  // An empty bookmark while there is no bookmark item.
  TBytes GetBookmarkBytes() override;
  void SetBookmarkBytes(const TBytes& value) override;
  TNotifyEvent GetOnSynchronize() override { return fOnSynchronize; }
  void SetOnSynchronize(const TNotifyEvent& value) override { fOnSynchronize = value; }
  void MoveToBOF() override;
  void MoveToEOF() override;
  void MovePrevAndGetResult(vcl::TGetResult& result) override;
  void ClearBookmark() override {}

  // --- TZtNavigator -------------------------------------------------------------------
  void SetCollectionValue(const IPtr<IZtCustomDataCollection>& value) override;
  void Synchronize() override;

  // --- the rest -----------------------------------------------------------------------
  // Moves by `rows` from the current position (or from before the first /
  // after the last item).
  virtual void MoveBy(Integer rows);
  // Keeps the (clamped) position and takes the item there.
  virtual TZtDataItem* RefreshCurrent();
  // Keeps the item and takes its position (3401 when it is gone).
  virtual Integer ResyncCurrent();

 private:
  void CheckCollection() const;
  void CollectionChanged(TObject* sender);
  TNotifyEvent Link();

  Integer fCurrent = 0;
  TZtDataItem* fBookmark = nullptr;
  bool fIsClosing = false;
};

}  // namespace zt
