#pragma once

#include "platform/db/DbDataSet.h"

namespace vcl {

// A data set that can keep what its filter answered for the time a caller
// holds the answers: a caller that changes nothing its filter reads while
// it works through many records (deleting marked rows) holds them, and the
// data set may pass over records the filter was found to hide instead of
// asking it again at every step. Holds nest.
class IHoldsFilterAnswers {
 public:
  virtual void HoldFilterAnswers() = 0;
  virtual void ReleaseFilterAnswers() = 0;

 protected:
  ~IHoldsFilterAnswers() = default;
};

// Holds a data set's filter answers for its life; nothing for a data set
// that keeps none.
class THeldFilterAnswers {
 public:
  explicit THeldFilterAnswers(TDataSet* dataSet) : fData(dynamic_cast<IHoldsFilterAnswers*>(dataSet)) {
    if (fData) fData->HoldFilterAnswers();
  }
  ~THeldFilterAnswers() {
    if (fData) fData->ReleaseFilterAnswers();
  }
  THeldFilterAnswers(const THeldFilterAnswers&) = delete;
  THeldFilterAnswers& operator=(const THeldFilterAnswers&) = delete;

 private:
  IHoldsFilterAnswers* fData;
};

}  // namespace vcl
