// The message box and the common dialogs as forms.
#include "platform/vcl/VclDialogs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/graphics/GfxIcon.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

namespace {

// Stands in for an empty caption in TMessageBoxForm::Prepare and in the record MessageBox logs, so
// the log holds the caption the user saw.
constexpr char16_t SMessageBoxDefaultCaption[] = u"Chyba";

// Guards gMessageBoxLog. It is taken only for the push, the copy or the clear, not while a box is
// open, so a log reader does not wait for the user.
std::mutex gMessageBoxLogLock;
std::vector<TMessageBoxRecord> gMessageBoxLog;
TFileDialogHandler gFileDialogHandler;

// Deleter for the forms made with rtl::NewObject below; they have no owner component, so the
// unique_ptr holding them is what frees them.
struct TDialogFormFree {
  void operator()(TObject* o) const { rtl::FreeObject(o); }
};

// A button that is a dialog item: its window carries the result as its id.
class TDialogItemButton : public TButton {
 public:
  TDialogItemButton(TComponent* owner, Integer id) : TButton(owner), fId(id) {}
  Integer Id() const { return fId; }

 protected:
  // The id belongs to the window and not to the component, so it is written again each time the
  // window is created, for instance after a RecreateWnd.
  void CreateWnd() override {
    TButton::CreateWnd();
    SetWindowLong(fHandle, GWL_ID, fId);
  }

