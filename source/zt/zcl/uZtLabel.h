// The product label: the framework label that can show, instead of a
// field, the display value of an expression evaluated for the current
// business object of its data source.
//
// With `Expression` set the label's link is an expression link (a general
// data link); it re-evaluates when the data set changes or becomes active
// or inactive, and, when `EvaluateOnRecordChange` was on as the link was
// made, when a field of the record changes. Setting `DataField` clears the
// expression and brings the field link back. The value is the evaluator's
// display text: the value, "*****" for protected data, or the error text
// (evaluation never raises). A data set that is not an object data set,
// or one that is closed or empty, gives an empty caption; a blank
// expression leaves the caption alone.
//
// The evaluator is made on first use with a report channel of the
// label's object space (found through OnGetObjectSpace, the label and its
// data source): the channel registry of the object space's application
// context (the top context when it names none) must exist, else the first
// evaluation raises the interface cast error. The channel is dropped when
// the label goes. Main thread only.
#pragma once

#include "base/lib/Core/iObjectSpaces.h"
#include "zt/zcl/uZCLLabel.h"

namespace zt {

class TZtObjectEvaluator;

class TZtDBExpressionLink : public TZtDataLink {
  VCL_CLASS(TZtDBExpressionLink, TZtDataLink)
  TZtDBExpressionLink() { SetVisualControl(true); }
};

class TZtLabel : public TZCLLabel {
  VCL_CLASS(TZtLabel, TZCLLabel)
  explicit TZtLabel(vcl::TComponent* owner = nullptr);
  ~TZtLabel() override;

  const String& Expression() const { return fExpression; }
  void SetExpression(StringView value);
  bool EvaluateOnRecordChange() const { return fEvaluateOnRecordChange; }
  // Takes effect when the expression link is made next.
  void SetEvaluateOnRecordChange(bool value) { fEvaluateOnRecordChange = value; }
  TZtOnGetObjectSpaceEvent OnGetObjectSpace;

  void SetDataField(StringView value) override;
  virtual void Evaluate();
  // The evaluator (nil before the first evaluation).
  TZtObjectEvaluator* Evaluator() const { return fEvaluator; }

 protected:
  void CreateDataLink() override;
  void DataChange(rtl::TObject* sender) override;
  void DoRefresh() override;

 private:
  void LinkChanged(rtl::TObject* sender);
  void LinkRecordChanged(vcl::TField* field);
  TZtObjectEvaluator* NeedEvaluator();

  String fExpression;
  TZtObjectEvaluator* fEvaluator = nullptr;
  bool fEvaluateOnRecordChange = false;
  IPtr<IZtObjectSpace> fObjectSpace;
  IPtr<IZtApplicationContext> fChannelContext;
};

void InitializeZtLabel();
void FinalizeZtLabel();

}  // namespace zt
