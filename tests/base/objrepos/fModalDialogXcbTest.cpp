// The modal dialog base on a real X11 display (Xvfb of the test's own), used
// as a person uses it with xdotool, in the system look and the framework's
// style, over the host stand-in's firms and the user's stored settings:
// a stored display setting of a roll combo edit that names a field the
// roll does not have is dropped with a line in the log (no error box, the
// edit shows its record by the designed field, OK leaves the bound record
// as it was, and nothing of it is stored again); roll combo edits without
// a name keep nothing; stored sizes below the form's minimum leave the
// designed size, and no size (stored, or given by the display) makes a
// dialog smaller than what shows its content and buttons; a bound combo
// box the dialog fills stores the index of
// the item the person picks; an Enter that opened the roll's list of a
// bound firm edit ends with that list (nothing written, no button
// pressed); a roll combo edit focused as its dialog opens suggests nothing
// unasked. Every dialog is drawn as PNG. Skipped, with
// the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostRollTesting.h"
#include "HostTesting.h"
#include "adopted/zal/uZALMemoryData.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/RollComboEditTestSupport.h"
#include "base/lib/cmpl/uZtCustRollComboEdit.h"
#include "base/lib/cmpl/uZtRollForms.h"
#include "base/objrepos/fModalDialog.h"
#include "host/HostComboDisplaySettings.h"
#include "platform/db/DbFields.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/ZclXvfbFormSupport.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zcl/uZtComboBox.h"
#include "zt/zrl/iZRLMonitor.h"
#include "zt/zrl/uZRLLogs.h"

namespace {

using namespace zt;

// The system log's lines of the calling thread, kept in memory while the
// object lives.
class TModalDialogSysLog {
 public:
  TModalDialogSysLog()
      : fEnabled(LogSysLog->GetEnabled()), fLevel(LogSysLog->GetLevel()), fTargets(LogSysLog->Targets()) {
    LogSysLog->SetEnabled(true);
    LogSysLog->SetLevel(logDebug);
    LogSysLog->SetTargets(ZtLogTarget(ltMemory));
    ZtMonitorList()->Get()->Clear();
  }
  ~TModalDialogSysLog() {
    LogSysLog->SetEnabled(fEnabled);
    LogSysLog->SetLevel(fLevel);
    LogSysLog->SetTargets(fTargets);
  }
  static String Written() { return ZtMonitorList()->Summary(ZRLSystem::GetCurrentThreadId()); }

 private:
  bool fEnabled;
  TZtLogLevel fLevel;
  TZtLogTargets fTargets;
};

// Message boxes answered OK and counted, in place of windows.
class TModalDialogBoxes {
 public:
  TModalDialogBoxes() {
    ZtSetMessageBoxHook([this](const TZtMessageBoxRequest& r) {
      Texts.push_back(r.Text);
      return vcl::mrOk;
    });
  }
  ~TModalDialogBoxes() { ZtSetMessageBoxHook(nullptr); }
  std::vector<String> Texts;
};

// Notes whether the suggestions of the edits ever showed.
struct TWatchPopup {
  std::vector<rolledittest::TFirmRollEdit*> Edits;
  bool* Shown;
  void Tick(rtl::TObject*) {
    for (auto* edit : Edits)
      if (edit->IsPopupShown()) *Shown = true;
  }
};

class ModalDialogStoredXcb : public zcltest::X11FormTest {
 public:
  IPtr<IZtContext> UserContext(rtl::TObject*) { return Host->UserContext(); }

