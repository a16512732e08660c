// A form with a multi grid over a memory data set of payments in two
// layouts: layout 0 shows number, name and amount on line 0 and the date
// and paid flag on line 1 (and, when asked, a roll column of firms after
// them); layout 1 (records with an even number, when the fixture chooses
// layouts) shows the name alone, elastic.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/lib/Core/SecurityFakes.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "base/lib/mgrid/uZtInplaceEdit.h"
#include "base/lib/mgrid/uZtMultiGrid.h"
#include "platform/db/DbDataLinks.h"
#include "platform/db/DbFields.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclControls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclMessages.h"
#include "platform/vcl/VclWindows.h"

namespace mgtest {

using namespace zt;
using namespace zt::mg;

// CISLO 1..count, NAZOV "Platba N", SUMA N * 1000.25 ("#,##0.00"),
// DATUM 1 January 2024 + N days, ZAPLATENE for odd N; with firms, FIRMA
// "0000000101" (the ID of a firm in the host stand-in's roll) for every N.
inline std::unique_ptr<TZtMemoryDataset> MgPayments(Integer count, bool firms = false) {
  auto ds = std::make_unique<TZtMemoryDataset>();
  ds->FieldDefs()->Add(u"CISLO", vcl::ftInteger);
  ds->FieldDefs()->Add(u"NAZOV", vcl::ftString, 30);
  ds->FieldDefs()->Add(u"SUMA", vcl::ftFloat);
  ds->FieldDefs()->Add(u"DATUM", vcl::ftDateTime);
  ds->FieldDefs()->Add(u"ZAPLATENE", vcl::ftBoolean);
  if (firms) ds->FieldDefs()->Add(u"FIRMA", vcl::ftString, 10);
  ds->Open();
  static_cast<vcl::TNumericField*>(ds->FieldByName(u"SUMA"))->SetDisplayFormat(u"#,##0.00");
  ds->DisableControls();
  for (Integer i = 1; i <= count; ++i) {
    std::vector<rtl::Variant> values = {rtl::Variant(i), rtl::Variant(u"Platba " + rtl::IntToStr(i)),
                                        rtl::Variant(i * 1000.25), rtl::Variant(45292.0 + i), rtl::Variant(i % 2 == 1)};
    if (firms) values.push_back(rtl::Variant(u"0000000101"));
    ds->AppendRecord(values);
  }
  ds->EnableControls();
  ds->First();
  return ds;
}

// A roll column that asks its own session for its roll: the grid can stay
// outside any user's session (whose rights its copy would ask) while the
// roll comes from a host's user.
class TMgSessionRollColumn : public TZtMultiGridRollColumn {
 public:
  using TZtMultiGridRollColumn::TZtMultiGridRollColumn;
  std::function<IPtr<IZtContext>()> Session;
  IPtr<IZtContext> GetContext() override { return Session ? Session() : TZtMultiGridRollColumn::GetContext(); }
};

// A grid's context from the host's rights of the list point; the user
// holds the right to copy lists when `granted`.
struct TMgRights : securitytest::TSecurityHost {
  explicit TMgRights(bool granted = false) {
    point = definitions->AddPoint(SZtMultiGridCopyPoint, u"Zoznam", u"Gridy");
    point->Operations[ZRLGuid::Pack(SZtMultiGridCopyOperation)] = 0;
    manager->Granted = granted ? 1 : 0;
  }
  IPtr<IZtContext> Context(rtl::TObject*) { return context; }
  securitytest::TFakePoint* point;
};

// Handles the messages waiting, at most `limit` of them: true when the
// queue ran dry, false when windows kept asking (a paint that invalidates
// again would keep ProcessMessages busy for ever).
inline bool MgSettle(Integer limit = 2000) {
  vcl::TMsg msg;
  for (Integer i = 0; i < limit; ++i) {
    if (!vcl::PeekMessage(msg, 0, 0, 0, vcl::PM_REMOVE)) return true;
    vcl::TranslateMessage(msg);
    vcl::DispatchMessage(msg);
    vcl::FreeDeviceContexts();
  }
  return !vcl::PeekMessage(msg, 0, 0, 0, vcl::PM_NOREMOVE);
}

// The grid's form, data and columns.
struct TMgForm {
  std::unique_ptr<TZtMemoryDataset> Data;
  vcl::TDataSource Source;
  vcl::TForm* Form = nullptr;
  TZtMultiGrid* Grid = nullptr;
  TZtMultiGridColumn *Number = nullptr, *Name = nullptr, *Amount = nullptr, *Wide = nullptr;
  TZtMultiGridDateColumn* Date = nullptr;
  TZtMultiGridBooleanColumn* Paid = nullptr;
  // The firm on line 1 of layout 0 after the paid flag, with firms only;
  // the test gives it its roll's class and session.
  TMgSessionRollColumn* Firm = nullptr;

