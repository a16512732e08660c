// The caption rule the framework's labels, buttons, panels and group boxes
// share, as the component stream sees it: a caption is written only when
// it is the control's own (not empty, not the name in any case, not
// supplied by a linked action), and what is written reads back into a new
// and into an existing panel, and through the text form.
#include "zt/zcl/uHelperTControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerTestSupport.h"
#include "platform/classes/ClassesPersistent.h"
#include "zt/zcl/ZclEveryControl.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclButtons.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclListView.h"
#include "platform/vcl/VclMask.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclToolWin.h"
#include "platform/vcl/VclTreeView.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLEdit.h"
#include "zt/zcl/uZCLSpeedButton.h"
#include "zt/zcl/uZtEdit.h"
#include "zt/zcl/uZCLDirectoryEdit.h"
#include "zt/zcl/uZCLImage.h"
#include "zt/zcl/uZCLListBox.h"
#include "zt/zcl/uZCLMemo.h"
#include "zt/zcl/uZCLToolBar.h"
#include "zt/zcl/uZCLTreeView.h"
#include "zt/zcl/uZVclComCtrls.h"
#include "zt/zcl/uZtDirectoryEdit.h"
#include "zt/zcl/uZtLabel.h"
#include "zt/zcl/uZtToolBar.h"
#include "zt/zvcl/uVclGrids.h"
#include "zt/zcl/uZCLGroupBox.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZCLPanel.h"

namespace {

using rtl::String;
using vcl::TComponent;
using vcl::TControl;

struct TCapKind {
  const char* name;
  std::function<TControl*(zt::TZCLPanel*)> make;
};

const std::vector<TCapKind>& CaptionKinds() {
  static const std::vector<TCapKind> kinds = {
      {"label", [](zt::TZCLPanel* p) -> TControl* { return new zt::TZCLLabel(p); }},
      {"button", [](zt::TZCLPanel* p) -> TControl* { return new zt::TZCLButton(p); }},
      {"panel", [](zt::TZCLPanel* p) -> TControl* { return new zt::TZCLPanel(p); }},
      {"group box", [](zt::TZCLPanel* p) -> TControl* { return new zt::TZCLGroupBox(p); }},
  };
  return kinds;
}

bool CaptionWritten(TComponent* root, const String& name) {
  rtl::TMemoryStream stream;
  vcl::WriteComponentToStream(&stream, root);
  const std::vector<String> written = filertest::WrittenProperties(stream, name);
  return std::find(written.begin(), written.end(), String(u"Caption")) != written.end();
}

TEST(CaptionRule, ACaptionIsWrittenOnlyWhenItIsTheControlsOwn) {
  vcl::UseHeadlessBackend();
  struct Case {
    const char* what;
    const char16_t* caption;
    bool linked;
    bool written;
  };
  const Case cases[] = {
      {"own caption", u"Uložiť", false, true},
      {"empty", u"", false, false},
      {"the name in another case", u"CTL", false, false},
      {"supplied by the action", u"Uložiť", true, false},
  };
  for (const TCapKind& kind : CaptionKinds()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ": " + c.what);
      zt::TZCLPanel root(nullptr);
      root.SetName(u"Root");
      TControl* control = kind.make(&root);
      control->SetName(u"Ctl");
      control->SetParent(&root);
      if (c.linked) {
        auto* action = new vcl::TAction(&root);
        action->SetName(u"Act");
        action->SetCaption(c.caption);
        control->SetAction(action);
      }
      control->SetCaption(c.caption);
      EXPECT_EQ(CaptionWritten(&root, u"Ctl"), c.written);
    }
  }
}

