// The framework error: creation, conversion of foreign exceptions.
#include "zt/zrl/uError.h"

namespace zt {

ZtError::ZtError(Integer errorCode, String message, TZtErrorSeverity severity)
    : Exception(std::move(message), errorCode), fErrorCode(errorCode), fSeverity(severity) {}

String ZtError::SafeFormat(StringView message, const TVarRecs& args) {
  try {
    return Format(message, args);
  } catch (const Exception&) {
    return String(message);
  }
}

void ZtError::TakeSource(const Exception& source) {
  // The copy outlives the source, which may be destroyed once its handler ends.
  fSourceException = ExceptionPtr(source.Clone());
  if (const auto* z = dynamic_cast<const ZtError*>(&source)) {
    // Carried over rather than taken from Message(), so repeated conversions keep the first
    // foreign message; it stays empty if the source ZtError never had one.
    fOriginalMessage = z->fOriginalMessage;
    fKnown = z->fKnown;
    fExtendedText = z->fExtendedText;
  } else {
    fOriginalMessage = source.Message();
  }
}

// ConvertAs passes its three variables in uninitialised, so each branch here must set code,
// message and severity.
void ZtError::ChooseConversion(const Exception& source, Integer& code, String& message,
                               TZtErrorSeverity& severity) {
  if (dynamic_cast<const EOleError*>(&source)) {
    severity = esFatal;
    // A zero help context means the OLE error brings no code of its own.
    if (source.HelpContext() != 0) {
      code = source.HelpContext();
      message = source.Message();
    } else {
      code = 10;
      message = SafeFormat(SZtOleErrorFmt, {source.Message()});
    }
  } else if (const auto* z = dynamic_cast<const ZtError*>(&source)) {
    code = z->ErrorCode();
    message = z->Message();
    severity = z->Severity();
  } else {
    code = 0;
    const String className = source.ClassName();
    message = SafeFormat(SZtForeignErrorFmt, {SZtErrorOccurred, className, source.Message()});
    severity = esFatal;
  }
}

// Convert clones the acquired exception, so the returned error doesn't depend on the temporary
// reference.
ZtError ZtError::ConvertCurrent() { return Convert(*AcquireCurrentException()); }

}  // namespace zt
