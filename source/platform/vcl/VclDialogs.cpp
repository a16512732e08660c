// The message box and the common dialogs as forms.
#include "platform/vcl/VclDialogs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/graphics/GfxIcon.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

namespace {

constexpr char16_t SMessageBoxDefaultCaption[] = u"Chyba";

std::mutex gMessageBoxLogLock;
std::vector<TMessageBoxRecord> gMessageBoxLog;
TFileDialogHandler gFileDialogHandler;

struct TDialogFormFree {
  void operator()(TObject* o) const { rtl::FreeObject(o); }
};

// A button that is a dialog item: its window carries the result as its id.
class TDialogItemButton : public TButton {
 public:
  TDialogItemButton(TComponent* owner, Integer id) : TButton(owner), fId(id) {}
  Integer Id() const { return fId; }

 protected:
  void CreateWnd() override {
    TButton::CreateWnd();
    SetWindowLong(fHandle, GWL_ID, fId);
  }

 private:
  Integer fId;
};

bool DialogPathIsDir(const String& path) {
  struct stat st {};
  return !path.empty() && ::stat(rtl::StringToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DialogPathExists(const String& path) {
  struct stat st {};
  return !path.empty() && ::stat(rtl::StringToUtf8(path).c_str(), &st) == 0;
}

String DialogCurrentDir() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? rtl::Utf8ToString(buf) : String(u"/");
}

// `name` made absolute against `folder` ("\" read as "/").
String DialogAbsolute(String name, const String& folder) {
  std::replace(name.begin(), name.end(), u'\\', u'/');
  if (!name.empty() && name[0] == u'/') return name;
  String base = folder.empty() ? DialogCurrentDir() : folder;
  std::replace(base.begin(), base.end(), u'\\', u'/');
  if (base.empty() || base.back() != u'/') base += u'/';
  return base + name;
}

String DialogFolderOf(const String& path) {
  const size_t slash = path.rfind(u'/');
  if (slash == String::npos) return String();
  return slash == 0 ? String(u"/") : path.substr(0, slash);
}

String DialogNameOf(const String& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == String::npos ? path : path.substr(slash + 1);
}

String DialogTrimTrailingSlash(String path) {
  while (path.size() > 1 && path.back() == u'/') path.pop_back();
  return path;
}

TLabel* DialogLabel(TWinControl* parent, StringView caption, Integer left, Integer top) {
  auto* label = new TLabel(parent);
  label->SetParent(parent);
  label->SetCaption(caption);
  label->SetLeft(left);
  label->SetTop(top);
  return label;
}

TButton* DialogButton(TWinControl* parent, StringView name, StringView caption, TModalResult result) {
  auto* button = new TButton(parent);
  button->SetName(name);
  button->SetParent(parent);
  button->SetCaption(caption);
  button->SetModalResult(result);
  return button;
}

}  // namespace

// ===========================================================================
// TDialogForm

TDialogForm::TDialogForm(TComponent* owner) : TForm(owner) {
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  if (Screen) Font()->Assign(Screen->MessageFont());
}

void TDialogForm::SetOwnerWindow(HWND value) {
  fOwnerWnd = IsWindow(value) ? value : 0;
  if (HandleAllocated()) RecreateWnd();
}

void TDialogForm::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  if (fOwnerWnd && IsWindow(fOwnerWnd)) params.WndParent = GetAncestor(fOwnerWnd, GA_ROOT);
}

void TDialogForm::DoShow() {
  TForm::DoShow();
  if (fFirstControl && fFirstControl->CanFocus()) SetActiveControl(fFirstControl);
}

void TDialogForm::PlaceOverOwner() {
  TRect area;
  if (fOwnerWnd && IsWindow(fOwnerWnd) && IsWindowVisible(GetAncestor(fOwnerWnd, GA_ROOT))) {
    GetWindowRect(GetAncestor(fOwnerWnd, GA_ROOT), area);
  } else {
    TMonitor* m = Screen ? Screen->MonitorFromWindow(GetActiveWindow(), mdPrimary) : nullptr;
    area = m ? m->WorkareaRect() : Screen->WorkAreaRect();
  }
  SetPosition(poDesigned);
  SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2, Width(), Height());
}

