#include "zt/profilere/uProfilerOutputStatistics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <thread>

#include "ProfilerTestSupport.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "zt/profilere/rProfilingHandler.h"

namespace {

using namespace zt;
using namespace proftest;

TBytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// --- hand-made stream forms ---------------------------------------------------------

void PutCallData(ByteWriter& w, const std::string& method, Cardinal thread, Byte version = 2) {
  w.U8(version).Utf8("BO").Utf8("TC").Utf8(method);
  if (version >= 2) w.U32(thread);
}

// An entry with `calls` calls of `ticks` each and an empty children list.
void PutEntry(ByteWriter& w, const std::string& method, Cardinal thread, Integer calls = 1,
              Int64 ticks = 5, Byte groupBy = 0, Byte version = 1, Byte callDataVersion = 2) {
  w.U8(version);
  PutCallData(w, method, thread, callDataVersion);
  w.I32(calls).I64(calls * ticks).I64(ticks).I64(ticks);
  w.U8(1).I32(0);  // children
  w.I64(0).U8(groupBy);
}

void PutEmptyOutput(ByteWriter& w, Int64 frequency = 1000) { w.U8(2).I64(frequency).U8(1).I32(0); }

TBytes MakeProfile(const std::function<void(ByteWriter&)>& firstBlock) {
  ByteWriter w;
  w.Utf8("VELTO profiler");
  firstBlock(w);
  PutEmptyOutput(w);
  PutEmptyOutput(w);
  w.Utf8("EOF");
  return w.Bytes();
}

class ProfileFile : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    fStore = SetMemoryStore();
    fPath = ::testing::TempDir() + "plavex_profile_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ap";
  }
  void TearDown() override {
    CFxProfilerOutputStatistic::DisposeOutputs(fOutputs);
    ::unlink(fPath.c_str());
    ServiceFixture::TearDown();
  }
  String Path() const { return Utf8ToString(fPath); }

  // Reads a profile from bytes into fOutputs; the error's message, or "".
  std::string Read(const TBytes& bytes) {
    TMemoryStream stream;
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), Integer(bytes.size()));
    stream.SetPosition(0);
    try {
      CFxProfilerOutputStatistic::ReadProfile(fHandler.get(), &stream, u"x.ap", fOutputs);
    } catch (const EReadError&) {
      return "read error";
    } catch (const Exception& e) {
      return StringToUtf8(e.Message());
    }
    return "";
  }
  TBytes Write() {
    TMemoryStream stream;
    CFxProfilerOutputStatistic::WriteProfile(&stream, fOutputs);
    return StreamBytes(stream);
  }
  IZtMethodsList& Block(int i) { return *IntfCast<IZtMethodsList>(fOutputs[size_t(i)]); }

  IPtr<TMemoryStore> fStore;
  std::string fPath;
  TZtProfileOutputs fOutputs;
};

TEST_F(ProfileFile, EmptyProfileIs67BytesAndRoundTrips) {
  CFxProfilerOutputStatistic::SaveToFile(fHandler.get(), Path());
  const TBytes bytes = ReadFileBytes(fPath);
  ByteWriter expected;
  expected.Utf8("VELTO profiler");
  for (int i = 0; i < 3; ++i) PutEmptyOutput(expected, fController->GetFrequency());
  expected.Utf8("EOF");
  ASSERT_EQ(bytes.size(), 67u);
  EXPECT_EQ(bytes, expected.Bytes());

  CFxProfilerOutputStatistic::LoadFromFile(fHandler.get(), Path(), fOutputs);
  EXPECT_EQ(Write(), bytes);
}

