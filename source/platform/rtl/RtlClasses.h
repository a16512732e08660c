// The platform's streams: the abstract `TStream`, the file streams over a
// POSIX file descriptor, and the memory, byte-array and string streams.
//
// One contract for every stream: `Read` and `Write` move at most `count`
// bytes and return how many they moved (0 at the end or on failure, never
// negative); `Seek` takes an offset and an origin (soBeginning 0, soCurrent
// 1, soEnd 2) and returns the new position (-1 when a file stream's seek
// fails). `ReadBuffer` and `WriteBuffer` insist: a short transfer raises
// EReadError "Stream read error" / EWriteError "Stream write error".
//
// A class that derives a stream overrides the virtual `Read`, `Write`,
// `Seek` and, where the size can change, `SetSize` (and `GetSize` when the
// size is known without seeking). Every other member is built on those.
//
// Limits: single transfers are at most 2 GiB - 1 (`Integer` counts, as the
// platform's); positions and sizes are 64-bit. Streams are not thread-safe.
#pragma once

#include <memory>
#include <type_traits>

#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"

namespace rtl {

class TEncoding;

// Seek origins; the numbers are those the framework passes as plain integers.
enum TSeekOrigin : Word { soBeginning = 0, soCurrent = 1, soEnd = 2 };
inline constexpr Word soFromBeginning = 0;
inline constexpr Word soFromCurrent = 1;
inline constexpr Word soFromEnd = 2;

// File open modes (one of the access modes, optionally or-ed with a share
// mode; fmCreate alone or with a share mode). Share modes are accepted and
// ignored: POSIX has no mandatory sharing.
inline constexpr Word fmCreate = 0xFF00;
inline constexpr Word fmOpenRead = 0x0000;
inline constexpr Word fmOpenWrite = 0x0001;
inline constexpr Word fmOpenReadWrite = 0x0002;
inline constexpr Word fmShareCompat = 0x0000;
inline constexpr Word fmShareExclusive = 0x0010;
inline constexpr Word fmShareDenyWrite = 0x0020;
inline constexpr Word fmShareDenyRead = 0x0030;
inline constexpr Word fmShareDenyNone = 0x0040;

class TStream : public TObject {
 public:
  ~TStream() override;

  // Moves up to `count` bytes; returns the number moved (0 at the end).
  virtual Integer Read(void* buffer, Integer count) = 0;
  virtual Integer Write(const void* buffer, Integer count) = 0;
  // Sets the position from `origin`; returns the new position.
  virtual Int64 Seek(Int64 offset, TSeekOrigin origin) = 0;

  // The size; the default seeks to the end and back.
  virtual Int64 GetSize();
  Int64 Size() { return GetSize(); }
  // Changes the size where the stream allows it; the default does nothing.
  virtual void SetSize(Int64 newSize);

  Int64 Position() { return Seek(0, soCurrent); }
  void SetPosition(Int64 value) { Seek(value, soBeginning); }

  // Reads exactly `count` bytes or raises EReadError "Stream read error".
  void ReadBuffer(void* buffer, Integer count);
  // Reads exactly `count` bytes into the start of `buffer`, which is made at
  // least `count` long; raises EReadError on a short read.
  void ReadBuffer(TBytes& buffer, Integer count);
  // Writes exactly `count` bytes or raises EWriteError "Stream write error".
  void WriteBuffer(const void* buffer, Integer count);
  // Writes the first `count` bytes of `buffer` (`count` must not exceed its
  // length: EWriteError otherwise).
  void WriteBuffer(const TBytes& buffer, Integer count);
  // Writes all of `buffer`, of any length (in parts of at most 1 GiB), or
  // raises EWriteError.
  void WriteBuffer(const TBytes& buffer) { WriteBytes(buffer.data(), buffer.size()); }
  // Writes all `count` bytes, of any number (in parts of at most 1 GiB), or
  // raises EWriteError.
  void WriteBytes(const void* buffer, size_t count);