 private:
  Integer fId;
};

// stat follows links, so a link to a folder counts as a folder. An empty path is no folder, and
// neither is one that stat cannot reach.
bool DialogPathIsDir(const String& path) {
  struct stat st {};
  return !path.empty() && ::stat(rtl::StringToFileName(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DialogPathExists(const String& path) {
  struct stat st {};
  return !path.empty() && ::stat(rtl::StringToFileName(path).c_str(), &st) == 0;
}

// Falls back to the root when the working directory cannot be had, so callers get an absolute path
// either way.
String DialogCurrentDir() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? rtl::FileNameToString(buf) : String(u"/");
}

// `name` made absolute against `folder` ("\" read as "/").
String DialogAbsolute(String name, const String& folder) {
  // Separators are turned first, so that a name beginning with "\" is also recognised as absolute.
  // With folder "/home/data", the name "sub\a.txt" becomes "/home/data/sub/a.txt"; an empty folder
  // means the current directory. "." and ".." are not resolved.
  std::replace(name.begin(), name.end(), u'\\', u'/');
  if (!name.empty() && name[0] == u'/') return name;
  String base = folder.empty() ? DialogCurrentDir() : folder;
  std::replace(base.begin(), base.end(), u'\\', u'/');
  if (base.empty() || base.back() != u'/') base += u'/';
  return base + name;
}

// "/a/b" gives "/a" and "/a" gives "/", since cutting at position 0 would leave an empty path. A
// path without a slash gives an empty string.
String DialogFolderOf(const String& path) {
  const size_t slash = path.rfind(u'/');
  if (slash == String::npos) return String();
  return slash == 0 ? String(u"/") : path.substr(0, slash);
}

String DialogNameOf(const String& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == String::npos ? path : path.substr(slash + 1);
}

// A default extension as callers give it ("csv", ".csv" or the mask
// "*.csv") without the mask's star and the dot.
String DialogBareExtension(StringView ext) {
  // Only leading stars and dots go: "*.csv" gives "csv", "tar.gz" stays whole, and "*.*" gives an
  // empty string, which Resolve takes as no default extension.
  size_t from = 0;
  while (from < ext.size() && (ext[from] == u'*' || ext[from] == u'.')) ++from;
  return String(ext.substr(from));
}

// A lone "/" is kept, because the root has no shorter spelling.
String DialogTrimTrailingSlash(String path) {
  while (path.size() > 1 && path.back() == u'/') path.pop_back();
  return path;
}

// One entry of a folder as the dialogs list it.
struct TDialogDirEntry {
  String Name;
  bool Folder = false;
  Int64 Size = 0;
  String Modified;  // "dd.mm.yyyy hh:nn", local time
};

// The entries of `folder` ("." and ".." left out). A name that is not
// UTF-8 keeps its bytes (FileNameToString), so that it is named again as
// the file system has it; a link counts as what
// it leads to, and one that leads nowhere is left out; names beginning
// with "." only with `hidden`. A folder that cannot be read gives none.
void DialogReadFolder(const String& folder, bool hidden, std::vector<TDialogDirEntry>& out) {
  out.clear();
  DIR* dir = ::opendir(rtl::StringToFileName(folder).c_str());
  if (!dir) return;
  // Entries are looked up relative to the open folder by their raw bytes, so the lookup depends
  // neither on the conversion to String nor on joining paths.
  const int fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string raw = entry->d_name;
    if (raw == "." || raw == "..") continue;
    if (raw[0] == '.' && !hidden) continue;
    const String name = rtl::FileNameToString(raw);
    struct stat st {};
    // Flag 0 makes fstatat follow links, so a link is listed with the kind, size and time of its
    // target; one that leads nowhere fails here and is skipped.
    if (::fstatat(fd, raw.c_str(), &st, 0) != 0) continue;
    TDialogDirEntry e;
    e.Name = name;
    e.Folder = S_ISDIR(st.st_mode);
    e.Size = Int64(st.st_size);
    std::tm local {};
    const time_t mtime = st.st_mtime;
    // tm counts months from 0 and years from 1900, hence the two additions. If the time cannot be
    // converted, Modified stays empty and the entry is still listed.
    if (::localtime_r(&mtime, &local))
      e.Modified = rtl::Format(u"%.2d.%.2d.%.4d %.2d:%.2d", {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                                                              local.tm_hour, local.tm_min});
    out.push_back(std::move(e));
  }
  ::closedir(dir);
}

// A mask with "*" and "?" against a name, ignoring the case of A-Z.
bool DialogMatchesMask(StringView name, StringView mask) {
  const auto up = [](rtl::Char c) { return c >= u'a' && c <= u'z' ? rtl::Char(c - 32) : c; };
  // starM is the place of the last star met and starN the place in the name where the text after
  // that star is being tried. Both let a mismatch go back without recursion.
  size_t n = 0, m = 0, starM = String::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == u'?' || up(mask[m]) == up(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == u'*') {
      starM = m++;
      starN = n;
    } else if (starM != String::npos) {
      // On a mismatch the last star takes one more character and the rest of the mask is tried
      // again. For "a.tar.gz" and "*.gz", the dot at 1 matches but "t" is not "g", so the star
      // grows until the dot at 5, where ".gz" fits to the end.
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  // The name is used up here; stars left at the end of the mask may stand for nothing, but other
  // characters left over mean no match.
  return m == mask.size();
}

// Masks separated by ";" ("*.*" and an empty list take every name).
bool DialogMatchesMasks(const String& name, const String& masks) {
  if (rtl::Trim(masks).empty()) return true;
  size_t start = 0;
  // For "*.txt; *.md", the first round takes 0 to 5 and moves start to 6; the second finds no ";"
  // and takes the rest, trimmed to "*.md". start then is 12, past the size of 11, and the loop
  // ends.
  while (start <= masks.size()) {
    size_t end = masks.find(u';', start);
    if (end == String::npos) end = masks.size();
    const String mask = rtl::Trim(masks.substr(start, end - start));
    start = end + 1;
    if (mask.empty()) continue;
    // "*.*" is tested by itself because DialogMatchesMask would ask for a real dot and so refuse a
    // name such as "README".
    if (mask == u"*.*" || mask == u"*" || DialogMatchesMask(name, mask)) return true;
  }
  return false;
}

// The parent is also the owner, so the label goes with the form and callers need not keep the
// pointer.
TLabel* DialogLabel(TWinControl* parent, StringView caption, Integer left, Integer top) {
  auto* label = new TLabel(parent);
  label->SetParent(parent);
  label->SetCaption(caption);
  label->SetLeft(left);
  label->SetTop(top);
  return label;
}

// The modal result makes a click end the modal loop; the forms still decide in CloseQuery whether
// mrOk may close them.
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
  // The font is set in the constructor because the message box measures its text and captions with
  // it in Prepare, before the form is shown.
  if (Screen) Font()->Assign(Screen->MessageFont());
}

// A handle that is no window is stored as 0, meaning no owner. The owner takes effect in
// CreateParams, so a window that already exists has to be created anew.
void TDialogForm::SetOwnerWindow(HWND value) {
  fOwnerWnd = IsWindow(value) ? value : 0;
  if (HandleAllocated()) RecreateWnd();
}

void TDialogForm::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  // The owner may have been destroyed since SetOwnerWindow, so it is checked again. A child
  // control is replaced by its top-level window, which is what a dialog can be owned by.
  if (fOwnerWnd && IsWindow(fOwnerWnd)) params.WndParent = GetAncestor(fOwnerWnd, GA_ROOT);
}

void TDialogForm::DoShow() {
  TForm::DoShow();
  // fFirstControl is set by the Prepare methods. The focus moves after the inherited DoShow, and
  // only if the control can take it.
  if (fFirstControl && fFirstControl->CanFocus()) SetActiveControl(fFirstControl);
}

// Centres over the owner's top-level window if that is visible, else in the work area of the
// monitor with the active window. It uses the current Width and Height, so the size must be final
// before the call.
void TDialogForm::PlaceOverOwner() {
  TRect area;
  if (fOwnerWnd && IsWindow(fOwnerWnd) && IsWindowVisible(GetAncestor(fOwnerWnd, GA_ROOT))) {
    GetWindowRect(GetAncestor(fOwnerWnd, GA_ROOT), area);
  } else {
    TMonitor* m = Screen ? Screen->MonitorFromWindow(GetActiveWindow(), mdPrimary) : nullptr;
    area = m ? m->WorkareaRect() : Screen->WorkAreaRect();
  }
  // Turns off automatic placing, which would otherwise override the bounds set next when the form
  // is shown. For an owner from 100 to 900 and a dialog 300 wide, the left edge is 100 + (800 -
  // 300) / 2 = 350.
  SetPosition(poDesigned);
  SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2, Width(), Height());
}

