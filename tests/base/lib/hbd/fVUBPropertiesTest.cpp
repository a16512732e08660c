// The bank driver's settings dialog shown by EditProperties on the headless
// back-end and answered by the scripted responder: what it shows for the
// settings it gets, what OK stores, the two questions of OK, the defaults
// button, and its layout in both looks (no overlaps, captions that fit,
// tab order by position, labels that lead to the controls of their rows,
// accelerators that reach their controls).
#include "base/lib/hbd/fVUBProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "HBDTestSupport.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/hbd/uVUBDriver.h"
#include "platform/styles/StyleServices.h"
#include "platform/styles/StyleTestSupport.h"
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
#include "zt/zcl/ZclControlsTestSupport.h"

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
      {"a default file without an extension asks; No while the other page shows brings the file's page "
       "forward with the edit focused, Yes saves",
       [](TZtParameters*) {},
       [](vcl::TScriptedResponder& r) {
         r.Expect(u"ZtVUBPropertiesDialog")
             .SetText(u"edDefaultImportFileName", u"vypis")
             .Key(u"Alt+P")
             .Do(u"the other page", [](vcl::TCustomForm* f) {
               EXPECT_EQ(AsDialog(f)->pgcMain->ActivePage(), AsDialog(f)->tabExport);
             })
             .Key(u"Enter")
             .Expect(u"Upozornenie")
             .Answer(vcl::mrNo)
             .Expect(u"ZtVUBPropertiesDialog")
             .Do(u"focus",
                 [](vcl::TCustomForm* f) {
                   EXPECT_EQ(AsDialog(f)->pgcMain->ActivePage(), AsDialog(f)->tabImport);
                   EXPECT_EQ(f->ActiveControl(), AsDialog(f)->edDefaultImportFileName);
                 })
             .Key(u"Enter")
             .Expect(u"Upozornenie")
             .Answer(vcl::mrYes);
       },
       [](TZtParameters* s) { EXPECT_EQ(s->ParamAsString(u"DefaultImportFileName", u""), u"vypis"); }},
      {"OK stores the dialog's support flag of the default file, and the encodings and the signature it does "
       "not show as stored",
       [](TZtParameters* s) {
         s->GetOrCreateParam(dtBoolean, u"SupportEncoding")->SetAsBoolean(true);
         s->GetOrCreateParam(dtInteger, u"ImportEncoding")->SetAsInteger(1);
         s->GetOrCreateParam(dtBoolean, u"SupportDefaultImportFileName")->SetAsBoolean(false);
         s->GetOrCreateParam(dtBoolean, u"SupportExportSignature")->SetAsBoolean(true);
         s->GetOrCreateParam(dtString, u"DefaultImportFileName")->SetAsString(u"  vypis.cdf ");
       },
       [](vcl::TScriptedResponder& r) { r.Expect(u"ZtVUBPropertiesDialog").Click(u"btnOK"); },
       [](TZtParameters* s) {
         EXPECT_TRUE(s->ParamAsBoolean(u"SupportEncoding", false));
         EXPECT_EQ(s->ParamAsInteger(u"ImportEncoding", -1), 1);
         EXPECT_TRUE(s->ParamAsBoolean(u"SupportDefaultImportFileName", false));
         EXPECT_TRUE(s->ParamAsBoolean(u"SupportExportSignature", false));
         EXPECT_EQ(s->ParamAsString(u"DefaultImportFileName", u""), u"vypis.cdf");
       }},
      {"No to a default file without an extension leaves the caret after the name: the extension typed "
       "then is added to it",
       [](TZtParameters* s) { s->GetOrCreateParam(dtString, u"DefaultImportFileName")->SetAsString(u"vypis"); },
       [](vcl::TScriptedResponder& r) {
         r.Expect(u"ZtVUBPropertiesDialog")
             .Key(u"Enter")
             .Expect(u"Upozornenie")
             .Answer(vcl::mrNo)
             .Expect(u"ZtVUBPropertiesDialog")
             .Do(u"nothing selected",
                 [](vcl::TCustomForm* f) {
                   EXPECT_EQ(f->ActiveControl(), AsDialog(f)->edDefaultImportFileName);
                   EXPECT_EQ(AsDialog(f)->edDefaultImportFileName->SelLength(), 0);
                 })
             .Type(u".csv")
             .Key(u"Enter");
       },
       [](TZtParameters* s) { EXPECT_EQ(s->ParamAsString(u"DefaultImportFileName", u""), u"vypis.csv"); }},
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

// The upper-cased accelerator of a caption ("&Ok": 'O'); 0 for none.
rtl::Char AcceleratorOf(const String& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] != u'&') return rtl::UpperCase(caption.substr(i + 1, 1))[0];
    ++i;
  }
  return 0;
}

