// A reference data set for the tests and benchmarks of the data-access
// layer: records in memory, implementing the whole record-buffer cycle of
// TDataSet.
//
// Records keep one presence byte and the native value per data field, and
// their blob values apart; a record's bookmark is its 4-byte identifier
// (given out in creation order, never reused while the data set is open).
// Filtering goes through OnFilterRecord (the handler reads the record in
// dsFilter). Closing drops the records. RecordCount counts all records,
// filtered or not.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/db/DbDataSet.h"

namespace vcltest {

using namespace vcl;

class TRefDataSet : public TDataSet {
 public:
  explicit TRefDataSet(TComponent* owner = nullptr);
  ~TRefDataSet() override;

  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value) { fReadOnly = value; }
  // Records in the table (regardless of the filter).
  Integer Count() const { return Integer(fRecords.size()); }
  // Counters of the cycle's calls, for tests that check how the window is
  // filled.
  Integer FetchCount() const { return fFetchCount; }
  // The size of the buffer window.
  using TDataSet::BufferCount;
  Integer SetToRecordCount() const { return fSetToRecordCount; }

  void SetFiltered(bool value) override;
  void SetOnFilterRecord(const TFilterRecordEvent& value) override;
  bool BookmarkValid(const TBookmark& bookmark) override;
  Integer CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) override;
  bool IsSequenced() override;
  bool GetFieldData(const TField* field, void* buffer) override;
  void SetFieldData(TField* field, const void* buffer) override;
  std::unique_ptr<rtl::TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;

 protected:
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
  Integer GetRecordSize() override { return fDataSize; }
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return fIsOpen; }
  void InternalInitFieldDefs() override;
  void InternalFirst() override { fRecordPos = -1; }
  void InternalLast() override { fRecordPos = Integer(fRecords.size()); }
  void InternalGotoBookmark(const TBookmark& bookmark) override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void InternalAddRecord(TRecordBuffer buffer, bool append) override;
  void InternalPost() override;
  void InternalDelete() override;
  void GetBookmarkData(TRecordBuffer buffer, Byte* data) override;
  void SetBookmarkData(TRecordBuffer buffer, const Byte* data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) override;
  Integer GetRecordCount() override;
  Integer GetRecNo() override;
  void SetRecNoValue(Integer value) override;
  bool GetCanModify() override { return !fReadOnly; }

 private:
  struct TRecord {
    Integer Id = 0;
    Integer Index = 0;
    std::unique_ptr<Byte[]> Data;
    std::vector<TBytes> Blobs;
  };
  class TBlobStream;

  TRecordBuffer CurrentBuffer() const;
  std::vector<TBytes>& BufferBlobs(TRecordBuffer buffer);
  bool PassesFilter(const TRecord& record);
  void RecordToBuffer(const TRecord& record, TRecordBuffer buffer);
  void BufferToRecord(TRecordBuffer buffer, TRecord& record);
  TRecord* NewRecord(Integer index);
  void Reindex(Integer from);
  void FillAutoIncFields(TRecordBuffer buffer);
  Integer DataOffset(const TField* field) const;
  Integer IdOf(TRecordBuffer buffer) const;

  std::vector<std::unique_ptr<TRecord>> fRecords;
  std::unordered_map<Integer, TRecord*> fById;
  std::unordered_map<TRecordBuffer, std::vector<TBytes>> fBufferBlobs;
  std::vector<Integer> fOffsets;  // by field number; -1 for none
  TRecordBuffer fFilterBuffer = nullptr;
  Integer fRecordPos = -1;
  Integer fDataSize = 0;
  Integer fBookmarkOffset = 0;
  Integer fBufferSize = 0;
  Integer fLastId = 0;
  Integer fAutoInc = 1;
  Integer fFetchCount = 0;
  Integer fSetToRecordCount = 0;
  bool fIsOpen = false;
  bool fReadOnly = false;
};

}  // namespace vcltest
