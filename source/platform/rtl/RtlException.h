// The platform's exception family: one base class `Exception` with a message
// and a help context, the class name that messages print, and the platform's
// named exception classes.
//
// Every class can copy itself (`Clone`) and throw a copy of its most derived
// type (`Raise`), so an exception can be kept after its handler has ended
// (wrapped errors, thread results) without dangling.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/RtlTypes.h"

namespace rtl {

class Exception : public std::exception {
 public:
  Exception() = default;
  explicit Exception(String message, Integer helpContext = 0);
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;
  ~Exception() override;

  const String& Message() const noexcept { return fMessage; }
  void SetMessage(String message);
  Integer HelpContext() const noexcept { return fHelpContext; }
  void SetHelpContext(Integer value) noexcept { fHelpContext = value; }

  // The run-time class name, as the platform prints it ("EConvertError").
  virtual String ClassName() const;
  virtual std::unique_ptr<Exception> Clone() const;
  [[noreturn]] virtual void Raise() const;

  const char* what() const noexcept override { return fWhat.c_str(); }

  // The call stack recorded when the exception was thrown (innermost
  // return address first), while exception tracking is active; else null.
  const std::shared_ptr<const std::vector<void*>>& StackInfo() const noexcept { return fStackInfo; }
  void SetStackInfo(std::shared_ptr<const std::vector<void*>> info) { fStackInfo = std::move(info); }
  // The stack as text, from the installed stack-text provider ("" without one).
  String StackTrace() const;

 private:
  String fMessage;
  Integer fHelpContext = 0;
  std::string fWhat;
  std::shared_ptr<const std::vector<void*>> fStackInfo;
};

using ExceptionPtr = std::shared_ptr<const Exception>;

}  // namespace rtl

// Gives an exception class its class name, `Clone` and `Raise`. Classes that
// add fields keep their copy constructor, which `Clone` uses.
#define RTL_EXCEPTION_BODY(Name, Base)                                        \
 public:                                                                      \
  using Base::Base;                                                           \
  ::rtl::String ClassName() const override { return u"" #Name; }             \
  std::unique_ptr<::rtl::Exception> Clone() const override {                  \
    return std::make_unique<Name>(*this);                                     \
  }                                                                           \
  [[noreturn]] void Raise() const override { throw Name(*this); }

#define RTL_DECLARE_EXCEPTION(Name, Base) \
  class Name : public Base {              \
    RTL_EXCEPTION_BODY(Name, Base)        \
  };

namespace rtl {

RTL_DECLARE_EXCEPTION(EAbort, Exception)
RTL_DECLARE_EXCEPTION(EHeapException, Exception)
RTL_DECLARE_EXCEPTION(EOutOfMemory, EHeapException)
RTL_DECLARE_EXCEPTION(EInvalidPointer, EHeapException)
RTL_DECLARE_EXCEPTION(EExternal, Exception)
RTL_DECLARE_EXCEPTION(EExternalException, EExternal)
RTL_DECLARE_EXCEPTION(EAccessViolation, EExternal)
RTL_DECLARE_EXCEPTION(EIntError, EExternal)
RTL_DECLARE_EXCEPTION(EDivByZero, EIntError)
RTL_DECLARE_EXCEPTION(ERangeError, EIntError)
RTL_DECLARE_EXCEPTION(EIntOverflow, EIntError)
RTL_DECLARE_EXCEPTION(EMathError, EExternal)
RTL_DECLARE_EXCEPTION(EInvalidOp, EMathError)
RTL_DECLARE_EXCEPTION(EZeroDivide, EMathError)
RTL_DECLARE_EXCEPTION(EOverflow, EMathError)
RTL_DECLARE_EXCEPTION(EUnderflow, EMathError)
RTL_DECLARE_EXCEPTION(EInOutError, Exception)
RTL_DECLARE_EXCEPTION(EInvalidCast, Exception)
RTL_DECLARE_EXCEPTION(EConvertError, Exception)
RTL_DECLARE_EXCEPTION(EVariantError, Exception)
RTL_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError)
RTL_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError)
RTL_DECLARE_EXCEPTION(EVariantInvalidArgError, EVariantError)
RTL_DECLARE_EXCEPTION(EVariantBadIndexError, EVariantError)
RTL_DECLARE_EXCEPTION(EVariantArrayCreateError, EVariantError)
RTL_DECLARE_EXCEPTION(EAssertionFailed, Exception)
RTL_DECLARE_EXCEPTION(EAbstractError, Exception)
RTL_DECLARE_EXCEPTION(EIntfCastError, Exception)
RTL_DECLARE_EXCEPTION(ENotSupportedException, Exception)
RTL_DECLARE_EXCEPTION(ENotImplemented, Exception)
RTL_DECLARE_EXCEPTION(EArgumentException, Exception)
RTL_DECLARE_EXCEPTION(EArgumentOutOfRangeException, EArgumentException)
RTL_DECLARE_EXCEPTION(EArgumentNilException, EArgumentException)
RTL_DECLARE_EXCEPTION(EEncodingError, Exception)
RTL_DECLARE_EXCEPTION(EInvalidOperation, Exception)
RTL_DECLARE_EXCEPTION(EListError, Exception)
RTL_DECLARE_EXCEPTION(EStringListError, Exception)
RTL_DECLARE_EXCEPTION(EStreamError, Exception)
RTL_DECLARE_EXCEPTION(EFileStreamError, EStreamError)
RTL_DECLARE_EXCEPTION(EFCreateError, EFileStreamError)
RTL_DECLARE_EXCEPTION(EFOpenError, EFileStreamError)
RTL_DECLARE_EXCEPTION(EFilerError, EStreamError)
RTL_DECLARE_EXCEPTION(EReadError, EFilerError)
RTL_DECLARE_EXCEPTION(EWriteError, EFilerError)
RTL_DECLARE_EXCEPTION(EClassNotFound, EFilerError)
RTL_DECLARE_EXCEPTION(EPropertyError, Exception)
RTL_DECLARE_EXCEPTION(EPropertyConvertError, Exception)
RTL_DECLARE_EXCEPTION(EParserError, Exception)
RTL_DECLARE_EXCEPTION(EThread, Exception)
RTL_DECLARE_EXCEPTION(EComponentError, Exception)
RTL_DECLARE_EXCEPTION(EOleError, Exception)
RTL_DECLARE_EXCEPTION(EDirectoryNotFoundException, EInOutError)
RTL_DECLARE_EXCEPTION(EFileNotFoundException, EInOutError)
RTL_DECLARE_EXCEPTION(EPathTooLongException, EInOutError)

