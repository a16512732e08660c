// The application-server area.
#include "base/lib/profilerw/rProfilerSRVWrapper.h"

#include "base/lib/Core/uRepObj.h"
#include "base/lib/paspar/uZtSynEdit.h"
#include "zt/zcl/uZCLLabel.h"
#include "platform/rtl/RtlLocale.h"

namespace zt {

namespace srvwrapper {

bool IsBatchName(StringView aName) {
  return AnsiSameText(aName, u"Execute") || AnsiSameText(aName, u"BatchExecute") ||
         AnsiSameText(aName, u"ReadNext");
}

}  // namespace srvwrapper

// ---------------------------------------------------------------------------
// TZtProfilerAreaAppServer

TZtProfilerAreaAppServer::TZtProfilerAreaAppServer()
    : TZtProfilerAreaFrame(u"SRV", u"ApplicationServer"),
      fDesc(NewObject<TZtPersistSQLClassDescriptor>(ZtTopContext().get())),
      fMethodDecoder(NewObject<srvwrapper::TZtMethodDecoder>()) {}

TZtProfilerAreaAppServer::~TZtProfilerAreaAppServer() = default;

TZtProfilerAreaFormClass TZtProfilerAreaAppServer::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerAppServerAreaForm>();
}

String TZtProfilerAreaAppServer::GetClassCaption(IZtProfilerMathodCallData* aCallData) {
  ZT_ASSERT(aCallData);
  const String text = aCallData->GetClass();
  if (!ZtProfilerOpenClass(*fDesc, text)) return text;
  const bool batch =
      fMethodDecoder->Decode(aCallData->GetMethod()) && srvwrapper::IsBatchName(fMethodDecoder->GetMethodName());
  return batch ? u"PA." + fDesc->Name : fDesc->Name;
}

String TZtProfilerAreaAppServer::GetMethodCaption(IZtProfilerMathodCallData* aCallData) {
  ZT_ASSERT(aCallData);
  const String method = aCallData->GetMethod();
  String caption;
  if (fMethodDecoder->Decode(method)) {
    const String name = fMethodDecoder->GetMethodName();
    if (!srvwrapper::IsBatchName(name)) {
      caption = name;
    } else if (ZtProfilerOpenClass(*fDesc, aCallData->GetClass())) {
      const Integer code = fMethodDecoder->GetActionCode();
      caption = (fMethodDecoder->GetIsObjectAction() ? fDesc->GetCmdObjectActionName(code)
                                                     : fDesc->GetCmdClassActionName(code)) +
                u"(" + name + u")";
    }
  }
  if (caption.empty()) caption = method;
  return caption;
}

// ---------------------------------------------------------------------------
// TZtProfilerAppServerAreaForm

TZtProfilerAppServerAreaForm::TZtProfilerAppServerAreaForm(vcl::TComponent* aOwner)
    : TZtProfilerAreaForm(aOwner) {
  lblDescription->SetVisible(false);
  synText = NewTextView(pnFrame, 8);
}

vcl::TWinControl* TZtProfilerAppServerAreaForm::GetFocusControl() { return synText; }

TZtProfilerAppServerAreaForm::~TZtProfilerAppServerAreaForm() = default;

void TZtProfilerAppServerAreaForm::InitFrameForm() {
  fDesc.reset(NewObject<TZtPersistSQLClassDescriptor>(ZtTopContext().get()));
  fMethodDecoder = NewObject<srvwrapper::TZtMethodDecoder>();
}

void TZtProfilerAppServerAreaForm::DoUpdateData(IZtMethodStatistics* aStatistics) {
  if (!fMethodDecoder) InitFrameForm();
  String text;
  IPtr<IZtProfilerMathodCallData> data = aStatistics->GetHashedData();
  if (fMethodDecoder->Decode(data->GetMethod()) && ZtProfilerOpenClass(*fDesc, data->GetClass())) {
    const String name = fMethodDecoder->GetMethodName();
    if (AnsiSameText(name, u"Load") || AnsiSameText(name, u"Test"))
      text = fDesc->CmdSelect;
    else if (AnsiSameText(name, u"ObjectCount"))
      text = fDesc->CmdAllIDs;
    else if (AnsiSameText(name, u"Insert"))
      text = fDesc->CmdInsert;
    else if (AnsiSameText(name, u"Save"))
      text = fDesc->CmdUpdate;
    else if (AnsiSameText(name, u"Delete"))
      text = fDesc->CmdDelete;
    else if (AnsiSameText(name, u"Action"))
      text = fMethodDecoder->GetIsObjectAction() ? fDesc->GetCmdObjectAction(fMethodDecoder->GetActionCode())
                                                 : fDesc->GetCmdClassAction(fMethodDecoder->GetActionCode());
  }
  fText = text;
  synText->SetText(text);
}

}  // namespace zt
