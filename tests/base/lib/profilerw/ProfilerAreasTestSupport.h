// Test helpers for the profiler's area helpers: a profiler service with the
// registered helpers over a host stand-in in the top context (the helpers
// read class descriptors there), method statistics made from a call, and
// stored descriptors.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HostTesting.h"
#include "base/lib/Core/uRepObj.h"
#include "base/lib/profilerw/iProfilerAreas.h"
#include "zt/profilere/ProfilerTestSupport.h"
#include "zt/zrl/iZRLGuids.h"
#include "platform/rtl/RtlConvert.h"
#include "zt/zrl/uRegex.h"

namespace profareastest {

using namespace zt;

class AreasFixture : public proftest::ServiceFixture {
 protected:
  void SetUp() override {
    fHost = std::make_unique<host::testing::THostFixtureBase>(host::THostOptions{}, true);
    proftest::ServiceFixture::SetUp();
    ZtRegisterProfilerAreas(fService.get());
  }
  void TearDown() override {
    for (auto& output : fOutputs) IntfCast<IZtDisposable>(output)->Dispose();
    fOutputs.clear();
    proftest::ServiceFixture::TearDown();
    fHost.reset();
  }
  IPtr<IZtProfilerArea> Area(const char16_t* code) { return fController->FindArea(code); }
  // The statistics of one call of a new output, in grouping `groupBy`.
  IPtr<IZtMethodStatistics> Stats(const char16_t* area, const String& cls, const String& method,
                                  TZtOutputGroupBy groupBy = ogbAreaClassMethod) {
    IPtr<IZtProfilerOutput> output = CFxProfilerOutputStatistic::New(fHandler.get());
    fOutputs.push_back(output);
    IPtr<IZtProfilerMathodCallData> data = NewObject<TZtProfilerMathodCallData>(area, cls, method, 7);
    IntfCast<IZtProfilerOutputExportStatistics>(output)->AddMethod(data.get(), groupBy);
    return IntfCast<IZtMethodsListInternals>(output)->Find(data->GetHash(groupBy));
  }
  String Display(const char16_t* area, const String& cls, const String& method) {
    return Stats(area, cls, method)->GetDisplayMethod();
  }
  static void StoreClass(const TGUID& id, const String& name) {
    std::unique_ptr<TZtClassDescriptor> d(NewObject<TZtClassDescriptor>(ZtTopContext().get()));
    ASSERT_TRUE(d->Open(id, toWriteOnly));
    d->SetName(name);
    d->Flush();
  }
  // A persistence definition; `setup` fills it before it is stored.
  template <class F>
  static void StorePersist(const TGUID& id, F setup) {
    std::unique_ptr<TZtPersistSQLClassDescriptor> d(NewObject<TZtPersistSQLClassDescriptor>(ZtTopContext().get()));
    ASSERT_TRUE(d->Open(id, toWriteOnly));
    setup(*d);
    d->Flush();
  }

  std::unique_ptr<host::testing::THostFixtureBase> fHost;
  std::vector<IPtr<IZtProfilerOutput>> fOutputs;
};

// The groups of the first match of `regex` in `text`, with where the match
// starts; empty when it does not match.
inline std::vector<String> MatchGroups(TZtRegEx& regex, const String& text) {
  regex.SetSubject(text);
  if (!regex.Match()) return {};
  std::vector<String> groups{rtl::IntToStr(regex.MatchedOffset())};
  for (Integer i = 1; i <= regex.SubExpressionCount(); ++i) groups.push_back(regex.GetSubExpressions(i));
  return groups;
}

// Every text of up to `length` characters of `alphabet` matched by two
// patterns: the first text on which they differ (where they start, or a
// group), "" when none.
inline std::string FirstDifference(StringView patternA, StringView patternB, StringView alphabet, size_t length) {
  TZtRegEx a, b;
  a.SetRegEx(patternA);
  b.SetRegEx(patternB);
  std::vector<size_t> digits;
  String text;
  for (;;) {
    if (MatchGroups(a, text) != MatchGroups(b, text)) return rtl::StringToUtf8(text);
    // The next text: counting in the alphabet's digits, one longer after
    // the last of a length.
    size_t i = 0;
    while (i < digits.size() && digits[i] + 1 == alphabet.size()) digits[i++] = 0;
    if (i == digits.size()) {
      if (digits.size() == length) return {};
      digits.push_back(0);
    } else {
      ++digits[i];
    }
    text.resize(digits.size());
    for (size_t k = 0; k < digits.size(); ++k) text[k] = alphabet[digits[k]];
  }
}

// Calls `check` with every text of up to `length` characters of `alphabet`
// until it returns false.
template <class F>
void ForEachText(StringView alphabet, size_t length, F check) {
  std::vector<size_t> digits;
  String text;
  for (;;) {
    if (!check(text)) return;
    size_t i = 0;
    while (i < digits.size() && digits[i] + 1 == alphabet.size()) digits[i++] = 0;
    if (i == digits.size()) {
      if (digits.size() == length) return;
      digits.push_back(0);
    } else {
      ++digits[i];
    }
    text.resize(digits.size());
    for (size_t k = 0; k < digits.size(); ++k) text[k] = alphabet[digits[k]];
  }
}

}  // namespace profareastest