 protected:
  // What the company cache keeps for the dialog `name`, into `params`.
  void Stored(StringView name, TZtParameters& params) {
    Host->UserContext()->GetCompanyCache()->LoadProperties(u"CustModalDlg\\" + String(name) + u"\\", &params);
  }
  void Store(StringView name, TZtParameters& params) {
    Host->UserContext()->GetCompanyCache()->SaveProperties(u"CustModalDlg\\" + String(name) + u"\\", &params);
  }
  // A dialog of the user's context named `name`, with the caption `caption`.
  static TModalDialog* NewDialog(StringView name, const std::string& caption, IZtContext* context) {
    auto* dialog = rtl::NewObject<TModalDialog>(nullptr);
    dialog->SetName(name);
    dialog->SetCaption(rtl::Utf8ToString(caption));
    dialog->SetBounds(80, 80, 460, 220);
    dialog->InitContext(context);
    return dialog;
  }
  rolledittest::TFirmRollEdit* NewFirmEdit(TModalDialog* dialog, StringView name, Integer top) {
    auto* edit = rtl::NewObject<rolledittest::TFirmRollEdit>(dialog);
    edit->SetName(name);
    edit->SetBounds(12, top, 200, 23);
    edit->SetParent(dialog->pnClient);
    edit->OnGetContext = rtl::MethodOf<&ModalDialogStoredXcb::UserContext>(this);
    return edit;
  }

  host::THost* Host = nullptr;
};

// The firm's setting names a field the roll does not have: the dialog
// opens without an error box, the edit shows the bound firm by its code,
// the log says what was dropped, OK leaves the record's firm, and the
// setting is not stored again.
TEST_F(ModalDialogStoredXcb, AStoredSettingTheRollCannotTakeIsDroppedAndOKKeepsTheRecord) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "styled" : "system look");
    UseLook(styled);
    host::testing::THostFixtureBase f;
    host::testing::LoadFirmsRoll(f.Host());
    Host = &f.Host();
    TZtParameters stored;
    stored.NewFromDataType(dtList, u"RollComboEdits")
        ->New<TZtStringParameter>(u"\\DlgFaktura\\pnClient\\edtFirma")
        ->SetAsString(u"MESTO;;260;0;0");
    Store(u"DlgFaktura", stored);

    TZALMemoryDataset invoice;
    invoice.FieldDefs()->Add(u"FIRMA", vcl::ftString, 10);
    invoice.Open();
    invoice.AppendRecord({rtl::Variant(u"0000000601")});
    invoice.Edit();
    const std::string title = styled ? "FakturaStyled" : "Faktura";
    TModalDialog* dialog = NewDialog(u"DlgFaktura", title, f.Host().UserContext().get());
    auto* source = rtl::NewObject<vcl::TDataSource>(dialog);
    source->SetDataSet(&invoice);
    rolledittest::TFirmRollEdit* edit = NewFirmEdit(dialog, u"edtFirma", 12);
    edit->SetDataSource(source);
    edit->SetDataField(u"FIRMA");

    TModalDialogBoxes boxes;
    TModalDialogSysLog log;
    String shown;
    {
      TModalFormDriver<TModalDialog> person(this, Png("modal-dialog-dropped-setting" + Look(styled)),
                                            [&](TModalDialog* form) {
                                              shown = edit->Text();
                                              return KeysOn(form->Caption(), {"Return"});
                                            });
      EXPECT_EQ(ZtRunModalForm(dialog, nullptr), vcl::mrOk);
      EXPECT_TRUE(person.Finished());
      EXPECT_TRUE(person.Saved());
    }
    EXPECT_EQ(boxes.Texts, std::vector<String>{});
    EXPECT_EQ(shown, u"GAMA");
    EXPECT_EQ(edit->TextField(), u"Code");
    EXPECT_EQ(edit->Width(), 200);
    EXPECT_EQ(invoice.FieldByName(u"FIRMA")->AsString(), u"0000000601");
    const String written = TModalDialogSysLog::Written();
    EXPECT_NE(written.find(u"edtFirma"), String::npos) << rtl::StringToUtf8(written);
    EXPECT_NE(written.find(u"MESTO;;260;0;0"), String::npos) << rtl::StringToUtf8(written);
    EXPECT_NE(written.find(u"is dropped"), String::npos) << rtl::StringToUtf8(written);
    TZtParameters after;
    Stored(u"DlgFaktura", after);
    ASSERT_NE(after.ParamByName(u"RollComboEdits"), nullptr);
    EXPECT_EQ(after.ParamByName(u"RollComboEdits")->AsList()->Count(), 0);
    rtl::FreeObject(dialog);
    invoice.Cancel();
    Host = nullptr;
  }
}

