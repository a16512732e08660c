// The bank driver's settings dialog shown by EditProperties on the headless
// back-end and answered by the scripted responder: what it shows for the
// settings it gets, what OK stores, the two questions of OK, the defaults
// button, and its layout (no overlaps, captions that fit, tab order by
// position, labels that lead to their controls).
#include "base/lib/hbd/fVUBProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "HBDTestSupport.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/hbd/uVUBDriver.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zcl/uZVclComCtrls.h"
#include "zt/zcl/uZtCheckBox.h"
#include "zt/zcl/uZtComboBox.h"
#include "zt/zcl/uZtEdit.h"

using namespace hbdtest;
using namespace zt;

namespace {

constexpr char16_t kMoveCaption[] = u"Presunúť do vybranej zložky";

class PropertiesDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend();
    fOldCheck = vcl::InteractiveCheck();
    vcl::SetInteractiveCheck([] { return true; });
  }
  void TearDown() override {
    fResponder.Uninstall();
    vcl::SetInteractiveCheck(fOldCheck);
    vcl::UseHeadlessBackend();
  }
  // EditProperties answered by the steps `script` adds.
  void Edit(const std::function<void(vcl::TScriptedResponder&)>& script) {
    script(fResponder);
    fResponder.Install();
    EXPECT_TRUE(fDriver.EditProperties());
    fResponder.Uninstall();
    EXPECT_TRUE(fResponder.Finished()) << rtl::StringToUtf8(fResponder.Failure());
  }
  TZtParameters* Settings() { return fDriver.Settings(); }

  TZtVUBDriver fDriver;
  vcl::TScriptedResponder fResponder;
  std::function<bool()> fOldCheck;
};

TZtVUBPropertiesDialog* AsDialog(vcl::TCustomForm* form) { return dynamic_cast<TZtVUBPropertiesDialog*>(form); }

std::set<String> KeysOf(const TZtParameters* p) {
  std::set<String> keys;
  for (Integer i = 0; i < p->Count(); ++i) keys.insert(p->GetParam(i)->Name());
  return keys;
}

const std::set<String> kSavedKeys = {
    u"RollComboEdits", u"SupportEncoding", u"ImportEncoding", u"ExportEncoding", u"SupportDefaultImportFileName",
    u"DefaultImportFileName", u"SupportExportSignature", u"StatementFileAfterProcess",
    u"StatementFileMoveToDirectory", u"ExportPath", u"ImportPath", u"RunAfterExport", u"RunBeforeImport",
    u"TrimZeros", u"ExportFileExt", u"ImportFileExt", u"RecogniseOwnBankAccount", u"UseBookDate"};

}  // namespace

