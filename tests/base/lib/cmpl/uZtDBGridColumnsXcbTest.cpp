// The framework DB grid's user-defined columns on a real X11 display (Xvfb
// of the test's own), in the system look and in the framework's style: a
// percent bar with its text, a signed difference, a check box, a quantity
// with its unit in one cell and a colour expression on a rounded
// background, over a memory data set the grid reads through a field list.
// The keys move the current record (Down, Ctrl+End, Ctrl+Home); the bars
// keep their colours on the current row. The pictures go to the test output
// folder. Skipped, with the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtDBGridColumns.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "platform/db/DbDataLinks.h"
#include "platform/graphics/GfxConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/rtl/RtlVariant.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zcl/ZclXvfbFormSupport.h"

namespace {

using namespace zt;

class ZtDBGridColumnsXcb : public zcltest::StyledX11Test {
 protected:
  // Six records: the part done, the difference to the plan, whether it is
  // closed, the quantity and its unit, and a colour (lime when done).
  static std::unique_ptr<TZtMemoryDataset> Orders() {
    auto ds = std::make_unique<TZtMemoryDataset>();
    ds->FieldDefs()->Add(u"CISLO", vcl::ftInteger);
    ds->FieldDefs()->Add(u"PODIEL", vcl::ftFloat);
    ds->FieldDefs()->Add(u"ROZDIEL", vcl::ftFloat);
    ds->FieldDefs()->Add(u"HOTOVO", vcl::ftBoolean);
    ds->FieldDefs()->Add(u"MNOZSTVO", vcl::ftFloat);
    ds->FieldDefs()->Add(u"JEDNOTKA", vcl::ftWideString, 4);
    ds->FieldDefs()->Add(u"FARBA", vcl::ftInteger);
    ds->Open();
    const std::vector<std::pair<double, double>> rows{{0.25, -3}, {0.5, 0}, {0.8, 12}, {1.2, -1}, {1, 4}, {-0.1, 0}};
    for (size_t i = 0; i < rows.size(); ++i)
      ds->AppendRecord({rtl::Variant(Integer(i + 1)), rtl::Variant(rows[i].first), rtl::Variant(rows[i].second),
                        rtl::Variant(rows[i].first >= 1), rtl::Variant(1234.5 * double(i + 1)),
                        rtl::Variant(String(i % 2 ? u"kg" : u"ks")),
                        rtl::Variant(Integer(rows[i].first >= 1 ? vcl::clLime : vcl::clYellow))});
    ds->First();
    return ds;
  }
  static TZtColExtender* Linked(TZtDBGrid* grid, StringView title, StringView field, TZtUserDefColDisplayType type,
                                Integer width) {
    auto* column = static_cast<TZtColumn*>(grid->Columns()->Add());
    column->Title()->SetCaption(title);
    column->SetWidth(width);
    TZtColExtender* x = column->ColExtender();
    x->SetActive(true);
    x->SetFieldName(field);
    x->SetDisplayType(type);
    return x;
  }
};

TEST_F(ZtDBGridColumnsXcb, DisplayTypesShowAndFollowTheKeys) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "framework style" : "system look");
    UseLook(styled);
    std::unique_ptr<TZtMemoryDataset> data = Orders();
    vcl::TDataSource source;
    source.SetDataSet(data.get());
    auto* form = rtl::NewObject<vcl::TForm>(nullptr);
    // Freed before the data source and the data set it shows, also when an
    // assertion ends the round early.
    const std::unique_ptr<vcl::TForm, void (*)(vcl::TForm*)> formOwner(form, [](vcl::TForm* f) { rtl::FreeObject(f); });
    form->SetCaption(styled ? u"StlpceGridStyled" : u"StlpceGrid");
    form->SetBounds(40, 40, 640, 260);
    auto* grid = new TZtDBGrid(form);
    grid->SetParent(form);
    grid->SetBounds(10, 10, 600, 200);
    grid->SetDataSource(&source);
    grid->Columns()->Add()->SetFieldName(u"CISLO");
    TZtColExtender* part = Linked(grid, u"Plnenie", u"PODIEL", uddtPercent, 110);
    part->SetDisplayPercent(true);
    part->SetIsOver100Color(true);
    part->SetOver100Color(vcl::clPurple);
    Linked(grid, u"Rozdiel", u"ROZDIEL", uddtDifferenceInQuantity, 80)->GetColumn()->SetAlignment(rtl::taRightJustify);
    Linked(grid, u"Hotovo", u"HOTOVO", uddtCheck, 60)->GetColumn()->SetAlignment(rtl::taCenter);
    auto* quantity = static_cast<TZtColumn*>(grid->Columns()->Add());
    quantity->Title()->SetCaption(u"Množstvo");
    quantity->SetFieldName(u"$MNOZSTVO$JEDNOTKA");
    quantity->SetWidth(110);
    quantity->ColExtender()->SetActiveOnSystem(true);
    auto* state = static_cast<TZtColumn*>(grid->Columns()->Add());
    state->Title()->SetCaption(u"Stav");
    state->SetWidth(90);
    TZtColExtender* colour = state->ColExtender();
    colour->SetActive(true);
    colour->SetColumnType(udtExpression);
    colour->SetExpression(u"[JEDNOTKA] + ' ' + [CISLO]");
    colour->SetBackFillRectangle(true);
    colour->SetExpressionBackColor(u"[FARBA]");
    form->Show();
    ASSERT_TRUE(FocusWindow(rtl::StringToUtf8(form->Caption())));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    grid->SetFocus();

    // The bar of record `record` (grid row `record`) at its left.
    const auto barColour = [&](Integer record) {
      const TRect r = grid->CellRect(2, record);
      return DrawnColor(form->Handle(), grid->ClientToScreen(TPoint(r.Left + 3, r.Bottom - 4)));
    };
    const vcl::TColor green = vcl::ColorToRGB(ZtNamedColor(u"qcl_SignalColor_Green", vcl::clGreen));
    EXPECT_EQ(barColour(1), green) << "the current row keeps its bar";
    EXPECT_EQ(barColour(4), vcl::ColorToRGB(vcl::clPurple)) << "past 100 %";
    const TRect fill = grid->CellRect(6, 4);
    EXPECT_EQ(DrawnColor(form->Handle(), grid->ClientToScreen(TPoint(fill.Left + 6, fill.Bottom - 6))),
              vcl::ColorToRGB(vcl::clLime))
        << "the colour expression's rounded background";
    EXPECT_TRUE(vcl::SaveWindowToPng(
        form->Handle(), rtl::Utf8ToString(Png(styled ? "ztdbgrid-columns-styled.png" : "ztdbgrid-columns.png"))));

    ASSERT_TRUE(Keys({"Down", "Down"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return data->RecNo() == 3; }, 10000));
    EXPECT_EQ(U8(colour->GetDisplayValueAsString()), "ks 3");
    ASSERT_TRUE(Keys({"ctrl+End"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return data->RecNo() == 6; }, 10000));
    vcl::Application->ProcessMessages();
    EXPECT_NE(barColour(grid->Row()), green) << "below 0 %: no bar";
    EXPECT_TRUE(vcl::SaveWindowToPng(
        form->Handle(), rtl::Utf8ToString(Png(styled ? "ztdbgrid-columns-end-styled.png" : "ztdbgrid-columns-end.png"))));
    ASSERT_TRUE(Keys({"ctrl+Home"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return data->RecNo() == 1; }, 10000));
  }
}

}  // namespace