// Two roll combo edits without a name: the field the person chooses for
// the first (the context menu, the host's display-settings dialog) is not
// kept, so shown again both show their firms by code.
TEST_F(ModalDialogStoredXcb, RollComboEditsWithoutANameKeepNothing) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "styled" : "system look");
    UseLook(styled);
    // The host in the top context, where the edit asks for the dialog.
    host::testing::THostFixtureBase f({}, true);
    host::testing::LoadFirmsRoll(f.Host());
    Host = &f.Host();
    vcltest::TQuitWatchdog watchdog(120);
    const std::string title = styled ? "DlgDveStyled" : "DlgDve";
    TModalDialog* dialog = nullptr;
    rolledittest::TFirmRollEdit *first = nullptr, *second = nullptr;
    const auto show = [&]() {
      dialog = NewDialog(u"DlgDve", title, f.Host().UserContext().get());
      first = NewFirmEdit(dialog, u"", 12);
      second = NewFirmEdit(dialog, u"", 44);
      first->SetDataText(u"0000000601");
      second->SetDataText(u"0000000101");
      dialog->Show();
    };
    show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(dialog->Handle()));
    {
      TModalFormDriver<host::THostComboDisplayForm> driver(
          this, Png("modal-dialog-unnamed-display" + Look(styled)), {"n", "Return"}, 150);
      const vcl::TPoint at = first->ClientToScreen(vcl::TPoint(20, 10));
      Spawn({"mousemove", std::to_string(at.X), std::to_string(at.Y), "click", "3", "sleep", "0.6", "key",
             "--delay", "150", "Down", "Down", "Down", "Return"});
      ASSERT_TRUE(Until([&] { return first->TextField() == u"NAME"; }));
      EXPECT_TRUE(driver.Finished());
    }
    EXPECT_EQ(first->Text(), u"Alžbeta Gama");
    EXPECT_EQ(second->Text(), u"ALFA");
    dialog->Update();
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::SaveWindowToPng(dialog->Handle(), rtl::Utf8ToString(Png("modal-dialog-unnamed" + Look(styled)))));
    dialog->Close();
    rtl::FreeObject(dialog);
    vcl::Application->ProcessMessages();
    Reap();
    TZtParameters after;
    Stored(u"DlgDve", after);
    ASSERT_NE(after.ParamByName(u"RollComboEdits"), nullptr) << "the dialog stored its settings";
    EXPECT_EQ(after.ParamByName(u"RollComboEdits")->AsList()->Count(), 0);

    show();
    ASSERT_TRUE(ShowsOnScreen(dialog->Handle()));
    EXPECT_EQ(first->Text(), u"GAMA");
    EXPECT_EQ(second->Text(), u"ALFA");
    rtl::FreeObject(dialog);
    vcl::Application->ProcessMessages();
    watchdog.Stop();
    EXPECT_FALSE(watchdog.Fired());
    Host = nullptr;
  }
}

