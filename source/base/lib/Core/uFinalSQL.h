// The final SQL of one dynamic-SQL condition: the condition's SQL template
// with its current values filled in.
//
// The condition link (the host's) hands out the values as a parameter list
// whose names are the placeholders of the template ("{:VALUE}", "{:HIGH}",
// ...) and a value bag of settings ("{OPTION}", "{FULLTEXTON}"). The values
// are prepared (wildcards, national-literal prefix, range end, option value,
// upper case) on a private copy, "##CASE" macros are expanded, the template
// is optionally rewritten by the full-text syntax, and every placeholder is
// replaced by its value in one left-to-right pass (what was put in is never
// searched again).
//
// "##CASE" macros, keywords found ignoring case, value markers exactly:
//
//   ##CASE <name><sep>##<value>#<text> ... [##ELSE#<text>] ##END#<one char>
//   ##CASEOR ... the same, for a value of items separated by ";", the texts
//                of every item joined with OR in parentheses
//
// A `TZtFinalSQL` serves one condition on one thread; the factories are set
// up at start-up and only read afterwards.
#pragma once

#include "base/lib/Core/uDynamicSQLDescriptor.h"
#include "base/lib/Core/uFullTextCondition.h"
#include "base/lib/Core/uSimpleIOC.h"

namespace zt {

class TZtParameters;

struct IZtConditionLink : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{05DEA2AD-E516-43E3-AD4F-CF2B5BA2C4DF}");
  virtual TZtParameters* GetValuesParams() = 0;
  virtual TZtDynamicConditionDataType GetDataType() = 0;
  virtual Integer GetSpecialSubtype() = 0;
  virtual TZtParameters* GetValueBag() = 0;
  virtual bool GetConvertWildChars() = 0;
  virtual bool SupportFulltext() = 0;
  virtual Char GetFulltextEscapeChar() = 0;
  virtual Char GetFulltextPhraseChar() = 0;
  virtual bool GetDoUpper() = 0;
  virtual TZtDynSQLConditionKind GetUsedKind() = 0;
  // The text of the range end for date-time ranges (the upper value moved
  // on so that the whole last day is inside).
  virtual String GetDateToValueHighIncreased() = 0;
  virtual bool IsNeedNationalConstPrefix() = 0;
};

// The longest final SQL a condition may give, in characters.
inline constexpr size_t ZtFinalSQLMaxLength = size_t(4) << 20;

struct IZtFinalSQL : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{4003891C-5539-4661-BE63-8FD97AD4DF9B}");
  // `result` holds the template on entry and the final SQL on return.
  virtual void ProcessValues(String& result, bool ignoreCase) = 0;
  virtual String ExpandCaseOrMacro(const String& text, TZtParameters* values, bool upperCase) = 0;
  virtual IPtr<IZtConditionLink> GetConditionLink() = 0;
  virtual void SetConditionLink(const IPtr<IZtConditionLink>& link) = 0;
};

class TZtFinalSQL : public TInterfacedObject, public virtual IZtFinalSQL {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtFinalSQL)

  // Raises ZtError 2921 when the full-text syntax of the value is wrong,
  // and Exception when the final SQL would be longer than
  // ZtFinalSQLMaxLength (`result` is then empty); the condition link's
  // errors pass unchanged. A link must be set. The values are put in in
  // one pass: a value that holds a placeholder's name stays as it is.
  void ProcessValues(String& result, bool ignoreCase) override;
  // The "##CASE" expansion alone; `text` as it stands without values.
  String ExpandCaseOrMacro(const String& text, TZtParameters* values, bool upperCase) override;
  IPtr<IZtConditionLink> GetConditionLink() override { return fConditionLink; }
  void SetConditionLink(const IPtr<IZtConditionLink>& link) override { fConditionLink = link; }

  // The factories of the full-text parts: "FullTextConditionFinalSQL" and
  // "FullTextConditionOnWord".
  static IZtSimpleIOC* Factories();

 private:
  IPtr<IZtConditionLink> fConditionLink;
};

// The factories the condition links of the host's dynamic SQL take their
// final-SQL object from: "FinalSQL".
IZtSimpleIOC* ZtConditionLinkFactories();

// Unit initialisation: makes both sets of factories; finalisation frees them.
void InitializeFinalSQL();
void FinalizeFinalSQL();

}  // namespace zt