TEST_F(ProfileFile, CallsOfTwoThreadsInThreeGroupings) {
  fHandler->Start();
  auto work = [&] {
    // Area BO: C1.M calls C2.M twice, then C1.N runs alone.
    fController->EnterProc(u"BO", u"C1", u"M", nullptr, 100);
    fController->EnterProc(u"BO", u"C2", u"M", nullptr, 110);
    fController->ExitProc(u"BO", u"C2", u"M", nullptr, 120);
    fController->EnterProc(u"BO", u"C2", u"M", nullptr, 130);
    fController->ExitProc(u"BO", u"C2", u"M", nullptr, 160);
    fController->ExitProc(u"BO", u"C1", u"M", nullptr, 200);
    fController->EnterProc(u"BO", u"C1", u"N", nullptr, 300);
    fController->ExitProc(u"BO", u"C1", u"N", nullptr, 301);
  };
  std::thread other(work);
  other.join();
  work();
  fHandler->Stop();
  CFxProfilerOutputStatistic::SaveToFile(fHandler.get(), Path());
  const TBytes bytes = ReadFileBytes(fPath);
  ASSERT_EQ(Read(bytes), "");

  // One set of entries per thread in every block.
  EXPECT_EQ(Block(0).GetCount(), 6);  // C1.M, C2.M, C1.N
  EXPECT_EQ(Block(1).GetCount(), 4);  // BO.M, BO.N
  EXPECT_EQ(Block(2).GetCount(), 2);  // BO
  EXPECT_EQ(Block(0).GetKeyCount(), 3);
  for (int b = 0; b < 3; ++b) {
    Block(b).SetSelectedKey(1);  // one thread
    EXPECT_EQ(Block(b).GetCount(), 3 - b) << b;
  }

  auto find = [](IZtMethodsList& list, const char16_t* cls, const char16_t* method) {
    for (Integer i = 0; i < list.GetCount(); ++i) {
      IPtr<IZtMethodStatistics> e = list.GetItem(i);
      if (e->GetHashedData()->GetClass() == cls && e->GetHashedData()->GetMethod() == method)
        return e;
    }
    return IPtr<IZtMethodStatistics>();
  };
  IPtr<IZtMethodStatistics> c1m = find(Block(0), u"C1", u"M");
  ASSERT_TRUE(c1m);
  EXPECT_EQ(c1m->GetSpendTime(), 100);
  EXPECT_EQ(c1m->GetSpendTimeWithoutChildren(), 60);
  ASSERT_EQ(c1m->GetChildrenCalls()->GetCount(), 1);
  EXPECT_EQ(c1m->GetChildrenCalls()->GetItem(0)->GetNumberOfCalls(), 2);

  // Block 2: every class's M of the thread in one entry (named after the
  // first class met), its child M as well.
  IPtr<IZtMethodStatistics> m = find(Block(1), u"C1", u"M");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetNumberOfCalls(), 3);
  EXPECT_EQ(m->GetSpendTime(), 140);
  EXPECT_EQ(m->GetMinCall(), 10);
  EXPECT_EQ(m->GetMaxCall(), 100);
  EXPECT_EQ(m->GetGroupBy(), ogbAreaMethod);
  ASSERT_EQ(m->GetChildrenCalls()->GetCount(), 1);
  EXPECT_EQ(m->GetSpendTimeWithoutChildren(), 100);

  // Block 3: the single BO entry of the thread.
  IPtr<IZtMethodStatistics> bo = Block(2).GetItem(0);
  EXPECT_EQ(bo->GetNumberOfCalls(), 4);
  EXPECT_EQ(bo->GetSpendTime(), 141);
  EXPECT_EQ(bo->GetGroupBy(), ogbArea);

  // What was read writes back to the same bytes.
  EXPECT_EQ(Write(), bytes);

  // The replay emptied the store: the next file has empty blocks.
  CFxProfilerOutputStatistic::SaveToFile(fHandler.get(), Path());
  EXPECT_EQ(ReadFileBytes(fPath).size(), 67u);
}