// A sizeable dialog opens at its designed size where the stored height and
// width are below its minimum (its constraints, at least what shows its
// content and buttons), and at
// the stored size where that is larger.
TEST_F(ModalDialogStoredXcb, StoredSizesBelowTheMinimumLeaveTheDesignedSize) {
  const struct {
    const char* Case;
    Integer StoredHeight, StoredWidth, MinHeight, Height, Width;
  } cases[] = {
      {"zero", 0, 0, 0, 220, 460},
      {"one pixel", 1, 1, 0, 220, 460},
      {"below zero", -40, -1, 0, 220, 460},
      {"just below the floor", 79, 99, 0, 220, 460},
      {"below the constraints", 150, 300, 160, 220, 300},
      {"larger", 300, 520, 160, 300, 520},
  };
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "styled" : "system look");
    UseLook(styled);
    host::testing::THostFixtureBase f;
    Host = &f.Host();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Case);
      TZtParameters stored;
      stored.NewFromDataType(dtInteger, u"FH")->SetAsInteger(c.StoredHeight);
      stored.NewFromDataType(dtInteger, u"FW")->SetAsInteger(c.StoredWidth);
      Store(u"DlgVelkost", stored);
      TModalDialog* dialog =
          NewDialog(u"DlgVelkost", styled ? "VelkostStyled" : "Velkost", f.Host().UserContext().get());
      dialog->SetBorderStyle(vcl::bsSizeable);
      dialog->Constraints()->SetMinHeight(c.MinHeight);
      vcl::TSize seen, drawn;
      {
        TModalFormDriver<TModalDialog> person(
            this, Png(std::string("modal-dialog-size-") + (c.Case[0] == 'l' ? "larger" : "small") + Look(styled)),
            [&](TModalDialog* form) {
              seen = {form->Width(), form->Height()};
              drawn = vcl::GetSurfaceRect(form->Handle()).Size();
              return KeysOn(form->Caption(), {"Escape"});
            });
        EXPECT_EQ(ZtRunModalForm(dialog, nullptr), vcl::mrCancel);
        EXPECT_TRUE(person.Finished());
      }
      EXPECT_EQ(seen.cx, c.Width);
      EXPECT_EQ(seen.cy, c.Height);
      EXPECT_GE(drawn.cx, 100);
      EXPECT_GE(drawn.cy, 80);
      rtl::FreeObject(dialog);
    }
    Host = nullptr;
  }
}

// A text that names no firm, typed into the bound firm edit of a dialog,
// and Enter: the roll's list opens. Given up there (Escape, the close box)
// the Enter is spent: the record keeps its firm, the edit shows it again
// and the dialog's default button was not pressed. A firm picked there is
// written, and still the dialog stays open until the person presses Enter
// again.
TEST_F(ModalDialogStoredXcb, AnEnterThatOpenedTheRollsListEndsWithIt) {
  enum class TEnd { Escape, CloseBox, Pick };
  const struct {
    const char* Case;
    TEnd End;
    const char16_t* Firm;  // the record's firm after the list closed
    const char16_t* Shown;
  } cases[] = {
      {"escape", TEnd::Escape, u"0000000601", u"GAMA"},
      {"close box", TEnd::CloseBox, u"0000000601", u"GAMA"},
      {"picked", TEnd::Pick, u"0000000301", u"BRAVO"},
  };
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "styled" : "system look");
    UseLook(styled);
    host::testing::THostFixtureBase f;
    host::testing::LoadFirmsRoll(f.Host());
    Host = &f.Host();
    vcltest::TQuitWatchdog watchdog(180);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Case);
      TZALMemoryDataset invoice;
      invoice.FieldDefs()->Add(u"FIRMA", vcl::ftString, 10);
      invoice.Open();
      invoice.AppendRecord({rtl::Variant(u"0000000601")});
      invoice.Edit();
      const std::string title = std::string(styled ? "ZoznamStyled" : "Zoznam") + "-" + c.Case;
      TModalDialog* dialog = NewDialog(u"DlgZoznam", title, f.Host().UserContext().get());
      auto* source = rtl::NewObject<vcl::TDataSource>(dialog);
      source->SetDataSet(&invoice);
      rolledittest::TFirmRollEdit* edit = NewFirmEdit(dialog, u"edtFirma", 12);
      edit->SetDataSource(source);
      edit->SetDataField(u"FIRMA");
      dialog->Show();
      ASSERT_TRUE(FocusWindow(title));
      ASSERT_TRUE(ShowsOnScreen(dialog->Handle()));
      edit->SetFocus();
      edit->SelectAll();
      ASSERT_EQ(edit->Text(), u"GAMA");
      String firmWhileListed;
      {
        TModalFormDriver<TRollForm> list(
            this, Png(std::string("modal-dialog-roll-list-") + c.Case + Look(styled)), [&](TRollForm* form) {
              firmWhileListed = invoice.FieldByName(u"FIRMA")->AsString();
              if (c.End == TEnd::Pick) return KeysOn(form->Caption(), {"b", "r", "Return"}, 150);
              if (c.End == TEnd::Escape) return KeysOn(form->Caption(), {"Escape"}, 150);
              return std::vector<std::string>{"search", "--sync", "--onlyvisible", "--name",
                                              rtl::StringToUtf8(form->Caption()), "windowclose"};
            });
        ASSERT_TRUE(Xdotool({"type", "--delay", "60", "zzz"}));
        ASSERT_TRUE(Keys({"Return"}));
        EXPECT_TRUE(Until([&] { return list.Started(); }));
        EXPECT_TRUE(list.Finished());
        EXPECT_TRUE(list.Saved());
      }
      EXPECT_TRUE(Until([&] { return edit->Text() == c.Shown; }));
      // Whatever stood in the queue behind the list has been handled.
      vcl::Application->ProcessMessagesUntil([] { return false; }, 600);
      EXPECT_EQ(firmWhileListed, u"0000000601") << "written while the list was open";
      EXPECT_EQ(invoice.FieldByName(u"FIRMA")->AsString(), c.Firm);
      EXPECT_EQ(edit->Text(), c.Shown);
      EXPECT_EQ(dialog->ModalResult(), vcl::mrNone) << "the default button was pressed";
      EXPECT_TRUE(dialog->Visible());
      EXPECT_TRUE(edit->Focused());
      dialog->Update();
      EXPECT_TRUE(vcl::SaveScreenToPng(vcl::GetSurfaceRect(dialog->Handle()),
                                       rtl::Utf8ToString(Png(std::string("modal-dialog-after-list-") + c.Case +
                                                             Look(styled)))));
      // The next Enter is the dialog's.
      ASSERT_TRUE(Keys({"Return"}));
      EXPECT_TRUE(Until([&] { return dialog->ModalResult() == vcl::mrOk; }));
      EXPECT_EQ(invoice.FieldByName(u"FIRMA")->AsString(), c.Firm);
      rtl::FreeObject(dialog);
      vcl::Application->ProcessMessages();
      invoice.Cancel();
    }
    Reap();
    watchdog.Stop();
    EXPECT_FALSE(watchdog.Fired());
    Host = nullptr;
  }
}

