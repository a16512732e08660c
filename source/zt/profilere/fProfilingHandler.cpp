// The profiling window.
#include "zt/profilere/fProfilingHandler.h"

#include <exception>
#include <span>

#include "platform/graphics/GfxImageList.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclShortCuts.h"
#include "platform/vcl/VclToolWin.h"
#include "zt/profilere/fThreadsEdit.h"
#include "zt/profilere/rProfilingHandler.h"
#include "zt/zcl/iImageListACe.h"
#include "zt/zcl/iZCLDialogs.h"
#include "zt/zcl/uZCLMemo.h"
#include "zt/zcl/uZCLPanel.h"

namespace zt {

// Reads one ID from each line of the text, in the order of the lines. Blank lines and lines that
// are not a number convert to 0 and are skipped; an ID given twice is returned twice.
std::vector<Cardinal> ZtProfilerThreadIds(StringView aText) {
  std::unique_ptr<TStringList> lines(new TStringList());
  lines->SetText(String(aText));
  std::vector<Cardinal> ids;
  for (Integer i = 0; i < lines->Count(); ++i) {
    // Keeps the low 32 bits: "-1" becomes 4294967295 and "4294967297" becomes 1. The test for 0
    // comes after the mask, so "4294967296" is dropped as well.
    const Cardinal id = Cardinal(UInt64(StrToInt64Def(lines->Strings(i), 0)) & 0xFFFFFFFFu);
    if (id != 0) ids.push_back(id);
  }
  return ids;
}

// Title "Zantor" and file "run.ap" give "Zantor Profiler [run.ap]"; without a file name the
// brackets are left out.
String ZtProfilerCaption(StringView aTitle, StringView aFileName) {
  String caption = String(aTitle) + u" Profiler";
  if (!aFileName.empty()) caption += u" [" + String(aFileName) + u"]";
  return caption;
}

// Derives the enabled commands from four facts alone, so the rules can be checked without a
// window. After a first pause with a data store and no statistics yet, Start, ProfileThreads, Load
// and ShowStatistics are on, while Stop, Pause and Save are off.
TZtProfilingCommandStates ZtProfilingCommandStates(bool aRecording, bool aFirstStop, bool aHaveStatistics,
                                                   bool aHaveStore) {
  TZtProfilingCommandStates s;
  s.Start = !aRecording && aHaveStore;
  s.Stop = aRecording;
  s.Pause = aRecording;
  s.ProfileThreads = !aRecording;
  s.Load = true;
  s.Save = aHaveStatistics;
  // Needs a recording that has been stopped at least once; before that there is nothing to sum up.
  s.ShowStatistics = !aRecording && aFirstStop;
  return s;
}

namespace {

// The registry's lists of the tool windows' buttons and their size; the
// pictures of the window's buttons (start, stop, pause, thread list, open,
// save, statistics) and of a frame's (callers, children calls).
constexpr char16_t kToolBarImages[] = u"ToolsToolbarImages";
constexpr char16_t kToolBarDisableImages[] = u"ToolsToolbarDisableImages";
constexpr Integer kToolBarPicture = 20;
constexpr Byte kWindowPictures[] = {0, 1, 2, 3, 4, 5, 6};
constexpr Byte kFramePictures[] = {7, 8};

// Fills a tool bar's lists with the registry's pictures of the enabled and
// the disabled buttons.
void FillToolBarPictures(IZtImageListACe* aRegistry, vcl::TImageList* aEnabled, vcl::TImageList* aDisabled,
                         std::span<const Byte> aPictures) {
  aRegistry->FillImageListWithImages(aEnabled, kToolBarImages, aPictures);
  aRegistry->FillImageListWithImages(aDisabled, kToolBarDisableImages, aPictures);
}

// Holds the wait cursor for a scope.
class TProfilingWaitCursor {
 public:
  // Remembers the cursor before changing it, so nested holders restore in reverse order. Without a
  // Screen both ends do nothing.
  TProfilingWaitCursor() : fOld(vcl::Screen ? vcl::Screen->Cursor() : vcl::crDefault) {
    if (vcl::Screen) vcl::Screen->SetCursor(vcl::crHourGlass);
  }
  // Also runs when an exception leaves the scope, so a failed load does not leave the hourglass
  // behind.
  ~TProfilingWaitCursor() {
    if (vcl::Screen) vcl::Screen->SetCursor(fOld);
  }
  // A copy would put the old cursor back a second time, possibly while the wait still goes on.
  TProfilingWaitCursor(const TProfilingWaitCursor&) = delete;
  TProfilingWaitCursor& operator=(const TProfilingWaitCursor&) = delete;

