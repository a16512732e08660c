// The host's wire writer and reader: the two objects through which row
// buffers, commands, messages and action records cross the host's transport.
// The framework declares them and serialises through them; the host supplies
// them (uTCPMemory.h has the framework's own in-memory pair for tests and
// the host stand-in).
//
// What every serialising routine relies on: each write appends exactly one
// value, the matching read on the other side returns it unchanged, in the
// order written, with nothing between. `ReadBinary` fills exactly `size`
// bytes. Strings, variants and GUIDs keep their whole content. Framing
// (`BeginWrite`, `EndWrite`, `Send`, `BeginRead`, `EndRead`,
// `ReadException`, `ReadEndTag`, `HandleException`) and the byte counters
// belong to whoever frames a whole transmission; no serialising routine
// calls them.
//
// Failures: a writer or reader raises `ETCPError` for damaged data and
// `ETCPDisconnected` when the connection is lost or the data ends early.
// Serialising routines never catch them.
#pragma once

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlGuid.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlTypes.h"
#include "platform/rtl/RtlVariant.h"

namespace zt {

using namespace rtl;

class TZtParameters;

// Transport failures of the wire writer and reader.
RTL_DECLARE_EXCEPTION(ETCPError, Exception)
// The connection was lost (or the data ended early).
RTL_DECLARE_EXCEPTION(ETCPDisconnected, ETCPError)

inline constexpr char16_t SZtTCPDataEnded[] = u"The data on the wire ended early.";

struct IZtTCPWriter : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{B32AA3FE-73CF-4403-9FD0-FFDACD4045CE}");
  virtual void BeginWrite() = 0;
  virtual void EndWrite() = 0;
  virtual void Send() = 0;
  virtual void WriteInteger(Integer value) = 0;
  virtual void WriteString(StringView value) = 0;
  virtual void WriteFloat(double value) = 0;
  virtual void WriteBinary(const void* data, Integer size) = 0;
  virtual void WriteBoolean(bool value) = 0;
  virtual void WriteParameters(TZtParameters* params) = 0;
  virtual void WriteGuid(const TGUID& value) = 0;
  virtual void WriteOleVariant(const Variant& value) = 0;
  virtual void WriteInt64(Int64 value) = 0;
  virtual void WriteBytes(const TBytes& value) = 0;
  // Tells the other side that the transmission failed with `e`.
  virtual void HandleException(const Exception& e) = 0;
  virtual Integer GetBytesSent() = 0;
};

struct IZtTCPReader : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{48C734C0-97EF-453B-B36B-7846AAD2BEC7}");
  virtual void BeginRead() = 0;
  virtual void EndRead() = 0;
  // Raises the failure the other side reported, when one comes next.
  virtual void ReadException() = 0;
  virtual Integer ReadInteger() = 0;
  virtual String ReadString() = 0;
  virtual double ReadFloat() = 0;
  virtual void ReadBinary(void* data, Integer size) = 0;
  virtual bool ReadBoolean() = 0;
  // Loads the next parameter list into `params` (replacing its content).
  virtual void ReadParameters(TZtParameters* params) = 0;
  virtual TGUID ReadGuid() = 0;
  virtual Variant ReadOleVariant() = 0;
  virtual Int64 ReadInt64() = 0;
  virtual void ReadEndTag() = 0;
  virtual TBytes ReadBytes() = 0;
  virtual Integer GetBytesRecv() = 0;
  // True when a value can be read within `timeout` milliseconds.
  virtual bool CanRead(Integer timeout) = 0;
};

// Offered by readers that know how much data is left (the in-memory reader
// does; a reader on a live connection need not). Loading code asks for it
// before it sizes memory after a length from the wire, so that a lying
// length costs nothing; without it, the data must arrive to be accepted.
struct IZtTCPBytesLeft : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{3E0B7F6A-2C41-4D8E-9B57-6A1F0C2D8E93}");
  virtual Int64 GetBytesLeft() = 0;
};

// The bytes `reader` has left, or -1 when it cannot tell.
Int64 ZtTCPBytesLeft(IZtTCPReader* reader);

}  // namespace zt