// One row per road through the dialog: the settings it starts from, what
// the person does, and what the settings hold afterwards.
TEST_F(PropertiesDialog, EdgeCases) {
  struct Case {
    const char* Name;
    std::function<void(TZtParameters*)> Before;
    std::function<void(vcl::TScriptedResponder&)> Script;
    std::function<void(TZtParameters*)> After;
  };
  const Case cases[] = {
      {"empty settings show the defaults and OK stores them",
       [](TZtParameters*) {},
       [](vcl::TScriptedResponder& r) {
         r.Expect(u"ZtVUBPropertiesDialog")
             .Do(u"look",
                 [](vcl::TCustomForm* f) {
                   auto* d = AsDialog(f);
                   ASSERT_NE(d, nullptr);
                   EXPECT_EQ(d->edExportFileExt->Text(), u"CDF");
                   EXPECT_EQ(d->edImportFileExt->Text(), u"CDF");
                   EXPECT_TRUE(d->chkTrimZeros->Checked());
                   EXPECT_TRUE(d->chkRecogniseBankAccount->Checked());
                   EXPECT_FALSE(d->chkUseBookDate->Checked());
                   EXPECT_TRUE(d->edDefaultImportFileName->Visible());
                   EXPECT_FALSE(d->cbImportEncoding->Visible());
                   EXPECT_FALSE(d->lblExportEncoding->Visible());
                   EXPECT_FALSE(d->tabSignature->TabVisible());
                   EXPECT_EQ(d->pgcMain->ActivePage(), d->tabImport);
                   EXPECT_EQ(d->cbStatementFileAfterProcess->Text(), u"Ponechať v pôvodnej zložke");
                   EXPECT_EQ(d->cbStatementFileAfterProcess->GetComboText(), u"0");
                   EXPECT_TRUE(d->edStatementFileMoveToDirectory->ReadOnly());
                   EXPECT_FALSE(d->btnHelp->Visible());
                 })
             .Key(u"Enter");
       },
       [](TZtParameters* s) {
         EXPECT_EQ(KeysOf(s), kSavedKeys);
         EXPECT_EQ(s->ParamAsString(u"ExportFileExt", u""), u"CDF");
         EXPECT_EQ(s->ParamAsString(u"ImportFileExt", u""), u"CDF");
         EXPECT_TRUE(s->ParamAsBoolean(u"TrimZeros", false));
         EXPECT_FALSE(s->ParamAsBoolean(u"SupportEncoding", true));
         EXPECT_TRUE(s->ParamAsBoolean(u"SupportDefaultImportFileName", false));
         EXPECT_EQ(s->ParamAsInteger(u"StatementFileAfterProcess", -1), 0);
       }},
      {"moving without a folder warns and keeps the dialog open",
       [](TZtParameters* s) { s->GetOrCreateParam(dtString, u"Unrelated")->SetAsString(u"x"); },
       [](vcl::TScriptedResponder& r) {
         r.Expect(u"ZtVUBPropertiesDialog")
             .Pick(u"cbStatementFileAfterProcess", kMoveCaption)
             .Do(u"editable",
                 [](vcl::TCustomForm* f) { EXPECT_FALSE(AsDialog(f)->edStatementFileMoveToDirectory->ReadOnly()); })
             .Click(u"btnOK")
             .Expect(u"Upozornenie")
             .Do(u"text",
                 [](vcl::TCustomForm* f) {
                   EXPECT_NE(vcl::DescribeWindow(f).find(u"Upozornenie"), String::npos);
                 })
             .Answer(vcl::mrOk)
             .Expect(u"ZtVUBPropertiesDialog")
             .Do(u"focus",
                 [](vcl::TCustomForm* f) {
                   EXPECT_EQ(f->ActiveControl(), AsDialog(f)->edStatementFileMoveToDirectory);
                   EXPECT_EQ(AsDialog(f)->pgcMain->ActivePage(), AsDialog(f)->tabImport);
                 })
             .Cancel();
       },
       [](TZtParameters* s) {
         // Cancel: the settings stay, the keys loading creates come along.
         EXPECT_EQ(KeysOf(s), (std::set<String>{u"Unrelated", u"StatementFileAfterProcess",
                                                u"StatementFileMoveToDirectory"}));
         EXPECT_EQ(s->ParamAsInteger(u"StatementFileAfterProcess", -1), 0);
         EXPECT_EQ(s->ParamAsString(u"StatementFileMoveToDirectory", u"?"), u"");
       }},
      {"moving with a folder stores the choice and the folder trimmed",
       [](TZtParameters*) {},
       [](vcl::TScriptedResponder& r) {
         r.Expect(u"ZtVUBPropertiesDialog")
             .Pick(u"cbStatementFileAfterProcess", kMoveCaption)
             .SetText(u"edStatementFileMoveToDirectory", u"  /data/done  ")
             .Click(u"btnOK");
       },
       [](TZtParameters* s) {
         EXPECT_EQ(s->ParamAsInteger(u"StatementFileAfterProcess", -1), 1);
         EXPECT_EQ(s->ParamAsString(u"StatementFileMoveToDirectory", u""), u"/data/done");
       }},
      {"a default file without an extension asks; No keeps the edit focused, Yes saves",
       [](TZtParameters*) {},
       [](vcl::TScriptedResponder& r) {
         r.Expect(u"ZtVUBPropertiesDialog")
             .SetText(u"edDefaultImportFileName", u"vypis")
             .Key(u"Enter")
             .Expect(u"Upozornenie")
             .Answer(vcl::mrNo)
             .Expect(u"ZtVUBPropertiesDialog")
             .Do(u"focus",
                 [](vcl::TCustomForm* f) { EXPECT_EQ(f->ActiveControl(), AsDialog(f)->edDefaultImportFileName); })
             .Key(u"Enter")
             .Expect(u"Upozornenie")
             .Answer(vcl::mrYes);
       },
       [](TZtParameters* s) { EXPECT_EQ(s->ParamAsString(u"DefaultImportFileName", u""), u"vypis"); }},
      {"OK stores the three support flags whatever was stored",
       [](TZtParameters* s) {
         s->GetOrCreateParam(dtBoolean, u"SupportEncoding")->SetAsBoolean(true);
         s->GetOrCreateParam(dtBoolean, u"SupportDefaultImportFileName")->SetAsBoolean(false);
         s->GetOrCreateParam(dtBoolean, u"SupportExportSignature")->SetAsBoolean(true);
         s->GetOrCreateParam(dtString, u"DefaultImportFileName")->SetAsString(u"  vypis.cdf ");
       },
       [](vcl::TScriptedResponder& r) { r.Expect(u"ZtVUBPropertiesDialog").Click(u"btnOK"); },
       [](TZtParameters* s) {
         EXPECT_FALSE(s->ParamAsBoolean(u"SupportEncoding", true));
         EXPECT_TRUE(s->ParamAsBoolean(u"SupportDefaultImportFileName", false));
         EXPECT_FALSE(s->ParamAsBoolean(u"SupportExportSignature", true));
         EXPECT_EQ(s->ParamAsString(u"DefaultImportFileName", u""), u"vypis.cdf");
       }},
      {"the defaults button followed by OK stores the defaults",
       [](TZtParameters* s) {
         s->GetOrCreateParam(dtString, u"ExportFileExt")->SetAsString(u"TXT");
         s->GetOrCreateParam(dtBoolean, u"TrimZeros")->SetAsBoolean(false);
         s->GetOrCreateParam(dtString, u"RunBeforeImport")->SetAsString(u" get ");
       },
       [](vcl::TScriptedResponder& r) {
         r.Expect(u"ZtVUBPropertiesDialog")
             .Do(u"loaded", [](vcl::TCustomForm* f) { EXPECT_EQ(AsDialog(f)->edExportFileExt->Text(), u"TXT"); })
             .Click(u"btnDefault")
             .Click(u"btnOK");
       },
       [](TZtParameters* s) {
         EXPECT_EQ(s->ParamAsString(u"ExportFileExt", u""), u"CDF");
         EXPECT_TRUE(s->ParamAsBoolean(u"TrimZeros", false));
         EXPECT_EQ(s->ParamAsString(u"RunBeforeImport", u"?"), u"");
       }},
      {"commands and folders are stored as typed, Esc cancels",
       [](TZtParameters* s) { s->GetOrCreateParam(dtString, u"ImportPath")->SetAsString(u"/in"); },
       [](vcl::TScriptedResponder& r) {
         r.Expect(u"ZtVUBPropertiesDialog").SetText(u"edImportPath", u"/other").Key(u"Esc");
       },
       [](TZtParameters* s) { EXPECT_EQ(s->ParamAsString(u"ImportPath", u""), u"/in"); }},
      {"a command keeps its blanks",
       [](TZtParameters*) {},
       [](vcl::TScriptedResponder& r) {
         r.Expect(u"ZtVUBPropertiesDialog").SetText(u"edRunAfterExport", u" send %1 ").Click(u"btnOK");
       },
       [](TZtParameters* s) { EXPECT_EQ(s->ParamAsString(u"RunAfterExport", u""), u" send %1 "); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Settings()->Clear();
    c.Before(Settings());
    vcl::TScriptedResponder responder;
    c.Script(responder);
    responder.Install();
    EXPECT_TRUE(fDriver.EditProperties());
    responder.Uninstall();
    EXPECT_TRUE(responder.Finished()) << rtl::StringToUtf8(responder.Failure());
    c.After(Settings());
  }
}

namespace {

void CollectControls(vcl::TWinControl* parent, std::vector<vcl::TControl*>& out) {
  for (Integer i = 0; i < parent->ControlCount(); ++i) {
    vcl::TControl* c = parent->Controls(i);
    if (!c->Visible()) continue;
    out.push_back(c);
    if (auto* w = dynamic_cast<vcl::TWinControl*>(c)) CollectControls(w, out);
  }
}

String WithoutAccelerator(const String& caption) {
  String s;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    s += caption[i];
  }
  return s;
}

}  // namespace

// The dialog's layout on each tab: siblings never overlap, every caption
// fits its control as the control's own canvas measures it, Tab walks the
// controls of a page top to bottom, then the buttons, and each label leads
// to the control of its row.
TEST_F(PropertiesDialog, Layout) {
  std::vector<String> problems;
  const auto check = [&](vcl::TCustomForm* f) {
    auto* d = AsDialog(f);
    for (vcl::TTabSheet* page : {d->tabImport, d->tabExport}) {
      d->pgcMain->SetActivePage(page);
      std::vector<vcl::TControl*> controls;
      CollectControls(d, controls);
      for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
          vcl::TControl* a = controls[i];
          vcl::TControl* b = controls[j];
          if (a->Parent() != b->Parent() || a->Align() != vcl::alNone || b->Align() != vcl::alNone) continue;
          const vcl::TRect ra = a->BoundsRect(), rb = b->BoundsRect();
          if (ra.Left < rb.Right && rb.Left < ra.Right && ra.Top < rb.Bottom && rb.Top < ra.Bottom)
            problems.push_back(a->Name() + u" overlaps " + b->Name());
        }
      for (vcl::TControl* c : controls) {
        // Inside its parent.
        if (c->Parent() && (c->Left() < 0 || c->Top() < 0 || c->Left() + c->Width() > c->Parent()->ClientWidth() ||
                            c->Top() + c->Height() > c->Parent()->ClientHeight()))
          problems.push_back(c->Name() + u" leaves its parent");
        if (auto* label = dynamic_cast<TZCLLabel*>(c)) {
          if (label->Canvas()->TextWidth(WithoutAccelerator(label->Caption())) > label->Width())
            problems.push_back(label->Name() + u" is cut");
          if (!label->FocusControl()) problems.push_back(label->Name() + u" leads nowhere");
        } else if (auto* box = dynamic_cast<TZtCheckBox*>(c)) {
          if (box->GetOptimalWidth() > box->Width()) problems.push_back(box->Name() + u" is cut");
        } else if (auto* button = dynamic_cast<TZCLButton*>(c)) {
          vcl::TControlCanvas canvas;
          canvas.SetControl(button);
          canvas.SetFont(button->Font());
          if (canvas.TextWidth(WithoutAccelerator(button->Caption())) + 8 > button->Width())
            problems.push_back(button->Name() + u" is cut");
        }
      }
      // Tab from the page's first control: the page's rows top to bottom,
      // then the buttons left to right, back to the page control.
      vcl::TWinControl* first = nullptr;
      for (vcl::TControl* c : controls)
        if (auto* w = dynamic_cast<vcl::TWinControl*>(c); w && w->Parent() && w->Parent()->Parent() == page &&
                                                           w->TabStop() && w->CanFocus())
          if (!first || w->Top() < first->Top()) first = w;
      ASSERT_NE(first, nullptr);
      first->SetFocus();
      std::vector<vcl::TWinControl*> walked{f->ActiveControl()};
      for (int k = 0; k < 30; ++k) {
        vcl::TypeKey(vcl::VK_TAB);
        vcl::Application->ProcessMessages();
        if (f->ActiveControl() == walked.front()) break;
        walked.push_back(f->ActiveControl());
      }
      Integer lastTop = -1, lastLeft = -1;
      bool inButtons = false;
      for (vcl::TWinControl* w : walked) {
        if (!w) continue;
        const vcl::TPoint at = w->ClientToScreen(vcl::TPoint(0, 0));
        if (w->Parent() && w->Parent()->Parent() == page) {
          if (inButtons) problems.push_back(w->Name() + u" comes after the buttons");
          if (at.Y <= lastTop) problems.push_back(w->Name() + u" is out of order");
          lastTop = at.Y;
        } else if (dynamic_cast<TZCLButton*>(w)) {
          if (inButtons && at.X <= lastLeft) problems.push_back(w->Name() + u" is out of order");
          inButtons = true;
          lastLeft = at.X;
        }
      }
      // Every visible row control is on the walk.
      for (vcl::TControl* c : controls)
        if (auto* w = dynamic_cast<vcl::TWinControl*>(c); w && w->Parent() && w->Parent()->Parent() == page &&
                                                           w->TabStop() && w->Enabled())
          if (std::find(walked.begin(), walked.end(), w) == walked.end())
            problems.push_back(w->Name() + u" is never reached by Tab");
    }
    // The tabs' accelerators switch pages.
    d->pgcMain->SetActivePage(d->tabImport);
    d->btnOK->SetFocus();
    vcl::TypeKey(u'P', vcl::TShiftState{vcl::ssAlt});
    vcl::Application->ProcessMessages();
    if (d->pgcMain->ActivePage() != d->tabExport) problems.push_back(u"Alt+P does not reach the export tab");
    vcl::TypeKey(u'B', vcl::TShiftState{vcl::ssAlt});
    vcl::Application->ProcessMessages();
    if (d->pgcMain->ActivePage() != d->tabImport) problems.push_back(u"Alt+B does not reach the import tab");
  };
  Edit([&](vcl::TScriptedResponder& r) { r.Expect(u"ZtVUBPropertiesDialog").Do(u"layout", check).Cancel(); });
  for (const String& p : problems) ADD_FAILURE() << rtl::StringToUtf8(p);
}

// The dialog drawn in both looks, for a person to look at (and the README).
TEST_F(PropertiesDialog, DrawsInBothLooks) {
  const char* out = std::getenv("PLAVEX_DIALOG_PNG_DIR");
  Scratch scratch;
  const std::string folder = out && *out ? out : scratch.Path();
  Edit([&](vcl::TScriptedResponder& r) {
    r.Expect(u"ZtVUBPropertiesDialog")
        .Png(rtl::Utf8ToString(folder + "/settings-dialog-system.png"))
        .Cancel();
  });
  struct stat st {};
  EXPECT_EQ(::stat((folder + "/settings-dialog-system.png").c_str(), &st), 0);
  EXPECT_GT(st.st_size, 1000);
}