// ===========================================================================
// Message box

TMessageBoxForm::TMessageBoxForm(TComponent* owner) : TDialogForm(owner) { SetName(u"MessageBox"); }

void TMessageBoxForm::Prepare(HWND owner, StringView text, StringView caption, Cardinal flags) {
  SetOwnerWindow(owner);
  fText = String(text);
  fFlags = flags;
  SetCaption(caption.empty() ? StringView(SMessageBoxDefaultCaption) : caption);
  if (flags & (MB_TOPMOST | MB_SYSTEMMODAL)) SetFormStyle(fsStayOnTop);
  if (flags & MB_RTLREADING) SetBiDiMode(bdRightToLeftReadingOnly);

  struct TButtonSpec {
    Integer Id;
    const char16_t* Caption;
  };
  std::vector<TButtonSpec> specs;
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: specs = {{IDOK, SMsgBtnOK}, {IDCANCEL, SMsgBtnCancel}}; break;
    case MB_ABORTRETRYIGNORE: specs = {{IDABORT, SMsgBtnAbort}, {IDRETRY, SMsgBtnRetry}, {IDIGNORE, SMsgBtnIgnore}}; break;
    case MB_YESNOCANCEL: specs = {{IDYES, SMsgBtnYes}, {IDNO, SMsgBtnNo}, {IDCANCEL, SMsgBtnCancel}}; break;
    case MB_YESNO: specs = {{IDYES, SMsgBtnYes}, {IDNO, SMsgBtnNo}}; break;
    case MB_RETRYCANCEL: specs = {{IDRETRY, SMsgBtnRetry}, {IDCANCEL, SMsgBtnCancel}}; break;
    case MB_CANCELTRYCONTINUE:
      specs = {{IDCANCEL, SMsgBtnCancel}, {IDTRYAGAIN, SMsgBtnTryAgain}, {IDCONTINUE, SMsgBtnContinue}};
      break;
    default: specs = {{IDOK, SMsgBtnOK}}; break;
  }
  const bool hasCancel = std::any_of(specs.begin(), specs.end(), [](const TButtonSpec& s) { return s.Id == IDCANCEL; });
  fEscapeId = hasCancel ? IDCANCEL : (specs.size() == 1 ? IDOK : 0);
  const size_t defaultIndex = (flags & MB_DEFMASK) >> 8;
  if (flags & MB_HELP) specs.push_back({IDHELP, SMsgBtnHelp});

  // Measure the text and the captions with the form's font.
  TMeasureDevice device;
  TDeviceContext context(&device);
  TCanvas canvas;
  canvas.SetHandle(&context);
  canvas.SetFont(Font());
  Integer buttonWidth = 75;
  for (const TButtonSpec& s : specs) buttonWidth = std::max(buttonWidth, canvas.TextWidth(s.Caption) + 24);
  TRect textRect(0, 0, 420, 0);
  String measured = fText;
  canvas.TextRect(textRect, measured, {tfCalcRect, tfLeft, tfWordBreak, tfExpandTabs, tfNoPrefix});
  canvas.SetHandle(nullptr);

  constexpr Integer kMargin = 12, kIcon = 32, kGap = 6, kButtonHeight = 25;
  const bool icon = (flags & MB_ICONMASK) != 0;
  const Integer textLeft = kMargin + (icon ? kIcon + kMargin : 0);
  const Integer upper = std::max(textRect.Height(), icon ? kIcon : 0) + 2 * kMargin;
  const Integer buttonsWidth = Integer(specs.size()) * buttonWidth + Integer(specs.size() - 1) * kGap;
  const Integer clientWidth = std::max({textLeft + textRect.Width() + kMargin, buttonsWidth + 2 * kMargin, 180});
  const Integer clientHeight = upper + kButtonHeight + 2 * kMargin;
  SetClientWidth(clientWidth);
  SetClientHeight(clientHeight);
  fTextRect = rtl::Bounds(textLeft, kMargin + std::max(0, ((icon ? kIcon : 0) - textRect.Height()) / 2),
                          textRect.Width(), textRect.Height());

  Integer left = clientWidth - kMargin - buttonsWidth;
  for (size_t i = 0; i < specs.size(); ++i) {
    auto* b = new TDialogItemButton(this, specs[i].Id);
    b->SetName(rtl::Format(u"Button%d", {Integer(i + 1)}));
    b->SetParent(this);
    b->SetCaption(specs[i].Caption);
    b->SetBounds(left, upper + kMargin, buttonWidth, kButtonHeight);
    left += buttonWidth + kGap;
    if (specs[i].Id == IDHELP) {
      b->OnClick = rtl::MethodOf<&TMessageBoxForm::HelpClick>(this);
    } else {
      b->SetModalResult(specs[i].Id);
    }
    if (specs[i].Id == fEscapeId) b->SetCancel(true);
    fButtons.push_back(b);
  }
  const size_t def = defaultIndex < fButtons.size() ? defaultIndex : 0;
  fButtons[def]->SetDefault(true);
  fFirstControl = fButtons[def];
  PlaceOverOwner();
}

