/*
 * Feeds hand-written Enter and Exit events, with chosen threads and counter values, to a recording
 * output and compares the text lines it logs. An Enter opens a call on its thread's stack; an
 * Exit, or Finish at the end, closes it and logs its duration and parent. The counters are made
 * up, so the expected durations can be worked out by hand. The last test drives the stack
 * directly, without an output.
 */
#include "zt/profilere/uProfilerOutput.h"

#include <gtest/gtest.h>

#include "ProfilerTestSupport.h"

namespace {

using namespace zt;
using namespace proftest;

// One event of a hand-driven replay: Enter (true) or Exit of a method on a
// thread at a counter value.
struct Event {
  bool enter;
  const char16_t* method;
  Cardinal thread;
  Int64 counter;
};

// The log is read only after Finish, which writes the calls still open. Durations in it are plain
// counter differences: the 1000 given to Init does not scale them.
std::vector<std::string> Replay(const std::vector<Event>& events) {
  IPtr<TRecordingOutput> output = NewObject<TRecordingOutput>();
  output->Init(1000);
  // Holds one call data object per method and thread, made at the first event of the pair and used
  // again for later ones. The map keeps the references while the output is handed raw pointers.
  std::map<std::pair<std::u16string, Cardinal>, IPtr<IZtProfilerMathodCallData>> data;
  for (const Event& e : events) {
    auto& d = data[{e.method, e.thread}];
    if (!d) d = CallData(u"BO", u"T", e.method, e.thread);
    if (e.enter)
      output->EnterProc(d.get(), e.counter, nullptr);
    else
      output->ExitProc(d.get(), e.counter, nullptr, d->GetHash(ogbAreaClassMethod));
  }
  output->Finish();
  EXPECT_TRUE(output->Finished);
  return output->Log;
}

using Log = std::vector<std::string>;

TEST(ProfilerReplay, CallStacksPerThread) {
  struct Case {
    const char* what;
    std::vector<Event> events;
    Log expected;
  };
  // When there was an Exit, Finish ends the open calls at its counter. In the interleaved case
  // that is 40, so C lasts 40 - 30 = 10 and A 40 - 10 = 30, while D, entered at 50, would get -10
  // and is logged as 0.
  const std::vector<Case> cases = {
      {"nested calls",
       {{true, u"A", 1, 100}, {true, u"B", 1, 110}, {false, u"B", 1, 150}, {false, u"A", 1, 200}},
       {"enter A", "enter B", "call B 40 parent A", "call A 100 parent -"}},
      {"an Exit closes the innermost call, whatever its method; Finish closes the rest",
       {{true, u"A", 1, 100}, {true, u"B", 1, 110}, {false, u"A", 1, 150}},
       {"enter A", "enter B", "call B 40 parent A", "call A 50 parent -"}},
      {"an Exit without its Enter started at the first Enter of the replay",
       {{true, u"A", 1, 100}, {false, u"X", 2, 500}},
       {"enter A", "add X", "call X 400 parent -", "call A 400 parent -"}},
      {"an Exit before any Enter lasts nothing",
       {{false, u"X", 1, 500}},
       {"add X", "call X 0 parent -"}},
      {"no Exit at all: open calls end at the latest counter",
       {{true, u"A", 1, 100}, {true, u"B", 1, 130}},
       {"enter A", "enter B", "call B 0 parent A", "call A 30 parent -"}},
      {"interleaved threads keep separate stacks; Finish goes thread by thread",
       {{true, u"A", 1, 10}, {true, u"B", 2, 20}, {true, u"C", 1, 30}, {false, u"B", 2, 40},
        {true, u"D", 2, 50}},
       {"enter A", "enter B", "enter C", "call B 20 parent -", "enter D", "call C 10 parent A",
        "call A 30 parent -", "call D 0 parent -"}},
      {"a counter running backwards gives 0, never a negative time",
       {{true, u"A", 1, 100}, {false, u"A", 1, 90}},
       {"enter A", "call A 0 parent -"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Replay(c.events), c.expected);
  }
}

TEST(ProfilerReplay, MethodDataTravelWithTheCall) {
  IPtr<TRecordingOutput> output = NewObject<TRecordingOutput>();
  IPtr<IZtProfilerMathodCallData> a = CallData(u"BO", u"T", u"A", 1);
  IPtr<TZtProfilerDataStore::TZtMethodData> in = NewObject<TZtProfilerDataStore::TZtMethodData>();
  in->Add(u"i", u"1");
  IPtr<TZtProfilerDataStore::TZtMethodData> out = NewObject<TZtProfilerDataStore::TZtMethodData>();
  out->Add(u"o", u"2");
  output->EnterProc(a.get(), 1, in.get());
  output->ExitProc(a.get(), 3, out.get(), 0);
  output->EnterProc(a.get(), 4, in.get());
  output->Finish();  // closed by Finish: no method data
  EXPECT_EQ(output->Log, (Log{"enter A", "call A 2 parent - in:i=1\r\n out:o=2\r\n", "enter A",
                              "call A 0 parent -"}));
  // The replay runs from the first Enter, 1, to the last Exit, 3; the Enter at 4 does not move its
  // end. The second call would thus last 3 - 4, which is logged as 0.
  EXPECT_EQ(output->StartPerfCntr(), 1);
  EXPECT_EQ(output->StopPerfCntr(), 3);
}

TEST(ProfilerReplay, MisuseIsRefused) {
  IPtr<TRecordingOutput> output = NewObject<TRecordingOutput>();
  // These checks ask only that an assertion is raised, not for its wording.
  EXPECT_NE(AssertText([&] { output->Init(0); }), "<none>");
  EXPECT_NE(AssertText([&] { output->EnterProc(nullptr, 1, nullptr); }), "<none>");
  EXPECT_NE(AssertText([&] { output->ExitProc(nullptr, 1, nullptr, 0); }), "<none>");
  output->SetPerformanceFrequency(-5);  // the file reader's setter takes anything
  EXPECT_EQ(output->GetPerformanceFrequency(), -5);
  // After Dispose the stacks are gone: Finish does nothing.
  output->Dispose();
  output->Finish();
  EXPECT_TRUE(output->Log.empty());
}

TEST(ProfilerReplay, PopAnyWalksThreadsInOrderOfFirstAppearance) {
  IPtr<IZtStack> stack = NewObject<TZtStack>();
  IPtr<IZtProfilerMathodCallData> a = CallData(u"BO", u"T", u"A", 9);
  IPtr<IZtProfilerMathodCallData> b = CallData(u"BO", u"T", u"B", 3);
  stack->Push(9, a.get(), 1, nullptr);
  stack->Push(3, b.get(), 2, nullptr);
  stack->Push(9, b.get(), 3, nullptr);
  IPtr<IZtStackRecord> parent;
  std::vector<Int64> order;
  while (IPtr<IZtStackRecord> r = stack->PopAny(parent)) order.push_back(r->GetPerfCntr());
  // Thread 9 was pushed first, so it is emptied first, newest call on top: 3, then 1. Thread 3
  // follows with 2, although its number is lower.
  EXPECT_EQ(order, (std::vector<Int64>{3, 1, 2}));
  EXPECT_FALSE(stack->Pop(9, parent));
  EXPECT_FALSE(parent);
}

}  // namespace