// The dialog's pictures and checks in the platform's look and in the
// framework's style.
class PropertiesDialogLooks : public PropertiesDialog {
 protected:
  void SetUp() override {
    PropertiesDialog::SetUp();
    // The framework's controls paint in the colours of the style service
    // (the edits' colours: blue, green, red as the platform orders them).
    fStyles->Colors.insert({{u"qcl_EditBackEnabled", 0xFFFFFF},    {u"qcl_EditBackDisabled", 0xF4F1EE},
                            {u"qcl_EditFrameUnfocused", 0xBEB3A7}, {u"qcl_EditFrameDisabled", 0xD9D2CB},
                            {u"qcl_EditFocusFrame", 0x897312},     {u"qcl_EditButtonHot", 0xF9F6EE},
                            {u"qcl_EditBackFocused", 0xFFFFFF}});
  }
  void TearDown() override {
    vcl::TStyleManager::Reset();
    PropertiesDialog::TearDown();
  }
  static void UseLook(bool styled) {
    vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true);
    vcl::TStyleManager::Reset();
    if (styled) vcl::TStyleManager::SetStyle(vcl::TStyleManager::LoadFromFile(styletest::StyleFile("Kestrix.vsf")));
  }
  IPtr<zcltest::TNamedColorStyles> fStyles{rtl::NewObject<zcltest::TNamedColorStyles>()};
  zcltest::TTopService fService{IZtVeltoStyleManagerACe::IID, static_cast<IZtVeltoStyleManagerACe*>(fStyles.get())};
};

String WithoutAccelerator(const String& caption) {
  String s;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    s += caption[i];
  }
  return s;
}

}  // namespace