// A roll combo edit made in code (named, given a firm) and focused when
// its dialog opens shows the firm, never its name, and drops no list of
// suggestions by itself: after the pause for suggestions has passed twice
// over, the first Escape closes the dialog, the first Enter confirms it
// with the record's firm as it was, and a click on OK is the button's.
TEST_F(ModalDialogStoredXcb, ARollComboEditFocusedWhenTheDialogOpensSuggestsNothingUnasked) {
  enum class TAnswer { Escape, Enter, ClickOK };
  const struct {
    const char* Case;
    TAnswer Answer;
    vcl::TModalResult Result;
  } cases[] = {
      {"escape", TAnswer::Escape, vcl::mrCancel},
      {"enter", TAnswer::Enter, vcl::mrOk},
      {"click on OK", TAnswer::ClickOK, vcl::mrOk},
  };
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "styled" : "system look");
    UseLook(styled);
    host::testing::THostFixtureBase f;
    host::testing::LoadFirmsRoll(f.Host());
    Host = &f.Host();
    constexpr Integer delay = 300;
    ASSERT_EQ(rolledittest::UseWhispererDelay(f.Context(), delay, "modal-dialog-ZANTOR.CFG"), delay);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Case);
      TZALMemoryDataset invoice;
      invoice.FieldDefs()->Add(u"FIRMA", vcl::ftString, 10);
      invoice.Open();
      invoice.AppendRecord({rtl::Variant(u"0000000201")});
      invoice.Edit();
      const std::string title = std::string(styled ? "NavrhyStyled" : "Navrhy") + "-" + c.Case;
      TModalDialog* dialog = NewDialog(u"DlgNavrhy", title, f.Host().UserContext().get());
      auto* source = rtl::NewObject<vcl::TDataSource>(dialog);
      source->SetDataSet(&invoice);
      // Made in code as a program makes it: a name, then its field.
      rolledittest::TFirmRollEdit* edit = NewFirmEdit(dialog, u"edtOdberatel", 12);
      edit->SetDataSource(source);
      edit->SetDataField(u"FIRMA");
      rolledittest::TFirmRollEdit* empty = NewFirmEdit(dialog, u"edtDodavatel", 44);
      bool focused = false;
      bool suggested = false;
      String shown, emptyShown;
      vcl::TTimer watch;
      watch.SetInterval(20);
      TWatchPopup popup{{edit, empty}, &suggested};
      watch.SetOnTimer(rtl::MethodOf<&TWatchPopup::Tick>(&popup));
      {
        TModalFormDriver<TModalDialog> person(
            this, Png(std::string("modal-dialog-focused-roll-") + c.Case + Look(styled)), [&](TModalDialog* form) {
              shown = edit->Text();
              emptyShown = empty->Text();
              focused = edit->Focused();
              // Twice the pause and more, then the person's answer.
              std::vector<std::string> keys{"sleep", "1.5"};
              if (c.Answer == TAnswer::ClickOK) {
                const vcl::TPoint ok = form->btnOK->ClientToScreen(vcl::TPoint(20, 10));
                keys.insert(keys.end(), {"mousemove", std::to_string(ok.X), std::to_string(ok.Y), "click", "1"});
              } else {
                keys.insert(keys.end(), {"key", c.Answer == TAnswer::Escape ? "Escape" : "Return"});
              }
              return keys;
            });
        EXPECT_EQ(ZtRunModalForm(dialog, nullptr), c.Result);
        EXPECT_TRUE(person.Finished());
        EXPECT_TRUE(person.Saved());
      }
      watch.SetEnabled(false);
      EXPECT_TRUE(focused) << "the edit had the focus as the dialog opened";
      EXPECT_FALSE(suggested) << "a list of suggestions dropped down unasked";
      EXPECT_EQ(shown, u"BETA");
      EXPECT_EQ(emptyShown, u"");
      EXPECT_EQ(invoice.FieldByName(u"FIRMA")->AsString(), u"0000000201");
      rtl::FreeObject(dialog);
      vcl::Application->ProcessMessages();
      invoice.Cancel();
    }
    Reap();
    Host = nullptr;
  }
}