// ===========================================================================
// Message box

TMessageBoxForm::TMessageBoxForm(TComponent* owner) : TDialogForm(owner) { SetName(u"MessageBox"); }

// Builds the whole box from the flags: picks the buttons, measures the text, sizes the client
// area, then creates the buttons and centres the form. It adds to fButtons without clearing it, so
// it is called once on a fresh form, before ShowModal.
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
  // The answer for Escape and the close box: Cancel if there is one, OK if that is the single
  // button, else 0. With Yes and No alone there is no neutral answer, so the box cannot be
  // dismissed without choosing.
  fEscapeId = hasCancel ? IDCANCEL : (specs.size() == 1 ? IDOK : 0);
  // The default button is a number in bits 8 and up: MB_DEFBUTTON2 is 0x100, which gives index 1.
  const size_t defaultIndex = (flags & MB_DEFMASK) >> 8;
  // Help is added after fEscapeId is worked out, so a box with OK and Help still counts as having
  // a single answer and closes on Escape.
  if (flags & MB_HELP) specs.push_back({IDHELP, SMsgBtnHelp});

  // Measure the text and the captions with the form's font.
  TMeasureDevice device;
  TDeviceContext context(&device);
  TCanvas canvas;
  canvas.SetHandle(&context);
  canvas.SetFont(Font());
  Integer buttonWidth = 75;
  // The buttons share one width: that of the widest caption plus 24, but at least 75.
  for (const TButtonSpec& s : specs) buttonWidth = std::max(buttonWidth, canvas.TextWidth(s.Caption) + 24);
  TRect textRect(0, 0, 420, 0);
  String measured = fText;
  // tfCalcRect only computes the rectangle, wrapping within a width of 420. The other flags must
  // stay the same as in Paint, or the text drawn would break its lines differently from the text
  // measured.
  canvas.TextRect(textRect, measured, {tfCalcRect, tfLeft, tfWordBreak, tfExpandTabs, tfNoPrefix});
  canvas.SetHandle(nullptr);

  constexpr Integer kMargin = 12, kIcon = 32, kGap = 6, kButtonHeight = 25;
  const bool icon = (flags & MB_ICONMASK) != 0;
  const Integer textLeft = kMargin + (icon ? kIcon + kMargin : 0);
  // The height of the upper part. With an icon and one line of 13 pixels it is 32 + 24 = 56; the
  // buttons then start at 68 and the client height is 56 + 25 + 24 = 105.
  const Integer upper = std::max(textRect.Height(), icon ? kIcon : 0) + 2 * kMargin;
  // Three buttons of 75 take 3 * 75 + 2 * 6 = 237 pixels. A row wider than the text widens the
  // form, so the buttons are not cut off.
  const Integer buttonsWidth = Integer(specs.size()) * buttonWidth + Integer(specs.size() - 1) * kGap;
  const Integer clientWidth = std::max({textLeft + textRect.Width() + kMargin, buttonsWidth + 2 * kMargin, 180});
  const Integer clientHeight = upper + kButtonHeight + 2 * kMargin;
  SetClientWidth(clientWidth);
  SetClientHeight(clientHeight);
  // Text lower than the icon is centred beside it: 13 pixels of text start at 12 + (32 - 13) / 2 =
  // 21. Higher text, or a box without an icon, starts at the margin.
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
    // Help gets a click handler and no modal result, so pressing it leaves the box open.
    if (specs[i].Id == IDHELP) {
      b->OnClick = rtl::MethodOf<&TMessageBoxForm::HelpClick>(this);
    } else {
      b->SetModalResult(specs[i].Id);
    }
    if (specs[i].Id == fEscapeId) b->SetCancel(true);
    fButtons.push_back(b);
  }
  // A default index beyond the last button falls back to the first. Help counts as a button here,
  // so it can be the default.
  const size_t def = defaultIndex < fButtons.size() ? defaultIndex : 0;
  fButtons[def]->SetDefault(true);
  fFirstControl = fButtons[def];
  PlaceOverOwner();
}

// The cast holds because Prepare puts only TDialogItemButton objects into fButtons. An id that the
// box does not offer gives nil.
TButton* TMessageBoxForm::ButtonOf(Integer id) const {
  for (TButton* b : fButtons)
    if (static_cast<TDialogItemButton*>(b)->Id() == id) return b;
  return nullptr;
}

