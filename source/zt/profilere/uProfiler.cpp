// The live and the no-op profiling handle.
#include "zt/profilere/uProfiler.h"

#include "platform/rtl/RtlConvert.h"
#include "zt/profilere/uProfilerDataStore.h"

namespace zt {

namespace {

// The decimal text of a number in a caller's buffer of 12 characters.
StringView DecimalText(Integer value, Char (&buffer)[12]) {
  // The digits are written from the buffer's end backwards, so no reversal is needed: -120 stores
  // 0, 2, 1 and then the sign, and the view covers the last four characters. The view points into
  // the caller's buffer and is valid only as long as that is.
  Char* end = buffer + 12;
  Char* p = end;
  // Widened to Int64 before the sign is changed, because the lowest Integer has no positive
  // counterpart in its own type.
  UInt64 magnitude = value < 0 ? UInt64(-Int64(value)) : UInt64(value);
  // The body runs at least once, so 0 gives "0" and not an empty text.
  do {
    *--p = Char(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = u'-';
  return StringView(p, size_t(end - p));
}

// The number the platform gives each kind of tagged value.
Integer PlatformKindNumber(TVarRec::Kind kind) {
  switch (kind) {
    case TVarRec::Kind::Integer: return 0;
    case TVarRec::Kind::Boolean: return 1;
    case TVarRec::Kind::Extended: return 3;
    case TVarRec::Kind::Pointer: return 5;
    case TVarRec::Kind::Char: return 9;
    case TVarRec::Kind::Currency: return 12;
    case TVarRec::Kind::Variant: return 13;
    case TVarRec::Kind::Int64:
    case TVarRec::Kind::UInt64: return 16;
    case TVarRec::Kind::String: return 17;
  }
  return -1;
}

String ValueText(const TVarRec& value) {
  switch (value.GetKind()) {
    case TVarRec::Kind::Integer:
    case TVarRec::Kind::Int64: return IntToStr(value.AsInt64());
    case TVarRec::Kind::UInt64: return UIntToStr(UInt64(value.AsInt64()));
    case TVarRec::Kind::Boolean: return value.AsInt64() ? u"1" : u"0";
    case TVarRec::Kind::Char: return String(1, Char(value.AsInt64()));
    case TVarRec::Kind::String: return String(value.AsString());
    default: break;
  }
  // The kinds without a text form end here; a float, for example, fails with the text "3".
  AssertFailed(IntToStr(PlatformKindNumber(value.GetKind())), __FILE__, __LINE__);
}

}  // namespace

TZtProfiler::TZtProfiler(StringView aArea, IZtProfilerACeController* aOwner)
    : fArea(aArea), fOwner(aOwner) {}

// The forwarding calls reach the owner through here, so a handle made without one raises EProfiler
// instead of calling through nil.
IZtProfilerACeController& TZtProfiler::Controller() {
  if (!fOwner) throw EProfiler(SZtProfilerOwnerNotAssigned);
  return *fOwner;
}

IPtr<IZtProfilerACeController> TZtProfiler::GetController() { return &Controller(); }

void TZtProfiler::EnterProc(StringView aClass, StringView aMethod, IZtMethodData* aMD) {
  Controller().EnterProc(fArea, aClass, aMethod, aMD, -1);
}

void TZtProfiler::EnterProc(StringView aClass, Integer aMethod, IZtMethodData* aMD) {
  Char buffer[12];
  // The text lives in this call's buffer, so the owner may use the view only until its EnterProc
  // returns.
  Controller().EnterProc(fArea, aClass, DecimalText(aMethod, buffer), aMD, -1);
}

void TZtProfiler::ExitProc(StringView aClass, StringView aMethod, IZtMethodData* aMD) {
  Controller().ExitProc(fArea, aClass, aMethod, aMD, -1);
}

void TZtProfiler::ExitProc(StringView aClass, Integer aMethod, IZtMethodData* aMD) {
  Char buffer[12];
  Controller().ExitProc(fArea, aClass, DecimalText(aMethod, buffer), aMD, -1);
}

bool TZtProfiler::GetEnabled() { return Controller().GetEnabled(); }

IPtr<IZtMethodData> TZtProfiler::NewMethodData(const std::vector<String>& aNames,
                                               const TVarRecs& aParams) {
  if (aNames.empty()) return nullptr;
  // Values beyond the names are allowed and ignored: two names with three values use the first
  // two.
  ZT_ASSERT(aParams.size() >= aNames.size());
  IPtr<TZtProfilerDataStore::TZtMethodData> md = NewObject<TZtProfilerDataStore::TZtMethodData>();
  for (size_t i = 0; i < aNames.size(); ++i) md->Add(aNames[i], ValueText(aParams[i]));
  return IPtr<IZtMethodData>(md.get());
}

IPtr<IZtProfilerOwner> TZtProfiler::GetOwner() {
  IPtr<IZtProfilerOwner> owner;
  // Reads fOwner directly and not through Controller(), which would raise EProfiler for a missing
  // owner.
  Supports(fOwner, owner);
  return owner;
}

}  // namespace zt