// The dialog fills a bound combo box with the kinds of payment; the person
// picks the second with Down and confirms with Enter: the field stores its
// index, as the combo box's values say, not its text.
TEST_F(ModalDialogStoredXcb, ABoundComboBoxTheDialogFillsStoresTheIndexOfThePickedItem) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "styled" : "system look");
    UseLook(styled);
    TZALMemoryDataset payment;
    payment.FieldDefs()->Add(u"DRUH", vcl::ftString, 20);
    payment.Open();
    payment.AppendRecord({rtl::Variant(u"0")});
    payment.Edit();
    auto* dialog = rtl::NewObject<TModalDialog>(nullptr);
    dialog->SetCaption(styled ? u"PlatbaStyled" : u"Platba");
    dialog->SetBounds(80, 80, 360, 160);
    auto* source = rtl::NewObject<vcl::TDataSource>(dialog);
    source->SetDataSet(&payment);
    auto* kind = rtl::NewObject<TZtComboBox>(dialog);
    kind->SetName(u"cbDruh");
    kind->SetParent(dialog->pnClient);
    kind->SetBounds(12, 12, 200, 23);
    kind->SetStyle(vcl::csDropDownList);
    kind->SetDataSource(source);
    kind->SetDataField(u"DRUH");
    dialog->FillComboBox(kind, {u"Tuzemská", u"Zahraničná", u"SEPA"}, 0);
    ASSERT_EQ(kind->Values()->Count(), 3);
    {
      TModalFormDriver<TModalDialog> person(this, Png("modal-dialog-combo" + Look(styled)),
                                            [&](TModalDialog* form) {
                                              if (kind->CanFocus()) kind->SetFocus();
                                              return KeysOn(form->Caption(), {"Down", "Return"});
                                            });
      EXPECT_EQ(ZtRunModalForm(dialog, nullptr), vcl::mrOk);
      EXPECT_TRUE(person.Finished());
      EXPECT_TRUE(person.Saved());
    }
    EXPECT_EQ(kind->Text(), u"Zahraničná");
    EXPECT_EQ(payment.FieldByName(u"DRUH")->AsString(), u"1");
    rtl::FreeObject(dialog);
    payment.Cancel();
  }
}

