/*
 * Exercises the profiler's record store and the method ids it is built on. A call data turns area,
 * class, method and thread into an id for each grouping, and the store uses the id of the full
 * grouping to name the method in its records. Enter and exit events are appended as small binary
 * records, which ExportStatistics later decodes, turns back into call data and hands to an output
 * in recorded order, ending with Finish. A replay consumes its input: records and method table are
 * both empty afterwards, even when it fails, so ids must then be asked for anew. Events count only
 * between Open and Dispose.
 */
#include "zt/profilere/uProfilerDataStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ProfilerTestSupport.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"

namespace {

using namespace zt;
using namespace proftest;

// Keys whose texts read alike when joined, or whose joined texts share a
// CRC, each keep ids of their own at every grouping; equal keys share them.
TEST(ProfilerMethodId, EveryKeyHasIdsOfItsOwn) {
  struct Key {
    const char16_t* area;
    const char16_t* cls;
    const char16_t* method;
    Cardinal thread;
  };
  struct Pair {
    Key a, b;
    // Whether the two ids must be equal under ogbArea and under ogbAreaMethod. The thread belongs
    // to every grouping, so keys that differ in the thread alone share nothing, while keys that
    // differ in the class alone share both.
    bool sameArea, sameAreaMethod;
  };
  // The first four pairs move characters across one field border. With the thread in front, 1 and
  // "2X" read 12X, just as 12 and "X" do; "AB" and "C" read ABC, just as "A" and "BC" do. An id
  // made from the joined text alone would mix them up.
  const Pair pairs[] = {
      {{u"AB", u"C", u"m", 1}, {u"A", u"BC", u"m", 1}, false, false},    // area | class
      {{u"A", u"BC", u"D", 1}, {u"A", u"B", u"CD", 1}, true, false},     // class | method
      {{u"2X", u"C", u"m", 1}, {u"X", u"C", u"m", 12}, false, false},    // thread | area
      {{u"AB", u"", u"m", 1}, {u"A", u"", u"Bm", 1}, false, false},      // area | method
      {{u"BO", u"TC", u"tCdOka", 1}, {u"BO", u"TC", u"HtoKdM", 1}, true, false},  // one CRC
      {{u"BO", u"T1", u"m", 1}, {u"BO", u"T2", u"m", 1}, true, true},    // class only
      {{u"BO", u"T", u"m", 1}, {u"BO", u"T", u"m", 2}, false, false},    // thread only
  };
  for (const Pair& p : pairs) {
    IPtr<IZtProfilerMathodCallData> a = CallData(p.a.area, p.a.cls, p.a.method, p.a.thread);
    IPtr<IZtProfilerMathodCallData> b = CallData(p.b.area, p.b.cls, p.b.method, p.b.thread);
    const std::string what = StringToUtf8(String(p.a.method) + u" / " + p.b.method);
    EXPECT_NE(a->GetHash(ogbAreaClassMethod), b->GetHash(ogbAreaClassMethod)) << what;
    // Compares two truth values, so an id that is wrongly shared fails just as one that is wrongly
    // split does.
    EXPECT_EQ(a->GetHash(ogbAreaMethod) == b->GetHash(ogbAreaMethod), p.sameAreaMethod) << what;
    EXPECT_EQ(a->GetHash(ogbArea) == b->GetHash(ogbArea), p.sameArea) << what;
    for (TZtOutputGroupBy g : {ogbAreaClassMethod, ogbAreaMethod, ogbArea}) EXPECT_NE(a->GetHash(g), 0u);

    // Both call data are still held here, so the store's own call data for the same keys get the
    // very same ids. That is what lets idA be compared with the hash of a below.
    IPtr<TMemoryStore> store = NewMemoryStore();
    const Cardinal idA = store->GetMethodID(p.a.area, p.a.cls, p.a.method, p.a.thread);
    const Cardinal idB = store->GetMethodID(p.b.area, p.b.cls, p.b.method, p.b.thread);
    EXPECT_NE(idA, idB) << what;
    EXPECT_EQ(idA, a->GetHash(ogbAreaClassMethod)) << what;
    // Looking up by id must lead back to the right texts, which matters most for the pair whose
    // joined texts share a CRC.
    EXPECT_EQ(store->MethodsList()->GetMethod(idB)->GetMethod(), String(p.b.method)) << what;
  }
  // Equal texts on equal threads share every id.
  IPtr<IZtProfilerMathodCallData> d = CallData(u"BO", u"TFoo", u"Load", 1234);
  IPtr<IZtProfilerMathodCallData> e = CallData(u"BO", u"TFoo", u"Load", 1234);
  for (TZtOutputGroupBy g : {ogbAreaClassMethod, ogbAreaMethod, ogbArea}) EXPECT_EQ(d->GetHash(g), e->GetHash(g));
  // 3 lies one past the last grouping; the assertion's text is the bad value itself.
  EXPECT_EQ(AssertText([&] { d->GetHash(TZtOutputGroupBy(3)); }), "3");
}

// The ids live as long as something holds them: the process keeps one copy
// of a text however many call data name it and none of keys nobody holds any
// more, and a loaded call data gives back the ids of the texts it had.
TEST(ProfilerMethodId, IdsAreGivenBackWithTheLastHolder) {
  // The count covers the whole process, so other holders may already be in it; everything below is
  // measured against this start value.
  const size_t before = TZtProfilerMathodCallData::IdsInUse();
  {
    IPtr<IZtProfilerMathodCallData> a = CallData(u"Released", u"C", u"M", 99);
    IPtr<IZtProfilerMathodCallData> b = CallData(u"Released", u"C", u"M", 99);
    EXPECT_EQ(TZtProfilerMathodCallData::IdsInUse(), before + 3);  // three texts
    // Ids of a grouping are made when first asked for, not when the call data is created. Both
    // objects ask for the same area key here, so the count grows by one, not by two.
    EXPECT_EQ(a->GetHash(ogbArea), b->GetHash(ogbArea));
    EXPECT_EQ(TZtProfilerMathodCallData::IdsInUse(), before + 4);  // and a grouping
    // Two different groupings, each asked of one object only, add two ids.
    EXPECT_NE(a->GetHash(ogbAreaMethod), b->GetHash(ogbAreaClassMethod));
    EXPECT_EQ(TZtProfilerMathodCallData::IdsInUse(), before + 6);
    b = nullptr;  // the whole key's grouping was asked of b alone
    EXPECT_EQ(TZtProfilerMathodCallData::IdsInUse(), before + 5);

    TMemoryStream file;
    // The call data saved here is a temporary and is gone after this statement, so its three texts
    // and their ids do not count in the checks below.
    IntfCast<IZtProfilerStream>(CallData(u"Other", u"C2", u"M2", 5))->SaveToStream(&file);
    file.SetPosition(0);
    IntfCast<IZtProfilerStream>(a)->LoadFromStream(&file);
    EXPECT_EQ(a->GetArea(), u"Other");
    EXPECT_EQ(a->GetMethod(), u"M2");
    // Loading gave back five ids, three texts and two groupings, and took three for the new texts.
    // Groupings of the old texts must not survive, or GetHash would answer for the method that was
    // there before.
    EXPECT_EQ(TZtProfilerMathodCallData::IdsInUse(), before + 3);
    EXPECT_NE(a->GetHash(ogbAreaMethod), 0u);
    EXPECT_EQ(TZtProfilerMathodCallData::IdsInUse(), before + 4);

    // A record cut short leaves empty texts, not the old ones.
    TMemoryStream cut;
    // Ten bytes are the version byte, the four-byte length and the five letters of "Other". The
    // area is thus read whole and the read fails at the class, yet the area must come back empty
    // too.
    cut.WriteBuffer(file.Memory(), 10);
    cut.SetPosition(0);
    EXPECT_THROW(IntfCast<IZtProfilerStream>(a)->LoadFromStream(&cut), EReadError);
    EXPECT_EQ(a->GetArea(), u"");
    EXPECT_EQ(a->GetMethod(), u"");
  }
  // All holders are gone with the block, so nothing may remain, not even from the load that
  // failed.
  EXPECT_EQ(TZtProfilerMathodCallData::IdsInUse(), before);
}

TEST(ProfilerRecordStore, RecordLayoutAndMethodTable) {
  IPtr<TMemoryStore> store = NewMemoryStore();
  store->Open();
  // Asking again with an equal key returns the same id and adds no second row to the table, as the
  // count of 1 below shows.
  const Cardinal id = store->GetMethodID(u"BO", u"TFoo", u"Load", 7);
  EXPECT_EQ(store->GetMethodID(u"BO", u"TFoo", u"Load", 7), id);
  // Eight different bytes in the counter reveal a wrong byte order; the -2 at the exit shows that
  // the counter is signed and kept in full.
  store->EnterProc(id, 7, 0x0102030405060708, nullptr);
  store->ExitProc(id, 7, -2, nullptr);

  ByteWriter expected;
  // A record is a tag (2 enter, 3 exit), the four-byte id, the eight-byte counter and a method
  // data tag, where 4 means none: 1 + 4 + 8 + 1 = 14 bytes.
  expected.U8(2).U32(id).I64(0x0102030405060708).U8(4);
  expected.U8(3).U32(id).I64(-2).U8(4);
  EXPECT_EQ(store->Bytes(), expected.Bytes());  // 28 bytes, the thread is not written
  auto table = IntfCast<TZtProfilerDataStore::IZtHashListInternals>(store->MethodsList());
  EXPECT_EQ(table->GetCount(), 1);

  // The same method on another thread: a second call data, another id.
  const Cardinal other = store->GetMethodID(u"BO", u"TFoo", u"Load", 8);
  EXPECT_NE(other, id);
  EXPECT_EQ(table->GetCount(), 2);
  // Rows keep the order in which the methods were first asked for, so the second one sits at index
  // 1.
  EXPECT_EQ(table->GetItem(1)->GetThreadID(), 8u);
  EXPECT_EQ(store->MethodsList()->GetMethod(other).get(), table->GetItem(1).get());
  // One above the larger of the two ids is an id that neither row has.
  EXPECT_EQ(RaisedText<EProfiler>([&] { store->MethodsList()->GetMethod(std::max(id, other) + 1); }),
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
  // Tag 5 announces method data: a version byte of 1, the number of pairs, then each name and
  // value with its length in front. An empty value is just a length of 0.
  expected.U8(1).I32(2).Wide(u"Id").Wide(u"42").Wide(u"e").I32(0);
  EXPECT_EQ(store->Bytes(), expected.Bytes());
}

TEST(ProfilerRecordStore, MethodDataSplitsAtTheFirstEqualsSign) {
  IPtr<TZtProfilerDataStore::TZtMethodData> md = NewObject<TZtProfilerDataStore::TZtMethodData>();
  // Pairs are held as lines of the form name=value, so an equals sign inside a name moves the
  // border: the rest of the name becomes part of the value.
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
  // Holds finished strings rather than the pointers passed in, so the log can be read after the
  // replay has emptied the store's table.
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
    // A null method data leaves out the brackets, which lets the expected lines tell an event
    // without data from one that carries some.
    if (md) line += " [" + StringToUtf8(md->GetText()) + "]";
    Events.push_back(line);
  }
};

TEST(ProfilerRecordStore, ReplayDeliversEventsInOrderAndEmptiesTheStore) {
  IPtr<TMemoryStore> store = NewMemoryStore();
  IPtr<TEventLog> log = NewObject<TEventLog>();
  // An empty store: only Finish.
  store->Open();
  // Finish is called even when there is nothing to replay, so an output can rely on it after every
  // successful export.
  store->ExportStatistics(log.get(), ogbArea);
  EXPECT_EQ(log->Events, std::vector<std::string>{"finish"});
  EXPECT_TRUE(store->Bytes().empty());

  log->Events.clear();
  const Cardinal a = store->GetMethodID(u"BO", u"T", u"A", 1);
  const Cardinal b = store->GetMethodID(u"BO", u"T", u"B", 2);
  IPtr<TZtProfilerDataStore::TZtMethodData> md = NewObject<TZtProfilerDataStore::TZtMethodData>();
  md->Add(u"x", u"1");
  // Calls of two threads are interleaved on purpose: the replay must keep the recorded order and
  // not sort by thread or method.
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
  // The table is empty after the replay: an id from before it is taken for
  // no other method; its records are dropped.
  const Cardinal c = store->GetMethodID(u"BO", u"T", u"C", 1);
  // The replay let go of the old call data, but their ids are not handed out again. Otherwise a
  // caller still holding a would record its calls under the new method.
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  store->EnterProc(a, 1, 300, nullptr);
  EXPECT_TRUE(store->Bytes().empty());
  // The same call with a current id is written, so the drop above is due to the old id and not to
  // a store that stopped recording.
  store->EnterProc(c, 1, 301, nullptr);
  EXPECT_FALSE(store->Bytes().empty());
}

// Hand-made record streams that a replay must refuse; each leaves the store
// empty and gives the output no Finish.
TEST(ProfilerRecordStore, BadRecordStreamsAreRefused) {
  struct Case {
    const char* what;
    // Takes the id as a parameter because it is known only once the store of that case has handed
    // it out.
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
         // One pair whose name claims 0x7FFFFFF0 characters with only four bytes left. At two
         // bytes a character that is 0xFFFFFFE0 bytes, more than a signed 32-bit integer holds, so
         // the length has to be refused without relying on such a product.
         w.U8(2).U32(id).I64(1).U8(5).U8(1).I32(1).I32(0x7FFFFFF0).I32(0);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IPtr<TMemoryStore> store = NewMemoryStore();
    // The method must be in the table before the replay, or every case would fail with the unknown
    // id error instead of its own.
    const Cardinal id = store->GetMethodID(u"BO", u"T", u"A", 1);
    ByteWriter w;
    c.bytes(w, id);
    store->Preload(w.Bytes());
    store->Open();
    IPtr<TEventLog> log = NewObject<TEventLog>();
    // Stays in place if nothing is thrown, so a replay that wrongly succeeds cannot match an
    // expected message.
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
    // Good records ahead of the bad one may already have been delivered, as with the unknown
    // transmit tag, where a whole enter record comes first. Only Finish must be missing.
    EXPECT_TRUE(log->Events.empty() || log->Events.back() != "finish");
    EXPECT_TRUE(store->Bytes().empty());
    EXPECT_EQ(IntfCast<TZtProfilerDataStore::IZtHashListInternals>(store->MethodsList())->GetCount(),
              0);
  }
}

// Methods whose texts read alike when joined, or whose joined texts share a
// CRC, are replayed each as itself.
TEST(ProfilerRecordStore, KeysThatReadAlikeAreReplayedEachAsItself) {
  IPtr<TMemoryStore> store = NewMemoryStore();
  store->Open();
  const Cardinal first = store->GetMethodID(u"BO", u"TC", u"tCdOka", 1);
  const Cardinal second = store->GetMethodID(u"BO", u"TC", u"HtoKdM", 1);
  // "TCt" and "CdOka" join to the same text as "TC" and "tCdOka" of the first key.
  const Cardinal third = store->GetMethodID(u"BO", u"TCt", u"CdOka", 1);
  store->EnterProc(first, 1, 10, nullptr);
  store->EnterProc(second, 1, 20, nullptr);
  store->EnterProc(third, 1, 25, nullptr);
  store->ExitProc(third, 1, 26, nullptr);
  store->ExitProc(second, 1, 30, nullptr);
  store->ExitProc(first, 1, 40, nullptr);
  IPtr<TEventLog> log = NewObject<TEventLog>();
  store->ExportStatistics(log.get(), ogbAreaClassMethod);
  EXPECT_EQ(log->Events,
            (std::vector<std::string>{"enter TC.tCdOka@1 10", "enter TC.HtoKdM@1 20",
                                      "enter TCt.CdOka@1 25", "exit TCt.CdOka@1 26",
                                      "exit TC.HtoKdM@1 30", "exit TC.tCdOka@1 40", "finish"}));
}

TEST(ProfilerRecordStore, EventsBeforeOpenAndAfterDisposeAreDropped) {
  IPtr<TMemoryStore> store = NewMemoryStore();
  const Cardinal id = store->GetMethodID(u"BO", u"T", u"A", 1);
  store->EnterProc(id, 1, 1, nullptr);  // no stream yet
  store->Open();
  EXPECT_TRUE(store->Bytes().empty());
  store->EnterProc(id, 1, 2, nullptr);
  // Exactly one record of 14 bytes: the event sent before Open was not kept back and written
  // later.
  EXPECT_EQ(store->Bytes().size(), 14u);
  store->Dispose();
  store->ExitProc(id, 1, 3, nullptr);
  store->Open();  // no new stream after Dispose
  store->ExitProc(id, 1, 4, nullptr);
  IPtr<TEventLog> log = NewObject<TEventLog>();
  // Exporting after Dispose is allowed and still ends with Finish, but the event recorded before
  // Dispose is gone.
  store->ExportStatistics(log.get(), ogbArea);
  EXPECT_EQ(log->Events, std::vector<std::string>{"finish"});
  store->Dispose();  // twice is harmless
}

TEST(ProfilerRecordStore, TemporaryFileIsPrivateAndDeletedOnDispose) {
  IPtr<TZtProfilerDataStore> store = NewObject<TZtProfilerDataStore>();
  store->Init();
  store->Open();
  // The path is kept now because the store forgets its name on Dispose, and the last checks still
  // need it.
  const String name = store->TempFileName();
  ASSERT_FALSE(name.empty());
  const std::string path = StringToUtf8(name);
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Mode 0600 lets only the owner read and write; the owner has to be the effective user of this
  // process.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, ::geteuid());

  const Cardinal id = store->GetMethodID(u"BO", u"T", u"A", 1);
  // 4000 records of 14 bytes make 56000 bytes, so the replay has to join what already reached the
  // file with what is still buffered.
  for (int i = 0; i < 2000; ++i) {  // more than the write buffer holds
    store->EnterProc(id, 1, 2 * i, nullptr);
    store->ExitProc(id, 1, 2 * i + 1, nullptr);
  }
  IPtr<TEventLog> log = NewObject<TEventLog>();
  store->ExportStatistics(log.get(), ogbArea);
  // 4000 events and the closing finish. Index 3999 is the last exit, where i is 1999 and the
  // counter 2 * 1999 + 1 = 3999.
  EXPECT_EQ(log->Events.size(), 4001u);
  EXPECT_EQ(log->Events[3999], "exit T.A@1 3999");
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);  // emptied by the replay

  // Recording goes on after a replay, into the same file.
  store->EnterProc(store->GetMethodID(u"BO", u"T", u"A", 1), 1, 5, nullptr);
  log->Events.clear();
  store->ExportStatistics(log.get(), ogbArea);
  // The id was asked for again before this event, since the first replay had emptied the table and
  // an event under the old id would have been dropped.
  EXPECT_EQ(log->Events, (std::vector<std::string>{"enter T.A@1 5", "finish"}));

  store->Dispose();
  // A result other than 0 means that the path no longer exists.
  EXPECT_NE(::access(path.c_str(), F_OK), 0);
  EXPECT_TRUE(store->TempFileName().empty());
}

}  // namespace
