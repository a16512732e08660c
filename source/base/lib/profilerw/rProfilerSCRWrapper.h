// The scripting area "SCR" ("Skripting"). The script engine records the
// script class's packed GUID as the class text and "class?method?kind" as
// the method text, the kind being the script kind's number (-1: none).
//
// Captions: the class by its descriptor's name when the class text is a
// packed GUID of a known class; the method as class.method, followed by
// the kind's name (lib, businessObject, site, roll, documentImportManager,
// service, unknown; from the low 8 bits of the number) unless the kind is
// -1 (a kind that is no 32-bit number is unknown). A method text of
// another form is shown as recorded, as the other areas do. The detail
// form shows no detail.
#pragma once

#include <memory>

#include "base/lib/profilerw/rProfilerArea.h"

namespace zt {

class TZtClassDescriptor;

class TZtProfilerSCRAreaForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerSCRAreaForm, TZtProfilerAreaForm)
 public:
  using TZtProfilerAreaForm::TZtProfilerAreaForm;
};

class TZtProfilerAreaSCR : public TZtProfilerAreaFrame {
 public:
  // Class, method and kind of the first word (a run of characters that are
  // not blanks) that holds "?" and later "?kind": the kind after the last
  // such "?", the method between it and the "?" before it, the class all
  // before that. The area finds them by a scan of each word that costs its
  // length, as this pattern takes them apart.
  static constexpr char16_t Pattern[] = u"(?<!\\S)(\\S+)\\?([^?\\s]*+)\\?(-?\\d+)";

  TZtProfilerAreaSCR();
  ~TZtProfilerAreaSCR() override;

  String GetClassCaption(IZtProfilerMathodCallData* aCallData) override;
  String GetMethodCaption(IZtProfilerMathodCallData* aCallData) override;
  // 216,216,255.
  Integer GetColor() override { return ZtProfilerRGB(216, 216, 255); }

  // The name of a script kind (its low 8 bits).
  static String GetScriptKindName(Integer aKind);

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;

 private:
  // The class part, method part and kind text of a method text; false when
  // it is of another form.
  static bool SplitMethod(StringView aMethod, String& aClass, String& aMethodPart, String& aKind);

  std::unique_ptr<TZtClassDescriptor> fClassDesc;
};

}  // namespace zt