  template <class C>
  C* AddColumn(const char16_t* name, const char16_t* field, const char16_t* caption, Integer layout, Integer line,
               Integer order, Integer width) {
    auto* c = new C(Form);
    c->SetName(name);
    c->SetFieldName(field);
    c->SetCaption(caption);
    c->SetLayout(layout);
    c->SetLine(line);
    c->SetOrder(order);
    c->SetWidth(width);
    Grid->AddColumn(c);
    return c;
  }

  explicit TMgForm(Integer records, bool twoLayouts = false, bool firms = false) {
    Data = MgPayments(records, firms);
    Source.SetDataSet(Data.get());
    Form = rtl::NewObject<vcl::TForm>(nullptr);
    Form->SetBounds(0, 0, 640, 420);
    Form->SetCaption(u"Platby");
    Grid = new TZtMultiGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 620, 400);
    Grid->SetName(u"Grid");
    Grid->SetOptions(Grid->Options() + TZtMultiGridOptions{goMultiSelect});
    Grid->BeginLayout();
    Number = AddColumn<TZtMultiGridColumn>(u"colNumber", u"CISLO", u"Číslo", 0, 0, 0, 60);
    Name = AddColumn<TZtMultiGridColumn>(u"colName", u"NAZOV", u"Názov", 0, 0, 1, 200);
    Amount = AddColumn<TZtMultiGridColumn>(u"colAmount", u"SUMA", u"Suma", 0, 0, 2, 120);
    Date = AddColumn<TZtMultiGridDateColumn>(u"colDate", u"DATUM", u"Dátum", 0, 1, 0, 100);
    Paid = AddColumn<TZtMultiGridBooleanColumn>(u"colPaid", u"ZAPLATENE", u"Zaplatené", 0, 1, 1, 80);
    if (firms) Firm = AddColumn<TMgSessionRollColumn>(u"colFirm", u"FIRMA", u"Firma", 0, 1, 2, 160);
    if (twoLayouts) {
      Wide = AddColumn<TZtMultiGridColumn>(u"colWide", u"NAZOV", u"Názov platby", 1, 0, 0, 100);
      Wide->SetElastic(true);
    }
    Grid->EndLayout();
    Grid->SetDataSource(&Source);
    Form->Show();
    EXPECT_TRUE(MgSettle()) << "the shown grid keeps asking to be painted";
  }
  ~TMgForm() { rtl::FreeObject(Form); }
  TMgForm(const TMgForm&) = delete;
  TMgForm& operator=(const TMgForm&) = delete;