// The dialog's layout on each tab, in both looks: siblings never overlap,
// every caption (and every item of a list) fits its control as the
// control's own canvas measures it, Tab walks the controls of a page top to
// bottom, then the buttons, each label leads to the control of its row, and
// every accelerator is one of a kind and reaches its control.
TEST_F(PropertiesDialogLooks, Layout) {
  std::vector<String> problems;
  String look;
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
            problems.push_back(look + a->Name() + u" overlaps " + b->Name());
        }
      for (vcl::TControl* c : controls) {
        // Inside its parent.
        if (c->Parent() && (c->Left() < 0 || c->Top() < 0 || c->Left() + c->Width() > c->Parent()->ClientWidth() ||
                            c->Top() + c->Height() > c->Parent()->ClientHeight()))
          problems.push_back(look + c->Name() + u" leaves its parent");
        if (auto* label = dynamic_cast<TZCLLabel*>(c)) {
          if (label->Canvas()->TextWidth(WithoutAccelerator(label->Caption())) > label->Width())
            problems.push_back(look + label->Name() + u" is cut");
          // The control of its row: the next one down, beside it.
          vcl::TWinControl* target = label->FocusControl();
          if (!target) {
            problems.push_back(look + label->Name() + u" leads nowhere");
          } else if (target->Parent() != label->Parent() || target->Top() < label->Top() + label->Height() ||
                     target->Top() > label->Top() + label->Height() + 8 || target->Left() > label->Left() + 8) {
            problems.push_back(look + label->Name() + u" leads to " + target->Name() + u", not to its row");
          }
        } else if (auto* box = dynamic_cast<TZtCheckBox*>(c)) {
          if (box->GetOptimalWidth() > box->Width()) problems.push_back(look + box->Name() + u" is cut");
        } else if (auto* button = dynamic_cast<TZCLButton*>(c)) {
          vcl::TControlCanvas canvas;
          canvas.SetControl(button);
          canvas.SetFont(button->Font());
          if (canvas.TextWidth(WithoutAccelerator(button->Caption())) + 8 > button->Width())
            problems.push_back(look + button->Name() + u" is cut");
        } else if (auto* combo = dynamic_cast<TZtComboBox*>(c)) {
          // Each item beside the drop-down button (about as wide as the box
          // is high).
          vcl::TControlCanvas canvas;
          canvas.SetControl(combo);
          canvas.SetFont(combo->Font());
          for (Integer i = 0; i < combo->Items()->Count(); ++i)
            if (canvas.TextWidth(combo->Items()->Strings(i)) + combo->Height() + 6 > combo->Width())
              problems.push_back(look + combo->Name() + u": \"" + combo->Items()->Strings(i) + u"\" is cut");
        }
      }
      // Accelerators one of a kind among what the page and the buttons show.
      std::map<rtl::Char, String> taken;
      const auto claim = [&](const String& name, const String& caption) {
        const rtl::Char key = AcceleratorOf(caption);
        if (!key) return;
        if (auto it = taken.find(key); it != taken.end())
          problems.push_back(look + name + u" and " + it->second + u" share the accelerator " + String(1, key));
        else
          taken[key] = name;
      };
      for (Integer i = 0; i < d->pgcMain->PageCount(); ++i)
        if (vcl::TTabSheet* tab = d->pgcMain->Pages(i); tab->TabVisible()) claim(tab->Name(), tab->Caption());
      for (vcl::TControl* c : controls) {
        if (auto* label = dynamic_cast<TZCLLabel*>(c))
          claim(label->Name(), label->Caption());
        else if (auto* box = dynamic_cast<TZtCheckBox*>(c))
          claim(box->Name(), box->Caption());
        else if (auto* button = dynamic_cast<TZCLButton*>(c))
          claim(button->Name(), button->Caption());
      }
      // A label's accelerator takes the focus to its control, a check
      // box's to the box.
      for (vcl::TControl* c : controls) {
        vcl::TWinControl* target = nullptr;
        String caption;
        if (auto* label = dynamic_cast<TZCLLabel*>(c)) {
          target = label->FocusControl();
          caption = label->Caption();
        } else if (auto* box = dynamic_cast<TZtCheckBox*>(c)) {
          target = box;
          caption = box->Caption();
        }
        const rtl::Char key = AcceleratorOf(caption);
        if (!key || !target) continue;
        d->btnOK->SetFocus();
        vcl::TypeKey(key, vcl::TShiftState{vcl::ssAlt});
        vcl::Application->ProcessMessages();
        if (f->ActiveControl() != target)
          problems.push_back(look + c->Name() + u"'s accelerator does not reach " + target->Name());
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
          if (inButtons) problems.push_back(look + w->Name() + u" comes after the buttons");
          if (at.Y <= lastTop) problems.push_back(look + w->Name() + u" is out of order");
          lastTop = at.Y;
        } else if (dynamic_cast<TZCLButton*>(w)) {
          if (inButtons && at.X <= lastLeft) problems.push_back(look + w->Name() + u" is out of order");
          inButtons = true;
          lastLeft = at.X;
        }
      }
      // Every visible row control is on the walk.
      for (vcl::TControl* c : controls)
        if (auto* w = dynamic_cast<vcl::TWinControl*>(c); w && w->Parent() && w->Parent()->Parent() == page &&
                                                           w->TabStop() && w->Enabled())
          if (std::find(walked.begin(), walked.end(), w) == walked.end())
            problems.push_back(look + w->Name() + u" is never reached by Tab");
    }
    // The tabs' accelerators switch pages.
    d->pgcMain->SetActivePage(d->tabImport);
    d->btnOK->SetFocus();
    vcl::TypeKey(u'P', vcl::TShiftState{vcl::ssAlt});
    vcl::Application->ProcessMessages();
    if (d->pgcMain->ActivePage() != d->tabExport) problems.push_back(look + u"Alt+P does not reach the export tab");
    vcl::TypeKey(u'B', vcl::TShiftState{vcl::ssAlt});
    vcl::Application->ProcessMessages();
    if (d->pgcMain->ActivePage() != d->tabImport) problems.push_back(look + u"Alt+B does not reach the import tab");
    // The defaults button's accelerator presses it.
    d->edImportFileExt->SetText(u"TXT");
    d->btnOK->SetFocus();
    vcl::TypeKey(u'V', vcl::TShiftState{vcl::ssAlt});
    vcl::Application->ProcessMessages();
    if (d->edImportFileExt->Text() != u"CDF") problems.push_back(look + u"Alt+V does not press btnDefault");
  };
  for (const bool styled : {false, true}) {
    UseLook(styled);
    look = styled ? u"styled: " : u"system: ";
    Edit([&](vcl::TScriptedResponder& r) { r.Expect(u"ZtVUBPropertiesDialog").Do(u"layout", check).Cancel(); });
  }
  for (const String& p : problems) ADD_FAILURE() << rtl::StringToUtf8(p);
}

// The dialog drawn in both looks, for a person to look at
// (PLAVEX_DIALOG_PNG_DIR keeps the pictures).
TEST_F(PropertiesDialogLooks, DrawsInBothLooks) {
  const char* out = std::getenv("PLAVEX_DIALOG_PNG_DIR");
  Scratch scratch;
  const std::string folder = out && *out ? out : scratch.Path();
  for (const bool styled : {false, true}) {
    UseLook(styled);
    const std::string png = folder + (styled ? "/settings-dialog-styled.png" : "/settings-dialog-system.png");
    ::unlink(png.c_str());
    Edit([&](vcl::TScriptedResponder& r) {
      r.Expect(u"ZtVUBPropertiesDialog").Png(rtl::Utf8ToString(png)).Cancel();
    });
    struct stat st {};
    EXPECT_EQ(::stat(png.c_str(), &st), 0) << png;
    EXPECT_GT(st.st_size, 1000) << png;
  }
}