// An operating-system failure with its error number.
class EOSError : public Exception {
  RTL_EXCEPTION_BODY(EOSError, Exception)
  Cardinal ErrorCode = 0;
};

// The OLE automation error family; its help context is its error code.
class EOleSysError : public EOleError {
  RTL_EXCEPTION_BODY(EOleSysError, EOleError)
  EOleSysError(String message, HResult errorCode)
      : EOleError(std::move(message), errorCode), ErrorCode(errorCode) {}
  HResult ErrorCode = 0;
};
RTL_DECLARE_EXCEPTION(EOleException, EOleSysError)

// Raises the platform's assertion failure "<message> (<file>, line <n>)";
// an empty message reads "Assertion failure". `file` is reduced to its name.
[[noreturn]] void AssertFailed(StringView message, const char* file, int line);

// The platform's silent exception: raises EAbort "Operation aborted", which
// handlers that show errors pass over.
[[noreturn]] void Abort();

// An EOSError for errno value `error`: "System Error.  Code: %d.\n%s".
[[noreturn]] void RaiseLastOSError(int error);
EOSError CreateOSError(int error);
// The operating system's text for an errno value.
String SysErrorMessage(int error);

// The exception being handled, as a copy owned by the caller: platform
// exceptions are cloned, std::bad_alloc becomes EOutOfMemory and any other
// C++ exception an EExternalException carrying its text. Call only inside a
// catch block.
std::unique_ptr<Exception> AcquireCurrentException();

}  // namespace rtl

#define ZT_ASSERT(cond)                                                       \
  do {                                                                        \
    if (!(cond)) ::rtl::AssertFailed(::rtl::StringView{}, __FILE__, __LINE__); \
  } while (0)

#define ZT_ASSERT_MSG(cond, msg)                                  \
  do {                                                            \
    if (!(cond)) ::rtl::AssertFailed((msg), __FILE__, __LINE__);  \
  } while (0)
