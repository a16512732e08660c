// The data-aware grid's popup grid for nested records: a nested data-set
// column's editor button (or Ctrl+Enter) floats a grid of the same class
// over the nested records in a dock form of its own, placed and sized by
// the grid and the screen, with the grid's looks; a second call shows the
// same one again; a failure leaves nothing behind; the popup grids go when
// the grid's data set closes.
#include <gtest/gtest.h>

#include "platform/db/DbDataSet.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/vcl/VclDockForms.h"
#include "platform/vcl/VclDragDrop.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "platform/vcl/VclTestSupport.h"
#include "zt/zvcl/DBGridNestedSupport.h"
#include "zt/zvcl/uVclDBGrids.h"

namespace {

using namespace vcl;
using zt::TZVclCustomDBGrid;
using zt::TZVclDBGrid;

// A grid whose popup grids fail once they float: the colour copied onto
// them raises.
class TFailingPopupGrid : public TZVclDBGrid {
  VCL_CLASS(TFailingPopupGrid, TZVclDBGrid)
  explicit TFailingPopupGrid(TComponent* owner = nullptr) : TZVclDBGrid(owner) {}
  void WndProc(TMessage& message) override {
    if (message.Msg == CM_COLORCHANGED && dynamic_cast<TZVclCustomDBGrid*>(Owner()))
      throw rtl::EInvalidOperation(u"Farba sa nedá nastaviť");
    TZVclDBGrid::WndProc(message);
  }
};

// A shown form with a grid over the nested orders (indicator, NO,
// CUSTOMER, ITEMS), the ITEMS column current and the grid focused.
struct TNestedPopupFixture {
  vcltest::TNestedOrders Data;
  TDataSource Source;
  TForm* Form = nullptr;
  TZVclDBGrid* Grid = nullptr;
  explicit TNestedPopupFixture(Integer itemCount = 4, Integer itemWidth = 12, bool failingPopups = false)
      : Data(itemCount, itemWidth) {
    UseHeadlessBackend();
    Source.SetDataSet(&Data.Orders);
    Form = rtl::NewObject<TForm>(nullptr);
    Form->SetBounds(40, 30, 460, 240);
    Grid = failingPopups ? new TFailingPopupGrid(Form) : new TZVclDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(8, 8, 420, 200);
    Grid->SetDataSource(&Source);
    Form->Show();
    Application->ProcessMessages();
    Grid->SetFocus();
    Grid->SetCol(3);
  }
  ~TNestedPopupFixture() {
    rtl::FreeObject(Form);
    Application->ProcessMessages();
  }
  // The popup grids the grid owns.
  std::vector<TZVclCustomDBGrid*> Popups() const {
    std::vector<TZVclCustomDBGrid*> popups;
    for (Integer i = 0; i < Grid->ComponentCount(); ++i)
      if (auto* g = dynamic_cast<TZVclCustomDBGrid*>(Grid->Components(i))) popups.push_back(g);
    return popups;
  }
  zt::TColumn* ItemsColumn() const { return Grid->Columns()->GetColumn(2); }
};

// The floating dock forms that exist.
Integer DockFormCount() {
  Integer count = 0;
  for (Integer i = 0; i < Screen->CustomFormCount(); ++i)
    if (dynamic_cast<TCustomDockForm*>(Screen->CustomForms(i))) ++count;
  return count;
}

// Types a key and lets the pump deliver it.
void PressNested(Word key, TShiftState shift = {}) {
  TypeKey(key, shift);
  Application->ProcessMessages();
}

TEST(DBGridPopupEditor, TheEditorButtonFloatsAGridOverTheNestedRecordsWithTheGridsLooks) {
  TNestedPopupFixture f;
  TZVclDBGrid* g = f.Grid;
  auto* menu = new TPopupMenu(f.Form);
  f.Form->SetPopupMenu(menu);
  g->SetColor(clInfoBk);
  g->SetFixedColor(clMoneyGreen);
  g->Font()->SetSize(11);
  g->TitleFont()->SetStyle(TFontStyles{fsBold});
  g->SetCursor(crHandPoint);
  g->SetDBOptions(g->DBOptions() + zt::TDBGridOptions{zt::dgMultiSelect});
  g->SetBiDiMode(bdLeftToRight);
  ASSERT_EQ(g->SelectedField(), f.Data.ItemsField);

  // F2 opens the editor with its ellipsis button; a click on it opens the
  // popup grid.
  PressNested(VK_F2);
  auto* editor = dynamic_cast<zt::TDBGridInplaceEdit*>(g->InplaceEditor());
  ASSERT_TRUE(editor && editor->Visible());
  ASSERT_EQ(editor->EditStyle(), zt::esEllipsis);
  const TPoint cellTopLeft = g->ClientToScreen(g->CellRect(g->Col(), g->Row()).TopLeft());
  MouseClick(editor->ClientToScreen(TPoint(editor->Width() - editor->ButtonWidth() / 2, editor->Height() / 2)));
  Application->ProcessMessages();

  const auto popups = f.Popups();
  ASSERT_EQ(popups.size(), 1u) << "the button opened no popup grid";
  TZVclCustomDBGrid* popup = popups[0];
  EXPECT_EQ(popup->ClassType(), g->ClassType());
  ASSERT_NE(popup->DataSource(), nullptr);
  EXPECT_EQ(popup->DataSource()->DataSet(), &f.Data.Items);
  EXPECT_EQ(popup->DataSource()->Owner(), popup) << "the popup grid owns its data source";
  auto* form = dynamic_cast<TCustomDockForm*>(popup->Parent());
  ASSERT_NE(form, nullptr) << "the popup grid floats in a dock form";
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(popup->Visible());
  EXPECT_TRUE(popup->Focused());
  EXPECT_EQ(popup->Align(), alClient);
  EXPECT_EQ(popup->DragKind(), dkDock);
  EXPECT_EQ(g->DragKind(), dkDrag);

  // At the current cell; as wide as the nested columns, a quarter of the
  // screen high.
  EXPECT_EQ(form->Left(), cellTopLeft.X);
  EXPECT_EQ(form->Top(), cellTopLeft.Y);
  // (in the grid's font: the wider font makes wider columns)
  Integer columnsRight = (popup->ColCount() - 1) * popup->GridLineWidth();
  for (Integer c = 0; c < popup->ColCount(); ++c) columnsRight += popup->GetColWidths(c);
  EXPECT_EQ(form->ClientWidth(), columnsRight + popup->Width() - popup->ClientWidth());
  EXPECT_EQ(popup->CellRect(popup->ColCount() - 1, 0).Right, columnsRight) << "the last column shows whole";
  EXPECT_EQ(form->Height(), Screen->Height() / 4);

  // The grid's looks and options go along; the menu is the nearest one.
  EXPECT_EQ(popup->Color(), clInfoBk);
  EXPECT_EQ(popup->FixedColor(), clMoneyGreen);
  EXPECT_EQ(popup->Font()->Size(), 11);
  EXPECT_TRUE(popup->TitleFont()->Style().Contains(fsBold));
  EXPECT_EQ(popup->Cursor(), crHandPoint);
  EXPECT_EQ(popup->DBOptions(), g->DBOptions());
  EXPECT_EQ(popup->PopupMenu(), menu);

  // The popup grid is a data-aware grid like any other: the keys move its
  // records.
  PressNested(VK_DOWN);
  PressNested(VK_DOWN);
  EXPECT_EQ(f.Data.Items.RecNo(), 3);

  // The grid's reading order reaches the popup's form.
  g->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(form->BiDiMode(), bdRightToLeft);

  // Its top-left corner cell starts a dock drag: let go, the form moves
  // by the way the pointer went; Escape leaves it where it was.
  const TRect corner = popup->CellRect(0, 0);
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "dropped");
    const TPoint before(form->Left(), form->Top());
    const TPoint atCorner = popup->ClientToScreen(TPoint(corner.Left + 3, corner.Top + 3));
    const TPoint moved(atCorner.X + 40, atCorner.Y + 25);
    MouseDown(atCorner);
    Application->ProcessMessages();
    EXPECT_EQ(DragControl(), popup);
    MouseMove(TPoint(atCorner.X + 20, atCorner.Y + 12));
    MouseMove(moved);
    Application->ProcessMessages();
    EXPECT_TRUE(DragActive());
    if (cancel) PressNested(VK_ESCAPE);
    MouseUp(moved);
    Application->ProcessMessages();
    EXPECT_EQ(DragControl(), nullptr);
    EXPECT_EQ(TPoint(form->Left(), form->Top()), cancel ? before : TPoint(before.X + 40, before.Y + 25));
    EXPECT_TRUE(form->Visible()) << "the Escape ended the drag only";
  }
}

