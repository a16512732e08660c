// The persistence area "PA" ("PersistAction"). The persistence layer records
// the action it ran as a method text: a name, a question mark, O (object
// action) or C (class action), the action code in digits and, for some
// actions, the parameters (name=value pieces separated by the record
// separator, code 30). The area's decoder splits such a text; the class
// text is the packed GUID of the class whose persistence definition names
// the class and its actions.
//
// Captions: the class by its persistence definition's name; the method as
// the action's display name followed by the decoded name in parentheses, the
// decoded name alone when the action has no name, the recorded text when it
// does not decode. The detail is the SQL of the action followed by the
// formatted parameters, shown in a code editor (and kept as `DetailText`).
#pragma once

#include <memory>

#include "base/lib/profilerw/rProfilerArea.h"
#include "base/lib/profilerw/uProfilerDataDecoder.h"

namespace zt {

class TZtPersistSQLClassDescriptor;
class TZtCheckBox;
class TZtSynEdit;
class TZtSynSQLSyn;

// The last line of a detail whose parameters are not all shown.
inline constexpr char16_t SZtPsaParamsNotShown[] = u"Ďalšie parametre (%s) sa nezobrazujú.";

namespace psawrapper {

// The persistence method decoder; the accessors describe the last Decode.
struct IZtMethodDecoder : virtual IZtProfilerDataDecoder {
  static constexpr TGUID IID = TGUID::Parse("{2CE52975-B9F3-4E64-A835-959C43D85B7C}");
  // The text before the last "?" that is followed by O or C and digits.
  virtual String GetMethodName() = 0;
  virtual bool GetIsObjectAction() = 0;
  // -1 when the digits are no 32-bit number.
  virtual Integer GetActionCode() = 0;
  // Everything after the digits.
  virtual String GetParams() = 0;
};

class TZtMethodDecoder : public TZtCustomDataDecoder, public virtual IZtMethodDecoder {
 public:
  ZT_INTERFACE_TABLE(TZtCustomDataDecoder, IZtMethodDecoder)
  // What the decoder finds, as the engine would (the frame is found by a
  // scan, ZtFindActionFrame, so that a call of any size decodes).
  static constexpr char16_t Pattern[] = u"(?s)(.*)\\?(O|C)(\\d+)(.*)$";

  bool Decode(StringView aText) override {
    // A fresh copy: the text of an earlier, larger call is not kept.
    fText = String(aText);
    fFound = ZtFindActionFrame(fText, fParts);
    return fFound;
  }
  String GetMethodName() override { return Part(0); }
  bool GetIsObjectAction() override { return Part(1) == u"O"; }
  Integer GetActionCode() override { return ZtDecoderCode(Part(2)); }
  String GetParams() override { return Part(3); }

 private:
  String Part(int aIndex) const {
    return fFound ? fText.substr(fParts[aIndex][0], fParts[aIndex][1]) : String();
  }
  String fText;
  bool fFound = false;
  size_t fParts[4][2] = {};
};

}  // namespace psawrapper

// The detail: the action's SQL and the parameters in a code editor with
// the SQL highlighter and line numbers; the check box below it switches
// word wrap, and with it the scroll bars: the vertical one alone while the
// lines wrap, both otherwise.
class TZtProfilerPSAAreaForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerPSAAreaForm, TZtProfilerAreaForm)
 public:
  explicit TZtProfilerPSAAreaForm(vcl::TComponent* aOwner = nullptr);
  ~TZtProfilerPSAAreaForm() override;

  TZCLPanel* pnBottom = nullptr;
  TZtSynEdit* synText = nullptr;
  TZtSynSQLSyn* synSQL = nullptr;
  TZtCheckBox* cbxWordWrap = nullptr;

  void InitFrameForm() override;
  vcl::TWinControl* GetFocusControl() override;
  // The detail of the last UpdateData.
  const String& DetailText() const { return fText; }

  // The parameter text as lines "name:" and "value" per piece, pieces
  // separated by a line of 80 hyphens (lines end with CR LF). Of a call
  // with more than MaxShownParams pieces the first ones are shown and a
  // last line "Ďalšie parametre (N) sa nezobrazujú." counts the others:
  // each piece takes three lines and a rule, so that a call of a million
  // separators would take gigabytes.
  static constexpr size_t MaxShownParams = 10000;
  static String FormatParams(StringView aParams);

 protected:
  // The action's SQL (empty when the class has no persistence definition;
  // an SQL of just "{SQL}" is dropped when parameters follow), then the
  // formatted parameters. A code without an action raises the descriptor's
  // error and keeps the previous text.
  void DoUpdateData(IZtMethodStatistics* aStatistics) override;

 private:
  void WordWrapClick(rtl::TObject* aSender);

  std::unique_ptr<TZtPersistSQLClassDescriptor> fDesc;
  IPtr<psawrapper::IZtMethodDecoder> fMethodDecoder;
  String fText;
};

class TZtProfilerAreaPSA : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaPSA();
  ~TZtProfilerAreaPSA() override;

  String GetClassCaption(IZtProfilerMathodCallData* aCallData) override;
  String GetMethodCaption(IZtProfilerMathodCallData* aCallData) override;
  // 255,255,255.
  Integer GetColor() override { return ZtProfilerRGB(255, 255, 255); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;

 private:
  std::unique_ptr<TZtPersistSQLClassDescriptor> fDesc;
  IPtr<psawrapper::IZtMethodDecoder> fMethodDecoder;
};

}  // namespace zt