void TMessageBoxForm::HelpClick(TObject*) {
  if (fOwnerWnd && IsWindow(fOwnerWnd)) SendMessage(fOwnerWnd, WM_HELP, 0, 0);
}

void TMessageBoxForm::WndProc(TMessage& message) {
  // Closing the window is turned into the escape answer. With fEscapeId 0 the message is swallowed
  // and the box stays open. The inherited handling is skipped either way, so the form ends through
  // a modal result.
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
  // Prepare puts the buttons 12 below the upper part, so going back 12 from a button's top finds
  // its lower edge again. The strip with the buttons keeps the form's own background.
  const Integer bar = fButtons.empty() ? client.Bottom : fButtons.front()->Top() - 12;
  c->Brush()->SetColor(clWindow);
  c->FillRect(TRect(0, 0, client.Right, bar));
  if (const Cardinal iconFlag = fFlags & MB_ICONMASK) {
    TIcon icon;
    // The icon flags are values of one field and not separate bits, so they are compared as a
    // whole; a value other than the three named gets the asterisk.
    icon.LoadSystemIcon(iconFlag == MB_ICONHAND          ? IDI_HAND
                        : iconFlag == MB_ICONQUESTION    ? IDI_QUESTION
                        : iconFlag == MB_ICONEXCLAMATION ? IDI_EXCLAMATION
                                                         : IDI_ASTERISK);
    c->Draw(12, 12, &icon);
  }
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(clWindowText);
  // Copies, because TextRect takes the rectangle and the text by reference, and the next Paint
  // needs the originals.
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
  // Logs from a destructor so that a record is also written when Prepare or ShowModal throws. It
  // holds a reference, and so sees the Result assigned after ShowModal. A box opened while this
  // one is up is logged first, since it ends first.
  struct TRecordIt {
    TMessageBoxRecord& Record;
    ~TRecordIt() {
      std::lock_guard lock(gMessageBoxLogLock);
      gMessageBoxLog.push_back(Record);
    }
  } recordIt{record};
  // Declared after recordIt, so the form is freed before the record is written.
  std::unique_ptr<TMessageBoxForm, TDialogFormFree> form(rtl::NewObject<TMessageBoxForm>(nullptr));
  form->Prepare(owner, text, caption, flags);
  record.Result = form->ShowModal();
  return record.Result;
}

// Returns a copy made under the lock, which later boxes do not change.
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
  // Hands back the previous handler so that the caller can restore it. An empty handler brings the
  // built-in forms back.
  TFileDialogHandler old = std::move(gFileDialogHandler);
  gFileDialogHandler = std::move(handler);
  return old;
}

bool TCommonDialog::Execute() { return Execute(GetActiveWindow()); }

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner) {}

// Works on a request filled from the properties and writes back only the name and the filter
// index, and only on success, so a cancelled dialog leaves the properties as they were.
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
  if (!TaskModalDialog(request)) return false;
  fFileName = request.FileName;
  fFilterIndex = request.FilterIndex;
  return true;
}

bool TOpenDialog::TaskModalDialog(TFileDialogRequest& request) {
  // The handler may answer in place of the form; then neither the form nor OnShow and OnClose come
  // into play, and results are whatever it left in the request. Without a value in its answer, the
  // form is shown as usual.
  if (gFileDialogHandler)
    if (const std::optional<bool> answer = gFileDialogHandler(request)) return *answer;
  std::unique_ptr<TFileDialogForm, TDialogFormFree> form(rtl::NewObject<TFileDialogForm>(nullptr));
  form->Prepare(request);
  if (OnShow) OnShow(this);
  const TModalResult result = form->ShowModal();
  if (OnClose) OnClose(this);
  if (result != mrOk) return false;
  // The form's CloseQuery has stored the checked path and the filter index in its own request
  // before ShowModal can return mrOk.
  request.FileName = form->Request().FileName;
  request.FilterIndex = form->Request().FilterIndex;
  return true;
}

