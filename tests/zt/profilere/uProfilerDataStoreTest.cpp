#include "zt/profilere/uProfilerDataStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ProfilerTestSupport.h"
#include "platform/rtl/RtlConsts.h"
#include "zt/zrl/iJclCrc32.h"

namespace {

using namespace zt;
using namespace proftest;

// The UTF-16LE bytes' CRC of a key text.
Cardinal Crc(const std::u16string& key) { return TZtProfilerMathodCallData::KeyHash(key); }

TEST(ProfilerMethodId, CrcOfKeysAndGroupings) {
  // The CRC itself: the empty buffer and the nine digits.
  EXPECT_EQ(ZtCrc32Buffer(nullptr, 0, 0), 0xC704DD7Bu);
  EXPECT_EQ(ZtCrc32Buffer("123456789", 9, 0), 0x373C5870u);
  // Thread 1234, area BO, class TFoo, method Load: the key 1234BOTFooLoad.
  EXPECT_EQ(Crc(u"1234BOTFooLoad"), 0x581A2FD9u);

  IPtr<TMemoryStore> store = NewMemoryStore();
  EXPECT_EQ(store->GetMethodID(u"BO", u"TFoo", u"Load", 1234), 0x581A2FD9u);

  IPtr<IZtProfilerMathodCallData> d = CallData(u"BO", u"TFoo", u"Load", 1234);
  EXPECT_EQ(d->GetHash(ogbAreaClassMethod), 0x581A2FD9u);
  EXPECT_EQ(d->GetHash(ogbAreaMethod), Crc(u"1234BOLoad"));
  EXPECT_EQ(d->GetHash(ogbArea), Crc(u"1234BO"));
  EXPECT_EQ(AssertText([&] { d->GetHash(TZtOutputGroupBy(3)); }), "3");
}

TEST(ProfilerRecordStore, RecordLayoutAndMethodTable) {
  IPtr<TMemoryStore> store = NewMemoryStore();
  store->Open();
  const Cardinal id = store->GetMethodID(u"BO", u"TFoo", u"Load", 7);
  EXPECT_EQ(store->GetMethodID(u"BO", u"TFoo", u"Load", 7), id);
  store->EnterProc(id, 7, 0x0102030405060708, nullptr);
  store->ExitProc(id, 7, -2, nullptr);

  ByteWriter expected;
  expected.U8(2).U32(id).I64(0x0102030405060708).U8(4);
  expected.U8(3).U32(id).I64(-2).U8(4);
  EXPECT_EQ(store->Bytes(), expected.Bytes());  // 28 bytes, the thread is not written
  auto table = IntfCast<TZtProfilerDataStore::IZtHashListInternals>(store->MethodsList());
  EXPECT_EQ(table->GetCount(), 1);

  // The same method on another thread: a second call data, another id.
  const Cardinal other = store->GetMethodID(u"BO", u"TFoo", u"Load", 8);
  EXPECT_NE(other, id);
  EXPECT_EQ(table->GetCount(), 2);
  EXPECT_EQ(table->GetItem(1)->GetThreadID(), 8u);
  EXPECT_EQ(store->MethodsList()->GetMethod(other).get(), table->GetItem(1).get());
  EXPECT_EQ(RaisedText<EProfiler>([&] { store->MethodsList()->GetMethod(id ^ 1); }),
            "Cannot find method!");
}

TEST(ProfilerRecordStore, MethodDataBlockLayout) {
  IPtr<TMemoryStore> store = NewMemoryStore();
  store->Open();
  const Cardinal id = store->GetMethodID(u"SCR", u"C", u"M", 1);
  IPtr<TZtProfilerDataStore::TZtMethodData> md = NewObject<TZtProfilerDataStore::TZtMethodData>();
  md->Add(u"Id", u"42");
  md->Add(u"e", u"");
  store->EnterProc(id, 1, 10, md.get());

  ByteWriter expected;
  expected.U8(2).U32(id).I64(10).U8(5);
  expected.U8(1).I32(2).Wide(u"Id").Wide(u"42").Wide(u"e").I32(0);
  EXPECT_EQ(store->Bytes(), expected.Bytes());
}

TEST(ProfilerRecordStore, MethodDataSplitsAtTheFirstEqualsSign) {
  IPtr<TZtProfilerDataStore::TZtMethodData> md = NewObject<TZtProfilerDataStore::TZtMethodData>();
  md->Add(u"a=b", u"c=d");
  EXPECT_EQ(md->GetName(0), u"a");
  EXPECT_EQ(md->GetValue(0), u"b=c=d");
  EXPECT_EQ(md->GetText(), u"a=b=c=d\r\n");
  EXPECT_THROW(md->GetName(1), EListError);
}

// A replay target that writes down the method, counter and method data of
// every event it gets.
class TEventLog : public TZtCustomProfilerOutput {
 public:
  std::vector<std::string> Events;
  void EnterProc(IZtProfilerMathodCallData* d, Int64 counter, IZtMethodData* md) override {
    Add("enter", d, counter, md);
  }
  void ExitProc(IZtProfilerMathodCallData* d, Int64 counter, IZtMethodData* md,
                Cardinal) override {
    Add("exit", d, counter, md);
  }
  void Finish() override { Events.push_back("finish"); }