  // The raw bytes of one trivially copyable value (as the platform's
  // ReadBufferData/WriteBufferData; numbers are little-endian here).
  template <class T>
  void ReadBufferData(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    ReadBuffer(&value, Integer(sizeof(T)));
  }
  template <class T>
  void WriteBufferData(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    WriteBuffer(&value, Integer(sizeof(T)));
  }

  // Copies `count` bytes from the current position of `source`; a count of
  // 0 copies the whole of `source` from its beginning. Returns the number
  // copied. A short read of `source` raises EReadError, a short write here
  // EWriteError (the bytes moved before stay moved).
  Int64 CopyFrom(TStream* source, Int64 count);

 protected:
  TStream() = default;
};

// A stream over an open file descriptor that it does not own.
class THandleStream : public TStream {
 public:
  explicit THandleStream(int handle);

  int Handle() const { return fHandle; }

  // A failed read or write (an OS error) returns 0.
  Integer Read(void* buffer, Integer count) override;
  Integer Write(const void* buffer, Integer count) override;
  // -1 when the descriptor cannot seek there.
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  // Truncates or extends the file (extension reads as zero bytes) and moves
  // the position to `newSize`; failure raises EOSError.
  void SetSize(Int64 newSize) override;

 protected:
  int fHandle;
};

// A file opened by name. The file is closed by the destructor. Names may use
// "\" as the path delimiter; it is read as "/".
class TFileStream : public THandleStream {
 public:
  // fmCreate creates or truncates the file for reading and writing; the
  // access modes open an existing file. Failure raises EFCreateError "Cannot
  // create file \"%s\". %s" / EFOpenError "Cannot open file \"%s\". %s",
  // filled with the full path and the operating system's text. A folder
  // cannot be opened as a file. `rights` are the permission bits of a new
  // file (0 = 0666, less the process umask).
  TFileStream(StringView fileName, Word mode, Cardinal rights = 0);
  ~TFileStream() override;

  const String& FileName() const { return fFileName; }

 private:
  String fFileName;
};

// A file that stays whole until its replacement is: every writer of a file
// by name writes through this stream. The bytes go to a private file beside
// the target (one without a name where the file system allows it, else a
// hidden name that the next save of the same target removes should this
// process be killed); Commit puts it on the disk and renames it over the
// target in one step. Until then, and on any failure, the target is as it
// was; a stream destroyed without Commit leaves nothing behind.
//
// A symbolic link is followed: its final target is written (beside it) and
// the link stays. A file replaced keeps its permissions (and its owner where
// the process may give it). A target that is a device or a pipe
// (/dev/null, /dev/stdout) is written into directly: there is nothing there
// to keep whole; /dev/stdout and /dev/fd/N write the descriptor where its
// opener put it (a log opened for appending is appended to). Names may use
// "\" as the path delimiter.
//
// Failures raise, naming the file (its full path) and the operating
// system's reason: EFCreateError "Cannot create file \"%s\". %s" when the
// private file cannot be made (no folder, no right to write it, a folder of
// that name, a target that may not be written); EWriteError "Cannot write
// file \"%s\". %s" from Write (a full disk, a file size limit) and Commit.
// A write failure sticks: Commit raises it again and publishes nothing.
class TReplacingFileStream : public TStream {
 public:
  // `rights` are the permission bits of a new file (0 = 0666, less the
  // process umask).
  explicit TReplacingFileStream(StringView fileName, Cardinal rights = 0);
  ~TReplacingFileStream() override;

  Integer Read(void* buffer, Integer count) override;
  // Moves all `count` bytes or raises EWriteError (see above).
  Integer Write(const void* buffer, Integer count) override;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  void SetSize(Int64 newSize) override;

  // Syncs the file and puts it in the target's place; raises EWriteError
  // when it cannot (the target then stays as it was).
  void Commit();
  bool Committed() const { return fCommitted; }
  const String& FileName() const { return fFileName; }

 private:
  [[noreturn]] void Fail(int error);

