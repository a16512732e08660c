// A data form with the framework's leaf data controls over a memory data
// set of many records: edits for a number, a text, a date and an amount, a
// check box, a combo box and a radio group with values, the product label
// on a field, a group box, a tree view, the record navigator, and buttons
// run by the standard data-set actions. Shared by the headless and the
// X11 tests of the form.
#pragma once

#include <memory>

#include "adopted/zal/uZALMemoryData.h"
#include "base/lib/cmpl/uZtDBNavigator.h"
#include "platform/db/DbDataLinks.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclDBActns.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLGroupBox.h"
#include "zt/zcl/uZCLTreeView.h"
#include "zt/zcl/uZtCheckBox.h"
#include "zt/zcl/uZtComboBox.h"
#include "zt/zcl/uZtEdit.h"
#include "zt/zcl/uZtLabel.h"
#include "zt/zcl/uZtRadioGroup.h"

namespace dataform {

using namespace zt;

// CISLO 1..count, NAZOV "Platba N", DATUM from 1.1.2026 on, SUMA N * 1.5,
// AKTIVNY every other record, TYP N mod 3.
inline std::unique_ptr<TZALMemoryDataset> MakePayments(Integer count) {
  auto ds = std::make_unique<TZALMemoryDataset>();
  ds->FieldDefs()->Add(u"CISLO", vcl::ftInteger);
  ds->FieldDefs()->Add(u"NAZOV", vcl::ftString, 30);
  ds->FieldDefs()->Add(u"DATUM", vcl::ftDate);
  ds->FieldDefs()->Add(u"SUMA", vcl::ftFloat);
  ds->FieldDefs()->Add(u"AKTIVNY", vcl::ftBoolean);
  ds->FieldDefs()->Add(u"TYP", vcl::ftInteger);
  ds->Open();
  // Notifications to linked controls stay off while the records go in; each disable needs its
  // matching EnableControls below, or controls linked later would not follow the data set.
  ds->DisableControls();
  const double start = rtl::EncodeDate(2026, 1, 1);
  // Dates wrap after 365 records: record 365 gets 31.12.2026 and record 366 is back at 1.1.2026.
  // Record 5 has SUMA 7.5, AKTIVNY true and TYP 2.
  for (Integer i = 1; i <= count; ++i)
    ds->AppendRecord({rtl::Variant(i), rtl::Variant(u"Platba " + rtl::IntToStr(i)),
                      rtl::Variant::FromDate(start + (i - 1) % 365), rtl::Variant(i * 1.5),
                      rtl::Variant(i % 2 == 1), rtl::Variant(i % 3)});
  ds->EnableControls();
  // Appending leaves the cursor on the last record; the tests expect the form to open on record 1,
  // with first and prior disabled.
  ds->First();
  return ds;
}

// The constructor builds the whole form in code. Components take the form as owner and are freed
// with it, while the data set stays the caller's and must outlive the form.
class TDataControlsForm : public vcl::TForm {
 public:
  // The form has no owner, so whoever creates it must free it.
  explicit TDataControlsForm(vcl::TDataSet* data) : vcl::TForm(nullptr) {
    SetName(u"frmPlatby");
    // The X11 test finds the window by this exact caption, so changing it breaks the search.
    SetCaption(u"Platby");
    SetBounds(40, 40, 640, 420);
    Source = new vcl::TDataSource(this);
    Source->SetDataSet(data);

    Box = Add<TZCLGroupBox>(u"grpZaznam", 8, 8, 400, 250);
    Box->SetCaption(u"Záznam");
    Integer top = 24;
    // Adds one label and edit pair and moves top, captured by reference, down 30. The four calls
    // sit at 24, 54, 84 and 114, leaving top at 144 for the controls below.
    const auto row = [&](const char16_t* caption, const char16_t* name, const char16_t* field) {
      auto* label = new TZCLLabel(this);
      label->SetParent(Box);
      label->SetBounds(12, top + 3, 80, 17);
      label->SetCaption(caption);
      auto* edit = new TZtEdit(this);
      edit->SetName(name);
      edit->SetParent(Box);
      edit->SetBounds(100, top, 180, 23);
      edit->SetDataSource(Source);
      edit->SetDataField(field);
      top += 30;
      return edit;
    };
    Number = row(u"Číslo", u"edtCislo", u"CISLO");
    Name = row(u"Názov", u"edtNazov", u"NAZOV");
    Date = row(u"Dátum", u"edtDatum", u"DATUM");
    Amount = row(u"Suma", u"edtSuma", u"SUMA");
    Active = new TZtCheckBox(this);
    Active->SetName(u"chkAktivny");
    Active->SetParent(Box);
    Active->SetBounds(100, top, 150, 21);
    Active->SetCaption(u"Aktívny");
    Active->SetDataSource(Source);
    Active->SetDataField(u"AKTIVNY");
    Kind = new TZtComboBox(this);
    Kind->SetName(u"cmbTyp");
    Kind->SetParent(Box);
    // The check box did not move top, so it is still 144: the combo box lands at 172 and the label
    // at 204.
    Kind->SetBounds(100, top + 28, 180, 23);
    Kind->SetStyle(vcl::csDropDownList);
    for (const char16_t* item : {u"Tuzemská", u"Zahraničná", u"Interná"}) Kind->Items()->Add(item);
    // Values pair with items by position: TYP 2 matches the third value and shows "Interná". The
    // radio group below takes the same list, so items and values must keep one order in both.
    rtl::TStringList values;
    for (const char16_t* value : {u"0", u"1", u"2"}) values.Add(value);
    Kind->SetValues(&values);
    Kind->SetDataSource(Source);
    Kind->SetDataField(u"TYP");
    Title = new TZtLabel(this);
    Title->SetName(u"lblNazov");
    Title->SetParent(Box);
    Title->SetBounds(100, top + 60, 280, 17);
    // No caption is set here; it comes from NAZOV, the field the second edit also shows, and reads
    // "Platba 2" on record 2.
    Title->SetDataSource(Source);
    Title->SetDataField(u"NAZOV");

    Kinds = Add<TZtRadioGroup>(u"rgTyp", 416, 8, 200, 110);
    Kinds->SetCaption(u"Typ");
    for (const char16_t* item : {u"Tuzemská", u"Zahraničná", u"Interná"}) Kinds->Items()->Add(item);
    Kinds->SetValues(&values);
    Kinds->SetDataSource(Source);
    Kinds->SetDataField(u"TYP");

    Tree = Add<TZCLTreeView>(u"tvUcty", 416, 126, 200, 132);
    vcl::TTreeNode* root = Tree->Items()->Add(nullptr, u"Účty");
    vcl::TTreeNode* bank = Tree->Items()->AddChild(root, u"Banka");
    Tree->Items()->AddChild(bank, u"221000 Bežný účet");
    Tree->Items()->AddChild(bank, u"221100 Devízový účet");
    vcl::TTreeNode* cash = Tree->Items()->AddChild(root, u"Pokladnica");
    Tree->Items()->AddChild(cash, u"211000 Hlavná");
    // False opens just this one level, so the bank node needs its own call and the cash node stays
    // closed.
    root->Expand(false);
    bank->Expand(false);
    Tree->SetSelected(bank);

    Navigator = new TZtDBNavigator(this);
    Navigator->SetParent(this);
    Navigator->SetBounds(8, 268, 608, 25);
    Navigator->SetDataSource(Source);
    // A delete click goes ahead without a question, which would otherwise open a dialog over the
    // modal form.
    Navigator->SetConfirmDelete(false);

    Actions = new vcl::TActionList(this);
    Integer left = 8;
    // Sets up one action and a button that runs it, then steps left by 96: the buttons start at 8,
    // 104, 200 and 296, each 90 wide with a gap of 6.
    const auto action = [&](vcl::TDataSetAction* a, const char16_t* caption, const char16_t* name) {
      a->SetActionList(Actions);
      a->SetCaption(caption);
      a->SetDataSource(Source);
      auto* button = new TZCLButton(this);
      button->SetName(name);
      button->SetParent(this);
      button->SetBounds(left, 304, 90, 25);
      // The button gets no caption of its own; it takes caption and enabled state from the action.
      button->SetAction(a);
      left += 96;
      return a;
    };
    ActFirst = action(new vcl::TDataSetFirst(this), u"Na začiatok", u"btnPrvy");
    ActPrior = action(new vcl::TDataSetPrior(this), u"Späť", u"btnSpat");
    ActNext = action(new vcl::TDataSetNext(this), u"Ďalej", u"btnDalej");
    ActLast = action(new vcl::TDataSetLast(this), u"Na koniec", u"btnKoniec");
    auto* close = new vcl::TButton(this);
    close->SetName(u"btnZavriet");
    close->SetParent(this);
    close->SetCaption(u"Zavrieť");
    close->SetBounds(526, 350, 90, 25);
    // Escape clicks this button, and its modal result then ends ShowModal with mrCancel, the way
    // both tests close the form.
    close->SetCancel(true);
    close->SetModalResult(vcl::mrCancel);
  }