// A text with a lone surrogate half is held as the file holds it (U+FFFD):
// methods whose texts differ only there are one entry in the window and in
// the saved file, which reads back as it was shown.
TEST_F(ProfileFile, TextsWithLoneSurrogatesAreOneMethodAndTheSavedFileReadsBack) {
  fHandler->Start();
  const std::u16string methods[] = {u"M\xD800", u"M\xDC01", u"M\xFFFD", u"\xDBFFN"};
  Int64 counter = 100;
  for (const std::u16string& method : methods) {
    fController->EnterProc(u"BO", u"C\xD801", method, nullptr, counter);
    fController->ExitProc(u"BO", u"C\xD801", method, nullptr, counter + 10);
    counter += 100;
  }
  // A whole pair stays as it is.
  fController->EnterProc(u"BO", u"C", u"P\xD83D\xDE00", nullptr, counter);
  fController->ExitProc(u"BO", u"C", u"P\xD83D\xDE00", nullptr, counter + 10);
  fHandler->Stop();
  fOutputs[0] = CFxProfilerOutputStatistic::New(fHandler.get());
  IntfCast<IZtExportStatistics>(fHandler)->ExportStatistics(fOutputs[0].get(), ogbAreaClassMethod);
  for (size_t i : {1, 2}) {
    fOutputs[i] = CFxProfilerOutputStatistic::New(fHandler.get());
    IntfCast<IZtExportStatistics>(fOutputs[0])
        ->ExportStatistics(fOutputs[i].get(), i == 1 ? ogbAreaMethod : ogbArea);
  }
  auto calls = [&](int block) {
    std::map<std::u16string, Integer> found;
    for (Integer i = 0; i < Block(block).GetCount(); ++i) {
      IPtr<IZtMethodStatistics> e = Block(block).GetItem(i);
      found[e->GetHashedData()->GetClass() + u"." + e->GetHashedData()->GetMethod()] += e->GetNumberOfCalls();
    }
    return found;
  };
  const std::map<std::u16string, Integer> shown = {
      {u"C\xFFFD.M\xFFFD", 3}, {u"C\xFFFD.\xFFFDN", 1}, {u"C.P\xD83D\xDE00", 1}};
  EXPECT_EQ(calls(0), shown);
  EXPECT_EQ(Block(1).GetCount(), 3);
  const TBytes bytes = Write();
  ASSERT_EQ(Read(bytes), "");
  EXPECT_EQ(calls(0), shown);
  EXPECT_EQ(Block(1).GetCount(), 3);
  EXPECT_EQ(Block(2).GetCount(), 1);
  EXPECT_EQ(Write(), bytes);
}

// A profile from elsewhere may hold method names that are no UTF-8. Names
// that differ only in such bytes are methods of their own: each is listed
// with its bytes shown as \xHH (a backslash of the name's own that would
// read as one shown as \\), and the file saves back byte for byte.
TEST_F(ProfileFile, NamesDifferingOnlyInBytesThatAreNoUtf8StayApart) {
  struct Case {
    const char* what;
    std::vector<std::string> methods;
    std::vector<std::u16string> shown;
  };
  const Case cases[] = {
      {"stray bytes", {"M\xFF", "M\xFE"}, {u"BO.TC.M\\xFE", u"BO.TC.M\\xFF"}},
      {"surrogate halves in CESU-8",
       {"M\xED\xA0\x80", "M\xED\xB0\x80"},
       {u"BO.TC.M\\xED\\xA0\\x80", u"BO.TC.M\\xED\\xB0\\x80"}},
      {"cut sequences and a valid one",
       {"M\xC3", "M\xE2\x82", "M\xC3\xA9"},
       {u"BO.TC.M\\xC3", u"BO.TC.M\\xE2\\x82", u"BO.TC.M\u00E9"}},
      // A name holding the text \xFF reads apart from the byte 0xFF, and a
      // backslash before a byte from the byte alone; a backslash before
      // anything else stays as it is.
      {"a byte and its shown form as text",
       {"M\xFF", "M\\xFF", "M\\XFF", "\xFF", "\\xFF", "M\\\xFF", "M\\\\xFF", "C:\\Temp\\", "C:\\\\"},
       {u"BO.TC.C:\\Temp\\", u"BO.TC.C:\\\\\\", u"BO.TC.M\\\\XFF", u"BO.TC.M\\\\\\\\xFF",
        u"BO.TC.M\\\\\\xFF", u"BO.TC.M\\\\xFF", u"BO.TC.M\\xFF", u"BO.TC.\\\\xFF", u"BO.TC.\\xFF"}},
      // A character drawn as nothing or as a blank reads as its code, so
      // that names differing only in one read apart (C CR LF D, C LF D, C
      // CR D and CD; Save and Save with a zero-width space).
      {"controls",
       {"C\r\nD", "C\nD", "C\rD", "CD", "A\tB", std::string("N\0", 2), "E\x7F", "\\\t"},
       {u"BO.TC.A\\x09B", u"BO.TC.C\\x0AD", u"BO.TC.C\\x0D\\x0AD", u"BO.TC.C\\x0DD", u"BO.TC.CD",
        u"BO.TC.E\\x7F", u"BO.TC.N\\x00", u"BO.TC.\\\\\\x09"}},
      {"format characters and odd spaces",
       {"Save", "Save\xE2\x80\x8B", "Sa\xC2\xADve", "Load\xE2\x80\xAE" "evaS", "A\xC2\xA0" "B", "A B", "C\xC2\x85",
        "T\xF3\xA0\x80\x81", "\xEF\xBB\xBFX", "\\\xE2\x80\x8B"},
       {u"BO.TC.A B", u"BO.TC.A\\x{00A0}B", u"BO.TC.C\\x{0085}", u"BO.TC.Load\\x{202E}evaS",
        u"BO.TC.Sa\\x{00AD}ve", u"BO.TC.Save", u"BO.TC.Save\\x{200B}", u"BO.TC.T\\x{E0001}",
        u"BO.TC.\\\\\\x{200B}", u"BO.TC.\\x{FEFF}X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TBytes bytes = MakeProfile([&](ByteWriter& w) {
      w.U8(2).I64(1000).U8(1).I32(Integer(c.methods.size() + 1));
      for (const std::string& m : c.methods) PutEntry(w, m, 1, 2);
      PutEntry(w, "Ok", 1, 3);
    });
    ASSERT_EQ(Read(bytes), "");
    std::vector<std::u16string> shown;
    Integer calls = 0;
    for (Integer i = 0; i < Block(0).GetCount(); ++i) {
      IPtr<IZtMethodStatistics> e = Block(0).GetItem(i);
      if (e->GetHashedData()->GetMethod() == u"Ok") {
        EXPECT_EQ(e->GetNumberOfCalls(), 3);
        continue;
      }
      shown.push_back(e->GetDisplayMethod());
      calls += e->GetNumberOfCalls();
    }
    std::sort(shown.begin(), shown.end());
    std::vector<std::u16string> want = c.shown;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(shown, want);
    EXPECT_EQ(calls, Integer(2 * c.methods.size()));
    EXPECT_EQ(Write(), bytes);
  }
}

