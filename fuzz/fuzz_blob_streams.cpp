// Arbitrary bytes as a sequence of operations on the blob streams of two
// data sets: the memory data set (a blob and a memo field) and a framework
// data data set over stored rows (a memo and a blob field). The first byte
// chooses the data set; then each operation is one byte (its kind in the
// low three bits) and its arguments:
//
//   0 open a stream on a field (mode, field), closing the one open
//   1 write up to 255 bytes of the input     2 read up to 255 bytes
//   3 seek (origin, a signed 16-bit offset)   4 set the size (up to 64 KiB)
//   5 truncate                                6 post, cancel, edit or append
//   7 the field written from and saved to a stream at once
//
// Each stream is checked against a model of its content and position that
// follows the data set's documented rules (the memory data set clamps
// positions at 0, truncates to empty and ignores writes in read mode; the
// framework data set reads and writes nothing before the start, truncates at
// the position and refuses reads in write mode and writes in read mode with
// its database error). A value written through a stream is what a stream
// opened on it later reads, until the record is posted or cancelled: after
// a post it stays (a text field's odd last byte apart), after the cancel of
// an edit the value before it comes back.
// Only the data sets' database errors may be raised where the rules say; a
// read that differs from the model, a crash, a leak or a hang is a finding.
//
// Seeds: fuzz/corpus/blob_streams.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "adopted/zal/rx/RxMemDS.h"
#include "base/lib/cmpl/RowDataSet.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlUnicode.h"
#include "FuzzStartUnits.h"

namespace {

using namespace zt;

[[noreturn]] void Finding(const char* what, const rtl::Exception* e = nullptr) {
  std::fprintf(stderr, "fuzz finding: %s%s%s\n", what, e ? ": " : "",
               e ? StringToUtf8(e->ClassName() + u": " + e->Message()).c_str() : "");
  std::abort();
}

// The input, consumed from the front.
struct TInput {
  const uint8_t* Data;
  size_t Size;
  bool Empty() const { return Size == 0; }
  uint8_t Byte() {
    if (Size == 0) return 0;
    --Size;
    return *Data++;
  }
  TBytes Bytes(size_t n) {
    n = std::min(n, Size);
    TBytes b(Data, Data + n);
    Data += n;
    Size -= n;
    return b;
  }
};

bool IsDatabaseError(const rtl::Exception& e) {
  return dynamic_cast<const vcl::EDatabaseError*>(&e) || dynamic_cast<const EZtDatabaseError*>(&e);
}

// One of the two data sets with its two blob fields and the stream rules.
struct TSubject {
  vcl::TDataSet* DataSet = nullptr;
  vcl::TBlobField* Fields[2] = {};
  // The memory data set's rules; else the framework data set's.
  bool Memory = true;
  // The field keeps its value as text (UTF-16 code units): an odd last
  // byte does not survive the post.
  bool Text[2] = {false, false};
};

// The model of one open stream.
struct TModel {
  TBytes Content;
  Int64 Position = 0;
  vcl::TBlobStreamMode Mode = vcl::bmRead;
  int Field = 0;
  bool Modified = false;
};

class TRun {
 public:
  TRun(TSubject subject, TInput input) : fS(subject), fIn(input) {}

  void Go() {
    while (!fIn.Empty()) Step(fIn.Byte());
    Close();
  }

 private:
  TBytes ValueOf(int field) {
    // What a fresh stream in read mode reads (the buffer's value).
    std::unique_ptr<TStream> s = fS.DataSet->CreateBlobStream(fS.Fields[field], vcl::bmRead);
    TBytes all;
    Byte chunk[512];
    for (;;) {
      const Integer n = s->Read(chunk, Integer(sizeof chunk));
      if (n <= 0) break;
      all.insert(all.end(), chunk, chunk + n);
    }
    return all;
  }

  bool Editing() const { return fS.DataSet->State() == vcl::dsEdit || fS.DataSet->State() == vcl::dsInsert; }

  void Close() {
    if (!fStream) return;
    fStream.reset();
    if (fModel->Modified) fEdited[fModel->Field] = fModel->Content;
    if (fS.DataSet->Active() && fS.DataSet->RecordCount() + (Editing() ? 1 : 0) > 0) {
      if (ValueOf(fModel->Field) != fModel->Content && (fModel->Modified || fModel->Mode == vcl::bmRead))
        Finding("a closed stream's value reads otherwise");
    }
    fModel.reset();
  }

