#include "base/objrepos/fFileSelectionDialog.h"

#include <algorithm>
#include <memory>

#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "platform/db/DbDataLinks.h"
#include "platform/db/DbFields.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclForms.h"
#include "zt/zcl/uWaitWin.h"
#include "zt/zcl/uZtFileIterator.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/uFunc.h"
#include "zt/zvcl/uVclDBGrids.h"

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
  // A long search keeps the windows answering.
  vcl::Application->ProcessMessages();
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
  if (fParamsEx) {
    ExchangeLayout(0);
    return;
  }
  // The last visible column takes the room the others leave (100 at least).
  TColumn* last = nullptr;
  Integer others = 0;
  for (Integer i = 0; i < grdList->Columns()->Count(); ++i) {
    TColumn* c = grdList->Columns()->GetColumn(i);
    if (!c->Visible()) continue;
    if (last) others += last->Width() + grdList->GridLineWidth();
    last = c;
  }
  if (!last) return;
  const Integer indicator = grdList->DBOptions().Contains(dgIndicator)
                                ? grdList->GetColWidths(0) + grdList->GridLineWidth()
                                : 0;
  last->SetWidth(std::max<Integer>(100, grdList->ClientWidth() - indicator - others - grdList->GridLineWidth()));
}

void TZtFileSelectionDialog::FormDestroy(rtl::TObject* sender) {
  if (fParamsEx) ExchangeLayout(1);
  TZtMemorySelectionDialog::FormDestroy(sender);
  dtMain->Close();
}

void TZtFileSelectionDialog::ExchangeLayout(Integer direction) {
  if (!fParamsEx) return;
  auto* layout = fParamsEx->GetOrCreateParam(dtList, SZtFileSelectionLayoutKey)->AsList();
  if (!layout) return;
  if (direction == 0) {
    SetBorderStyle(vcl::bsSizeable);
    const vcl::TRect area = vcl::Screen->WorkAreaRect();
    Integer width = layout->ParamAsInteger(u"Width", Width());
    Integer height = layout->ParamAsInteger(u"Height", Height());
    const bool maximised = layout->ParamAsInteger(u"State", 0) == 3 || width > area.Width() || height > area.Height();
    width = std::clamp<Integer>(width, 100, area.Width());
    height = std::clamp<Integer>(height, 80, area.Height());
    // Kept on the work area.
    const Integer left = std::clamp<Integer>(layout->ParamAsInteger(u"Left", Left()), area.Left, area.Right - width);
    const Integer top = std::clamp<Integer>(layout->ParamAsInteger(u"Top", Top()), area.Top, area.Bottom - height);
    SetPosition(vcl::poDesigned);
    SetBounds(left, top, width, height);
    if (maximised) SetWindowState(vcl::wsMaximized);
    // One width per line; what is not a width is left alone.
    String rest = layout->ParamAsString(u"GridColumns", u"");
    for (Integer i = 0; i < grdList->Columns()->Count() && !ZtTextIsVoid(rest); ++i) {
      const String item = rtl::Trim(ZtCutFirstToken(rest, u";"));
      Integer width = 0;
      if (rtl::TryStrToInt(item, width) && width > 0 && width <= kMaxStoredColumnWidth)
        grdList->Columns()->GetColumn(i)->SetWidth(width);
    }
    return;
  }
  const auto putInteger = [layout](StringView name, Integer value) {
    layout->GetOrCreateParam(dtInteger, name)->SetAsInteger(value);
  };
  const bool maximised = WindowState() == vcl::wsMaximized;
  putInteger(u"Top", Top());
  putInteger(u"Left", Left());
  putInteger(u"Width", Width());
  putInteger(u"Height", Height());
  putInteger(u"State", maximised ? 3 : 1);
  String widths;
  for (Integer i = 0; i < grdList->Columns()->Count(); ++i)
    widths += rtl::IntToStr(grdList->Columns()->GetColumn(i)->Width()) + u";";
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
    OpenWaitWindow(SZtFileSelectionLoadingCaption, SZtFileSelectionLoadingText, 0);
    try {
      dialog->ListFiles();
    } catch (...) {
      CloseWaitWindow(0);
      throw;
    }
    CloseWaitWindow(100);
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