// The methods list's filter finds a name typed as the list shows it (a
// byte that is no UTF-8 shown \xFF, a backslash of the name's own before an x
// shown \\xFF, a control shown \x0D), anchored or not, and never a name whose
// shown text holds the typed text only from the middle of such a form; the
// expression reads the name as recorded.
TEST_F(ProfileFile, AFilterTypedAsShownFindsTheName) {
  const char* const methods[] = {"M\xFF",  "M\\xFF", "M\xC3\xBF", "Copy\\All", "N\\\\xFF", "P\\\xFF",
                                 "C\r\nD", "C\nD",    "C\rD",      "A\tB",      "Save",       "Save\xE2\x80\x8B", "Save\r\n",
                                 "Cost$", "Cost\\", "Cost\\\\", "Tag\xF3\xA0\x80\x81", "Tag\xF3\xA0\x80\x82", "Tag"};
  const TBytes bytes = MakeProfile([&](ByteWriter& w) {
    w.U8(2).I64(1000).U8(1).I32(Integer(std::size(methods)));
    for (const char* m : methods) PutEntry(w, m, 1, 2);
  });
  ASSERT_EQ(Read(bytes), "");
  const String byte = u"BO.TC.M\\xFF", text = u"BO.TC.M\\\\xFF", letter = u"BO.TC.M\u00FF";
  const struct {
    const char16_t* Pattern;
    std::vector<String> Kept;
  } cases[] = {
      {u"M\\xFF", {byte, letter}},                              // as shown, and the letter it reads as
      {u"m\\xff", {byte, letter}},                              // either case
      {u"\\xFF", {byte, letter, u"BO.TC.P\\\\\\xFF"}},            // the byte, not the text \xFF (M\\xFF)
      {u"M\\\\xFF", {text}},                                    // the text as shown and as an expression
      {u"N\\\\\\\\xFF", {u"BO.TC.N\\\\\\\\xFF"}},                // N\\xFF as shown
      {u"\\\\xFF", {text, u"BO.TC.N\\\\\\\\xFF"}},                // the text \xFF
      {u"^BO.TC.M\\\\xFF$", {text}},                            // the text's row anchored
      {u"^BO.TC.M\\xFF$", {byte, letter}},                      // the byte's row anchored
      {u"^BO.TC.M\\x{DCFF}$", {byte}},                          // the byte to the expression
      {u"Copy\\All", {u"BO.TC.Copy\\All"}},                     // \A is no text to the expression
      {u"C\\x0DD", {u"BO.TC.C\\x0DD"}},                         // CR alone, not CR LF
      {u"^BO.TC.C\\x0D\\x0AD$", {u"BO.TC.C\\x0D\\x0AD"}},
      {u"C\\nD", {u"BO.TC.C\\x0AD"}},                          // LF to the expression
      {u"CD", {}},
      {u"A\\tB", {u"BO.TC.A\\x09B"}},
      {u"^BO.TC.Save$", {u"BO.TC.Save"}},
      {u"Save\\x{200B}", {u"BO.TC.Save\\x{200B}"}},
      {u"Cost\\$", {u"BO.TC.Cost$"}},                          // the text Cost$, not Cost\ at the end
      {u"Cost\\\\$", {u"BO.TC.Cost\\"}},                      // the text Cost\ at the end
      {u"Cost\\\\\\$", {}},                                 // the text Cost\$
      {u"Tag\\x{E0001}", {u"BO.TC.Tag\\x{E0001}"}},             // above U+FFFF, as shown
      {u"\\x{e0002}$", {u"BO.TC.Tag\\x{E0002}"}},
      {u"Tag\\x{E0001}?$", {u"BO.TC.Tag\\x{E0001}", u"BO.TC.Tag"}},  // the pair is one character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.Pattern));
    std::vector<String> kept;
    for (Integer i : ZtProfilerFilterPositions(&Block(0), c.Pattern))
      kept.push_back(Block(0).GetItem(i)->GetDisplayMethod());
    std::sort(kept.begin(), kept.end());
    std::vector<String> want = c.Kept;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(kept, want);
  }
  EXPECT_EQ(ZtProfilerFilterPositions(&Block(0), u"^BO\\.TC\\.").size(), std::size(methods));
}