TFileDialogForm::TFileDialogForm(TComponent* owner) : TDialogForm(owner) {
  SetName(u"FileDialog");
  SetBorderStyle(bsSizeable);
  SetClientWidth(560);
  SetClientHeight(372);
  TLabel* folderLabel = DialogLabel(this, SFolderLabel, 12, 14);
  fFolderEdit = new TEdit(this);
  fFolderEdit->SetName(u"Folder");
  fFolderEdit->SetParent(this);
  fFolderEdit->SetBounds(110, 11, 438, 21);
  fFolderEdit->SetAnchors({akLeft, akTop, akRight});
  folderLabel->SetFocusControl(fFolderEdit);
  fList = new TListView(this);
  fList->SetName(u"Files");
  fList->SetParent(this);
  fList->SetBounds(12, 42, 536, 230);
  fList->SetAnchors({akLeft, akTop, akRight, akBottom});
  fList->SetViewStyle(vsReport);
  fList->SetRowSelect(true);
  fList->SetReadOnly(true);
  fList->SetHideSelection(false);
  // The order of the columns must match FillList, which puts the name in the caption and adds the
  // size and then the time as sub-items.
  const struct {
    const char16_t* Caption;
    Integer Width;
    rtl::TAlignment Alignment;
  } columns[] = {{SFileListName, 300, rtl::taLeftJustify},
                 {SFileListSize, 96, rtl::taRightJustify},
                 {SFileListModified, 116, rtl::taLeftJustify}};
  for (const auto& c : columns) {
    TListColumn* column = fList->Columns()->Add();
    column->SetCaption(c.Caption);
    column->SetWidth(c.Width);
    column->SetAlignment(c.Alignment);
  }
  fList->OnSelectItem = rtl::MethodOf<&TFileDialogForm::ListSelect>(this);
  fList->OnDblClick = rtl::MethodOf<&TFileDialogForm::ListDblClick>(this);
  TLabel* nameLabel = DialogLabel(this, SFileNameLabel, 12, 285);
  fFileName = new TEdit(this);
  fFileName->SetName(u"FileName");
  fFileName->SetParent(this);
  fFileName->SetBounds(110, 282, 438, 21);
  fFileName->SetAnchors({akLeft, akRight, akBottom});
  nameLabel->SetFocusControl(fFileName);
  nameLabel->SetAnchors({akLeft, akBottom});
  TLabel* typeLabel = DialogLabel(this, SFileTypeLabel, 12, 312);
  fFileType = new TComboBox(this);
  fFileType->SetName(u"FileType");
  fFileType->SetStyle(csDropDownList);
  fFileType->SetParent(this);
  fFileType->SetBounds(110, 309, 438, 21);
  fFileType->SetAnchors({akLeft, akRight, akBottom});
  fFileType->OnChange = rtl::MethodOf<&TFileDialogForm::TypeChange>(this);
  typeLabel->SetFocusControl(fFileType);
  typeLabel->SetAnchors({akLeft, akBottom});
  fOk = DialogButton(this, u"OK", SMsgBtnOK, mrOk);
  fOk->SetBounds(392, 338, 75, 25);
  // Enter anywhere in the form thus asks for mrOk; CloseQuery looks at the active control to tell
  // entering a folder from accepting a file.
  fOk->SetDefault(true);
  fOk->SetAnchors({akRight, akBottom});
  fCancel = DialogButton(this, u"Cancel", SMsgBtnCancel, mrCancel);
  fCancel->SetBounds(473, 338, 75, 25);
  fCancel->SetCancel(true);
  fCancel->SetAnchors({akRight, akBottom});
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
    // A folder in the file name is the start folder only if InitialDir is empty: "docs\a.txt" then
    // starts in "docs" with "a.txt" in the edit.
    if (fRequest.InitialDir.empty()) fRequest.InitialDir = DialogFolderOf(start);
    start = DialogNameOf(start);
  }
  fFileName->SetText(start);
  // "Description|mask|Description|mask"
  fFileType->Items()->Clear();
  fMasks.clear();
  const String& filter = request.Filter;
  size_t pos = 0;
  // Each round takes one description and its mask, so fMasks keeps the same indexes as the combo
  // box. "Text|*.txt|All|*.*" gives the items "Text" and "All" with the masks "*.txt" and "*.*". A
  // last description without a mask gets an empty one, which takes every name.
  while (pos < filter.size()) {
    size_t bar = filter.find(u'|', pos);
    const String description = filter.substr(pos, bar == String::npos ? String::npos : bar - pos);
    fFileType->Items()->Add(description);
    String masks;
    if (bar != String::npos) {
      const size_t next = filter.find(u'|', bar + 1);
      masks = filter.substr(bar + 1, next == String::npos ? String::npos : next - bar - 1);
      bar = next;
    }
    fMasks.push_back(masks);
    pos = bar == String::npos ? filter.size() : bar + 1;
  }
  fFileType->SetEnabled(fFileType->Items()->Count() > 0);
  if (fFileType->Items()->Count() > 0)
    fFileType->SetItemIndex(std::clamp<Integer>(request.FilterIndex - 1, 0, fFileType->Items()->Count() - 1));
  // Opened only after the masks and the selected type are set, because OpenFolder fills the list
  // through CurrentMasks.
  String folder = fRequest.InitialDir.empty() ? DialogCurrentDir() : DialogAbsolute(fRequest.InitialDir, String());
  if (!OpenFolder(folder)) {
    // A start folder that is not there: the dialog shows it empty, and
    // names typed are still taken relative to it.
    fRequest.InitialDir = DialogTrimTrailingSlash(folder);
    fFolderEdit->SetText(fRequest.InitialDir);
    fEntries.clear();
    fList->Items()->Clear();
  }
  fFirstControl = fFileName;
  PlaceOverOwner();
}

String TFileDialogForm::CurrentMasks() const {
  // No filter means no selected item, index -1, and so an empty mask list, which takes every file.
  const Integer index = fFileType->ItemIndex();
  return index >= 0 && index < Integer(fMasks.size()) ? fMasks[size_t(index)] : String();
}