// The first shown control inside `root` that its parent's client area
// does not hold whole (its name), else "".
std::string CutControl(vcl::TWinControl* root) {
  const vcl::TRect area = root->ClientRect();
  for (Integer i = 0; i < root->ControlCount(); ++i) {
    vcl::TControl* c = root->Controls(i);
    if (!c->Visible()) continue;
    if (c->Left() < area.Left || c->Top() < area.Top || c->Left() + c->Width() > area.Right ||
        c->Top() + c->Height() > area.Bottom || c->Width() <= 0 || c->Height() <= 0)
      return rtl::StringToUtf8(c->Name().empty() ? c->ClassName() : c->Name()) + " at " +
             std::to_string(c->Left()) + "," + std::to_string(c->Top()) + " " + std::to_string(c->Width()) + "x" +
             std::to_string(c->Height()) + " in " + rtl::StringToUtf8(root->Name()) + " " +
             std::to_string(area.Width()) + "x" + std::to_string(area.Height());
    if (auto* inner = dynamic_cast<vcl::TWinControl*>(c))
      if (std::string cut = CutControl(inner); !cut.empty()) return cut;
  }
  return {};
}

// A sizeable dialog stored at a sliver (the old floor of 100 x 80, one
// pixel, or too narrow for its buttons) opens at its designed size: its
// fields with their labels and its three buttons show whole. Sized by the display to 90 x 60 it stays at the smallest size
// that still shows all that; closed with Escape it stores that size, and
// opened again it comes up so, everything whole again. A larger stored
// size is taken as it is. Each stage drawn as PNG in both looks.
TEST_F(ModalDialogStoredXcb, NoSizeMakesADialogSmallerThanItsContentAndButtons) {
  const struct {
    const char* Case;
    Integer StoredWidth, StoredHeight;
  } cases[] = {
      {"floor", 100, 80},
      {"pixel", 1, 1},
      {"narrow", 200, 120},
  };
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "styled" : "system look");
    UseLook(styled);
    host::testing::THostFixtureBase f;
    Host = &f.Host();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Case);
      const String name = u"DlgUcet";
      TZtParameters stored;
      stored.NewFromDataType(dtInteger, u"FH")->SetAsInteger(c.StoredHeight);
      stored.NewFromDataType(dtInteger, u"FW")->SetAsInteger(c.StoredWidth);
      Store(name, stored);
      const std::string title = std::string(c.Case) + (styled ? "Styled" : "");
      // The dialog of the case as a caller makes it.
      const auto make = [&](const std::string& caption) -> TModalDialog* {
        auto* dialog = rtl::NewObject<TModalDialog>(nullptr);
        dialog->SetBounds(80, 80, 460, 220);
        auto* label = new vcl::TLabel(dialog);
        label->SetName(u"lblNazov");
        label->SetCaption(u"Názov účtu:");
        label->SetBounds(12, 12, 120, 16);
        label->SetParent(dialog->pnClient);
        auto* edit = new vcl::TEdit(dialog);
        edit->SetName(u"edNazov");
        edit->SetBounds(12, 30, 260, 23);
        edit->SetParent(dialog->pnClient);
        auto* check = new vcl::TCheckBox(dialog);
        check->SetName(u"chkAktivny");
        check->SetCaption(u"Aktívny účet");
        check->SetBounds(12, 64, 160, 19);
        check->SetParent(dialog->pnClient);
        dialog->SetName(name);
        dialog->SetCaption(rtl::Utf8ToString(caption));
        dialog->SetHelpContext(0);
        dialog->SetBorderStyle(vcl::bsSizeable);
        dialog->InitContext(f.Host().UserContext().get());
        return dialog;
      };
      // Everything the dialog holds shows whole.
      const auto whole = [&](TModalDialog* dialog, const char* stage) {
        SCOPED_TRACE(stage);
        EXPECT_EQ(CutControl(dialog), "");
        for (TZCLButton* button : {dialog->btnOK, dialog->btnCancel, dialog->btnHelp}) {
          EXPECT_TRUE(button->Visible());
        }
      };
      const auto picture = [&](TModalDialog* dialog, const std::string& stage) {
        dialog->Update();
        EXPECT_TRUE(vcl::SaveWindowToPng(
            dialog->Handle(),
            rtl::Utf8ToString(Png("modal-dialog-floor-" + std::string(c.Case) + "-" + stage + Look(styled)))));
      };

      // Opened at the stored sliver, then sized by the display to 90 x 60.
      TModalDialog* dialog = make(title);
      vcl::TSize designed{dialog->Width(), dialog->Height()}, opened, resized, minimum;
      {
        vcltest::TXdotoolSteps person(XdotoolPath, Server.Display);
        person
            .ThenMade(
                [&]() -> std::vector<std::string> {
                  opened = {dialog->Width(), dialog->Height()};
                  minimum = {dialog->Constraints()->MinWidth(), dialog->Constraints()->MinHeight()};
                  whole(dialog, "opened");
                  picture(dialog, "opened");
                  return {"search", "--sync", "--onlyvisible", "--name", title, "windowsize", "90", "60"};
                },
                [&] { return dialog->Visible() && OnScreen(dialog->Handle()); })
            .ThenMade(
                [&]() -> std::vector<std::string> {
                  resized = {dialog->Width(), dialog->Height()};
                  whole(dialog, "resized");
                  picture(dialog, "resized");
                  return {"key", "--delay", "200", "Escape"};
                },
                [&] { return dialog->Width() != opened.cx || dialog->Height() != opened.cy; });
        EXPECT_EQ(ZtRunModalForm(dialog, nullptr), vcl::mrCancel);
        EXPECT_TRUE(person.Run());
      }
      rtl::FreeObject(dialog);
      EXPECT_EQ(opened.cx, designed.cx);
      EXPECT_EQ(opened.cy, designed.cy);
      EXPECT_GT(minimum.cx, 90);
      EXPECT_GT(minimum.cy, 60);
      EXPECT_EQ(resized.cx, minimum.cx);
      EXPECT_EQ(resized.cy, minimum.cy);
      TZtParameters after;
      Stored(name, after);
      EXPECT_EQ(after.ParamAsInteger(u"FW", 0), minimum.cx);
      EXPECT_EQ(after.ParamAsInteger(u"FH", 0), minimum.cy);

      // Opened again: at the stored (smallest) size, everything whole; a
      // larger stored size is taken as it is.
      for (const bool larger : {false, true}) {
        SCOPED_TRACE(larger ? "stored larger" : "stored as closed");
        if (larger) {
          TZtParameters bigger;
          bigger.NewFromDataType(dtInteger, u"FH")->SetAsInteger(minimum.cy + 30);
          bigger.NewFromDataType(dtInteger, u"FW")->SetAsInteger(minimum.cx + 40);
          Store(name, bigger);
        }
        dialog = make(title + (larger ? "-larger" : "-again"));
        vcl::TSize again;
        {
          TModalFormDriver<TModalDialog> person(this, Png("modal-dialog-floor-" + std::string(c.Case) +
                                                          (larger ? "-larger" : "-reopened") + Look(styled)),
                                                [&](TModalDialog* form) {
                                                  again = {form->Width(), form->Height()};
                                                  whole(form, "again");
                                                  return KeysOn(form->Caption(), {"Escape"});
                                                });
          EXPECT_EQ(ZtRunModalForm(dialog, nullptr), vcl::mrCancel);
          EXPECT_TRUE(person.Finished());
        }
        rtl::FreeObject(dialog);
        EXPECT_EQ(again.cx, minimum.cx + (larger ? 40 : 0));
        EXPECT_EQ(again.cy, minimum.cy + (larger ? 30 : 0));
      }
    }
    Host = nullptr;
  }
}

}  // namespace
