/*
 * Keeps a label's caption equal to the display text of an expression over the current business
 * object. SetExpression and SetDataField choose the mode through fExpression, and CreateDataLink
 * reads it to put the matching kind of link in place. Link events, refreshes and a new expression
 * then lead to Evaluate, which gets its evaluator from NeedEvaluator. The context that supplied
 * the report channel is held in fChannelContext, so the destructor can drop the channel through
 * it.
 */
#include "zt/zcl/uZtLabel.h"

#include "base/lib/Core/iRepChnlACe.h"
#include "base/lib/Core/uEvalObj.h"
#include "base/lib/cmpl/uObjectDataSet.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/rtl/RtlTypInfo.h"

namespace zt {

TZtLabel::TZtLabel(vcl::TComponent* owner) : TZCLLabel(owner) { fEvaluateOnRecordChange = false; }

TZtLabel::~TZtLabel() {
  if (fEvaluator && fChannelContext) {
    IPtr<IZtReportChannelACe> registry;
    if (Supports<IZtReportChannelACe>(fChannelContext, registry)) {
      try {
        registry->DropChannel(fEvaluator->ReportChannel());
      } catch (...) {
        // A registry that fails to drop the channel does not stop the label
        // from going.
      }
    }
  }
  delete fEvaluator;
  fEvaluator = nullptr;
}

void TZtLabel::SetExpression(StringView value) {
  if (fExpression == value) return;
  // Stored before CreateDataLink, which picks the kind of link from it. An empty value therefore
  // brings the field link back.
  fExpression = String(value);
  CreateDataLink();
  Evaluate();
}

void TZtLabel::SetDataField(StringView value) {
  fExpression.clear();
  TZCLLabel::SetDataField(value);
}

void TZtLabel::CreateDataLink() {
  // Remembered now because the link that holds the source may be freed below; the last line hands
  // it to the replacement.
  vcl::TDataSource* source = DataLink() ? DataLink()->DataSource() : nullptr;
  if (!fExpression.empty()) {
    if (DataLink() && IsFieldLink()) FreeDataLink();
    // An expression link already in place is kept with its events as wired, so going from one
    // expression to another makes no new link.
    if (!DataLink()) {
      auto* link = rtl::NewObject<TZtDBExpressionLink>();
      AssignDataLink(link);
      link->fOnDataSetChanged = rtl::MethodOf<&TZtLabel::LinkChanged>(this);
      link->fOnActiveChanged = rtl::MethodOf<&TZtLabel::LinkChanged>(this);
      if (fEvaluateOnRecordChange) link->fOnRecordChanged = rtl::MethodOf<&TZtLabel::LinkRecordChanged>(this);
    }
  } else {
    if (dynamic_cast<TZtDBExpressionLink*>(DataLink())) FreeDataLink();
    TZCLLabel::CreateDataLink();
  }
  if (DataLink()->DataSource() != source) DataLink()->SetDataSource(source);
}

void TZtLabel::LinkChanged(rtl::TObject* sender) { DataChange(sender); }
void TZtLabel::LinkRecordChanged(vcl::TField*) { Evaluate(); }

void TZtLabel::DataChange(rtl::TObject* sender) {
  TZCLLabel::DataChange(sender);
  Evaluate();
}

void TZtLabel::DoRefresh() {
  TZCLLabel::DoRefresh();
  Evaluate();
}

TZtObjectEvaluator* TZtLabel::NeedEvaluator() {
  if (fEvaluator) return fEvaluator;
  if (!fObjectSpace) fObjectSpace = CFxCmplZantor::FindObjectSpace(OnGetObjectSpace, {this, DataSource()});
  IPtr<IZtApplicationContext> context;
  IPtr<IZtAppContext> owner;
  if (fObjectSpace && Supports<IZtAppContext>(fObjectSpace, owner)) context = owner->GetAppContext();
  if (!context) context = ZtTopContext();
  // The cast and CreateChannel come before fEvaluator is set, so if either raises, the label still
  // has no evaluator and the next evaluation tries again.
  const IPtr<IZtReportChannelACe> registry = IntfCast<IZtReportChannelACe>(context);
  const String channel = registry->CreateChannel(fObjectSpace.get());
  fEvaluator = new TZtObjectEvaluator;
  fEvaluator->SetReportChannel(channel);
  fChannelContext = context;
  return fEvaluator;
}

void TZtLabel::Evaluate() {
  if (rtl::Trim(fExpression).empty() || !DataLink() || !DataLink()->DataSource()) return;
  auto* dataSet = dynamic_cast<TZtCustomObjectDataSet*>(DataLink()->DataSource()->DataSet());
  IPtr<IZtBusinessObject> object;
  // The current object is asked for just when the data set is active and has records; otherwise
  // object stays null and the caption is cleared.
  if (dataSet && dataSet->Active() && !dataSet->IsEmpty()) object = dataSet->CurrentObject();
  if (!object) {
    SetCaption(u"");
    return;
  }
  String text;
  NeedEvaluator()->EvalDisplay(object.get(), nullptr, fExpression, u"").ResultString(text);
  SetCaption(text);
}

void InitializeZtLabel() {
  // The declared default has to match the constructor's false, since streaming leaves out a
  // property that equals its default.
  rtl::RegisterPublishedClass<TZtLabel, TZCLLabel>()
      .Property(u"Expression", &TZtLabel::Expression, &TZtLabel::SetExpression)
      .Property(u"EvaluateOnRecordChange", &TZtLabel::EvaluateOnRecordChange, &TZtLabel::SetEvaluateOnRecordChange)
      .Default(false);
  vcl::RegisterClass(TZtLabel::StaticClass());
}

void FinalizeZtLabel() {
  vcl::UnRegisterClass(TZtLabel::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZtLabel));
}

}  // namespace zt