 private:
  void Add(const char* what, IZtProfilerMathodCallData* d, Int64 counter, IZtMethodData* md) {
    std::string line = std::string(what) + " " + StringToUtf8(d->GetClass()) + "." +
                       StringToUtf8(d->GetMethod()) + "@" + std::to_string(d->GetThreadID()) + " " +
                       std::to_string(counter);
    if (md) line += " [" + StringToUtf8(md->GetText()) + "]";
    Events.push_back(line);
  }
};

TEST(ProfilerRecordStore, ReplayDeliversEventsInOrderAndEmptiesTheStore) {
  IPtr<TMemoryStore> store = NewMemoryStore();
  IPtr<TEventLog> log = NewObject<TEventLog>();
  // An empty store: only Finish.
  store->Open();
  store->ExportStatistics(log.get(), ogbArea);
  EXPECT_EQ(log->Events, std::vector<std::string>{"finish"});
  EXPECT_TRUE(store->Bytes().empty());

  log->Events.clear();
  const Cardinal a = store->GetMethodID(u"BO", u"T", u"A", 1);
  const Cardinal b = store->GetMethodID(u"BO", u"T", u"B", 2);
  IPtr<TZtProfilerDataStore::TZtMethodData> md = NewObject<TZtProfilerDataStore::TZtMethodData>();
  md->Add(u"x", u"1");
  store->EnterProc(a, 1, 100, md.get());
  store->EnterProc(b, 2, 105, nullptr);
  store->ExitProc(b, 2, 150, nullptr);
  store->ExitProc(a, 1, 200, md.get());
  store->ExportStatistics(log.get(), ogbAreaClassMethod);
  EXPECT_EQ(log->Events, (std::vector<std::string>{"enter T.A@1 100 [x=1\r\n]", "enter T.B@2 105",
                                                   "exit T.B@2 150", "exit T.A@1 200 [x=1\r\n]",
                                                   "finish"}));
  EXPECT_TRUE(store->Bytes().empty());
  EXPECT_EQ(IntfCast<TZtProfilerDataStore::IZtHashListInternals>(store->MethodsList())->GetCount(),
            0);
  // Later events get the same ids again.
  EXPECT_EQ(store->GetMethodID(u"BO", u"T", u"A", 1), a);
}

// Hand-made record streams that a replay must refuse; each leaves the store
// empty and gives the output no Finish.
TEST(ProfilerRecordStore, BadRecordStreamsAreRefused) {
  struct Case {
    const char* what;
    std::function<void(ByteWriter&, Cardinal id)> bytes;
    std::string error;  // message; empty: EReadError
  };
  const std::vector<Case> cases = {
      {"method-data tag 6",
       [](ByteWriter& w, Cardinal id) { w.U8(2).U32(id).I64(1).U8(6); },
       "Dáta nie sú konzistentné."},
      {"unknown transmit tag",
       [](ByteWriter& w, Cardinal id) { w.U8(2).U32(id).I64(1).U8(4).U8(9); },
       "Profiler stream: Unexpected TransmitTag 9 Position: 15 Data size: 16"},
      {"unknown method id",
       [](ByteWriter& w, Cardinal id) { w.U8(3).U32(id + 1).I64(1).U8(4); },
       "Cannot find method!"},
      {"method data of version 0",
       [](ByteWriter& w, Cardinal id) { w.U8(2).U32(id).I64(1).U8(5).U8(0).I32(0); },
       "Dáta nie sú konzistentné."},
      {"method data of version 2",
       [](ByteWriter& w, Cardinal id) { w.U8(2).U32(id).I64(1).U8(5).U8(2).I32(0); },
       "Dáta nie sú konzistentné."},
      {"negative pair count",
       [](ByteWriter& w, Cardinal id) { w.U8(2).U32(id).I64(1).U8(5).U8(1).I32(-1); },
       "Dáta nie sú konzistentné."},
      {"record cut short", [](ByteWriter& w, Cardinal id) { w.U8(2).U32(id).U8(1); }, ""},
      {"pair count larger than the bytes",
       [](ByteWriter& w, Cardinal id) { w.U8(2).U32(id).I64(1).U8(5).U8(1).I32(0x7FFFFFFF); }, ""},
      {"text count larger than the bytes",
       [](ByteWriter& w, Cardinal id) {
         w.U8(2).U32(id).I64(1).U8(5).U8(1).I32(1).I32(0x7FFFFFF0).I32(0);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IPtr<TMemoryStore> store = NewMemoryStore();
    const Cardinal id = store->GetMethodID(u"BO", u"T", u"A", 1);
    ByteWriter w;
    c.bytes(w, id);
    store->Preload(w.Bytes());
    store->Open();
    IPtr<TEventLog> log = NewObject<TEventLog>();
    std::string message = "<none>";
    bool readError = false;
    try {
      store->ExportStatistics(log.get(), ogbAreaClassMethod);
    } catch (const EReadError&) {
      readError = true;
    } catch (const EProfiler& e) {
      message = StringToUtf8(e.Message());
    }
    if (c.error.empty())
      EXPECT_TRUE(readError);
    else
      EXPECT_EQ(message, c.error);
    EXPECT_TRUE(log->Events.empty() || log->Events.back() != "finish");
    EXPECT_TRUE(store->Bytes().empty());
    EXPECT_EQ(IntfCast<TZtProfilerDataStore::IZtHashListInternals>(store->MethodsList())->GetCount(),
              0);
  }
}

// Two different methods whose keys have the same CRC (found by search):
// the first key seen owns the id, and the records of both are attributed to
// it, so the replay goes through.
TEST(ProfilerRecordStore, CollidingKeysShareTheFirstKeysIdentity) {
  ASSERT_EQ(Crc(u"1BOTCtCdOka"), Crc(u"1BOTCHtoKdM"));
  IPtr<TMemoryStore> store = NewMemoryStore();
  store->Open();
  const Cardinal first = store->GetMethodID(u"BO", u"TC", u"tCdOka", 1);
  const Cardinal second = store->GetMethodID(u"BO", u"TC", u"HtoKdM", 1);
  EXPECT_EQ(first, second);
  store->EnterProc(first, 1, 10, nullptr);
  store->EnterProc(second, 1, 20, nullptr);
  store->ExitProc(second, 1, 30, nullptr);
  store->ExitProc(first, 1, 40, nullptr);
  IPtr<TEventLog> log = NewObject<TEventLog>();
  store->ExportStatistics(log.get(), ogbAreaClassMethod);
  EXPECT_EQ(log->Events,
            (std::vector<std::string>{"enter TC.tCdOka@1 10", "enter TC.tCdOka@1 20",
                                      "exit TC.tCdOka@1 30", "exit TC.tCdOka@1 40", "finish"}));
}

TEST(ProfilerRecordStore, EventsBeforeOpenAndAfterDisposeAreDropped) {
  IPtr<TMemoryStore> store = NewMemoryStore();
  const Cardinal id = store->GetMethodID(u"BO", u"T", u"A", 1);
  store->EnterProc(id, 1, 1, nullptr);  // no stream yet
  store->Open();
  EXPECT_TRUE(store->Bytes().empty());
  store->EnterProc(id, 1, 2, nullptr);
  EXPECT_EQ(store->Bytes().size(), 14u);
  store->Dispose();
  store->ExitProc(id, 1, 3, nullptr);
  store->Open();  // no new stream after Dispose
  store->ExitProc(id, 1, 4, nullptr);
  IPtr<TEventLog> log = NewObject<TEventLog>();
  store->ExportStatistics(log.get(), ogbArea);
  EXPECT_EQ(log->Events, std::vector<std::string>{"finish"});
  store->Dispose();  // twice is harmless
}

TEST(ProfilerRecordStore, TemporaryFileIsPrivateAndDeletedOnDispose) {
  IPtr<TZtProfilerDataStore> store = NewObject<TZtProfilerDataStore>();
  store->Init();
  store->Open();
  const String name = store->TempFileName();
  ASSERT_FALSE(name.empty());
  const std::string path = StringToUtf8(name);
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, ::geteuid());

  const Cardinal id = store->GetMethodID(u"BO", u"T", u"A", 1);
  for (int i = 0; i < 2000; ++i) {  // more than the write buffer holds
    store->EnterProc(id, 1, 2 * i, nullptr);
    store->ExitProc(id, 1, 2 * i + 1, nullptr);
  }
  IPtr<TEventLog> log = NewObject<TEventLog>();
  store->ExportStatistics(log.get(), ogbArea);
  EXPECT_EQ(log->Events.size(), 4001u);
  EXPECT_EQ(log->Events[3999], "exit T.A@1 3999");
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);  // emptied by the replay

  // Recording goes on after a replay, into the same file.
  store->EnterProc(store->GetMethodID(u"BO", u"T", u"A", 1), 1, 5, nullptr);
  log->Events.clear();
  store->ExportStatistics(log.get(), ogbArea);
  EXPECT_EQ(log->Events, (std::vector<std::string>{"enter T.A@1 5", "finish"}));

  store->Dispose();
  EXPECT_NE(::access(path.c_str(), F_OK), 0);
  EXPECT_TRUE(store->TempFileName().empty());
}

}  // namespace
