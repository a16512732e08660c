#include "base/objrepos/fFileSelectionDialog.h"

#include <algorithm>
#include <memory>

#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/uCtlFunc.h"
#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "platform/db/DbDataLinks.h"
#include "platform/db/DbFields.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/uWaitWin.h"
#include "zt/zcl/uZtFileIterator.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/uFunc.h"

namespace zt {

namespace {

// The file-name part of a path ("/" and "\" both end a folder).
String FileSelectionNamePart(const String& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == String::npos ? path : path.substr(slash + 1);
}

// The dialog's mask test: the upper-cased name, with "." appended when it
// has none, against each mask until one matches. Only the name counts: a
// "." in a folder's name does not hide a file without an extension.
bool NameMatchesMasks(const String& name, StringView masks) {
  String upper = rtl::UpperCase(name);
  if (upper.find(u'.') == String::npos) upper += u'.';
  String rest(masks);
  while (!ZtTextIsVoid(rest)) {
    const String mask = rtl::UpperCase(rtl::Trim(ZtCutFirstToken(rest, u";")));
    if (!mask.empty() && ZRLFile::MatchesMask(upper, mask)) return true;
  }
  return false;
}

// The widest a column may be made from a stored width.
constexpr Integer kMaxStoredColumnWidth = 10000;
// The width the last column keeps at least when it fills the grid.
constexpr Integer kLastColumnWidth = 100;

}  // namespace

TZtFileSelectionDialog::TZtFileSelectionDialog(vcl::TComponent* owner) : TZtMemorySelectionDialog(owner) {
  SetCaption(u"ZtFileSelectionDialog");
  OnCreate = rtl::MethodOf<&TZtFileSelectionDialog::FormCreate>(this);

  // Names up to the longest a file system allows fit the list.
  dtMain->FieldDefs()->Add(u"FileName", vcl::ftWideString, 255);
  dtMain->FieldDefs()->Add(u"Description", vcl::ftWideString, 100);

  TColumn* name = grdList->Columns()->Add();
  name->SetFieldName(u"FileName");
  name->SetExpanded(false);
  TColumn* description = grdList->Columns()->Add();
  description->SetFieldName(u"Description");
  description->SetExpanded(false);

  FileIterator = new TZtFileIterator(this);
  FileIterator->SetName(u"FileIterator");
  FileIterator->SetOptions({fiPath, fiDetails});
  FileIterator->SetOnActivate(rtl::MethodOf<&TZtFileSelectionDialog::FileIteratorActivate>(this));
  FileIterator->SetOnAddFileQuery(rtl::MethodOf<&TZtFileSelectionDialog::FileIteratorAddFileQuery>(this));
  FileIterator->SetOnAddFile(rtl::MethodOf<&TZtFileSelectionDialog::FileIteratorAddFile>(this));

  // The last column follows every change of the grid's client width (the
  // form sized or maximised, a scroll bar shown or hidden).
  fGridWindowProc = grdList->WindowProc();
  grdList->SetWindowProc(rtl::MethodOf<&TZtFileSelectionDialog::GridWindowProc>(this));
}

TZtFileSelectionDialog::~TZtFileSelectionDialog() { grdList->SetWindowProc(fGridWindowProc); }

void TZtFileSelectionDialog::GridWindowProc(vcl::TMessage& message) {
  fGridWindowProc(message);
  if (message.Msg == vcl::WM_SIZE) StretchLastColumn();
}

Integer TZtFileSelectionDialog::OwnWidth(Integer index) const {
  // A width dragged since the last stretch is the column's own.
  if (index == fStretchedIndex && index < grdList->Columns()->Count() &&
      grdList->Columns()->GetColumn(index)->RealWidth() != fStretchedWidth)
    return grdList->Columns()->GetColumn(index)->RealWidth();
  return index >= 0 && size_t(index) < fOwnWidths.size() ? fOwnWidths[size_t(index)] : 0;
}

void TZtFileSelectionDialog::StretchLastColumn() {
  if (fStretching) return;
  TDBGridColumns* columns = grdList->Columns();
  Integer index = columns->Count() - 1;
  while (index > 0 && !columns->GetColumn(index)->Showing()) --index;
  if (index < 0) return;
  fStretching = true;
  try {
    const Integer own = OwnWidth(index);
    if (own > 0) {
      if (fOwnWidths.size() <= size_t(index)) fOwnWidths.resize(size_t(index) + 1, 0);
      fOwnWidths[size_t(index)] = own;
    }
    ZtStretchGridColumn(grdList, index, kLastColumnWidth);
    fStretchedIndex = index;
    fStretchedWidth = columns->GetColumn(index)->RealWidth();
  } catch (...) {
    fStretching = false;
    throw;
  }
  fStretching = false;
}

void TZtFileSelectionDialog::FormCreate(rtl::TObject*) {
  fParamsEx = nullptr;
  dtMain->Open();
  dtMainFileName = dtMain->FieldByName(u"FileName");
  dtMainFileName->SetDisplayLabel(u"Názov súboru");
  dtMainFileName->SetDisplayWidth(30);
  dtMainDescription = dtMain->FieldByName(u"Description");
  dtMainDescription->SetDisplayLabel(u"Popis");
}

void TZtFileSelectionDialog::ListFiles() {
  fListedWithDisplay = vcl::DisplayLostReason().empty();
  try {
    FileIterator->Iterate();
  } catch (const EZCLFileIteratorError&) {
    // A folder that does not exist or cannot be read lists nothing.
    dtMain->EmptyTable();
  }
  dtMain->SortOnFields(u"FileName", true, false);
}

void TZtFileSelectionDialog::FileIteratorActivate(rtl::TObject*) { dtMain->EmptyTable(); }

void TZtFileSelectionDialog::FileIteratorAddFileQuery(rtl::TObject*, const String& fileName, const TZCLFileInfo&,
                                                      bool& canAdd) {
  canAdd = NameMatchesMasks(FileSelectionNamePart(fileName), fFileMask);
  // A long search keeps the windows answering, and ends at once with the
  // display's reason when the display went away meanwhile: nobody is there
  // to pick from what it would list.
  vcl::Application->ProcessMessages();
  if (!fListedWithDisplay) return;
  if (const String lost = vcl::DisplayLostReason(); !lost.empty()) throw vcl::EDisplayLost(lost);
}

void TZtFileSelectionDialog::FileIteratorAddFile(rtl::TObject*, const String& fileName,
                                                 const TZCLFileInfo& fileInfo) {
  dtMain->Append();
  dtMainFileName->SetAsString(FileSelectionNamePart(fileName));
  if (fGetDescriptionRoutine)
    dtMainDescription->SetAsString(fGetDescriptionRoutine(fileName, fileInfo));
  else if (fGetDescriptionWithContextRoutine)
    dtMainDescription->SetAsString(fGetDescriptionWithContextRoutine(fileName, fileInfo, GetContext().get()));
  dtMain->Post();
}

void TZtFileSelectionDialog::FormShow(rtl::TObject* sender) {
  TZtMemorySelectionDialog::FormShow(sender);
  if (fParamsEx) ExchangeLayout(0);
  StretchLastColumn();
}

void TZtFileSelectionDialog::DoHide() {
  // Stored while the window still is as the person left it: the modal show
  // puts the border back afterwards, which makes the window anew (normal,
  // at the size it had).
  if (fParamsEx && HandleAllocated()) {
    ExchangeLayout(1);
    fLayoutStored = true;
  }
  TZtMemorySelectionDialog::DoHide();
}

void TZtFileSelectionDialog::FormDestroy(rtl::TObject* sender) {
  if (fParamsEx && !fLayoutStored) ExchangeLayout(1);
  TZtMemorySelectionDialog::FormDestroy(sender);
  dtMain->Close();
}

void TZtFileSelectionDialog::ExchangeLayout(Integer direction) {
  if (!fParamsEx) return;
  auto* layout = fParamsEx->GetOrCreateParam(dtList, SZtFileSelectionLayoutKey)->AsList();
  if (!layout) return;
  if (direction == 0) {
    SetBorderStyle(vcl::bsSizeable);
    // Never smaller than it takes to show the list and the buttons: a
    // stored size below that is taken up to it.
    KeepContentShown();
    // At the stored place (kept on the work area), maximised when it was so
    // or when the stored size does not fit the work area.
    SetPosition(vcl::poDesigned);
    ZtSetFormPlacement(this, layout->ParamAsInteger(u"Top", Top()), layout->ParamAsInteger(u"Left", Left()),
                       std::max<Integer>(layout->ParamAsInteger(u"Width", Width()), ZtMinStoredWidth(this)),
                       std::max<Integer>(layout->ParamAsInteger(u"Height", Height()), ZtMinStoredHeight(this)),
                       layout->ParamAsInteger(u"State", 0));
    if (vcl::IsZoomed(Handle())) SetWindowState(vcl::wsMaximized);
    // One width per line; what is not a width is left alone.
    String rest = layout->ParamAsString(u"GridColumns", u"");
    for (Integer i = 0; i < grdList->Columns()->Count() && !ZtTextIsVoid(rest); ++i) {
      const String item = rtl::Trim(ZtCutFirstToken(rest, u";"));
      Integer width = 0;
      if (rtl::TryStrToInt(item, width) && width > 0 && width <= kMaxStoredColumnWidth) {
        grdList->Columns()->GetColumn(i)->SetWidth(width);
        if (fOwnWidths.size() <= size_t(i)) fOwnWidths.resize(size_t(i) + 1, 0);
        fOwnWidths[size_t(i)] = width;
      }
    }
    // The stretch before gave no width: the stored one is the column's.
    fStretchedIndex = -1;
    return;
  }
  // The normal placement (what a maximised form comes back to) and the
  // window's state.
  ZtGetFormPlacement(this, layout);
  // A hidden column keeps the width it shows with (Width answers -1 while
  // it is hidden).
  // The stretched column keeps the width it was given: the room a size
  // left it is no width of its own.
  String widths;
  for (Integer i = 0; i < grdList->Columns()->Count(); ++i) {
    const Integer own = i == fStretchedIndex ? OwnWidth(i) : 0;
    widths += rtl::IntToStr(own > 0 ? own : grdList->Columns()->GetColumn(i)->RealWidth()) + u";";
  }
  layout->GetOrCreateParam(dtString, u"GridColumns")->SetAsString(widths);
}

String ZtSelectFileInDirectory(vcl::TCustomForm* owner, StringView caption, StringView folder, StringView mask,
                               const TZtGetFileDescriptionRoutine& description, StringView defaultFile,
                               TZtParameters* params) {
  String chosen;
  // The dialog is a window: made, shown and freed on the GUI thread.
  ZtShowOnGuiThread(String(caption) + u" (TZtFileSelectionDialog)", nullptr, [&] {
    struct TFree {
      void operator()(TZtFileSelectionDialog* form) const { rtl::FreeObject(form); }
    };
    std::unique_ptr<TZtFileSelectionDialog, TFree> dialog(rtl::NewObject<TZtFileSelectionDialog>(nullptr));
    dialog->SetCaption(caption);
    dialog->FileIterator->SetRootFolder(folder);
    dialog->SetFileMask(mask);
    dialog->SetGetDescriptionRoutine(description);
    if (!description) dialog->grdList->Columns()->GetColumn(1)->SetVisible(false);
    dialog->SetParamsEx(params);
    // A display that went away before is no place to pick from: the
    // dialog is refused below without a listing first.
    if (vcl::DisplayLostReason().empty()) {
      OpenWaitWindow(SZtFileSelectionLoadingCaption, SZtFileSelectionLoadingText, 0);
      try {
        dialog->ListFiles();
      } catch (...) {
        CloseWaitWindow(0);
        throw;
      }
      CloseWaitWindow(100);
    }
    TZtMemoryDataset* rows = dialog->dtMain;
    if (defaultFile.empty() || !rows->Locate(u"FileName", rtl::Variant(String(defaultFile)), {})) rows->First();
    rows->Resync({});
    if (ZtRunModalForm(dialog.get(), owner) != mrOk) return;
    if (rows->Bof() && rows->Eof()) return;
    chosen = ZtTidyDirPath(folder) + rows->FieldByName(u"FileName")->AsString();
  });
  return chosen;
}

}  // namespace zt