TButton* TMessageBoxForm::ButtonOf(Integer id) const {
  for (TButton* b : fButtons)
    if (static_cast<TDialogItemButton*>(b)->Id() == id) return b;
  return nullptr;
}

void TMessageBoxForm::HelpClick(TObject*) {
  if (fOwnerWnd && IsWindow(fOwnerWnd)) SendMessage(fOwnerWnd, WM_HELP, 0, 0);
}

void TMessageBoxForm::WndProc(TMessage& message) {
  if (message.Msg == WM_CLOSE) {
    if (fEscapeId) SetModalResult(fEscapeId);
    message.Result = 0;
    return;
  }
  TDialogForm::WndProc(message);
}

void TMessageBoxForm::Paint() {
  TCanvas* c = Canvas();
  const TRect client = ClientRect();
  const Integer bar = fButtons.empty() ? client.Bottom : fButtons.front()->Top() - 12;
  c->Brush()->SetColor(clWindow);
  c->FillRect(TRect(0, 0, client.Right, bar));
  if (const Cardinal iconFlag = fFlags & MB_ICONMASK) {
    TIcon icon;
    icon.LoadSystemIcon(iconFlag == MB_ICONHAND          ? IDI_HAND
                        : iconFlag == MB_ICONQUESTION    ? IDI_QUESTION
                        : iconFlag == MB_ICONEXCLAMATION ? IDI_EXCLAMATION
                                                         : IDI_ASTERISK);
    c->Draw(12, 12, &icon);
  }
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(clWindowText);
  TRect r = fTextRect;
  String text = fText;
  c->TextRect(r, text, {tfLeft, tfWordBreak, tfExpandTabs, tfNoPrefix});
}

Integer MessageBox(HWND owner, StringView text, StringView caption, Cardinal flags) {
  TMessageBoxRecord record;
  record.Owner = owner;
  record.Caption = caption.empty() ? String(SMessageBoxDefaultCaption) : String(caption);
  record.Text = String(text);
  record.Flags = flags;
  struct TRecordIt {
    TMessageBoxRecord& Record;
    ~TRecordIt() {
      std::lock_guard lock(gMessageBoxLogLock);
      gMessageBoxLog.push_back(Record);
    }
  } recordIt{record};
  std::unique_ptr<TMessageBoxForm, TDialogFormFree> form(rtl::NewObject<TMessageBoxForm>(nullptr));
  form->Prepare(owner, text, caption, flags);
  record.Result = form->ShowModal();
  return record.Result;
}

std::vector<TMessageBoxRecord> MessageBoxLog() {
  std::lock_guard lock(gMessageBoxLogLock);
  return gMessageBoxLog;
}

void ClearMessageBoxLog() {
  std::lock_guard lock(gMessageBoxLogLock);
  gMessageBoxLog.clear();
}

// ===========================================================================
// File dialogs

TFileDialogHandler SetFileDialogHandler(TFileDialogHandler handler) {
  TFileDialogHandler old = std::move(gFileDialogHandler);
  gFileDialogHandler = std::move(handler);
  return old;
}

bool TCommonDialog::Execute() { return Execute(GetActiveWindow()); }

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner) {}

