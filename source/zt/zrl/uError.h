// The framework error `ZtError`: a platform exception with an error code, a
// severity, a known flag, an extended text and, when it was converted from
// another exception, that exception's message and a copy of the exception.
// `ZtHiddenError` is a marker subclass that the error logs skip.
#pragma once

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"

namespace zt {

enum TZtErrorSeverity : Byte { esInformational = 0, esSerious = 1, esFatal = 2 };

inline constexpr char16_t SZtErrorOccurred[] = u"Nastala chyba";
inline constexpr char16_t SZtForeignErrorFmt[] = u"%s (%s): %s";
inline constexpr char16_t SZtOleErrorFmt[] = u"Chyba OLE %s";
inline constexpr char16_t SZtFunctionNotSupported[] = u"Funkcia nie je podporovaná";
inline constexpr char16_t SZtUnsupportedParamType[] = u"Nepodporovaný typ dát parametra";
inline constexpr char16_t SZtParamAssignError[] = u"Chyba v priradení parametra";
inline constexpr char16_t SZtPersistentNotRegistered[] = u"Perzistentná trieda nie je registrovaná";
inline constexpr char16_t SZtWrongDataStream[] =
    u"Nesprávny dátový stream. Očakávaná trieda: %s, načítaná trieda: %s";
inline constexpr char16_t SZtAssignNotImplemented[] =
    u"Priradenie perzistentného objektu nie je implementované";

class ZtError : public Exception {
 public:
  // Create: code (also the help context), message, severity; Known False,
  // ExtendedText empty.
  ZtError(Integer errorCode, String message, TZtErrorSeverity severity);
  ZtError(const ZtError&) = default;
  ZtError& operator=(const ZtError&) = default;

  // The message filled with `args`; when the filling fails the raw message
  // is used.
  template <class E = ZtError>
  static E CreateFmt(Integer errorCode, StringView message, TZtErrorSeverity severity,
                     const TVarRecs& args) {
    return Created(E(errorCode, SafeFormat(message, args), severity));
  }

  template <class E = ZtError>
  static E Create(Integer errorCode, String message, TZtErrorSeverity severity) {
    return Created(E(errorCode, std::move(message), severity));
  }

  // A new error about `source`: keeps a copy of it and its (original)
  // message; from a ZtError also its Known flag and extended text.
  template <class E = ZtError>
  static E ConvertTo(const Exception& source, Integer errorCode, String message,
                     TZtErrorSeverity severity) {
    E e(errorCode, std::move(message), severity);
    e.TakeSource(source);
    return Created(std::move(e));
  }

  template <class E = ZtError>
  static E ConvertToFmt(const Exception& source, Integer errorCode, StringView message,
                        TZtErrorSeverity severity, const TVarRecs& args) {
    return ConvertTo<E>(source, errorCode, SafeFormat(message, args), severity);
  }

  // Wraps any exception: an OLE error keeps its code (or gets 10 and
  // "Chyba OLE %s"), a ZtError its code, message and severity, anything else
  // code 0 and "Nastala chyba (<class>): <message>"; always esFatal but for
  // a ZtError source.
  static ZtError Convert(const Exception& source) { return ConvertAs<ZtError>(source); }
  // The same for the exception being handled (call inside a catch block).
  static ZtError ConvertCurrent();

  Integer ErrorCode() const { return fErrorCode; }
  void SetErrorCode(Integer value) { fErrorCode = value; }
  TZtErrorSeverity Severity() const { return fSeverity; }
  const String& OriginalMessage() const { return fOriginalMessage; }
  void SetOriginalMessage(String value) { fOriginalMessage = std::move(value); }
  bool Known() const { return fKnown; }
  void SetKnown(bool value) { fKnown = value; }
  const String& ExtendedText() const { return fExtendedText; }
  void SetExtendedText(String value) { fExtendedText = std::move(value); }
  // The exception this error was converted from (a copy it owns), or null.
  const Exception* SourceException() const { return fSourceException.get(); }
  // True exactly for the codes 12 and 21.
  bool IsFatal() const { return fErrorCode == 12 || fErrorCode == 21; }

  String ClassName() const override { return u"ZtError"; }
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<ZtError>(*this); }
  [[noreturn]] void Raise() const override { throw ZtError(*this); }

 protected:
  // The last step of every creation; empty here.
  virtual void AfterCreate() {}

  template <class E>
  static E ConvertAs(const Exception& source) {
    Integer code;
    String message;
    TZtErrorSeverity severity;
    ChooseConversion(source, code, message, severity);
    return ConvertTo<E>(source, code, std::move(message), severity);
  }

 private:
  template <class E>
  static E Created(E e) {
    e.AfterCreate();
    return e;
  }
  static String SafeFormat(StringView message, const TVarRecs& args);
  static void ChooseConversion(const Exception& source, Integer& code, String& message,
                               TZtErrorSeverity& severity);
  void TakeSource(const Exception& source);

  Integer fErrorCode = 0;
  TZtErrorSeverity fSeverity = esInformational;
  String fOriginalMessage;
  bool fKnown = false;
  String fExtendedText;
  ExceptionPtr fSourceException;
};

// Behaves as ZtError; the error logs do not write it.
class ZtHiddenError : public ZtError {
 public:
  using ZtError::ZtError;
  static ZtHiddenError Convert(const Exception& source) { return ConvertAs<ZtHiddenError>(source); }
  template <class E = ZtHiddenError>
  static E CreateFmt(Integer errorCode, StringView message, TZtErrorSeverity severity,
                     const TVarRecs& args) {
    return ZtError::CreateFmt<E>(errorCode, message, severity, args);
  }
  template <class E = ZtHiddenError>
  static E Create(Integer errorCode, String message, TZtErrorSeverity severity) {
    return ZtError::Create<E>(errorCode, std::move(message), severity);
  }
  template <class E = ZtHiddenError>
  static E ConvertTo(const Exception& source, Integer errorCode, String message,
                     TZtErrorSeverity severity) {
    return ZtError::ConvertTo<E>(source, errorCode, std::move(message), severity);
  }
  template <class E = ZtHiddenError>
  static E ConvertToFmt(const Exception& source, Integer errorCode, StringView message,
                        TZtErrorSeverity severity, const TVarRecs& args) {
    return ZtError::ConvertToFmt<E>(source, errorCode, message, severity, args);
  }

  String ClassName() const override { return u"ZtHiddenError"; }
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<ZtHiddenError>(*this); }
  [[noreturn]] void Raise() const override { throw ZtHiddenError(*this); }
};

}  // namespace zt