  Integer Current() { return Data->FieldByName(u"CISLO")->AsInteger(); }
  void Key(Word key, vcl::TShiftState shift = {}) { Grid->KeyDown(key, shift); }
  // The numbers of the selected records, ascending.
  std::vector<Integer> Selected() {
    std::vector<Integer> out;
    const vcl::TBookmark here = Data->GetBookmark();
    for (const vcl::TBookmark& b : Grid->SelectedRows()->Items()) {
      Data->GotoBookmark(b);
      out.push_back(Data->FieldByName(u"CISLO")->AsInteger());
    }
    Data->GotoBookmark(here);
    std::sort(out.begin(), out.end());
    return out;
  }
  // Paints the grid into a picture of its size.
  std::unique_ptr<vcl::TBitmap> Paint() {
    auto picture = std::make_unique<vcl::TBitmap>(Grid->Width(), Grid->Height());
    Grid->PaintTo(picture->Canvas()->Handle(), 0, 0);
    return picture;
  }
};

// Orders whose kind is a lookup field: the kind's key (DRUH_ID) is stored,
// its name shown from a data set of twelve kinds.
struct TMgLookupOrders {
  TZtMemoryDataset Kinds, Orders;
  vcl::TDataSource Source;
  vcl::TForm* Form = nullptr;
  TZtMultiGrid* Grid = nullptr;
  TZtMultiGridColumn* Kind = nullptr;
  explicit TMgLookupOrders(const std::string& title) {
    Kinds.FieldDefs()->Add(u"ID", vcl::ftInteger);
    Kinds.FieldDefs()->Add(u"NAZOV", vcl::ftString, 20);
    Kinds.Open();
    Integer id = 1;
    for (const char16_t* kind : {u"Hotovosť", u"Prevod", u"Karta", u"Šek", u"Inkaso", u"Zápočet", u"Dobropis",
                                 u"Záloha", u"Splátka", u"Poplatok", u"Úrok", u"Iné"})
      Kinds.AppendRecord({rtl::Variant(id++), rtl::Variant(kind)});
    auto* number = rtl::NewObject<vcl::TIntegerField>(&Orders);
    number->SetFieldName(u"CISLO");
    number->SetDataSet(&Orders);
    auto* key = rtl::NewObject<vcl::TIntegerField>(&Orders);
    key->SetFieldName(u"DRUH_ID");
    key->SetDataSet(&Orders);
    auto* kind = rtl::NewObject<vcl::TStringField>(&Orders);
    kind->SetFieldName(u"DRUH");
    kind->SetSize(20);
    kind->SetFieldKind(vcl::fkLookup);
    kind->SetLookupDataSet(&Kinds);
    kind->SetKeyFields(u"DRUH_ID");
    kind->SetLookupKeyFields(u"ID");
    kind->SetLookupResultField(u"NAZOV");
    kind->SetDataSet(&Orders);
    Orders.Open();
    Orders.AppendRecord({rtl::Variant(1), rtl::Variant(1)});
    Orders.AppendRecord({rtl::Variant(2), rtl::Variant(3)});
    Orders.First();
    Source.SetDataSet(&Orders);
    Form = rtl::NewObject<vcl::TForm>(nullptr);
    Form->SetCaption(rtl::Utf8ToString(title));
    // Low: seven rows of the list pass the form's bottom edge.
    Form->SetBounds(60, 60, 420, 150);
    Grid = new TZtMultiGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(10, 10, 390, 90);
    auto* numberColumn = new TZtMultiGridColumn(Form);
    numberColumn->SetFieldName(u"CISLO");
    numberColumn->SetCaption(u"Číslo");
    numberColumn->SetWidth(60);
    Grid->AddColumn(numberColumn);
    Kind = new TZtMultiGridColumn(Form);
    Kind->SetFieldName(u"DRUH");
    Kind->SetCaption(u"Druh platby");
    Kind->SetOrder(1);
    Kind->SetWidth(150);
    Grid->AddColumn(Kind);
    Grid->SetDataSource(&Source);
  }
  ~TMgLookupOrders() { rtl::FreeObject(Form); }
  TMgLookupOrders(const TMgLookupOrders&) = delete;
  TMgLookupOrders& operator=(const TMgLookupOrders&) = delete;
  Integer Key() { return Orders.FieldByName(u"DRUH_ID")->AsInteger(); }
};

}  // namespace mgtest