bool TOpenDialog::Execute(HWND parentWnd) {
  TFileDialogRequest request;
  request.Kind = Kind();
  request.Owner = parentWnd;
  request.Title = Title();
  request.Filter = fFilter;
  request.FilterIndex = fFilterIndex;
  request.DefaultExt = fDefaultExt;
  request.InitialDir = fInitialDir;
  request.Options = fOptions;
  request.FileName = fFileName;
  if (gFileDialogHandler) {
    if (const std::optional<bool> answer = gFileDialogHandler(request)) {
      if (*answer) {
        fFileName = request.FileName;
        fFilterIndex = request.FilterIndex;
      }
      return *answer;
    }
  }
  std::unique_ptr<TFileDialogForm, TDialogFormFree> form(rtl::NewObject<TFileDialogForm>(nullptr));
  form->Prepare(request);
  if (OnShow) OnShow(this);
  const TModalResult result = form->ShowModal();
  if (OnClose) OnClose(this);
  if (result != mrOk) return false;
  fFileName = form->Request().FileName;
  fFilterIndex = form->Request().FilterIndex;
  return true;
}

TFileDialogForm::TFileDialogForm(TComponent* owner) : TDialogForm(owner) {
  SetName(u"FileDialog");
  SetClientWidth(384);
  SetClientHeight(150);
  DialogLabel(this, SFileNameLabel, 12, 12);
  fFileName = new TEdit(this);
  fFileName->SetName(u"FileName");
  fFileName->SetParent(this);
  fFileName->SetBounds(12, 30, 360, 21);
  DialogLabel(this, SFileTypeLabel, 12, 60);
  fFileType = new TComboBox(this);
  fFileType->SetName(u"FileType");
  fFileType->SetStyle(csDropDownList);
  fFileType->SetParent(this);
  fFileType->SetBounds(12, 78, 360, 21);
  fOk = DialogButton(this, u"OK", SMsgBtnOK, mrOk);
  fOk->SetBounds(216, 114, 75, 25);
  fOk->SetDefault(true);
  fCancel = DialogButton(this, u"Cancel", SMsgBtnCancel, mrCancel);
  fCancel->SetBounds(297, 114, 75, 25);
  fCancel->SetCancel(true);
}

void TFileDialogForm::Prepare(const TFileDialogRequest& request) {
  fRequest = request;
  SetOwnerWindow(request.Owner);
  SetCaption(!request.Title.empty() ? request.Title
             : request.Kind == TFileDialogKind::Save ? String(SSaveDialogTitle)
                                                     : String(SOpenDialogTitle));
  String start = request.FileName;
  std::replace(start.begin(), start.end(), u'\\', u'/');
  if (start.find(u'/') != String::npos) {
    if (fRequest.InitialDir.empty()) fRequest.InitialDir = DialogFolderOf(start);
    start = DialogNameOf(start);
  }
  fFileName->SetText(start);
  // "Description|mask|Description|mask"
  fFileType->Items()->Clear();
  const String& filter = request.Filter;
  size_t pos = 0;
  while (pos < filter.size()) {
    size_t bar = filter.find(u'|', pos);
    const String description = filter.substr(pos, bar == String::npos ? String::npos : bar - pos);
    fFileType->Items()->Add(description);
    if (bar == String::npos) break;
    bar = filter.find(u'|', bar + 1);
    pos = bar == String::npos ? filter.size() : bar + 1;
  }
  fFileType->SetEnabled(fFileType->Items()->Count() > 0);
  if (fFileType->Items()->Count() > 0)
    fFileType->SetItemIndex(std::clamp<Integer>(request.FilterIndex - 1, 0, fFileType->Items()->Count() - 1));
  fFirstControl = fFileName;
  PlaceOverOwner();
}