TEST(CaptionRule, OwnCaptionsReadBackIntoANewAndAnExistingPanel) {
  vcl::UseHeadlessBackend();
  zt::TZCLPanel root(nullptr);
  root.SetName(u"Root");
  root.SetCaption(u"Hlavný");
  int n = 0;
  for (const TCapKind& kind : CaptionKinds()) {
    TControl* control = kind.make(&root);
    control->SetName(u"C" + rtl::IntToStr(++n));
    control->SetParent(&root);
    control->SetCaption(u"Titulok '" + rtl::IntToStr(n) + u"'");
  }
  zt::TZCLPanel existing(nullptr);
  const filertest::TFtRoundTrip r = filertest::RoundTrip(&root, &existing);
  EXPECT_EQ(r.Fresh, r.Original);
  EXPECT_EQ(r.Existing, r.Original);
  EXPECT_EQ(r.BytesOfFresh, r.Bytes);
  EXPECT_EQ(r.BytesFromText, r.Bytes);
  EXPECT_NE(r.Text.find(u"    Caption = 'Titulok ''2'''\n  end\n  object C3: TZCLPanel\n"), String::npos)
      << rtl::StringToUtf8(r.Text);
  ASSERT_EQ(existing.ControlCount(), 4);
  EXPECT_EQ(existing.Controls(3)->Caption(), u"Titulok '4'");
  EXPECT_EQ(existing.Controls(3)->Parent(), &existing);
}

// Every control of the platform and of the framework, as its constructor
// makes it and with a caption or text of its own, placed on a form:
// written and read back into a new and into an existing form, it compares
// equal property by property; so does one form holding them all.
TEST(CaptionRule, EveryFrameworkControlReadsBackAsItWasWritten) {
  vcl::UseHeadlessBackend();
  using zclstreamtest::TEveryControlKind;
  // Writes `root`, reads it back into a new and a fresh form, compares;
  // frees `root`. The bytes written, empty when reading raised.
  const auto readsBack = [](vcl::TForm* root) {
    vcl::TForm* existing = rtl::NewObject<vcl::TForm>(nullptr);
    std::string bytes;
    try {
      const filertest::TFtRoundTrip r = filertest::RoundTrip(root, existing);
      EXPECT_EQ(r.Fresh, r.Original);
      EXPECT_EQ(r.Existing, r.Original);
      EXPECT_EQ(r.BytesOfFresh, r.Bytes);
      EXPECT_EQ(r.BytesFromText, r.Bytes);
      bytes = r.Bytes;
    } catch (const rtl::Exception& e) {
      ADD_FAILURE() << rtl::StringToUtf8(e.Message());
    }
    rtl::FreeObject(existing);
    rtl::FreeObject(root);
    return bytes;
  };
  for (const TEveryControlKind& kind : zclstreamtest::EveryControlKind()) {
    SCOPED_TRACE(kind.name);
    vcl::TForm* root = rtl::NewObject<vcl::TForm>(nullptr);
    root->SetName(u"Root");
    TControl* control = kind.make(root);
    control->SetName(u"Ctl");
    control->SetParent(root);
    control->SetText(kind.text);
    if (kind.own) kind.own(control);
    readsBack(root);
  }
  const std::string all = readsBack(zclstreamtest::NewEveryControlForm());
  // The fuzz target's seed of this form.
  if (const char* seed = std::getenv("PLAVEX_EVERY_CONTROL_SEED")) {
    std::ofstream out(seed, std::ios::binary);
    out.write(all.data(), std::streamsize(all.size()));
  }
}

// The every-control table is complete: each of its classes is registered
// under its name (so a form naming it reads), and every registered control
// class is in it (so the round trip above covers it). Left out: the bases
// a descendant's registration brings along (by the platform's naming,
// "Custom" and "Cust" classes, and the few named here) and forms, which
// are roots of their own.
TEST(EveryControlTable, HoldsEveryRegisteredControlClass) {
  vcl::UseHeadlessBackend();
  const std::set<std::string> bases = {"TControl",           "TWinControl", "TGraphicControl", "TButtonControl",
                                       "TScrollingWinControl", "TBaseVirtualTree", "TToolWindow"};
  std::set<std::string> table;
  vcl::TForm* probe = rtl::NewObject<vcl::TForm>(nullptr);
  for (const zclstreamtest::TEveryControlKind& kind : zclstreamtest::EveryControlKind()) {
    table.insert(kind.name);
    TControl* sample = kind.make(probe);
    const vcl::TPersistentClass cls = vcl::ExactClassType(sample);
    EXPECT_EQ(std::string(rtl::StringToUtf8(cls->ClassName())), kind.name) << "the table's name of the class";
    EXPECT_EQ(vcl::GetClass(cls->ClassName()), cls) << kind.name << " is not registered by its unit";
  }
  rtl::FreeObject(probe);
  for (vcl::TPersistentClass cls : vcl::GetRegisteredClasses()) {
    if (!cls->InheritsFrom(TControl::StaticClass()) || cls->InheritsFrom(vcl::TCustomForm::StaticClass())) continue;
    const std::string name = rtl::StringToUtf8(cls->ClassName());
    if (table.count(name) || bases.count(name) || name.find("Cust") != std::string::npos) continue;
    ADD_FAILURE() << name << " is registered but not in the every-control table";
  }
}