  void Open(uint8_t arg) {
    Close();
    const auto mode = vcl::TBlobStreamMode(arg % 3);
    const int field = (arg >> 2) & 1;
    // A stream needs a record to stand on. The framework data set lets a
    // stream write outside an edit into the record buffer, where it stays
    // until the record is read again: no edit, not tried.
    if (fS.DataSet->IsEmpty() && !Editing()) return;
    if (!fS.Memory && !Editing() && mode != vcl::bmRead) return;
    TModel model;
    model.Mode = mode;
    model.Field = field;
    model.Content = ValueOf(field);
    try {
      fStream = fS.DataSet->CreateBlobStream(fS.Fields[field], mode);
    } catch (const rtl::Exception& e) {
      // Writing outside an edit is refused by the memory data set.
      if (!IsDatabaseError(e) || !fS.Memory || mode == vcl::bmRead || Editing())
        Finding("a stream refused", &e);
      return;
    }
    if (mode == vcl::bmWrite) {
      model.Content.clear();
      model.Modified = true;
    }
    fModel = model;
  }

  // Runs a stream operation that the model says the framework data set
  // refuses (`refused`); the memory data set never raises.
  template <class F>
  bool Guard(bool refused, F&& work) {
    try {
      work();
    } catch (const rtl::Exception& e) {
      if (fS.Memory || !refused || !IsDatabaseError(e)) Finding("a stream operation raised", &e);
      return false;
    }
    if (!fS.Memory && refused) Finding("a stream operation was not refused");
    return true;
  }

  void Write(const TBytes& bytes) {
    // Nothing to write (a memory stream would still grow to its position).
    if (bytes.empty()) return;
    TModel& m = *fModel;
    Integer written = 0;
    if (!Guard(m.Mode == vcl::bmRead, [&] { written = fStream->Write(bytes.data(), Integer(bytes.size())); })) return;
    Integer expected = Integer(bytes.size());
    if (m.Mode == vcl::bmRead || m.Position < 0) expected = 0;
    if (written != expected) Finding("a write took another count");
    if (expected == 0) return;
    if (Int64(m.Content.size()) < m.Position + expected) m.Content.resize(size_t(m.Position + expected));
    std::memcpy(m.Content.data() + m.Position, bytes.data(), bytes.size());
    m.Position += expected;
    m.Modified = true;
  }

  void Read(Integer count) {
    TModel& m = *fModel;
    TBytes got(size_t(count) + 1, 0);
    Integer n = 0;
    if (!Guard(!fS.Memory && m.Mode == vcl::bmWrite, [&] { n = fStream->Read(got.data(), count); })) return;
    Integer expected = 0;
    if (m.Position >= 0 && m.Position < Int64(m.Content.size()))
      expected = Integer(std::min<Int64>(count, Int64(m.Content.size()) - m.Position));
    if (n != expected) Finding("a read took another count");
    if (expected > 0 && std::memcmp(got.data(), m.Content.data() + m.Position, size_t(n)) != 0)
      Finding("a read gave other bytes");
    m.Position += expected;
  }

  void Seek(uint8_t origin, int16_t offset) {
    TModel& m = *fModel;
    const auto o = TSeekOrigin(origin % 3);
    Int64 target = offset;
    if (o == soCurrent) target += m.Position;
    if (o == soEnd) target += Int64(m.Content.size());
    if (fS.Memory && target < 0) target = 0;
    const Int64 at = fStream->Seek(offset, o);
    if (at != target) Finding("a seek landed elsewhere");
    m.Position = target;
  }

  void SetSize(Int64 size) {
    TModel& m = *fModel;
    if (!Guard(m.Mode == vcl::bmRead, [&] { fStream->SetSize(size); })) return;
    if (m.Mode == vcl::bmRead) return;
    m.Content.resize(size_t(size));
    if (m.Position > size) m.Position = size;
    m.Modified = true;
  }

  void Truncate() {
    TModel& m = *fModel;
    if (!fS.Memory && m.Position < 0) return;  // nothing to cut before the start
    auto* memory = dynamic_cast<TMemBlobStream*>(fStream.get());
    auto* framework = dynamic_cast<TZtBlobStream*>(fStream.get());
    if (!Guard(m.Mode == vcl::bmRead, [&] {
          if (memory) memory->Truncate();
          if (framework) framework->Truncate();
        }))
      return;
    if (m.Mode == vcl::bmRead) return;
    if (fS.Memory) {
      m.Content.clear();
      m.Position = 0;
    } else {
      m.Content.resize(size_t(m.Position));
    }
    m.Modified = true;
  }

  // Posts the record; the values written stay on it.
  void Post() {
    fS.DataSet->Post();
    for (auto [f, value] : fEdited) {
      if (fS.Text[f]) value.resize(value.size() / 2 * 2);
      if (ValueOf(f) != value) Finding("a posted record lost a value written through a stream");
    }
    fEdited.clear();
  }