TEST(DBGridPopupEditor, PlacementAndWidthFollowThePositionGivenAndTheColumns) {
  constexpr Integer none = TZVclCustomDBGrid::kNoPopupPosition;
  struct TCase {
    const char* Name;
    Integer ItemCount, ItemWidth;
    Integer X, Y;
    bool QuarterWide;
  };
  const TCase cases[] = {
      {"at the cell, narrow columns", 3, 12, none, none, false},
      {"at the point given", 3, 12, 300, 200, false},
      {"only X given", 3, 12, 300, none, false},
      {"more records than fit: room for the vertical bar", 60, 12, none, none, false},
      {"columns wider than half the screen", 3, 400, 10, 20, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TNestedPopupFixture f(c.ItemCount, c.ItemWidth);
    const TPoint cell = f.Grid->ClientToScreen(f.Grid->CellRect(f.Grid->Col(), f.Grid->Row()).TopLeft());
    f.Grid->ShowPopupEditor(f.ItemsColumn(), c.X, c.Y);
    Application->ProcessMessages();
    ASSERT_EQ(f.Popups().size(), 1u);
    TZVclCustomDBGrid* popup = f.Popups()[0];
    TControl* form = popup->Parent();
    EXPECT_EQ(form->Left(), c.X == none ? cell.X : c.X);
    EXPECT_EQ(form->Top(), c.Y == none ? cell.Y : c.Y);
    Integer columnsRight = (popup->ColCount() - 1) * popup->GridLineWidth();
    for (Integer col = 0; col < popup->ColCount(); ++col) columnsRight += popup->GetColWidths(col);
    if (c.QuarterWide) {
      EXPECT_EQ(form->Width(), Screen->Width() / 4);
    } else {
      EXPECT_LT(form->ClientWidth(), Screen->Width() / 2);
      EXPECT_EQ(popup->ClientWidth(), columnsRight) << "every column shows whole, no more";
    }
    EXPECT_EQ(form->Height(), Screen->Height() / 4);
  }
}

TEST(DBGridPopupEditor, ASecondCallShowsTheSameGridAgainAlsoAfterEscapeClosedIt) {
  TNestedPopupFixture f;
  f.Grid->ShowPopupEditor(f.ItemsColumn());
  ASSERT_EQ(f.Popups().size(), 1u);
  TZVclCustomDBGrid* popup = f.Popups()[0];
  auto* form = dynamic_cast<TCustomForm*>(popup->Parent());
  ASSERT_NE(form, nullptr);

  // Back in the grid, Ctrl+Enter in the nested column's editor focuses the
  // popup grid that is there.
  f.Grid->SetFocus();
  PressNested(VK_F2);
  ASSERT_TRUE(f.Grid->EditorMode());
  PressNested(VK_RETURN, TShiftState{ssCtrl});
  Application->ProcessMessages();
  EXPECT_EQ(f.Popups().size(), 1u);
  EXPECT_TRUE(popup->Focused());

  // Escape closes the popup's form (the grid stays); the editor button
  // shows it again.
  PressNested(VK_ESCAPE);
  Application->ProcessMessages();
  EXPECT_FALSE(form->Visible());
  ASSERT_EQ(f.Popups().size(), 1u);
  f.Grid->SetFocus();
  f.Grid->EditButtonClick();
  Application->ProcessMessages();
  EXPECT_EQ(f.Popups().size(), 1u);
  EXPECT_EQ(f.Popups()[0], popup);
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(popup->Focused());
  EXPECT_EQ(DockFormCount(), 1);
}

struct TNestedButtonLog : rtl::TObject {
  int Clicks = 0;
  void Clicked(rtl::TObject*) { ++Clicks; }
};

TEST(DBGridPopupEditor, OnlyANestedColumnWithoutAButtonHandlerShowsAPopup) {
  TNestedPopupFixture f;
  // Columns over other fields show nothing.
  f.Grid->ShowPopupEditor(f.Grid->Columns()->GetColumn(1));
  f.Grid->ShowPopupEditor(nullptr);
  EXPECT_TRUE(f.Popups().empty());
  // A nested field without nested records shows nothing either.
  f.Data.ItemsField->SetNestedDataSet(nullptr);
  f.Grid->ShowPopupEditor(f.ItemsColumn());
  EXPECT_TRUE(f.Popups().empty());
  f.Data.ItemsField->SetNestedDataSet(&f.Data.Items);
  // A handler of the button takes the click instead.
  TNestedButtonLog log;
  f.Grid->OnEditButtonClick = rtl::MethodOf<&TNestedButtonLog::Clicked>(&log);
  f.Grid->EditButtonClick();
  EXPECT_EQ(log.Clicks, 1);
  EXPECT_TRUE(f.Popups().empty());
  EXPECT_EQ(DockFormCount(), 0);
}

TEST(DBGridPopupEditor, ThePopupGridsGoWhenTheDataSetClosesOrOpensAndWithTheGrid) {
  TNestedPopupFixture f;
  f.Grid->ShowPopupEditor(f.ItemsColumn());
  ASSERT_EQ(f.Popups().size(), 1u);
  f.Data.Orders.Close();
  Application->ProcessMessages();
  EXPECT_TRUE(f.Popups().empty());
  EXPECT_EQ(DockFormCount(), 0) << "the emptied form freed itself";
  f.Data.Orders.Open();
  f.Grid->SetCol(3);
  f.Grid->ShowPopupEditor(f.ItemsColumn());
  ASSERT_EQ(f.Popups().size(), 1u);
  f.Data.Orders.Close();
  f.Data.Orders.Open();
  Application->ProcessMessages();
  EXPECT_TRUE(f.Popups().empty());
  EXPECT_EQ(DockFormCount(), 0);
  // A popup grid dragged by its corner goes as well; its drag ends.
  f.Grid->SetCol(3);
  f.Grid->ShowPopupEditor(f.ItemsColumn());
  ASSERT_EQ(f.Popups().size(), 1u);
  TZVclCustomDBGrid* popup = f.Popups()[0];
  const TPoint corner = popup->ClientToScreen(TPoint(popup->CellRect(0, 0).Left + 3, popup->CellRect(0, 0).Top + 3));
  MouseDown(corner);
  Application->ProcessMessages();
  MouseMove(TPoint(corner.X + 30, corner.Y + 30));
  Application->ProcessMessages();
  ASSERT_TRUE(DragActive());
  f.Data.Orders.Close();
  f.Data.Orders.Open();
  EXPECT_EQ(DragControl(), nullptr);
  MouseUp(TPoint(corner.X + 30, corner.Y + 30));
  Application->ProcessMessages();
  EXPECT_TRUE(f.Popups().empty());
  EXPECT_EQ(DockFormCount(), 0);
  // They go with the grid too, and their forms with them.
  f.Grid->SetCol(3);
  f.Grid->ShowPopupEditor(f.ItemsColumn());
  EXPECT_EQ(DockFormCount(), 1);
  rtl::FreeObject(f.Grid);
  f.Grid = nullptr;
  Application->ProcessMessages();
  EXPECT_EQ(DockFormCount(), 0);
}

TEST(DBGridPopupEditor, AFailureFreesTheNewGridAndItsFormAndPassesTheError) {
  {
    TNestedPopupFixture f(4, 12, true);
    f.Grid->SetColor(clInfoBk);
    const Integer components = f.Grid->ComponentCount();
    EXPECT_THROW(f.Grid->ShowPopupEditor(f.ItemsColumn()), rtl::EInvalidOperation);
    Application->ProcessMessages();
    EXPECT_EQ(f.Grid->ComponentCount(), components);
    EXPECT_EQ(DockFormCount(), 0);
  }
  {
    // The nested records cannot leave their edit: nothing is made.
    TNestedPopupFixture f;
    struct TRefusePost : rtl::TObject {
      void Refuse(TDataSet*) { throw EDatabaseError(u"Položka nie je úplná"); }
    } refuse;
    f.Data.Items.BeforePost = rtl::MethodOf<&TRefusePost::Refuse>(&refuse);
    f.Data.Items.Edit();
    f.Data.Items.FieldByName(u"QTY")->SetAsInteger(99);
    EXPECT_THROW(f.Grid->ShowPopupEditor(f.ItemsColumn()), EDatabaseError);
    Application->ProcessMessages();
    EXPECT_TRUE(f.Popups().empty());
    EXPECT_EQ(DockFormCount(), 0);
    f.Data.Items.BeforePost = {};
    f.Data.Items.Cancel();
  }
}

}  // namespace
