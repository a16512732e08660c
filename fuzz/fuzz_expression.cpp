// Arbitrary text as an expression (report and grid expressions come from
// users): prepare and evaluate it with the plain evaluator and, through the
// framework's evaluation operations, with the field-list evaluator over a
// few fields; the lazy functions IF, IfCase and ZtDataProtectionCatch and a
// library function are known. The first byte chooses the decoding of the
// rest: even as UTF-8, odd as UTF-16LE code units (so that any code unit,
// a lone surrogate included, can occur).
//
// Bad input may only give error values; the evaluation operations may let
// through only what their contracts let through (ZtError 15000/15001 from
// EvalCondition, and the library's own FAIL and PROTECTED raising ZtError
// and EDataProtection from Calculate). A crash, a stack overflow, a leak or
// a hang is a finding.
//
// Seeds: fuzz/corpus/expression.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/lib/Core/ExprTestSupport.h"
#include "base/lib/Core/qrexpr.h"
#include "base/lib/Core/uEvalObj.h"
#include "base/lib/Core/uRepFunc.h"
#include "FuzzText.h"
#include "platform/rtl/RtlUnicode.h"
#include "FuzzUnits.h"

namespace {

using namespace zt;

exprtest::TExprHost* gHost = nullptr;

template <class F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const EDataProtection&) {
  } catch (const ZtError&) {
    // FAIL(code) of the library; EvalCondition passes 15000 and 15001.
  } catch (const rtl::Exception&) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzUnits();
  gHost = new exprtest::TExprHost;  // kept for the whole run
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String text = DecodeFuzzText(data, size);

  String work = text;
  ZtRemoveBraceComments(work);
  const String statement = ZtExtractStatement(work, u';');

  TQREvaluator plain;
  plain.SetReportChannel(gHost->Channel());
  Guarded([&] {
    TQREvResult r;
    plain.Calculate(r, text);
    plain.Calculate(r, statement);
  });

  TZtFieldList fields;
  fields.Add(u"Cena", u"", dtFloat)->SetAsFloat(2.5);
  fields.Add(u"Nazov", u"", dtString)->SetAsString(u"x");
  fields.Add(u"Den", u"", dtDate)->SetAsDateTime(45000);
  TZtFieldListEvaluator framework;
  framework.SetReportChannel(gHost->Channel());
  Guarded([&] { framework.EvalCondition(&fields, text); });
  Guarded([&] { framework.EvalDisplay(&fields, text, u"0.00"); });
  Guarded([&] {
    String s, error;
    framework.TryEvalFieldsAsString(&fields, text, s, error, u"");
    Int64 i;
    framework.TryEvalFieldsAsInteger(&fields, text, i, error);
    TDateTime d;
    framework.TryEvalFieldsAsDateTime(&fields, text, d, error);
  });
  return 0;
}