bool TFileDialogForm::Resolve(String& fileName) {
  const String typed = rtl::Trim(fFileName->Text());
  if (typed.empty()) return false;
  String path = DialogAbsolute(typed, fRequest.InitialDir);
  if (DialogPathIsDir(path)) {
    // A folder opens: the name is typed again there.
    fRequest.InitialDir = DialogTrimTrailingSlash(path);
    fFileName->SetText(u"");
    return false;
  }
  const String name = DialogNameOf(path);
  if (!fRequest.DefaultExt.empty() && name.find(u'.') == String::npos) path += u"." + fRequest.DefaultExt;
  const bool save = fRequest.Kind == TFileDialogKind::Save;
  if ((save || fRequest.Options.Contains(ofPathMustExist) || fRequest.Options.Contains(ofFileMustExist)) &&
      !DialogPathIsDir(DialogFolderOf(path))) {
    MessageBox(Handle(), rtl::Format(SPathNotFound, {DialogFolderOf(path)}), Caption(), MB_OK | MB_ICONWARNING);
    return false;
  }
  if (fRequest.Options.Contains(ofFileMustExist) && !DialogPathExists(path)) {
    MessageBox(Handle(), rtl::Format(SFileNotFound, {path}), Caption(), MB_OK | MB_ICONWARNING);
    return false;
  }
  if (save && fRequest.Options.Contains(ofOverwritePrompt) && DialogPathExists(path) &&
      MessageBox(Handle(), rtl::Format(SFileExistsReplace, {path}), Caption(), MB_YESNO | MB_ICONWARNING) != IDYES)
    return false;
  fileName = path;
  return true;
}

bool TFileDialogForm::CloseQuery() {
  if (ModalResult() == mrOk) {
    String fileName;
    if (!Resolve(fileName)) return false;
    fRequest.FileName = fileName;
    if (fFileType->Items()->Count() > 0) fRequest.FilterIndex = fFileType->ItemIndex() + 1;
  }
  return TDialogForm::CloseQuery();
}

// ===========================================================================
// Folder browser

TFolderDialogForm::TFolderDialogForm(TComponent* owner) : TDialogForm(owner) {
  SetName(u"FolderDialog");
  SetClientWidth(384);
  SetClientHeight(100);
  DialogLabel(this, SFolderLabel, 12, 12);
  fEdit = new TEdit(this);
  fEdit->SetName(u"Folder");
  fEdit->SetParent(this);
  fEdit->SetBounds(12, 30, 360, 21);
  fOk = DialogButton(this, u"OK", SMsgBtnOK, mrOk);
  fOk->SetBounds(216, 64, 75, 25);
  fOk->SetDefault(true);
  fCancel = DialogButton(this, u"Cancel", SMsgBtnCancel, mrCancel);
  fCancel->SetBounds(297, 64, 75, 25);
  fCancel->SetCancel(true);
}

void TFolderDialogForm::Prepare(const TFileDialogRequest& request) {
  fRequest = request;
  SetOwnerWindow(request.Owner);
  SetCaption(request.Title.empty() ? String(SFolderDialogTitle) : request.Title);
  fEdit->SetText(DialogPathIsDir(request.FileName) ? request.FileName : String());
  fFirstControl = fEdit;
  PlaceOverOwner();
}

bool TFolderDialogForm::CloseQuery() {
  if (ModalResult() == mrOk) {
    const String typed = rtl::Trim(fEdit->Text());
    if (typed.empty()) return false;
    const String folder = DialogTrimTrailingSlash(DialogAbsolute(typed, fRequest.InitialDir));
    if (fRequest.FolderOptions.Contains(sdValidateDir) && !DialogPathIsDir(folder)) {
      MessageBox(Handle(), rtl::Format(SFolderNotFound, {folder}), Caption(), MB_OK | MB_ICONERROR);
      return false;
    }
    fFolder = folder;
  }
  return TDialogForm::CloseQuery();
}

bool SelectDirectory(StringView caption, StringView root, String& directory, TSelectDirExtOpts options,
                     TWinControl* parent) {
  TFileDialogRequest request;
  request.Kind = TFileDialogKind::Folder;
  request.Owner = parent ? parent->Handle() : GetActiveWindow();
  request.Title = String(caption);
  request.InitialDir = String(root);
  request.FolderOptions = options;
  request.FileName = directory;
  if (gFileDialogHandler) {
    if (const std::optional<bool> answer = gFileDialogHandler(request)) {
      if (*answer) directory = request.FileName;
      return *answer;
    }
  }
  std::unique_ptr<TFolderDialogForm, TDialogFormFree> form(rtl::NewObject<TFolderDialogForm>(nullptr));
  form->Prepare(request);
  if (form->ShowModal() != mrOk) return false;
  directory = form->Folder();
  return true;
}

}  // namespace vcl
