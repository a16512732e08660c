// The common base of the framework's data sets, `TZtCommonDataSet`: a
// platform data set that shares loaded business objects through a load
// cache, keeps Resync away from a record being edited, reports a failed
// field conversion of a business object as the framework's error, and
// exposes its modified flag.
//
// Also the seam through which data sets hand exceptions to the
// application's handler (`ZtHandleDataSetException`): the user interface
// registers its handler there; without one the exception passes on to the
// caller (nothing is swallowed unseen).
//
// Data sets are components: interface references never count or free them.
#pragma once

#include <functional>
#include <memory>

#include "base/lib/Core/iBusinessObjects.h"
#include "base/lib/Core/iDataSetToEvaluator.h"
#include "platform/db/DbDataSet.h"
#include "zt/zrl/uZtObjects.h"

namespace zt {

// Handles the exception being handled (call only inside a catch block) for
// `sender`: the registered handler, else the exception is raised again.
void ZtHandleDataSetException(TObject* sender);
// Registers the application's handler (an empty function removes it). The
// handler is called inside a catch block and may rethrow with `throw;`.
void ZtSetDataSetExceptionHandler(std::function<void(TObject* sender)> handler);

// Whether controls in error are highlighted (off until the user interface
// switches it on).
bool ZtHighlightErrorControls();
void ZtSetHighlightErrorControls(bool value);
// Flashes the active control of the active form (the user interface
// registers how; without a registration, and so without an active
// control, nothing happens).
void ZtHighlightActiveControl();
void ZtSetHighlightActiveControlHook(std::function<void()> hook);

class TZtCommonDataSet : public vcl::TDataSet,
                         public virtual IZtDataSetToEvaluator,
                         public virtual IZtHeldObject,
                         public virtual IZtInstance {
  VCL_CLASS(TZtCommonDataSet, vcl::TDataSet)
  ZT_INTERFACE_TABLE(vcl::TDataSet, IZtDataSetToEvaluator, IZtHeldObject, IZtInstance)

  explicit TZtCommonDataSet(vcl::TComponent* owner = nullptr);
  ~TZtCommonDataSet() override;

  // Loaded business objects are shared through the external load cache and
  // dropped when the data set closes.
  bool LoadCache() const { return fLoadCache; }
  void SetLoadCache(bool value) { fLoadCache = value; }
  // Made on first read (then ExternalLoadCacheCreated); later reads answer
  // the same cache.
  IPtr<IZtBusinessObjectLoadCache> ExternalLoadCache();
  // The platform's Modified flag, without any other effect.
  void SetModifiedFlag(bool value) { SetModified(value); }
  // The platform's BOF and EOF flags; descendants may redefine them.
  virtual bool GetBOF() { return Bof(); }
  virtual bool GetEOF() { return Eof(); }

  // Does nothing while a record is edited or inserted. A database error of
  // the platform's resync after a failed field conversion is raised as a
  // ZtError with the conversion's text.
  void Resync(vcl::TResyncMode mode) override;

  // IZtDataSetToEvaluator: the current record's value of the field found by
  // FindField; cleared when there is none.
  TFieldToEvaluatorData GetFieldToEvaluatorData(StringView fieldName) override;
  // The field's display text as the user may see it (protected fields
  // masked); empty when there is no such field.
  String GetFieldText(StringView fieldName);

  // IZtHeldObject: a self-reference through a holder (nothing is counted).
  void Hold() override;
  void Unhold() override;
  // IZtInstance: the data set itself.
  TObject* GetInstance() override { return this; }

 protected:
  // Called once, when the external load cache is made; nothing here.
  virtual void ExternalLoadCacheCreated() {}
  // Drops the loaded business objects when LoadCache is on.
  void InternalClose() override;

  // The last error of converting a business object's value into the data
  // set; set and cleared by the descendants, read by Resync.
  String fFieldValueFromBusinessObjectToDatasetLastErrorText;

 private:
  std::unique_ptr<TZtInterfaceHolder> fHolder;
  bool fLoadCache = false;
  IPtr<IZtBusinessObjectLoadCache> fExternalLoadCache;
};

}  // namespace zt