// The one place that moves the dialog to another existing folder: InitialDir, the folder edit and
// the list change together. If the folder is not there nothing changes and the caller decides what
// to do.
bool TFileDialogForm::OpenFolder(const String& folderIn) {
  const String folder = DialogTrimTrailingSlash(folderIn);
  if (!DialogPathIsDir(folder)) return false;
  fRequest.InitialDir = folder;
  fFolderEdit->SetText(folder);
  FillList();
  return true;
}

void TFileDialogForm::FillList() {
  const String& folder = fRequest.InitialDir;
  std::vector<TDialogDirEntry> found;
  DialogReadFolder(folder, fRequest.Options.Contains(ofForceShowHidden), found);
  const String masks = CurrentMasks();
  fEntries.clear();
  // The root has no parent to go to, so it gets no ".." row.
  if (folder != u"/") fEntries.push_back(TEntry{u"..", TEntryKind::Parent, 0, String()});
  // Two passes put folders before files. The masks apply to files only, so that folders can be
  // entered whatever type is chosen.
  for (const bool folders : {true, false}) {
    const size_t first = fEntries.size();
    for (const TDialogDirEntry& e : found) {
      if (e.Folder != folders) continue;
      if (!folders && !DialogMatchesMasks(e.Name, masks)) continue;
      fEntries.push_back(TEntry{e.Name, folders ? TEntryKind::Folder : TEntryKind::File, e.Size, e.Modified});
    }
    // Sorts only what this pass added, from first on, which keeps ".." at the top and the folders
    // above the files.
    std::stable_sort(fEntries.begin() + std::ptrdiff_t(first), fEntries.end(),
                     [](const TEntry& a, const TEntry& b) { return rtl::CompareText(a.Name, b.Name) < 0; });
  }
  TListItems* items = fList->Items();
  items->BeginUpdate();
  items->Clear();
  // Row i shows fEntries[i], and EntryOf relies on that; the rows must not be reordered without
  // the entries. The "/" after a folder is for display, so names are read from the entry and not
  // from the caption.
  for (const TEntry& entry : fEntries) {
    TListItem* item = items->Add();
    item->SetCaption(entry.Kind == TEntryKind::File ? entry.Name : entry.Name + u"/");
    item->SubItems()->Add(entry.Kind == TEntryKind::File ? rtl::IntToStr(entry.Size) : String(SFileListFolder));
    item->SubItems()->Add(entry.Modified);
  }
  items->EndUpdate();
  if (!fEntries.empty()) fList->SetFocusedIndex(0);
}

// The pointer leads into fEntries and is good only until the next FillList, which rebuilds the
// vector.
const TFileDialogForm::TEntry* TFileDialogForm::EntryOf(TListItem* item) const {
  if (!item || item->Index() < 0 || item->Index() >= Integer(fEntries.size())) return nullptr;
  return &fEntries[size_t(item->Index())];
}

bool TFileDialogForm::EnterEntry(const TEntry* entry) {
  if (!entry || entry->Kind == TEntryKind::File) return false;
  const String& folder = fRequest.InitialDir;
  // The target is built as a string of its own before OpenFolder, which replaces both InitialDir
  // and the entry this reads from. Callers must not use the entry after a true result.
  const String target = entry->Kind == TEntryKind::Parent ? DialogFolderOf(folder)
                        : folder == u"/"                  ? u"/" + entry->Name
                                                          : folder + u"/" + entry->Name;
  // A folder that went away meanwhile: the list is read again.
  if (!OpenFolder(target)) FillList();
  return true;
}

void TFileDialogForm::ListSelect(TObject*, TListItem* item, bool selected) {
  const TEntry* entry = EntryOf(item);
  // Going over a folder, or losing the selection, leaves the name alone, so a name typed for
  // saving survives moving through the folders.
  if (selected && entry && entry->Kind == TEntryKind::File) fFileName->SetText(entry->Name);
}

void TFileDialogForm::ListDblClick(TObject*) {
  const TEntry* entry = EntryOf(fList->Selected());
  if (!entry) return;
  // A file was put in the name edit when it was selected, so the double click only has to ask for
  // mrOk; CloseQuery then checks it like a typed name.
  if (!EnterEntry(entry)) SetModalResult(mrOk);
}

void TFileDialogForm::TypeChange(TObject*) { FillList(); }

