// Message dispatch: the handler of the object's class or of its nearest
// ancestor runs, else DefaultHandler; inherited handlers are called
// explicitly; any object can be a target.
#include "platform/classes/ClassesMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/ClassesComponent.h"

namespace messagetest {

using namespace vcl;

constexpr rtl::Cardinal msgA = 0x0401;
constexpr rtl::Cardinal msgB = 0x0402;
constexpr rtl::Cardinal msgC = 0x0403;
constexpr rtl::Cardinal msgNone = 0x04FF;

std::vector<std::string> gTrail;

class TBase : public TComponent {
 public:
  void BaseA(TMessage& m) {
    gTrail.push_back("base A");
    m.Result = 1;
  }
  void BaseB(TMessage& m) {
    gTrail.push_back("base B");
    m.Result = 2;
  }
  void DefaultHandler(TMessage& m) override {
    gTrail.push_back("default " + std::to_string(m.Msg));
    m.Result = -1;
  }
};

// Has no table of its own: answers as TBase.
class TPlain : public TBase {};

class TMiddle : public TPlain {
 public:
  void MiddleA(TMessage& m) {
    gTrail.push_back("middle A");
    InheritedMessage(this, m);
  }
  void MiddleC(TMessage& m) {
    gTrail.push_back("middle C");
    InheritedMessage(this, m);  // no ancestor handles C: DefaultHandler
  }
};

class TLeaf : public TMiddle {
 public:
  void LeafA(TMessage& m) {
    gTrail.push_back("leaf A");
    m.WParam = 99;
    InheritedMessage(this, m);
  }
};

// Not a persistent: misses are ignored.
class TBare : public rtl::TObject {
 public:
  int Hits = 0;
  void Hit(TMessage& m) {
    ++Hits;
    m.Result = m.LParam * 2;
  }
};

void RegisterTables() {
  static const bool done = [] {
    RegisterMessageHandlers<TBase>().Handler(msgA, &TBase::BaseA).Handler(msgB, &TBase::BaseB);
    RegisterMessageHandlers<TMiddle, TBase>()
        .Handler(msgA, &TMiddle::MiddleA)
        .Handler(msgC, &TMiddle::MiddleC);
    RegisterMessageHandlers<TLeaf, TMiddle>().Handler(msgA, &TLeaf::LeafA);
    RegisterMessageHandlers<TBare>().Handler(msgA, &TBare::Hit);
    return true;
  }();
  (void)done;
}

TEST(Dispatch, NearestHandlerElseDefaultHandler) {
  RegisterTables();
  TBase base;
  TPlain plain;
  TMiddle middle;
  TLeaf leaf;
  const struct {
    TPersistent* target;
    rtl::Cardinal msg;
    std::vector<std::string> trail;
    rtl::NativeInt result;
  } cases[] = {
      {&base, msgA, {"base A"}, 1},
      {&base, msgB, {"base B"}, 2},
      {&base, msgC, {"default 1027"}, -1},
      {&plain, msgA, {"base A"}, 1},  // a class without a table uses its ancestor's
      {&plain, msgNone, {"default 1279"}, -1},
      {&middle, msgA, {"middle A", "base A"}, 1},
      {&middle, msgB, {"base B"}, 2},
      {&middle, msgC, {"middle C", "default 1027"}, -1},
      {&leaf, msgA, {"leaf A", "middle A", "base A"}, 1},
      {&leaf, msgB, {"base B"}, 2},  // the nearest ancestor two levels up
      {&leaf, msgC, {"middle C", "default 1027"}, -1},
      {&leaf, msgNone, {"default 1279"}, -1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    gTrail.clear();
    TMessage m{cases[i].msg, 0, 0, 0};
    cases[i].target->Dispatch(m);
    EXPECT_EQ(gTrail, cases[i].trail);
    EXPECT_EQ(m.Result, cases[i].result);
  }
  gTrail.clear();
  TMessage m{msgA, 0, 0, 0};
  Dispatch(&leaf, m);  // the free function, through the record the handlers share
  EXPECT_EQ(m.WParam, 99u);
}

TEST(Dispatch, AnyObjectAndNothingForNil) {
  RegisterTables();
  TBare bare;
  TMessage m{msgA, 0, 21, 0};
  Dispatch(&bare, m);
  EXPECT_EQ(bare.Hits, 1);
  EXPECT_EQ(m.Result, 42);
  TMessage miss{msgB, 0, 0, 7};
  Dispatch(&bare, miss);  // no handler, no DefaultHandler: untouched
  EXPECT_EQ(miss.Result, 7);
  rtl::TObject unregistered;
  Dispatch(&unregistered, m);
  Dispatch(nullptr, m);
}

class TReplaced : public TBase {
 public:
  void First(TMessage& m) { m.Result = 10; }
  void Second(TMessage& m) { m.Result = 20; }
};

TEST(Dispatch, RegisteringAgainReplacesTheTable) {
  RegisterTables();
  TReplaced r;
  RegisterMessageHandlers<TReplaced, TBase>().Handler(msgB, &TReplaced::First);
  TMessage m{msgB, 0, 0, 0};
  r.Dispatch(m);
  EXPECT_EQ(m.Result, 10);
  RegisterMessageHandlers<TReplaced, TBase>().Handler(msgB, &TReplaced::Second);
  r.Dispatch(m);
  EXPECT_EQ(m.Result, 20);
  UnregisterMessageHandlers(typeid(TReplaced));
  gTrail.clear();
  r.Dispatch(m);
  EXPECT_EQ(gTrail, std::vector<std::string>{"base B"});
}

// TLoud's registration names TQuiet, which has no table (at first): the
// chain follows the C++ bases past it to TBase, and takes TQuiet's table
// in once it has one.
class TQuiet : public TBase {
 public:
  void QuietB(TMessage& m) {
    gTrail.push_back("quiet B");
    InheritedMessage(this, m);
  }
};

class TLoud : public TQuiet {
 public:
  void LoudA(TMessage& m) {
    gTrail.push_back("loud A");
    InheritedMessage(this, m);
  }
};

TEST(Dispatch, TablesChainAlongTheCppBasesPastClassesWithoutOne) {
  RegisterTables();
  TLoud loud;
  TQuiet quiet;
  struct TCase {
    TPersistent* Target;
    rtl::Cardinal Msg;
    std::vector<std::string> Trail;
  };
  auto check = [](const char* stage, std::initializer_list<TCase> cases) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(stage) + " " + std::to_string(c.Msg));
      gTrail.clear();
      TMessage m{c.Msg, 0, 0, 0};
      c.Target->Dispatch(m);
      EXPECT_EQ(gTrail, c.Trail);
    }
  };
  RegisterMessageHandlers<TLoud, TQuiet>().Handler(msgA, &TLoud::LoudA);
  check("TQuiet without a table", {
                                      {&loud, msgA, {"loud A", "base A"}},
                                      {&loud, msgB, {"base B"}},
                                      {&quiet, msgB, {"base B"}},
                                  });
  RegisterMessageHandlers<TQuiet, TBase>().Handler(msgB, &TQuiet::QuietB);
  check("TQuiet with a table", {
                                   {&loud, msgA, {"loud A", "base A"}},
                                   {&loud, msgB, {"quiet B", "base B"}},
                                   {&quiet, msgB, {"quiet B", "base B"}},
                               });
  UnregisterMessageHandlers(typeid(TQuiet));
  check("TQuiet's table gone", {{&loud, msgB, {"base B"}}, {&loud, msgA, {"loud A", "base A"}}});
  UnregisterMessageHandlers(typeid(TLoud));
  check("TLoud's table gone", {{&loud, msgA, {"base A"}}});
}

}  // namespace messagetest