TEST_F(ProfileFile, OlderVersionsLoad) {
  // A call data of version 1 has no thread; an output of version 1 no
  // frequency (the prepared one stays).
  ByteWriter w;
  w.Utf8("VELTO profiler");
  w.U8(1).U8(1).I32(1);
  w.U8(1);
  PutCallData(w, "M", 0, 1);
  w.I32(1).I64(5).I64(5).I64(5).U8(1).I32(0).I64(0).U8(0);
  PutEmptyOutput(w, 77);
  PutEmptyOutput(w, 77);
  w.Utf8("EOF");
  ASSERT_EQ(Read(w.Bytes()), "");
  EXPECT_EQ(fOutputs[0]->GetPerformanceFrequency(), fController->GetFrequency());
  EXPECT_EQ(fOutputs[1]->GetPerformanceFrequency(), 77);
  ASSERT_EQ(Block(0).GetCount(), 1);
  EXPECT_EQ(Block(0).GetItem(0)->GetHashedData()->GetThreadID(), 0u);
  EXPECT_EQ(Block(0).GetItem(0)->GetHashedData()->GetMethod(), u"M");
}

// Profile files from outside that must be refused with the reader's errors,
// leaving no outputs behind.
TEST_F(ProfileFile, BadFilesAreRefused) {
  const std::string bad = "Dáta nie sú konzistentné.";
  struct Case {
    const char* what;
    TBytes bytes;
    std::string error;
  };
  auto deep = [](int levels) {
    return MakeProfile([&](ByteWriter& w) {
      w.U8(2).I64(1000);
      for (int i = 0; i < levels; ++i) {
        w.U8(1).I32(1).U8(1);
        PutCallData(w, "M", 1);
        w.I32(1).I64(1).I64(1).I64(1);
      }
      w.U8(1).I32(0);
      for (int i = 0; i < levels; ++i) w.I64(0).U8(0);
    });
  };
  TBytes good = MakeProfile([](ByteWriter& w) {
    w.U8(2).I64(1000).U8(1).I32(1);
    PutEntry(w, "M", 1);
  });
  const std::vector<Case> cases = {
      {"output version 0", MakeProfile([](ByteWriter& w) { w.U8(0).I64(1).U8(1).I32(0); }), bad},
      {"output version 3", MakeProfile([](ByteWriter& w) { w.U8(3).I64(1).U8(1).I32(0); }), bad},
      {"collection version 2", MakeProfile([](ByteWriter& w) { w.U8(2).I64(1).U8(2).I32(0); }),
       bad},
      {"first entry of version 3",
       MakeProfile([](ByteWriter& w) {
         w.U8(2).I64(1000).U8(1).I32(1);
         PutEntry(w, "M", 1, 1, 5, 0, 3);
       }),
       bad},
      {"call data of version 3",
       MakeProfile([](ByteWriter& w) {
         w.U8(2).I64(1000).U8(1).I32(1);
         PutEntry(w, "M", 1, 1, 5, 0, 1, 3);
       }),
       bad},
      {"grouping byte 3",
       MakeProfile([](ByteWriter& w) {
         w.U8(2).I64(1000).U8(1).I32(1);
         PutEntry(w, "M", 1, 1, 5, 3);
       }),
       bad},
      {"entry count larger than the bytes",
       MakeProfile([](ByteWriter& w) { w.U8(2).I64(1000).U8(1).I32(0x7FFFFFFF); }), "read error"},
      {"negative entry count",
       MakeProfile([](ByteWriter& w) { w.U8(2).I64(1000).U8(1).I32(-1); }), bad},
      {"text count larger than the bytes",
       MakeProfile([](ByteWriter& w) {
         w.U8(2).I64(1000).U8(1).I32(1).U8(1).U8(2).I32(0x7FFFFFF0);
       }),
       "read error"},
      {"nesting deeper than the limit", deep(40), bad},
      {"cut short", TBytes(good.begin(), good.end() - 10), "read error"},
      {"empty file", TBytes(), "read error"},
      {"another header",
       [] {
         ByteWriter w;
         w.Utf8("VELTO profilex");
         return w.Bytes();
       }(),
       "Zdá sa, že súbor x.ap neobsahuje profilovacie údaje."},
      {"duplicate entries",
       MakeProfile([](ByteWriter& w) {
         w.U8(2).I64(1000).U8(1).I32(2);
         PutEntry(w, "M", 1);
         PutEntry(w, "M", 1);
       }),
       "String list does not allow duplicates"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Read(c.bytes), c.error);
    for (auto& o : fOutputs) EXPECT_FALSE(o);
  }
  // The same nesting within the limit loads; the good file too.
  EXPECT_EQ(Read(deep(20)), "");
  EXPECT_EQ(Read(good), "");
  EXPECT_EQ(Write(), good);
}