  struct TState;
  std::unique_ptr<TState> fState;
  String fFileName;
  bool fCommitted = false;
};

// Writes `size` bytes as the file `fileName` through TReplacingFileStream:
// the old file stays as it was unless the new one is whole.
void WriteFileReplacing(StringView fileName, const void* data, size_t size);

// A stream over one block of memory that the class itself does not grow.
class TCustomMemoryStream : public TStream {
 public:
  // Reads from the position up to the size; at or past the end reads 0.
  Integer Read(void* buffer, Integer count) override;
  // Any position >= 0 is allowed, also past the end; a target before the
  // beginning leaves the position unchanged and returns -1, as a file does.
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  Int64 GetSize() override { return fSize; }

  // The bytes; null for an empty stream that never held memory.
  void* Memory() const { return fMemory; }

  // Writes the bytes from the beginning to the end, whatever the position.
  void SaveToStream(TStream* stream);
  // Creates or replaces the file whole (TReplacingFileStream): on a
  // failure the old file stays as it was and EFCreateError / EWriteError
  // names the file and the reason.
  void SaveToFile(StringView fileName);

 protected:
  TCustomMemoryStream() = default;
  // Lets a subclass point the stream at its block.
  void SetPointer(void* memory, Int64 size);

  Byte* fMemory = nullptr;
  Int64 fSize = 0;
  Int64 fPosition = 0;
};

// A growable memory stream. Writing past the end grows the stream; the gap
// between the old end and the write position reads as zero bytes, and so do
// bytes added by `SetSize`.
class TMemoryStream : public TCustomMemoryStream {
 public:
  TMemoryStream() = default;
  ~TMemoryStream() override;

  Integer Write(const void* buffer, Integer count) override;
  // Sets the size; the position is moved back when it was past the new end.
  void SetSize(Int64 newSize) override;

  // Empties the stream and frees the memory.
  void Clear();
  // Replaces the contents with the whole of `stream` (from its beginning);
  // the position becomes 0. A short read raises EReadError.
  void LoadFromStream(TStream* stream);
  // Raises EFOpenError when the file cannot be opened.
  void LoadFromFile(StringView fileName);

  Int64 Capacity() const { return fCapacity; }
  // Reserves memory; never below the current size. Out of memory raises
  // EOutOfMemory.
  void SetCapacity(Int64 newCapacity);

 protected:
  // Makes the block hold `newCapacity` bytes (the first min(old, new) kept)
  // and returns it; may round `newCapacity` up. 0 frees the block and
  // returns null. Raises EOutOfMemory when the memory is not there.
  virtual void* Realloc(Int64& newCapacity);

  Int64 fCapacity = 0;
};

// A memory stream whose block is a byte array: `Bytes()` holds exactly
// `Size()` bytes (unless `SetCapacity` reserved more).
class TBytesStream : public TMemoryStream {
 public:
  TBytesStream() = default;
  explicit TBytesStream(TBytes bytes);
  ~TBytesStream() override;

  void SetSize(Int64 newSize) override;
  const TBytes& Bytes() const { return fBytes; }

 protected:
  void* Realloc(Int64& newCapacity) override;

 private:
  TBytes fBytes;
};

// A byte stream holding text in one encoding (by default the platform's
// default 8-bit encoding; the stream keeps its own copy of the encoding).
class TStringStream : public TBytesStream {
 public:
  TStringStream();
  explicit TStringStream(StringView text, const TEncoding* encoding = nullptr);
  explicit TStringStream(TBytes bytes, const TEncoding* encoding = nullptr);
  ~TStringStream() override;

  // The whole contents decoded with the stream's encoding.
  String DataString() const;
  const TEncoding& Encoding() const { return *fEncoding; }

  // Reads `count` bytes (fewer at the end) and decodes them.
  String ReadString(Integer count);
  // Encodes `text` and writes it at the position.
  void WriteString(StringView text);

 private:
  std::unique_ptr<TEncoding> fEncoding;
};

}  // namespace rtl