  void Record(uint8_t arg) {
    Close();
    vcl::TDataSet* ds = fS.DataSet;
    const bool wasEditing = Editing();
    try {
      switch (arg & 3) {
        case 0:
          if (Editing()) Post();
          break;
        case 1:
          if (Editing()) {
            // A cancelled insert leaves another record current.
            const bool existing = ds->State() == vcl::dsEdit;
            ds->Cancel();
            if (existing && !ds->IsEmpty())
              for (int f = 0; f < 2; ++f)
                if (fBefore.count(f) && ValueOf(f) != fBefore[f]) Finding("a cancel kept an edited value");
            fEdited.clear();
          }
          break;
        case 2:
          if (!Editing() && !ds->IsEmpty()) ds->Edit();
          break;
        default:
          if (Editing()) Post();
          ds->Append();
          break;
      }
    } catch (const rtl::Exception& e) {
      Finding("a record operation failed", &e);
    }
    // The values before an edit, taken when it starts.
    if (!Editing()) fBefore.clear();
    if (Editing() && !wasEditing)
      for (int f = 0; f < 2; ++f) fBefore[f] = ValueOf(f);
    // After a post the values stay where the record is.
    if (!Editing() && (arg & 3) != 1 && !ds->IsEmpty()) {
      ds->Last();
      ds->First();
    }
    if ((arg & 4) && !Editing() && !ds->IsEmpty()) ds->Next();
  }

  // The field written from a stream and saved to one: the same bytes.
  void Field(uint8_t arg, const TBytes& bytes) {
    Close();
    if (!Editing()) return;
    vcl::TBlobField* field = fS.Fields[arg & 1];
    TBytesStream in(bytes);
    try {
      field->LoadFromStream(&in);
    } catch (const rtl::Exception& e) {
      Finding("a field refused a stream", &e);
    }
    TBytesStream out;
    field->SaveToStream(&out);
    const TBytes saved(out.Bytes().begin(), out.Bytes().begin() + out.Size());
    if (saved != bytes) Finding("a field saves other bytes than it loaded");
    if (ValueOf(arg & 1) != bytes) Finding("a field loaded from a stream reads otherwise");
    fEdited[arg & 1] = bytes;
  }

  void Step(uint8_t op) {
    switch (op & 7) {
      case 0: Open(fIn.Byte()); return;
      case 6: Record(fIn.Byte()); return;
      case 7: {
        const uint8_t arg = fIn.Byte();
        Field(arg, fIn.Bytes(fIn.Byte()));
        return;
      }
      default: break;
    }
    if (!fStream) return;
    switch (op & 7) {
      case 1: Write(fIn.Bytes(fIn.Byte())); break;
      case 2: Read(fIn.Byte()); break;
      case 3: {
        const uint8_t origin = fIn.Byte();
        const int16_t offset = int16_t(fIn.Byte() | (fIn.Byte() << 8));
        Seek(origin, offset);
        break;
      }
      case 4: SetSize(Int64(fIn.Byte() | (fIn.Byte() << 8))); break;
      case 5: Truncate(); break;
      default: break;
    }
    // The size as the stream tells it.
    // The size and the position as the stream tells them.
    if (fStream && fStream->GetSize() != Int64(fModel->Content.size())) Finding("a stream's size differs");
    if (fStream && (op & 7) != 3 && fStream->Seek(0, soCurrent) != fModel->Position)
      Finding("a stream's position differs");
  }

  TSubject fS;
  TInput fIn;
  std::unique_ptr<TStream> fStream;
  std::optional<TModel> fModel;
  // The values of the fields written in this edit, and before it.
  std::map<int, TBytes> fEdited;
  std::map<int, TBytes> fBefore;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  TInput input{data + 1, size - 1};
  if ((data[0] & 1) == 0) {
    TRxMemoryData ds;
    ds.FieldDefs()->Add(u"ID", vcl::ftAutoInc);
    ds.FieldDefs()->Add(u"DATA", vcl::ftBlob);
    ds.FieldDefs()->Add(u"TEXT", vcl::ftMemo);
    ds.Open();
    ds.Append();
    TSubject s;
    s.DataSet = &ds;
    s.Fields[0] = static_cast<vcl::TBlobField*>(ds.FieldByName(u"DATA"));
    s.Fields[1] = static_cast<vcl::TBlobField*>(ds.FieldByName(u"TEXT"));
    s.Memory = true;
    TRun(s, input).Go();
    ds.Close();
  } else {
    dstest::TRowDataSet ds({botest::TFakeField(u"M", dtMemo, 0), botest::TFakeField(u"B", dtBlob, 0)});
    ds.StoreRow(u"1", {Variant(u"text"), Variant()});
    ds.Open();
    TSubject s;
    s.DataSet = &ds;
    s.Fields[0] = static_cast<vcl::TBlobField*>(ds.FieldByName(u"B"));
    s.Fields[1] = static_cast<vcl::TBlobField*>(ds.FieldByName(u"M"));
    s.Memory = false;
    s.Text[1] = true;
    TRun(s, input).Go();
    ds.Close();
  }
  return 0;
}