TEST_F(ProfileFile, OutputRefusesCallsOfUnknownEntries) {
  IPtr<TZtProfilerOutputStatistics> raw = NewObject<TZtProfilerOutputStatistics>();
  IPtr<IZtProfilerMathodCallData> d = CallData(u"BO", u"T", u"M", 1);
  EXPECT_EQ(AssertText([&] { raw->AddMethod(d.get(), ogbAreaClassMethod); }),
            "ProfilerOutput not initialized");
  raw->Init(10);
  EXPECT_EQ(RaisedText<EProfiler>([&] {
              raw->AddCall(d.get(), ogbAreaClassMethod, nullptr, 1, nullptr, nullptr);
            }),
            "Profiling data consistency error.");
  IPtr<IZtMethodStatistics> e = raw->NewMethodStatistics(d.get(), ogbArea);
  EXPECT_EQ(RaisedText<EProfiler>([&] { raw->MergeStatistics(e.get(), ogbArea); }),
            "Profiling data consistency error.");
  raw->AddMethod(d.get(), ogbArea);
  raw->MergeStatistics(e.get(), ogbArea);
  EXPECT_EQ(raw->GetCount(), 1);
  raw->Dispose();
}

TEST_F(ProfileFile, SaveToAnUnwritablePlaceFails) {
  EXPECT_THROW(CFxProfilerOutputStatistic::SaveToFile(fHandler.get(), u"/nonexistent-dir/x.ap"),
               Exception);
}

}  // namespace