 private:
  vcl::TCursor fOld;
};

}  // namespace

// Builds the controls in the order they refer to each other: actions and image lists first, then
// the tool bar and its buttons, then the pages. The frames inside the pages are left to
// Initialize, because they need the application context.
TZtProfilingForm::TZtProfilingForm(vcl::TComponent* aOwner) : vcl::TForm(aOwner) {
  SetName(u"ProfilingForm");
  SetCaption(u"Profiler");
  SetClientWidth(1000);
  SetClientHeight(700);
  SetWindowState(vcl::wsMaximized);

  ActionList = new vcl::TActionList(this);
  ActionList->SetName(u"ActionList");
  ActionList->OnUpdate = rtl::MethodOf<&TZtProfilingForm::ActionListUpdate>(this);
  // Makes an action owned by the form and listed in ActionList, which must exist by now. A
  // shortcut of 0 means none.
  const auto action = [&](const char16_t* aName, const char16_t* aCaption, const char16_t* aHint,
                          vcl::TShortCut aShortCut, const vcl::TNotifyEvent& aExecute) {
    auto* a = new vcl::TAction(this);
    a->SetName(aName);
    a->SetCaption(aCaption);
    a->SetHint(aHint);
    a->SetShortCut(aShortCut);
    a->SetActionList(ActionList);
    a->SetOnExecute(aExecute);
    return a;
  };
  actStart = action(u"actStart", u"Start", u"Start", vcl::ShortCut(vcl::VK_F1, {vcl::ssCtrl}),
                    rtl::MethodOf<&TZtProfilingForm::actStartExecute>(this));
  actStop = action(u"actStop", u"Stop", u"Stop", vcl::ShortCut(vcl::VK_F2, {vcl::ssCtrl}),
                   rtl::MethodOf<&TZtProfilingForm::actStopExecute>(this));
  actPause = action(u"actPause", u"Pause", u"", vcl::ShortCut(vcl::VK_F3, {vcl::ssShift}),
                    rtl::MethodOf<&TZtProfilingForm::actPauseExecute>(this));
  actProfileThreads = action(u"actProfileThreads", u"Profiling threads", u"Edit  a threads by ID for profiling", 0,
                             rtl::MethodOf<&TZtProfilingForm::actProfileThreadsExecute>(this));
  actLoad = action(u"actLoad", u"Open", u"Open file", vcl::ShortCut('O', {vcl::ssCtrl}),
                   rtl::MethodOf<&TZtProfilingForm::actLoadExecute>(this));
  actSave = action(u"actSave", u"Save", u"Save to file", vcl::ShortCut('S', {vcl::ssCtrl}),
                   rtl::MethodOf<&TZtProfilingForm::actSaveExecute>(this));
  actShowStatistics = action(u"actShowStatistics", u"Show statistics", u"Show", vcl::ShortCut(vcl::VK_F4, {vcl::ssCtrl}),
                             rtl::MethodOf<&TZtProfilingForm::actShowStatisticsExecute>(this));

  // The actions' pictures in the tool-bar lists, in the order of the actions.
  Integer picture = 0;
  // The index counts along this list, from 0 for actStart to 6 for actShowStatistics. Its order
  // has to stay in step with kWindowPictures, which fills the image lists.
  for (vcl::TAction* a : {actStart, actStop, actPause, actProfileThreads, actLoad, actSave, actShowStatistics})
    a->SetImageIndex(picture++);
  const auto images = [&](const char16_t* aName) {
    auto* list = new vcl::TImageList(this);
    list->SetName(aName);
    list->SetSize(kToolBarPicture, kToolBarPicture);
    return list;
  };
  imgToolBar = images(u"imgToolBar");
  imgToolBarDisable = images(u"imgToolBarDisable");

  tbFuntions = new vcl::TToolBar(this);
  tbFuntions->SetName(u"tbFuntions");
  tbFuntions->SetParent(this);
  tbFuntions->SetAlign(vcl::alTop);
  tbFuntions->SetShowCaptions(true);
  tbFuntions->SetList(true);
  tbFuntions->SetButtonHeight(26);
  tbFuntions->SetButtonWidth(110);
  tbFuntions->SetShowHint(true);
  tbFuntions->SetImages(imgToolBar);
  tbFuntions->SetDisabledImages(imgToolBarDisable);
  // Without an action the button becomes a separator.
  const auto button = [&](const char16_t* aName, vcl::TAction* aAction) {
    auto* b = new vcl::TToolButton(this);
    b->SetName(aName);
    if (aAction)
      b->SetAction(aAction);
    else
      b->SetStyle(vcl::tbsSeparator);
    b->SetParent(tbFuntions);
    return b;
  };
  tbStart = button(u"tbStart", actStart);
  tbStop = button(u"tbStop", actStop);
  tbPause = button(u"tbPause", actPause);
  tbSpace3 = button(u"tbSpace3", nullptr);
  tbProfileThreads = button(u"tbProfileThreads", actProfileThreads);
  tbProfileThreads->SetShowHint(false);
  tbSpace1 = button(u"tbSpace1", nullptr);
  tbLoad = button(u"tbLoad", actLoad);
  tbSave = button(u"tbSave", actSave);
  tbSpace2 = button(u"tbSpace2", nullptr);
  tbProcessRAW = button(u"tbProcessRAW", actShowStatistics);

  pgcGroupBy = new vcl::TPageControl(this);
  pgcGroupBy->SetName(u"pgcGroupBy");
  pgcGroupBy->SetParent(this);
  pgcGroupBy->SetAlign(vcl::alClient);
  // Makes a page and, when aHost is given, a borderless panel filling it that Initialize later
  // docks a frame into. A null aHost leaves the page empty.
  const auto page = [&](const char16_t* aName, const char16_t* aCaption, const char16_t* aPanel, TZCLPanel** aHost) {
    auto* sheet = new vcl::TTabSheet(this);
    sheet->SetName(aName);
    sheet->SetCaption(aCaption);
    sheet->SetPageControl(pgcGroupBy);
    if (aHost) {
      *aHost = new TZCLPanel(this);
      (*aHost)->SetName(aPanel);
      (*aHost)->SetCaption(u"");
      (*aHost)->SetBevelOuter(vcl::bvNone);
      (*aHost)->SetParent(sheet);
      (*aHost)->SetAlign(vcl::alClient);
    }
    return sheet;
  };
  tabAreaClassMethod = page(u"tabAreaClassMethod", u"Group By Area, Class, Method", u"pnAreaClassMethod",
                            &pnAreaClassMethod);
  tabAreaMethod = page(u"tabAreaMethod", u"Group By Area, Method", u"pnAreaMethod", &pnAreaMethod);
  tabArea = page(u"tabArea", u"Group By Area", u"pnArea", &pnArea);
  tabCalls = page(u"tabCalls", u"Calls", u"", nullptr);
  // This page has no frame, so FrameOfPage answers null for it and callers must allow for that.
  tabCalls->SetTabVisible(false);
  pgcGroupBy->OnChanging = rtl::MethodOf<&TZtProfilingForm::pgcGroupByChanging>(this);
  pgcGroupBy->OnChange = rtl::MethodOf<&TZtProfilingForm::pgcGroupByChange>(this);
  OnActivate = rtl::MethodOf<&TZtProfilingForm::FormActivate>(this);
  OnClose = rtl::MethodOf<&TZtProfilingForm::FormClose>(this);

  // Created without an owner, so the destructor has to free it. It lives as long as the window,
  // which keeps the typed thread IDs between openings and lets actStartExecute read them without
  // showing the editor.
  fThreadsEdit = NewObject<TfrmThreadsEditor>(nullptr);
}

// Takes the frames down before the outputs, because the frames show lists that belong to the
// outputs. A frame that is still null is skipped.
TZtProfilingForm::~TZtProfilingForm() {
  for (TZtProfilingHandlerFrame** frame : {&fFrameAreaClassMethod, &fFrameAreaMethod, &fFrameArea}) {
    if (!*frame) continue;
    (*frame)->Dispose();
    FreeObject(*frame);
    *frame = nullptr;
  }
  // The frame pointers are null by now, so this call releases the outputs and touches no frame.
  DisposeOutputs();
  FreeObject(fThreadsEdit);
  fThreadsEdit = nullptr;
}

// The inherited parameters are filled in first, so that the popup helper adjusts finished values.
void TZtProfilingForm::CreateParams(vcl::TCreateParams& aParams) {
  vcl::TForm::CreateParams(aParams);
  CFxShowWindows::CreateRuntimePopupFormParams(this, aParams);
}

// Second stage of construction, to be run once fAppContext is set: fetches the profiler, then
// creates, docks and initialises a frame for each grouping. The image registry is optional;
// without it the buttons get no pictures from here.
void TZtProfilingForm::Initialize() {
  fProfilerHandler = IntfCast<IZtProfilingHandler>(ContextGet<IZtProfilerACe>(fAppContext.get()));
  const IPtr<IZtImageListACe> registry = ContextQuery<IZtImageListACe>(fAppContext.get());
  if (registry) FillToolBarPictures(registry.get(), imgToolBar, imgToolBarDisable, kWindowPictures);
  const std::pair<TZtProfilingHandlerFrame**, TZCLPanel*> frames[] = {
      {&fFrameAreaClassMethod, pnAreaClassMethod}, {&fFrameAreaMethod, pnAreaMethod}, {&fFrameArea, pnArea}};
  // Each frame is named after its host panel with the first two letters exchanged: pnAreaMethod
  // gives frAreaMethod. That keeps the names distinct under their common owner, but relies on the
  // panels' "pn" prefix.
  for (const auto& [frame, host] : frames) {
    *frame = NewObject<TZtProfilingHandlerFrame>(this);
    (*frame)->SetName(String(host->Name()).replace(0, 2, u"fr"));
    (*frame)->SetDockTo(host);
    if (registry)
      FillToolBarPictures(registry.get(), (*frame)->imgToolBar, (*frame)->imgToolBarDisable, kFramePictures);
  }
  // The two coarser groupings show no method detail. This is settled before the frames are
  // initialised below.
  fFrameAreaMethod->HideMethodDetail();
  fFrameArea->HideMethodDetail();
  // A separate loop, so that initialising starts only when the three frames exist and are docked.
  for (const auto& [frame, host] : frames) (*frame)->Initialize();
  pgcGroupBy->SetActivePage(tabAreaClassMethod);
}

// Builds the caption anew at each showing, from the application title as it is then.
void TZtProfilingForm::BeforeShow() { UpdateCaption(); }

void TZtProfilingForm::UpdateCaption() {
  SetCaption(ZtProfilerCaption(vcl::Application ? vcl::Application->Title() : String(), fFileName));
}

// Answers null before Initialize has created the frames, and for a value outside the three
// groupings.
TZtProfilingHandlerFrame* TZtProfilingForm::Frame(TZtOutputGroupBy aGroupBy) const {
  switch (aGroupBy) {
    case ogbAreaClassMethod: return fFrameAreaClassMethod;
    case ogbAreaMethod: return fFrameAreaMethod;
    case ogbArea: return fFrameArea;
  }
  return nullptr;
}

// Null for the Calls page, for no page at all, and for every page until Initialize has run.
TZtProfilingHandlerFrame* TZtProfilingForm::FrameOfPage(vcl::TTabSheet* aPage) const {
  if (aPage == tabAreaClassMethod) return fFrameAreaClassMethod;
  if (aPage == tabAreaMethod) return fFrameAreaMethod;
  if (aPage == tabArea) return fFrameArea;
  return nullptr;
}

TZtProfilingHandlerFrame* TZtProfilingForm::ActiveFrame() const { return FrameOfPage(pgcGroupBy->ActivePage()); }

// Gathers the facts for the command rules from the live profiler. A missing profiler counts as not
// recording and without a store, which turns Start and Stop off.
TZtProfilingCommandStates TZtProfilingForm::CommandStates() {
  const bool recording = fProfilerHandler && fProfilerHandler->GetEnabled();
  IPtr<IZtProfilerACeController> controller;
  // The order of the tests matters: the controller is set only when Supports succeeds, and is used
  // after that.
  const bool store = fProfilerHandler && Supports(fProfilerHandler, controller) && controller->GetDataStore();
  // The first output stands for all three, since they are filled together and dropped together on
  // failure.
  return ZtProfilingCommandStates(recording, fFirstStop, bool(fOutputs[0]), store);
}

// Sets the seven actions at once, whichever of them asked, so they reflect the same moment.
void TZtProfilingForm::ActionListUpdate(vcl::TBasicAction*, bool& aHandled) {
  const TZtProfilingCommandStates states = CommandStates();
  actStart->SetEnabled(states.Start);
  actStop->SetEnabled(states.Stop);
  actPause->SetEnabled(states.Pause);
  actProfileThreads->SetEnabled(states.ProfileThreads);
  actLoad->SetEnabled(states.Load);
  actSave->SetEnabled(states.Save);
  actShowStatistics->SetEnabled(states.ShowStatistics);
  // Tells the action list that the update is done, so it looks for no other handler.
  aHandled = true;
}

void TZtProfilingForm::actStartExecute(rtl::TObject*) {
  ZT_ASSERT(fProfilerHandler);
  // The threads are registered before recording starts, so that it begins with them already known.
  // An empty editor adds none.
  for (Cardinal id : ZtProfilerThreadIds(fThreadsEdit->memThreads->Text())) fProfilerHandler->AddEnabledThread(id);
  fProfilerHandler->Start();
}

void TZtProfilingForm::actPauseExecute(rtl::TObject*) {
  ZT_ASSERT(fProfilerHandler);
  fProfilerHandler->Stop();
  // From here on ShowStatistics can be enabled, as CommandStates passes this flag to the rules.
  fFirstStop = true;
}

// Pausing has to come first: ShowStatistics is enabled only when recording is off and fFirstStop
// is set, and the pause brings about both.
void TZtProfilingForm::actStopExecute(rtl::TObject*) {
  actPause->Execute();
  actShowStatistics->Execute();
}

void TZtProfilingForm::actProfileThreadsExecute(rtl::TObject*) {
  // The editor works on its own memo directly, so the text is copied beforehand and put back on
  // any answer other than OK.
  const String text = fThreadsEdit->memThreads->Text();
  if (ZCLDialog::ShowModal(fThreadsEdit, static_cast<vcl::TControl*>(this)) != vcl::mrOk)
    fThreadsEdit->memThreads->SetText(text);
}

// Lets go of the data from the viewing side first: the frames drop their lists, then the outputs
// behind those lists are released. The other order would leave frames showing lists already
// disposed of.
void TZtProfilingForm::DisposeOutputs() {
  for (TZtProfilingHandlerFrame* frame : {fFrameAreaClassMethod, fFrameAreaMethod, fFrameArea})
    if (frame) frame->DisposeData();
  CFxProfilerOutputStatistic::DisposeOutputs(fOutputs);
}

// Every page gets its list, also when one of them reports an error (its
// filter does not compile): the first error is raised once all are shown.
void TZtProfilingForm::ShowOutputs() {
  // The position is also the index into fOutputs: 0 is area, class and method, 1 is area and
  // method, 2 is area. ShowStatistics fills the array in this order.
  const TZtOutputGroupBy groupings[] = {ogbAreaClassMethod, ogbAreaMethod, ogbArea};
  std::exception_ptr error;
  for (size_t i = 0; i < 3; ++i) {
    TZtProfilingHandlerFrame* frame = Frame(groupings[i]);
    if (!frame) continue;
    // Stays null when the output is missing, which empties the page; the failure paths of
    // ShowStatistics and LoadProfile count on this.
    IPtr<IZtMethodsList> list;
    if (fOutputs[i]) list = IntfCast<IZtMethodsList>(fOutputs[i]);
    // The pages not shown fill their thread trees when they are.
    try {
      frame->SetMethodsList(list.get(), frame == ActiveFrame());
    } catch (...) {
      // Keeps the first error and carries on, so a later one does not replace it.
      if (!error) error = std::current_exception();
    }
  }
  if (error) std::rethrow_exception(error);
}

// Replaces what the pages show with the profiler's current figures. The old outputs go first, so a
// failure ends with empty pages rather than figures from an earlier run.
void TZtProfilingForm::ShowStatistics() {
  ZT_ASSERT(fProfilerHandler);
  DisposeOutputs();
  try {
    fOutputs[0] = CFxProfilerOutputStatistic::New(fProfilerHandler.get());
    // Only the finest grouping is exported from the profiler itself. It must be complete before
    // the next two steps, which read from it.
    IntfCast<IZtExportStatistics>(fProfilerHandler)->ExportStatistics(fOutputs[0].get(), ogbAreaClassMethod);
    fOutputs[1] = CFxProfilerOutputStatistic::New(fProfilerHandler.get());
    // The coarser groupings are summed from the first output, not from the profiler, so the three
    // pages rest on the same figures.
    IntfCast<IZtExportStatistics>(fOutputs[0])->ExportStatistics(fOutputs[1].get(), ogbAreaMethod);
    fOutputs[2] = CFxProfilerOutputStatistic::New(fProfilerHandler.get());
    IntfCast<IZtExportStatistics>(fOutputs[0])->ExportStatistics(fOutputs[2].get(), ogbArea);
  } catch (...) {
    // No grouping is kept without the others: Save writes all three. The
    // caption names no file: the pages show none.
    CFxProfilerOutputStatistic::DisposeOutputs(fOutputs);
    ShowOutputs();
    fFileName.clear();
    UpdateCaption();
    throw;
  }
  // Fresh statistics belong to no file. The caption is set before the pages are filled because
  // ShowOutputs may raise a frame's error, and the caption must be right even then.
  fFileName.clear();
  UpdateCaption();
  ShowOutputs();
}

void TZtProfilingForm::actShowStatisticsExecute(rtl::TObject*) { ShowStatistics(); }

// Fills the three outputs from a file, with the same order of steps as ShowStatistics: release the
// old ones, read, set the caption, show. An error while reading is passed on after the pages have
// been emptied.
void TZtProfilingForm::LoadProfile(StringView aFileName) {
  ZT_ASSERT(fProfilerHandler);
  TProfilingWaitCursor wait;
  DisposeOutputs();
  try {
    CFxProfilerOutputStatistic::LoadFromFile(fProfilerHandler.get(), aFileName, fOutputs);
  } catch (...) {
    // The reader leaves no grouping behind: the pages show nothing, and
    // the caption names no file (the one shown before is gone).
    CFxProfilerOutputStatistic::DisposeOutputs(fOutputs);
    ShowOutputs();
    fFileName.clear();
    UpdateCaption();
    throw;
  }
  // Set only after the whole file has been read, and before ShowOutputs, which may still raise.
  fFileName = String(aFileName);
  UpdateCaption();
  ShowOutputs();
}

void TZtProfilingForm::SaveProfile(StringView aFileName) {
  // Needs a complete set; the Save command is enabled from fOutputs[0] alone, relying on the three
  // being present together.
  ZT_ASSERT(fOutputs[0] && fOutputs[1] && fOutputs[2]);
  // The file is written in one piece from memory, so that a failed write
  // is reported rather than lost in a final flush, and it takes its name
  // only once whole: a failed Save leaves the file it was to replace as it
  // was.
  TMemoryStream memory;
  CFxProfilerOutputStatistic::WriteProfile(&memory, fOutputs);
  TZtProfilerFileWriter file(aFileName);
  if (memory.Size() > 0) file.Write(memory.Memory(), size_t(memory.Size()));
  file.Publish();
  // The caption changes only after Publish has returned, so a failed Save keeps the former name.
  fFileName = String(aFileName);
  UpdateCaption();
}

// Answers false when the user cancels, and then leaves aFileName as it was.
bool TZtProfilingForm::SelectFileToOpen(String& aFileName) {
  std::unique_ptr<vcl::TOpenDialog> dialog(new vcl::TOpenDialog(nullptr));
  dialog->SetInitialDir(u"");
  dialog->SetDefaultExt(u"*.ap");
  dialog->SetFilter(FileFilter);
  vcl::TOpenOptions options = dialog->Options();
  // With these two options the dialog accepts only a file that exists, so a mistyped name is
  // caught before the shown profile is given up.
  options.Include(vcl::ofPathMustExist);
  options.Include(vcl::ofFileMustExist);
  dialog->SetOptions(options);
  if (!dialog->Execute(Handle())) return false;
  aFileName = dialog->FileName();
  return true;
}

bool TZtProfilingForm::SelectFileToSave(String& aFileName) {
  std::unique_ptr<vcl::TSaveDialog> dialog(new vcl::TSaveDialog(nullptr));
  dialog->SetInitialDir(u"");
  dialog->SetDefaultExt(u"*.ap");
  dialog->SetFilter(FileFilter);
  vcl::TOpenOptions options = dialog->Options();
  // The question is asked here because SaveProfile replaces an existing file without asking.
  options.Include(vcl::ofOverwritePrompt);
  options.Include(vcl::ofPathMustExist);
  dialog->SetOptions(options);
  if (!dialog->Execute(Handle())) return false;
  aFileName = dialog->FileName();
  return true;
}

void TZtProfilingForm::actLoadExecute(rtl::TObject*) {
  String name;
  // Cancelling leaves the shown profile untouched, since LoadProfile disposes of it only once a
  // name is chosen.
  if (SelectFileToOpen(name)) LoadProfile(name);
}

void TZtProfilingForm::actSaveExecute(rtl::TObject*) {
  String name;
  if (SelectFileToSave(name)) SaveProfile(name);
}

// Runs while the old page is still the active one, the last moment at which the frame being left
// can be found. The unnamed flag is left alone, so the change goes ahead.
void TZtProfilingForm::pgcGroupByChanging(rtl::TObject*, bool&) { fLastActivateFrame = ActiveFrame(); }

void TZtProfilingForm::pgcGroupByChange(rtl::TObject*) {
  TZtProfilingHandlerFrame* frame = ActiveFrame();
  if (!frame) return;
  // Carries the settings over from the frame being left, which is null when that page had none.
  frame->UpdateSettings(fLastActivateFrame);
  // The new page's methods list takes the focus, as when the window is
  // activated: otherwise the page control hands it to the thread tree and
  // the chosen method shows only in the faint colour of a list without focus.
  if (Visible()) frame->FormActivate(frame);
}

// Passes the activation on to the frame in view; with no frame on the page nothing happens.
void TZtProfilingForm::FormActivate(rtl::TObject*) {
  if (TZtProfilingHandlerFrame* frame = ActiveFrame()) frame->FormActivate(frame);
}

// Closing only hides the window, so its outputs, file name and thread IDs are still there when it
// is shown again.
void TZtProfilingForm::FormClose(rtl::TObject*, vcl::TCloseAction& aAction) { aAction = vcl::caHide; }

}  // namespace zt