  // For controls placed directly on the form; those inside the group box set Box as their parent
  // instead. C needs a constructor that takes the owner.
  template <class C>
  C* Add(const char16_t* name, Integer left, Integer top, Integer width, Integer height) {
    auto* c = new C(this);
    c->SetName(name);
    c->SetParent(this);
    c->SetBounds(left, top, width, height);
    return c;
  }

  // These pointers do not own what they point to and are valid only while the form lives.
  vcl::TDataSource* Source = nullptr;
  TZCLGroupBox* Box = nullptr;
  TZtEdit* Number = nullptr;
  TZtEdit* Name = nullptr;
  TZtEdit* Date = nullptr;
  TZtEdit* Amount = nullptr;
  TZtCheckBox* Active = nullptr;
  TZtComboBox* Kind = nullptr;
  TZtLabel* Title = nullptr;
  TZtRadioGroup* Kinds = nullptr;
  TZCLTreeView* Tree = nullptr;
  TZtDBNavigator* Navigator = nullptr;
  vcl::TActionList* Actions = nullptr;
  vcl::TDataSetAction* ActFirst = nullptr;
  vcl::TDataSetAction* ActPrior = nullptr;
  vcl::TDataSetAction* ActNext = nullptr;
  vcl::TDataSetAction* ActLast = nullptr;
};

// The enabled states of the navigator's ten data buttons ("1" enabled, in
// the order of TZtNavigateBtn) and of the four actions (first, prior, next,
// last).
inline std::string NavigatorStates(TZtDBNavigator* nav) {
  std::string s;
  // Relies on the enum values from ztnbFirst to ztnbDelete being consecutive. On the first of many
  // records the result is "0011010111": first and prior off, next and last on.
  for (Integer i = ztnbFirst; i <= ztnbDelete; ++i) s += nav->GetButton(TZtNavigateBtn(i))->Enabled() ? '1' : '0';
  return s;
}
// Reads the states as last updated, so callers run the application's DoActionIdle first; otherwise
// the string may still describe the previous record.
inline std::string ActionStates(TDataControlsForm* form) {
  std::string s;
  for (vcl::TDataSetAction* a : {form->ActFirst, form->ActPrior, form->ActNext, form->ActLast})
    s += a->Enabled() ? '1' : '0';
  return s;
}

}  // namespace dataform
