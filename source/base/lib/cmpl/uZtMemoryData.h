// `TZtMemoryDataset`: the framework memory data set as the grids use it for
// result tables. It names a class per field (through an event) so that a
// grid can offer links to objects, gives its sort fields as one text, lets
// expressions read its fields, and refuses a row layout that is too large
// with a message of its own.
#pragma once

#include "adopted/zal/uZALMemoryData.h"
#include "base/lib/Core/iDataSetToEvaluator.h"

namespace zt {

using TZtOnGetCLSIDForFieldEvent = rtl::TMethod<void(TObject* sender, StringView fieldName, String& clsid)>;

// The text of the error for a row layout above 65,535 bytes (four lines).
inline constexpr char16_t SZtMemoryDataRowTooLarge[] =
    u"Bola prekročená max. veľkosť alokovanej pamäti pre riadok datasetu.\r\n"
    u"K tejto situácii môže dôjsť, pokiaľ select dopyt vracia viac stĺpcov s text. výrazmi.\r\n"
    u"Pokiaľ bola použitá konštrukcia pre vrátenie všetkých stĺpcov (select * from ...), je "
    u"vhodné vrátiť len stĺpce, ktoré sú skutočne potrebné.\r\n"
    u"Pokiaľ sa vracajú len stĺpce, ktoré sú potrebné, pretypujte stĺpce pomocou CAST funkcie na "
    u"text. typ s určenou dĺžkou.";

class TZtMemoryDataset : public TZALMemoryDataset, public virtual IZtDataSetToEvaluator {
  VCL_CLASS(TZtMemoryDataset, TZALMemoryDataset)
  ZT_INTERFACE_TABLE(TZALMemoryDataset, IZtDataSetToEvaluator)

  explicit TZtMemoryDataset(vcl::TComponent* owner = nullptr) : TZALMemoryDataset(owner) {}
  ~TZtMemoryDataset() override;

  TZtOnGetCLSIDForFieldEvent OnGetCLSIDForField;

  // The packed class identifier the handler gives for the field; empty
  // without a handler.
  String GetCLSIDForField(StringView fieldName);
  // The current sort fields, each followed by ";".
  String IndexFields() const;

  // IZtDataSetToEvaluator: the value of the field found by name; cleared
  // when there is none.
  TFieldToEvaluatorData GetFieldToEvaluatorData(StringView fieldName) override;
  // The field's display text as the user may see it; empty when there is
  // no such field.
  String GetFieldText(StringView fieldName);

 protected:
  // A row layout that is too large raises EZtDataSetException with
  // SZtMemoryDataRowTooLarge; any other failure is tried once more.
  void OpenCursor(bool infoQuery) override;
};

}  // namespace zt