// Turns the typed name into the full path to return, with the checks the options ask for. False
// keeps the dialog open, and fileName is written only on success.
bool TFileDialogForm::Resolve(String& fileName) {
  const String typed = rtl::Trim(fFileName->Text());
  if (typed.empty()) return false;
  String path = DialogAbsolute(typed, fRequest.InitialDir);
  if (DialogPathIsDir(path)) {
    // A folder opens: the name is typed again there.
    OpenFolder(path);
    fRequest.InitialDir = DialogTrimTrailingSlash(path);
    fFileName->SetText(u"");
    return false;
  }
  const String name = DialogNameOf(path);
  const String ext = DialogBareExtension(fRequest.DefaultExt);
  // Added before the checks, so they test the name that will be returned: "report" with "csv" is
  // checked as "report.csv". A name with a dot, such as "v1.2", is left as typed.
  if (!ext.empty() && name.find(u'.') == String::npos) path += u"." + ext;
  const bool save = fRequest.Kind == TFileDialogKind::Save;
  // Saving needs an existing folder whatever the options say; opening checks it only when one of
  // the two options is set.
  if ((save || fRequest.Options.Contains(ofPathMustExist) || fRequest.Options.Contains(ofFileMustExist)) &&
      !DialogPathIsDir(DialogFolderOf(path))) {
    MessageBox(Handle(), rtl::Format(SPathNotFound, {DialogFolderOf(path)}), Caption(), MB_OK | MB_ICONWARNING);
    return false;
  }
  if (fRequest.Options.Contains(ofFileMustExist) && !DialogPathExists(path)) {
    MessageBox(Handle(), rtl::Format(SFileNotFound, {path}), Caption(), MB_OK | MB_ICONWARNING);
    return false;
  }
  // The question comes last and only for a file that exists, so the user is not asked about a name
  // that would be refused anyway. An answer other than Yes goes back to the dialog.
  if (save && fRequest.Options.Contains(ofOverwritePrompt) && DialogPathExists(path) &&
      MessageBox(Handle(), rtl::Format(SFileExistsReplace, {path}), Caption(), MB_YESNO | MB_ICONWARNING) != IDYES)
    return false;
  fileName = path;
  return true;
}

bool TFileDialogForm::CloseQuery() {
  // Only OK is checked; Cancel and the close box go straight to the inherited query.
  if (ModalResult() == mrOk) {
    // Enter in the folder edit goes to the folder typed there.
    if (ActiveControl() == fFolderEdit) {
      const String typed = rtl::Trim(fFolderEdit->Text());
      const String folder = DialogAbsolute(typed, fRequest.InitialDir);
      if (!OpenFolder(folder))
        MessageBox(Handle(), rtl::Format(SPathNotFound, {folder}), Caption(), MB_OK | MB_ICONWARNING);
      return false;
    }
    // Enter on a folder of the list goes into it.
    if (ActiveControl() == fList && EnterEntry(EntryOf(fList->Selected()))) return false;
    String fileName;
    if (!Resolve(fileName)) return false;
    fRequest.FileName = fileName;
    // FilterIndex counts from 1 and ItemIndex from 0. Without filters the index stays as the
    // caller gave it.
    if (fFileType->Items()->Count() > 0) fRequest.FilterIndex = fFileType->ItemIndex() + 1;
  }
  return TDialogForm::CloseQuery();
}

// ===========================================================================
// Folder browser

TFolderDialogForm::TFolderDialogForm(TComponent* owner) : TDialogForm(owner) {
  SetName(u"FolderDialog");
  SetBorderStyle(bsSizeable);
  SetClientWidth(384);
  SetClientHeight(400);
  fCaption = DialogLabel(this, u"", 12, 10);
  fCaption->SetName(u"Caption");
  fTree = new TTreeView(this);
  fTree->SetName(u"Folders");
  fTree->SetParent(this);
  fTree->SetBounds(12, 30, 360, 280);
  fTree->SetAnchors({akLeft, akTop, akRight, akBottom});
  fTree->SetReadOnly(true);
  fTree->SetHideSelection(false);
  fTree->OnExpanding = rtl::MethodOf<&TFolderDialogForm::TreeExpanding>(this);
  fTree->OnChange = rtl::MethodOf<&TFolderDialogForm::TreeChange>(this);
  TLabel* folderLabel = DialogLabel(this, SFolderLabel, 12, 323);
  folderLabel->SetAnchors({akLeft, akBottom});
  fEdit = new TEdit(this);
  fEdit->SetName(u"Folder");
  fEdit->SetParent(this);
  fEdit->SetBounds(86, 320, 286, 21);
  fEdit->SetAnchors({akLeft, akRight, akBottom});
  folderLabel->SetFocusControl(fEdit);
  fOk = DialogButton(this, u"OK", SMsgBtnOK, mrOk);
  fOk->SetBounds(216, 362, 75, 25);
  fOk->SetDefault(true);
  fOk->SetAnchors({akRight, akBottom});
  fCancel = DialogButton(this, u"Cancel", SMsgBtnCancel, mrCancel);
  fCancel->SetBounds(297, 362, 75, 25);
  fCancel->SetCancel(true);
  fCancel->SetAnchors({akRight, akBottom});
}

