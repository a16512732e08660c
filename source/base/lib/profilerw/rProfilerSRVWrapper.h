// The application-server area "SRV" ("ApplicationServer"). The server
// records its entry points as method texts: a plain name (Load, Insert,
// ...), or, for the batch entry points Execute, BatchExecute and ReadNext,
// the name followed by "?", O or C and the action code, as the persistence
// area does. The class text is the packed GUID of the class.
//
// Captions: the class by its persistence definition's name, with "PA." in
// front for a batch entry point; a batch method as the action's name with
// the entry point in parentheses; any other method by its name. The detail
// is the SQL the entry point runs (Load: the select, Action: the action's
// SQL, ...); it needs the code editor to be shown, which this system does
// not have yet, so the detail form shows no detail and keeps the text
// (`DetailText`).
#pragma once

#include <memory>

#include "base/lib/profilerw/rProfilerArea.h"
#include "base/lib/profilerw/uProfilerDataDecoder.h"

namespace zt {

class TZtPersistSQLClassDescriptor;
class TZtSynEdit;

namespace srvwrapper {

// The server method decoder; every text decodes (but one the engine gives
// up on, TZtCustomDataDecoder::Decode).
struct IZtMethodDecoder : virtual IZtProfilerDataDecoder {
  static constexpr TGUID IID = TGUID::Parse("{2CE52975-B9F3-4E64-A835-959C43D85B7C}");
  // The name before "?O<digits>" / "?C<digits>", else the whole text.
  virtual String GetMethodName() = 0;
  virtual bool GetIsObjectAction() = 0;
  // -1 without digits or when they are no 32-bit number.
  virtual Integer GetActionCode() = 0;
};

class TZtMethodDecoder : public TZtCustomDataDecoder, public virtual IZtMethodDecoder {
 public:
  ZT_INTERFACE_TABLE(TZtCustomDataDecoder, IZtMethodDecoder)
  // What the decoder finds, as the engine would (the frame is found by a
  // scan, ZtFindActionFrame, so that a call of any size decodes; an empty
  // text does not decode, as no expression of the framework accepts an
  // empty match).
  static constexpr char16_t Pattern[] = u"(?s)(.*)\\?(O|C)(\\d+)(.*)|(.*)$";

  bool Decode(StringView aText) override {
    // A fresh copy: the text of an earlier, larger call is not kept.
    fText = String(aText);
    fFrame = ZtFindActionFrame(fText, fParts);
    return !fText.empty();
  }
  String GetMethodName() override { return fFrame ? Part(0) : fText; }
  bool GetIsObjectAction() override { return Part(1) == u"O"; }
  Integer GetActionCode() override { return ZtDecoderCode(Part(2)); }

 private:
  String Part(int aIndex) const {
    return fFrame ? fText.substr(fParts[aIndex][0], fParts[aIndex][1]) : String();
  }
  String fText;
  bool fFrame = false;
  size_t fParts[4][2] = {};
};

// Execute, BatchExecute or ReadNext in any letter case.
bool IsBatchName(StringView aName);

}  // namespace srvwrapper

// The detail: the server command in a code editor with line numbers.
class TZtProfilerAppServerAreaForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerAppServerAreaForm, TZtProfilerAreaForm)
 public:
  explicit TZtProfilerAppServerAreaForm(vcl::TComponent* aOwner = nullptr);
  ~TZtProfilerAppServerAreaForm() override;

  TZtSynEdit* synText = nullptr;

  void InitFrameForm() override;
  vcl::TWinControl* GetFocusControl() override;
  const String& DetailText() const { return fText; }

 protected:
  void DoUpdateData(IZtMethodStatistics* aStatistics) override;

 private:
  std::unique_ptr<TZtPersistSQLClassDescriptor> fDesc;
  IPtr<srvwrapper::IZtMethodDecoder> fMethodDecoder;
  String fText;
};

class TZtProfilerAreaAppServer : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaAppServer();
  ~TZtProfilerAreaAppServer() override;

  String GetClassCaption(IZtProfilerMathodCallData* aCallData) override;
  String GetMethodCaption(IZtProfilerMathodCallData* aCallData) override;
  // 255,193,125.
  Integer GetColor() override { return ZtProfilerRGB(255, 193, 125); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;

 private:
  std::unique_ptr<TZtPersistSQLClassDescriptor> fDesc;
  IPtr<srvwrapper::IZtMethodDecoder> fMethodDecoder;
};

}  // namespace zt
