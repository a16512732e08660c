// The platform's streams over POSIX file descriptors and over memory.
#include "platform/rtl/RtlClasses.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlEncoding.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFd.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace rtl {

namespace {

// The bytes copied per round by CopyFrom.
constexpr Integer kCopyChunk = 1 << 20;
// Memory streams grow in blocks of this size.
constexpr Int64 kMemoryDelta = 0x2000;

// "\" read as "/".
String NormalizeDelimiters(StringView fileName) {
  String s(fileName);
  std::replace(s.begin(), s.end(), u'\\', u'/');
  return s;
}

// The absolute form of a path, "." and ".." resolved by name only (no
// links followed), as the message of a failed open shows it.
String ExpandFileName(const String& fileName) {
  String path = fileName;
  if (path.empty() || path[0] != u'/') {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf)) path = Utf8ToString(buf) + u"/" + path;
  }
  std::vector<String> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(u'/', start);
    if (end == String::npos) end = path.size();
    const String part = path.substr(start, end - start);
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  String out;
  for (const auto& part : parts) out += u"/" + part;
  if (out.empty()) out.push_back(u'/');
  if (path.size() > 1 && path.back() == u'/') out += u'/';
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// TStream

TStream::~TStream() = default;

Int64 TStream::GetSize() {
  const Int64 pos = Seek(0, soCurrent);
  const Int64 size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(Int64) {}

void TStream::ReadBuffer(void* buffer, Integer count) {
  if (count < 0) throw EReadError(SReadError);
  auto* p = static_cast<Byte*>(buffer);
  Integer done = 0;
  // Streams over pipes and sockets may deliver in parts: keep reading until
  // the count is met or a read returns nothing.
  while (done < count) {
    const Integer n = Read(p + done, count - done);
    if (n <= 0) throw EReadError(SReadError);
    done += n;
  }
}

void TStream::ReadBuffer(TBytes& buffer, Integer count) {
  if (count < 0) throw EReadError(SReadError);
  if (buffer.size() < size_t(count)) buffer.resize(size_t(count));
  ReadBuffer(buffer.data(), count);
}

void TStream::WriteBuffer(const void* buffer, Integer count) {
  if (count < 0) throw EWriteError(SWriteError);
  const auto* p = static_cast<const Byte*>(buffer);
  Integer done = 0;
  while (done < count) {
    const Integer n = Write(p + done, count - done);
    if (n <= 0) throw EWriteError(SWriteError);
    done += n;
  }
}

void TStream::WriteBytes(const void* buffer, size_t count) {
  constexpr size_t kPart = size_t(1) << 30;
  const auto* p = static_cast<const Byte*>(buffer);
  while (count > 0) {
    const size_t part = std::min(count, kPart);
    WriteBuffer(p, Integer(part));
    p += part;
    count -= part;
  }
}

void TStream::WriteBuffer(const TBytes& buffer, Integer count) {
  if (count < 0 || size_t(count) > buffer.size()) throw EWriteError(SWriteError);
  WriteBuffer(buffer.data(), count);
}

Int64 TStream::CopyFrom(TStream* source, Int64 count) {
  if (!source) throw EArgumentNilException(SArgumentNil);
  if (count == 0) {
    source->SetPosition(0);
    count = source->GetSize();
  }
  if (count <= 0) return 0;
  TBytes buffer(size_t(std::min<Int64>(count, kCopyChunk)));
  Int64 left = count;
  while (left > 0) {
    const auto n = Integer(std::min<Int64>(left, Int64(buffer.size())));
    source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return count;
}

// ---------------------------------------------------------------------------
// THandleStream / TFileStream

THandleStream::THandleStream(int handle) : fHandle(handle) {}

Integer THandleStream::Read(void* buffer, Integer count) {
  if (count <= 0) return 0;
  ssize_t n;
  do n = ::read(fHandle, buffer, size_t(count));
  while (n < 0 && errno == EINTR);
  return n < 0 ? 0 : Integer(n);
}

Integer THandleStream::Write(const void* buffer, Integer count) {
  if (count <= 0) return 0;
  ssize_t n;
  do n = ::write(fHandle, buffer, size_t(count));
  while (n < 0 && errno == EINTR);
  return n < 0 ? 0 : Integer(n);
}

Int64 THandleStream::Seek(Int64 offset, TSeekOrigin origin) {
  const int whence = origin == soCurrent ? SEEK_CUR : origin == soEnd ? SEEK_END : SEEK_SET;
  return Int64(::lseek(fHandle, off_t(offset), whence));
}

void THandleStream::SetSize(Int64 newSize) {
  if (newSize < 0 || ::ftruncate(fHandle, off_t(newSize)) != 0)
    RaiseLastOSError(newSize < 0 ? EINVAL : errno);
  Seek(newSize, soBeginning);
}

TFileStream::TFileStream(StringView fileName, Word mode, Cardinal rights)
    : THandleStream(-1), fFileName(NormalizeDelimiters(fileName)) {
  const std::string path = StringToUtf8(fFileName);
  const bool create = (mode & fmCreate) == fmCreate;
  int flags = O_CLOEXEC;
  if (create) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
    switch (mode & 0x0003) {
      case fmOpenWrite: flags |= O_WRONLY; break;
      case fmOpenReadWrite: flags |= O_RDWR; break;
      default: flags |= O_RDONLY; break;
    }
  }
  int error = 0;
  if (path.empty()) {
    error = ENOENT;
  } else {
    do fHandle = ::open(path.c_str(), flags, rights ? mode_t(rights) : mode_t(0666));
    while (fHandle < 0 && errno == EINTR);
    if (fHandle < 0) {
      error = errno;
    } else {
      // A folder opens read-only on POSIX; as a file it is refused.
      struct stat st;
      if (::fstat(fHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fHandle);
        fHandle = -1;
        error = EISDIR;
      }
    }
  }
  if (error != 0) {
    const String full = ExpandFileName(fFileName);
    const String reason = SysErrorMessage(error);
    if (create) throw EFCreateError(Format(SFCreateErrorEx, {full, reason}));
    throw EFOpenError(Format(SFOpenErrorEx, {full, reason}));
  }
}

TFileStream::~TFileStream() {
  if (fHandle >= 0) ::close(fHandle);
}

// ---------------------------------------------------------------------------
// TReplacingFileStream

struct TReplacingFileStream::TState {
  TFileReplacement File;
  // The first write failure (errno), kept for Commit.
  int Error = 0;
};

TReplacingFileStream::TReplacingFileStream(StringView fileName, Cardinal rights)
    : fState(std::make_unique<TState>()), fFileName(NormalizeDelimiters(fileName)) {
  TState& s = *fState;
  const int error = s.File.Open(StringToFileName(fFileName), unsigned(rights));
  if (error != 0)
    throw EFCreateError(Format(SFCreateErrorEx, {ExpandFileName(fFileName), SysErrorMessage(error)}));
}

TReplacingFileStream::~TReplacingFileStream() = default;

void TReplacingFileStream::Fail(int error) {
  if (fState->Error == 0) fState->Error = error ? error : EIO;
  throw EWriteError(Format(SFWriteErrorEx, {ExpandFileName(fFileName), SysErrorMessage(fState->Error)}));
}

Integer TReplacingFileStream::Read(void* buffer, Integer count) {
  if (count <= 0) return 0;
  ssize_t n;
  do n = ::read(fState->File.Fd(), buffer, size_t(count));
  while (n < 0 && errno == EINTR);
  return n < 0 ? 0 : Integer(n);
}

Integer TReplacingFileStream::Write(const void* buffer, Integer count) {
  if (count <= 0) return 0;
  if (fState->Error != 0 || fCommitted) Fail(fCommitted ? EBADF : fState->Error);
  if (!FdWriteAll(fState->File.Fd(), buffer, size_t(count))) Fail(errno);
  return count;
}

Int64 TReplacingFileStream::Seek(Int64 offset, TSeekOrigin origin) {
  const int whence = origin == soCurrent ? SEEK_CUR : origin == soEnd ? SEEK_END : SEEK_SET;
  return Int64(::lseek(fState->File.Fd(), off_t(offset), whence));
}

void TReplacingFileStream::SetSize(Int64 newSize) {
  if (newSize < 0) Fail(EINVAL);
  if (fState->File.Direct()) return;  // a device has no size to set
  if (::ftruncate(fState->File.Fd(), off_t(newSize)) != 0) Fail(errno);
  Seek(newSize, soBeginning);
}

void TReplacingFileStream::Commit() {
  TState& s = *fState;
  if (fCommitted) return;
  if (s.Error != 0) Fail(s.Error);
  if (!s.File.Commit()) Fail(errno);
  fCommitted = true;
}

void WriteFileReplacing(StringView fileName, const void* data, size_t size) {
  TReplacingFileStream file(fileName);
  const auto* p = static_cast<const Byte*>(data);
  while (size > 0) {
    const auto n = Integer(std::min<size_t>(size, size_t(kCopyChunk) * 64));
    file.WriteBuffer(p, n);
    p += n;
    size -= size_t(n);
  }
  file.Commit();
}

// ---------------------------------------------------------------------------
// TCustomMemoryStream

void TCustomMemoryStream::SetPointer(void* memory, Int64 size) {
  fMemory = static_cast<Byte*>(memory);
  fSize = size;
}

Integer TCustomMemoryStream::Read(void* buffer, Integer count) {
  if (count <= 0 || fPosition >= fSize) return 0;
  const auto n = Integer(std::min<Int64>(count, fSize - fPosition));
  std::memcpy(buffer, fMemory + fPosition, size_t(n));
  fPosition += n;
  return n;
}

Int64 TCustomMemoryStream::Seek(Int64 offset, TSeekOrigin origin) {
  const Int64 base = origin == soCurrent ? fPosition : origin == soEnd ? fSize : 0;
  const Int64 target = base + offset;
  if (target < 0) return -1;
  fPosition = target;
  return fPosition;
}

void TCustomMemoryStream::SaveToStream(TStream* stream) {
  if (!stream) throw EArgumentNilException(SArgumentNil);
  Int64 done = 0;
  while (done < fSize) {
    const auto n = Integer(std::min<Int64>(fSize - done, kCopyChunk * 64));
    stream->WriteBuffer(fMemory + done, n);
    done += n;
  }
}

void TCustomMemoryStream::SaveToFile(StringView fileName) {
  TReplacingFileStream file(fileName);
  SaveToStream(&file);
  file.Commit();
}

// ---------------------------------------------------------------------------
// TMemoryStream

TMemoryStream::~TMemoryStream() {
  // Only the block this class allocated is freed here; subclasses that keep
  // their own storage release it themselves and leave fCapacity at 0.
  if (fCapacity > 0) std::free(fMemory);
}

void* TMemoryStream::Realloc(Int64& newCapacity) {
  if (newCapacity <= 0) {
    std::free(fMemory);
    newCapacity = 0;
    return nullptr;
  }
  if (newCapacity == fCapacity) return fMemory;
  // Grow by at least half again, so that writes of small pieces stay linear.
  if (newCapacity > fCapacity) newCapacity = std::max(newCapacity, fCapacity + fCapacity / 2);
  newCapacity = (newCapacity + kMemoryDelta - 1) & ~(kMemoryDelta - 1);
  void* p = std::realloc(fMemory, size_t(newCapacity));
  if (!p) throw EOutOfMemory(SOutOfMemory);
  return p;
}

void TMemoryStream::SetCapacity(Int64 newCapacity) {
  newCapacity = std::max(newCapacity, fSize);
  void* p = Realloc(newCapacity);
  fMemory = static_cast<Byte*>(p);
  fCapacity = newCapacity;
}

void TMemoryStream::SetSize(Int64 newSize) {
  if (newSize < 0) newSize = 0;
  const Int64 oldSize = fSize;
  if (newSize > fCapacity || newSize < fCapacity / 2) {
    // Shrink the block only when most of it would lie idle.
    fSize = std::min(fSize, newSize);
    SetCapacity(newSize);
  }
  if (newSize > oldSize) std::memset(fMemory + oldSize, 0, size_t(newSize - oldSize));
  fSize = newSize;
  if (fPosition > newSize) fPosition = newSize;
}

Integer TMemoryStream::Write(const void* buffer, Integer count) {
  if (count <= 0 || fPosition < 0) return 0;
  const Int64 end = fPosition + count;
  if (end > fSize) {
    if (end > fCapacity) SetCapacity(end);
    // The gap between the old end and a position beyond it reads as zeros.
    if (fPosition > fSize) std::memset(fMemory + fSize, 0, size_t(fPosition - fSize));
    fSize = end;
  }
  std::memcpy(fMemory + fPosition, buffer, size_t(count));
  fPosition = end;
  return count;
}

void TMemoryStream::Clear() {
  fSize = 0;
  fPosition = 0;
  SetCapacity(0);
}

void TMemoryStream::LoadFromStream(TStream* stream) {
  if (!stream) throw EArgumentNilException(SArgumentNil);
  stream->SetPosition(0);
  const Int64 count = stream->GetSize();
  SetSize(count);
  fPosition = 0;
  Int64 done = 0;
  while (done < count) {
    const auto n = Integer(std::min<Int64>(count - done, kCopyChunk * 64));
    stream->ReadBuffer(fMemory + done, n);
    done += n;
  }
}

void TMemoryStream::LoadFromFile(StringView fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

// ---------------------------------------------------------------------------
// TBytesStream

TBytesStream::TBytesStream(TBytes bytes) : fBytes(std::move(bytes)) {
  fCapacity = Int64(fBytes.size());
  SetPointer(fBytes.empty() ? nullptr : fBytes.data(), fCapacity);
}

TBytesStream::~TBytesStream() {
  fCapacity = 0;  // the array frees itself
  fMemory = nullptr;
}

void TBytesStream::SetSize(Int64 newSize) {
  TMemoryStream::SetSize(newSize);
  if (fCapacity != fSize) SetCapacity(fSize);
}

void* TBytesStream::Realloc(Int64& newCapacity) {
  if (newCapacity < 0) newCapacity = 0;
  // The array keeps exactly the asked length; std::vector itself grows its
  // storage geometrically, so writes of small pieces stay linear.
  fBytes.resize(size_t(newCapacity));
  return fBytes.empty() ? nullptr : fBytes.data();
}

// ---------------------------------------------------------------------------
// TStringStream

TStringStream::TStringStream() : fEncoding(TEncoding::Default()->Clone()) {}

TStringStream::TStringStream(StringView text, const TEncoding* encoding)
    : TBytesStream((encoding ? encoding : TEncoding::Default())->GetBytes(text)),
      fEncoding((encoding ? encoding : TEncoding::Default())->Clone()) {}

TStringStream::TStringStream(TBytes bytes, const TEncoding* encoding)
    : TBytesStream(std::move(bytes)),
      fEncoding((encoding ? encoding : TEncoding::Default())->Clone()) {}

TStringStream::~TStringStream() = default;

String TStringStream::DataString() const {
  return fEncoding->GetString(
      std::string_view(reinterpret_cast<const char*>(fMemory), size_t(fSize)));
}

String TStringStream::ReadString(Integer count) {
  TBytes buffer(size_t(std::max(count, 0)));
  buffer.resize(size_t(Read(buffer.data(), Integer(buffer.size()))));
  return fEncoding->GetString(buffer);
}

void TStringStream::WriteString(StringView text) { WriteBuffer(fEncoding->GetBytes(text)); }

}  // namespace rtl
