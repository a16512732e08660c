// The platform exception base class, assertion failures and OS errors.
#include "platform/rtl/RtlException.h"

#include <cstring>
#include <new>
#include <typeinfo>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlExceptTracking.h"
#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlUnicode.h"

namespace rtl {

// Keeps an exception's message in two forms and builds platform exceptions from assertions, errno
// values and the exception being handled. The constructor and SetMessage both derive the UTF-8
// text for what() from fMessage, so fWhat must stay declared after it. A pointer from what() holds
// only until the message changes or the object ends.
Exception::Exception(String message, Integer helpContext)
    : fMessage(std::move(message)), fHelpContext(helpContext), fWhat(StringToUtf8(fMessage)) {}

Exception::~Exception() = default;

void Exception::SetMessage(String message) {
  fMessage = std::move(message);
  fWhat = StringToUtf8(fMessage);
}

String Exception::ClassName() const { return u"Exception"; }

String Exception::StackTrace() const { return ExceptionStackText(*this); }

// Copies exactly this class, so a derived class needs its own override (RTL_EXCEPTION_BODY) or the
// copy is sliced. The recorded stack is shared with the copy.
std::unique_ptr<Exception> Exception::Clone() const { return std::make_unique<Exception>(*this); }

void Exception::Raise() const { throw Exception(*this); }

void Abort() { throw EAbort(SOperationAborted); }

void AssertFailed(StringView message, const char* file, int line) {
  const char* name = file ? file : "";
  if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
  String text = message.empty() ? String(SAssertionFailure) : String(message);
  text += u" (";
  text += Utf8ToString(name);
  text += u", line ";
  text += Utf8ToString(std::to_string(line));
  text += u")";
  throw EAssertionFailed(std::move(text));
}

String SysErrorMessage(int error) {
  char buf[256];
  // GNU strerror_r returns the text, which may or may not live in buf.
  const char* text = strerror_r(error, buf, sizeof buf);
  return Utf8ToString(text ? text : "");
}

EOSError CreateOSError(int error) {
  String text = SOSError;
  // "System Error.  Code: %d.\n%s" filled without the formatter, which
  // sits above this unit.
  const String code = Utf8ToString(std::to_string(error));
  const String sys = SysErrorMessage(error);
  String out;
  for (size_t i = 0; i < text.size(); ++i) {
    // For error 2, "Code: %d." becomes "Code: 2."; the extra ++i skips the letter. Inserted text
    // is not scanned again, so a percent sign in the system's text stays as it is.
    if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] == u'd') {
      out += code;
      ++i;
    } else if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] == u's') {
      out += sys;
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  EOSError e(std::move(out));
  // The inherited constructor takes only message and help context and leaves ErrorCode at 0.
  e.ErrorCode = Cardinal(error);
  return e;
}

void RaiseLastOSError(int error) { throw CreateOSError(error); }

std::unique_ptr<Exception> AcquireCurrentException() {
  try {
    // Rethrows to sort the exception by type; with none being handled, this ends the program
    // through std::terminate. The std::exception handler must come after the first two, whose
    // types derive from it.
    throw;
  } catch (const Exception& e) {
    return e.Clone();
  } catch (const std::bad_alloc&) {
    return std::make_unique<EOutOfMemory>(String(SOutOfMemory));
  } catch (const std::exception& e) {
    return std::make_unique<EExternalException>(Utf8ToString(e.what()));
  } catch (...) {
    return std::make_unique<EExternalException>(String(SUnknownException));
  }
}

}  // namespace rtl
