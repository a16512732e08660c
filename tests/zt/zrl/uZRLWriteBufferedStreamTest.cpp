#include "zt/zrl/uZRLWriteBufferedStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

// A target that records every Write it gets, can refuse them, and counts its
// own destruction.
class TTarget : public TMemoryStream {
 public:
  explicit TTarget(int* destroyed = nullptr) : fDestroyed(destroyed) {}
  ~TTarget() override {
    if (fDestroyed) ++*fDestroyed;
  }
  Integer Write(const void* buffer, Integer count) override {
    Calls.push_back(count);
    return Refuse ? 0 : TMemoryStream::Write(buffer, count);
  }
  std::string Text() const {
    return std::string(static_cast<const char*>(Memory()), size_t(fSize));
  }

  std::vector<Integer> Calls;
  bool Refuse = false;

 private:
  int* fDestroyed;
};

// Where the buffered bytes reach the target: the sizes of the target's
// writes after the writes of a row, and after a Flush.
TEST(ZRLWriteBufferedStream, FlushPoints) {
  struct Case {
    const char* Name;
    Integer BufferSize;
    std::vector<std::string> Writes;
    std::vector<Integer> AfterWrites;
    std::vector<Integer> AfterFlush;
  };
  const Case cases[] = {
      {"fills: 4 passed, 2 kept", 4, {"abc", "def"}, {4}, {4, 2}},
      {"exactly full passes at once", 4, {"abcd"}, {4}, {4}},
      {"larger than the buffer: flush, then straight", 4, {"ab", "cdefghijkl"}, {2, 10}, {2, 10}},
      {"larger with nothing buffered", 4, {"abcdefghi"}, {9}, {9}},
      {"many small", 4, {"a", "b", "c", "d", "e"}, {4}, {4, 1}},
      {"spans several buffers", 3, {"ab", "cde", "f", "gh"}, {3, 3}, {3, 3, 2}},
      {"empty writes", 4, {"", "a", ""}, {}, {1}},
      {"buffer of 0: every write straight", 0, {"a", "bc"}, {1, 2}, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* target = new TTarget;
    TZRLWriteBufferedStream s(c.BufferSize, target);
    std::string all;
    for (const auto& w : c.Writes) {
      EXPECT_EQ(s.Write(w.data(), Integer(w.size())), Integer(w.size()));
      all += w;
    }
    EXPECT_EQ(target->Calls, c.AfterWrites);
    s.Flush();
    EXPECT_EQ(target->Calls, c.AfterFlush);
    EXPECT_EQ(target->Text(), all);  // in write order
  }
}

TEST(ZRLWriteBufferedStream, ConstructorsAndDefaults) {
  TZRLWriteBufferedStream bare;
  EXPECT_EQ(bare.BufferSize(), 4096);
  EXPECT_EQ(bare.Stream(), nullptr);
  EXPECT_TRUE(bare.IAmStreamOwner());

  TZRLWriteBufferedStream withTarget(new TTarget);
  EXPECT_EQ(withTarget.BufferSize(), 10240);
  EXPECT_NE(withTarget.Stream(), nullptr);

  EXPECT_THROW(TZRLWriteBufferedStream(-1, nullptr), EArgumentOutOfRangeException);
}

// Reading, seeking and resizing are refused, and so are position and size.
TEST(ZRLWriteBufferedStream, UnsupportedOperationsRaise) {
  TZRLWriteBufferedStream s(4, new TTarget);
  char buf[4];
  struct Case {
    const char* Name;
    std::function<void()> Call;
    std::function<bool(const ZtWriteBufferedStreamError&)> IsRightClass;
  };
  const Case cases[] = {
      {"Read", [&] { s.Read(buf, 1); },
       [](const auto& e) { return dynamic_cast<const ZtWriteBufferedStreamReadError*>(&e); }},
      {"Seek", [&] { s.Seek(0, soBeginning); },
       [](const auto& e) { return dynamic_cast<const ZtWriteBufferedStreamSeekError*>(&e); }},
      {"Position", [&] { s.Position(); },
       [](const auto& e) { return dynamic_cast<const ZtWriteBufferedStreamSeekError*>(&e); }},
      {"Size", [&] { s.Size(); },
       [](const auto& e) { return dynamic_cast<const ZtWriteBufferedStreamSeekError*>(&e); }},
      {"SetSize", [&] { s.SetSize(0); },
       [](const auto& e) { return dynamic_cast<const ZtWriteBufferedStreamSetSizeError*>(&e); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      c.Call();
      ADD_FAILURE() << "no exception";
    } catch (const ZtWriteBufferedStreamError& e) {
      EXPECT_TRUE(c.IsRightClass(e)) << StringToUtf8(e.ClassName());
      EXPECT_EQ(e.Message(), u"Function not supported");
    }
  }
}

TEST(ZRLWriteBufferedStream, WithoutTargetBytesAreDropped) {
  auto* s = new TZRLWriteBufferedStream;
  EXPECT_EQ(s->Write("abc", 3), 3);
  const std::string big(5000, 'x');
  EXPECT_EQ(s->Write(big.data(), 5000), 5000);  // larger than the buffer
  EXPECT_EQ(s->Write("abc", -1), 0);
  s->Flush();
  s->Clear();
  delete s;  // drops what is buffered, without error
}

TEST(ZRLWriteBufferedStream, StreamBufferSizeAndClearFlushFirst) {
  int destroyed = 0;
  auto* first = new TTarget(&destroyed);
  TZRLWriteBufferedStream s(8, first);

  s.WriteBuffer("ab", 2);
  EXPECT_EQ(s.Stream(), first);  // reading Stream flushes
  EXPECT_EQ(first->Text(), "ab");

  s.WriteBuffer("cd", 2);
  s.SetBufferSize(16);
  EXPECT_EQ(first->Text(), "abcd");
  EXPECT_EQ(s.BufferSize(), 16);
  EXPECT_THROW(s.SetBufferSize(-4), EArgumentOutOfRangeException);
  EXPECT_EQ(s.BufferSize(), 16);  // a rejected size leaves the old one

  s.WriteBuffer("ef", 2);
  s.Clear();  // flush, then the target is emptied
  EXPECT_EQ(first->Calls.back(), 2);
  EXPECT_EQ(first->Size(), 0);

  s.WriteBuffer("gh", 2);
  s.SetStream(first);  // the same target again: flushed, not deleted
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(first->Text(), "gh");

  auto* second = new TTarget(&destroyed);
  s.WriteBuffer("ij", 2);
  s.SetStream(second);  // owned: the old one is flushed to, then deleted
  EXPECT_EQ(destroyed, 1);
  s.WriteBuffer("kl", 2);
  EXPECT_EQ(second->Text(), "");
  s.SetIAmStreamOwner(false);
  TTarget third(&destroyed);
  s.SetStream(&third);  // not owned any more: kept alive
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(second->Text(), "kl");
  delete second;
  EXPECT_EQ(destroyed, 2);
}

TEST(ZRLWriteBufferedStream, DestructionFlushesAndFreesAnOwnedTarget) {
  int destroyed = 0;
  TTarget kept(&destroyed);
  {
    TZRLWriteBufferedStream s(8, &kept);
    s.SetIAmStreamOwner(false);
    s.WriteBuffer("abc", 3);
  }
  EXPECT_EQ(kept.Text(), "abc");
  EXPECT_EQ(destroyed, 0);

  {
    TZRLWriteBufferedStream s(8, new TTarget(&destroyed));
    s.WriteBuffer("abc", 3);
  }
  EXPECT_EQ(destroyed, 1);
}

// A target that refuses: the error reaches the writer, the buffered bytes are
// not written twice, and destruction swallows the error.
TEST(ZRLWriteBufferedStream, TargetWriteErrors) {
  int destroyed = 0;
  auto* target = new TTarget(&destroyed);
  target->Refuse = true;
  {
    TZRLWriteBufferedStream s(4, target);
    s.WriteBuffer("ab", 2);
    EXPECT_THROW(s.Write("cdef", 4), EWriteError);  // the buffer filled, flushing failed
    EXPECT_EQ(target->Calls, std::vector<Integer>{4});
    s.Flush();  // nothing left to retry
    EXPECT_EQ(target->Calls.size(), 1u);
    EXPECT_EQ(s.Write("0123456789", 10), 0);  // straight through: the target's result
    s.WriteBuffer("x", 1);  // pending when destroyed
  }
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