// What sizes a control's allocations is bounded in a stream: a count or
// place beyond what any form holds is refused where the stream names it,
// with the filer's error and quickly (no allocation for it is tried); what
// a form may hold reads. Each row is a control "Ctl" on a form "Root",
// with one property, or a multi grid's column with one property.
TEST(EveryControlTable, WhatSizesAnAllocationIsBoundedInAStream) {
  vcl::UseHeadlessBackend();
  struct Case {
    const char* cls;
    const char* property;
    rtl::Int64 value;
    bool refused;
    const char* column = nullptr;  // the multi grid's column class the property is of
  };
  const Case cases[] = {
      {"TZVclStringGrid", "RowCount", 2147483647, true},
      {"TZCLStringGrid", "RowCount", 100000000, true},
      {"TZtStringGrid", "ColCount", 1000001, true},
      {"TZVclDrawGrid", "ColCount", 1000000, false},
      {"TZALVirtualStringTree", "RootNodeCount", 2147483647, true},
      {"TZtComponentTreeView", "RootNodeCount", 100000001, true},
      {"TZALVirtualStringTree", "RootNodeCount", 100000, false},
      {"TZALVirtualStringTree", "NodeDataSize", 2147483647, true},
      {"TZALVirtualStringTree", "NodeDataSize", 256, false},
      {"TZtMultiGrid", "Layout", 2147483647, true, "TZtMultiGridColumn"},
      {"TZtMultiGrid", "Line", 1000000, true, "TZtMultiGridDateColumn"},
      {"TZtMultiGrid", "Order", -1, true, "TZtMultiGridLookupColumn"},
      {"TZtMultiGrid", "Height", 2147483647, true, "TZtMultiGridBooleanColumn"},
      {"TZtMultiGrid", "Line", 255, false, "TZtMultiGridColumn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cls << (c.column ? " > " : "") << (c.column ? c.column : "") << "."
                                    << c.property << " = " << c.value);
    rtl::TMemoryStream stream;
    {
      rtl::TWriter w(&stream, 4096);
      const auto open = [&](const char* cls, const char16_t* name) {
        w.WriteValue(rtl::TValueType(vcl::ComponentPlaced));
        w.WriteName(rtl::Utf8ToString(cls));
        w.WriteName(name);
      };
      w.Write(vcl::ComponentStreamSignature, 4);
      open("TForm", u"Root");
      w.WriteValue(rtl::vaNull);
      open(c.cls, u"Ctl");
      if (c.column) {
        w.WriteValue(rtl::vaNull);
        open(c.column, u"CtlColumn");
      }
      w.WriteName(rtl::Utf8ToString(c.property));
      w.WriteInteger(c.value);
      for (int ends = c.column ? 4 : 3; ends > 0; --ends) w.WriteValue(rtl::vaNull);
      w.FlushBuffer();
    }
    stream.SetPosition(0);
    try {
      rtl::FreeObject(vcl::ReadComponentFromStream(&stream, nullptr));
      EXPECT_FALSE(c.refused) << "read";
    } catch (const vcl::EComponentReadError& e) {
      EXPECT_TRUE(c.refused) << rtl::StringToUtf8(e.Message());
      const std::string where = std::string(c.column ? "CtlColumn." : "Ctl.") + c.property + " at offset";
      EXPECT_NE(rtl::StringToUtf8(e.Message()).find(where), std::string::npos) << rtl::StringToUtf8(e.Message());
      EXPECT_NE(e.Message().find(u"Invalid property value"), String::npos) << rtl::StringToUtf8(e.Message());
    }
  }
}

}  // namespace
