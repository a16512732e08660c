// A report channel: how an expression reaches a field of a business object
// that a data set refers to only by object ID. A path DataSet.Field.Rest
// names the ID field DataSet.Field and the field Rest of the object with
// that ID. The channel's definitions map each DataSet.Field to the packed
// class ID (26 characters) of the objects its IDs belong to; the packed null
// class ID marks a field whose objects are never loaded. Objects load
// through the channel's object space.
//
// The registry (iRepChnlACe.h, implemented by the host) owns the channel
// entries. A channel is used by one thread at a time; it takes no locks.
#pragma once

#include <memory>

#include "base/lib/Core/qrexpr.h"
#include "platform/rtl/RtlStringList.h"

namespace zt {

struct IZtObjectSpace;

class TZtReportChannel : public TObject {
 public:
  explicit TZtReportChannel(IZtObjectSpace* objectSpace = nullptr);
  ~TZtReportChannel() override;

  // Lines Name=Value: a DataSet.Field path and a packed class ID.
  rtl::TStringList* Definitions() const { return fDefinitions.get(); }
  const IPtr<IZtObjectSpace>& ObjectSpace() const { return fObjectSpace; }
  void SetObjectSpace(IZtObjectSpace* value);

  // The value of the first line whose name equals `name` ignoring case.
  // With `prefixFallback`, when that gives nothing (no such line, or an
  // empty value): the text after the first '=' of the first line whose
  // whole text begins with `name` (locale-aware upper case on both sides;
  // a line without '=' gives its whole text). Empty when nothing matches.
  String GetDefinition(StringView name, bool prefixFallback) const;

  // Resolves `path` (DataSet.Field.Rest) for the object with ID `oid`:
  // the object of the class that DataSet.Field's definition names is
  // loaded and its field Rest read by its described data type (texts,
  // integers, booleans and floats as such; dates as text by `dateFormat`,
  // empty for the date 0; other types an error without message). An unset
  // OID, no definition, the null class, a failing load, an invalid object
  // or an empty Rest leave an empty string. Errors reading the field
  // (EDataProtection included) pass to the caller.
  void GetFieldValue(TQREvResult& result, StringView dateFormat, StringView path,
                     StringView oid) const;

 private:
  std::unique_ptr<rtl::TStringList> fDefinitions;
  IPtr<IZtObjectSpace> fObjectSpace;
};

// What the registry answers for a channel name; it owns its channel.
class TZtReportChannelItem : public TObject {
 public:
  explicit TZtReportChannelItem(std::unique_ptr<TZtReportChannel> channel);
  ~TZtReportChannelItem() override;

  TZtReportChannel* Channel() const { return fChannel.get(); }
  // The channel's object space.
  IPtr<IZtObjectSpace> GetObjectSpace() const;

 private:
  std::unique_ptr<TZtReportChannel> fChannel;
};

}  // namespace zt
