#include "zt/zcl/uZCLPopupMenu.h"

#include <algorithm>

#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclForms.h"
#include "zt/zcl/iImageListACe.h"
#include "zt/zcl/uZCLImageList.h"

namespace zt {

using namespace vcl;

namespace {

constexpr char16_t kPopupMenuImages[] = u"PopupMenuImages";
constexpr Integer kPopupGutter = 28;   // marks and images
constexpr Integer kPopupArrow = 18;    // the sub-menu arrow
constexpr Integer kPopupExtra = 25;    // every item is this much wider

bool PopupStyled() { return TStyleManager::IsCustomStyleActive() && StyleServices()->Available(); }

// A registered list, nil without the registry or the name.
TCustomImageList* RegisteredPopupList(StringView name) {
  if (name.empty()) return nullptr;
  IPtr<IZtImageListACe> registry = ZtImageListACe();
  if (!registry || !registry->ImageListExists(name)) return nullptr;
  return registry->GetImageList(name);
}

// Draws image `index` of `list` centred in the gutter of `row`.
void DrawPopupImage(TCanvas* canvas, TCustomImageList* list, Integer index, const TRect& row, bool enabled) {
  if (!list || index < 0 || index >= list->Count()) return;
  const Integer x = row.Left + (kPopupGutter - list->Width()) / 2;
  const Integer y = row.Top + (row.Height() - list->Height()) / 2;
  list->Draw(canvas, x, y, index, enabled);
}

}  // namespace

TZCLCustPopupMenu::TZCLCustPopupMenu(TComponent* owner) : TPopupMenu(owner) {
  SetOwnerDraw(true);
  SetAutoColumns(true);
}

String TZCLCustPopupMenu::ShownCaption(const TMenuItem* item) {
  const String& caption = item->Caption();
  if (caption.size() >= 3 && caption.compare(caption.size() - 3, 3, u" ..") == 0)
    return caption.substr(0, caption.size() - 3);
  return caption;
}

bool TZCLCustPopupMenu::HasRadioMark(const TMenuItem* item) {
  if (item->RadioItem() || ShownCaption(item).size() != item->Caption().size()) return true;
  if (auto* action = dynamic_cast<TCustomAction*>(item->Action()))
    return action->GroupIndex() > 0 || action->Tag() == 255;
  return item->Tag() == 255;
}

String TZCLCustPopupMenu::HintImageListName(StringView hint, bool selected) {
  const size_t first = hint.find(u'~');
  if (first == StringView::npos) return String();
  const StringView rest = hint.substr(first + 1);
  const size_t second = rest.find(u'~');
  if (second == StringView::npos) return String(rest);
  return String(selected ? rest.substr(second + 1) : rest.substr(0, second));
}

void TZCLCustPopupMenu::Closed(rtl::TObject* sender) {
  if (fUserOnClose) fUserOnClose(sender);
  if (OnExitMenu) OnExitMenu(this);
}

void TZCLCustPopupMenu::Popup(Integer x, Integer y) {
  if (MenuActive()) return;
  // The loop's end reaches OnExitMenu after the user's OnClose.
  fUserOnClose = OnClose;
  OnClose = rtl::MethodOf<&TZCLCustPopupMenu::Closed>(this);
  struct TRestore {
    TZCLCustPopupMenu* Menu;
    ~TRestore() {
      Menu->OnClose = Menu->fUserOnClose;
      Menu->fUserOnClose = nullptr;
    }
  } restore{this};
  Items()->RethinkLines();
  TPopupMenu::Popup(x, y);
}

void TZCLCustPopupMenu::MeasureItem(TMenuItem* item, TCanvas* canvas, Integer& width, Integer& height) {
  if (item->Default()) {
    // The bold caption needs more room than the plain one measured.
    const String caption = StripHotkey(ShownCaption(item));
    const Integer plain = canvas->TextWidth(caption);
    const TFontStyles style = canvas->Font()->Style();
    canvas->Font()->SetStyle(style + TFontStyles{fsBold});
    width += canvas->TextWidth(caption) - plain;
    canvas->Font()->SetStyle(style);
  }
  width += kPopupExtra + (kPopupGutter - 24);
  height = std::max<Integer>(height, 22);
  TPopupMenu::MeasureItem(item, canvas, width, height);
}

void TZCLCustPopupMenu::DrawItem(TMenuItem* item, TCanvas* c, const TRect& rect, bool selected) {
  const bool enabled = item->Enabled();
  const bool styled = PopupStyled();
  TCustomStyleServices* style = StyleServices();
  TColor text = selected && enabled ? clHighlightText : enabled ? clMenuText : clGrayText;
  if (styled) {
    const TThemedElementDetails details = style->GetElementDetails(
        !enabled ? (selected ? tmPopupItemDisabledHot : tmPopupItemDisabled) : selected ? tmPopupItemHot : tmPopupItemNormal);
    style->DrawElement(c->Handle(), details, rect);
    TColor color;
    if (style->GetElementColor(details, ecTextColor, color) && color != clNone) text = color;
  } else {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(selected ? clHighlight : clMenu);
    c->FillRect(rect);
  }
  // The gutter: the named image, the menu's image, or the mark.
  TCustomImageList* marks = styled ? RegisteredPopupList(kPopupMenuImages) : nullptr;
  auto* action = dynamic_cast<TCustomAction*>(item->Action());
  bool drawn = false;
  if (action && action->ImageIndex() >= 0) {
    if (TCustomImageList* named = RegisteredPopupList(HintImageListName(action->Hint(), selected))) {
      DrawPopupImage(c, named, action->ImageIndex(), rect, enabled);
      drawn = named->Count() > action->ImageIndex();
    }
  }
  if (!drawn && item->Checked()) {
    const bool radio = HasRadioMark(item);
    if (marks) {
      DrawPopupImage(c, marks, radio ? (selected ? 10 : 8) : (selected ? 6 : 4), rect, enabled);
    } else {
      DrawMenuMark(c, rect.Left + kPopupGutter / 2, (rect.Top + rect.Bottom) / 2, text, radio);
    }
    drawn = true;
  }
  if (!drawn && Images()) DrawPopupImage(c, Images(), item->ImageIndex(), rect, enabled);
  // The caption (bold for the default item) and the shortcut.
  TFontStyles fontStyle = c->Font()->Style();
  if (item->Default()) c->Font()->SetStyle(fontStyle + TFontStyles{fsBold});
  c->Font()->SetColor(text);
  c->Brush()->SetStyle(bsClear);
  TRect tr(rect.Left + kPopupGutter + 4, rect.Top, rect.Right - kPopupArrow, rect.Bottom);
  String caption = ShownCaption(item);
  c->TextRect(tr, caption, {tfLeft, tfSingleLine, tfVerticalCenter});
  c->Font()->SetStyle(fontStyle);
  if (item->ShortCut()) {
    TRect sr(rect.Left, rect.Top, rect.Right - kPopupArrow, rect.Bottom);
    String sc = ShortCutToText(item->ShortCut());
    c->TextRect(sr, sc, {tfRight, tfSingleLine, tfVerticalCenter, tfNoPrefix});
  }
  // The arrow of a sub-menu with something to show.
  bool anyVisible = false;
  for (Integer i = 0; i < item->Count() && !anyVisible; ++i) anyVisible = item->Items(i)->Visible();
  if (!anyVisible) return;
  if (marks && marks->Count() > 2) {
    marks->Draw(c, rect.Right - marks->Width() - 2, rect.Top + (rect.Height() - marks->Height()) / 2, selected ? 2 : 0,
                enabled);
    return;
  }
  c->Pen()->SetColor(text);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(text);
  const Integer ax = rect.Right - kPopupArrow / 2 - 2, ay = (rect.Top + rect.Bottom) / 2;
  c->Polygon({TPoint(ax, ay - 4), TPoint(ax + 4, ay), TPoint(ax, ay + 4)});
}

}  // namespace zt