// Walks up from the node and puts each name in front: "lib" under "usr" gives "/lib", then
// "/usr/lib". The root adds nothing and gives "/", as does a nil node, so callers check for a
// selection first.
String TFolderDialogForm::PathOf(const TTreeNode* node) {
  String path;
  for (; node && node->Level() > 0; node = node->Parent()) path = u"/" + node->Text() + path;
  return path.empty() ? String(u"/") : path;
}

void TFolderDialogForm::FillNode(TTreeNode* node) {
  if (node->Data()) return;  // filled already
  // Data serves only as a mark that the node was read; the pointer is not followed. Each folder is
  // thus read from disk once, and folders created later do not appear under a filled node until
  // Prepare builds the tree anew.
  node->SetData(node);
  std::vector<TDialogDirEntry> found;
  DialogReadFolder(PathOf(node), false, found);
  std::vector<String> names;
  for (const TDialogDirEntry& e : found)
    if (e.Folder) names.push_back(e.Name);
  std::stable_sort(names.begin(), names.end(),
                   [](const String& a, const String& b) { return rtl::CompareText(a, b) < 0; });
  TTreeNodes* items = fTree->Items();
  items->BeginUpdate();
  try {
    // Each child is taken to have subfolders without looking, which saves reading every one of
    // them. Its own FillNode sets this right when it is first opened.
    for (const String& name : names) items->AddChild(node, name)->SetHasChildren(true);
  } catch (...) {
    // BeginUpdate must be matched also when adding a node throws, or the tree would stay locked
    // against repainting.
    items->EndUpdate();
    throw;
  }
  items->EndUpdate();
  node->SetHasChildren(!names.empty());
}

void TFolderDialogForm::TreeExpanding(TObject*, TTreeNode* node, bool&) { FillNode(node); }

void TFolderDialogForm::TreeChange(TObject*, TTreeNode* node) {
  if (node) fEdit->SetText(PathOf(node));
}

bool TFolderDialogForm::SelectFolder(const String& folderIn) {
  const String folder = DialogTrimTrailingSlash(folderIn);
  if (folder.empty() || folder[0] != u'/' || !DialogPathIsDir(folder)) return false;
  TTreeNode* node = fTree->Items()->GetFirstNode();
  // Starts after the leading slash and goes down one part at a time. "/usr//lib" gives "usr", an
  // empty part that is skipped, and "lib"; "/" has no parts and selects the root itself.
  size_t pos = 1;
  while (node && pos < folder.size()) {
    const size_t slash = folder.find(u'/', pos);
    const String part = folder.substr(pos, slash == String::npos ? String::npos : slash - pos);
    pos = slash == String::npos ? folder.size() : slash + 1;
    if (part.empty() || part == u".") continue;
    // The children of a node not yet expanded do not exist, so they are read before the search.
    FillNode(node);
    TTreeNode* child = node->GetFirstChild();
    while (child && child->Text() != part) child = child->GetNextSibling();
    // A hidden folder, or one reached through "..": the tree stops short.
    if (!child) return false;
    node = child;
  }
  if (!node) return false;
  node->MakeVisible();
  // Selecting the node brings its path into the edit through TreeChange.
  fTree->SetSelected(node);
  return true;
}

void TFolderDialogForm::Prepare(const TFileDialogRequest& request) {
  fRequest = request;
  SetOwnerWindow(request.Owner);
  SetCaption(SFolderDialogTitle);
  fCaption->SetCaption(request.Title);
  fCaption->SetVisible(!request.Title.empty());
  fTree->Items()->Clear();
  TTreeNode* root = fTree->Items()->Add(nullptr, u"/");
  root->SetHasChildren(true);
  FillNode(root);
  root->Expand(false);
  fEdit->SetText(u"");
  // A start folder that does not exist starts with nothing selected.
  if (!SelectFolder(request.FileName)) fEdit->SetText(u"");
  fFirstControl = fEdit;
  PlaceOverOwner();
}

// Prepare selected the node before the form was shown; the tree is scrolled to it again now that
// it is on screen.
void TFolderDialogForm::DoShow() {
  TDialogForm::DoShow();
  if (TTreeNode* node = fTree->Selected()) node->MakeVisible();
}

bool TFolderDialogForm::CloseQuery() {
  if (ModalResult() == mrOk) {
    String typed = rtl::Trim(fEdit->Text());
    // An emptied edit falls back to the folder selected in the tree; with neither, OK does
    // nothing.
    if (typed.empty() && fTree->Selected()) typed = PathOf(fTree->Selected());
    if (typed.empty()) return false;
    // A relative name is taken from InitialDir, which SelectDirectory fills with its root
    // argument, or from the current directory if that is empty.
    const String folder = DialogTrimTrailingSlash(DialogAbsolute(typed, fRequest.InitialDir));
    // Without sdValidateDir a folder that does not exist is accepted, and the caller has to be
    // ready for it.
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
  // directory goes in as the folder to select first and is changed only when the choice is
  // confirmed, both by the handler and by the form.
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
