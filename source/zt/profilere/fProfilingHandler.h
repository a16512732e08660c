// The profiling window `TZtProfilingForm`, the user's control panel of the
// profiler: it starts, pauses and stops recording in the profiler service,
// restricts recording to chosen threads, turns the recorded calls into
// method statistics in three groupings (area, class and method; area and
// method; area), shows each on its own page through a handler frame, and
// saves them as a profile file (*.ap) or opens one.
//
// The service makes the window on first demand, outside its lock, and shows
// it; closing the window only hides it, so data and settings stay until the
// service is finalised and frees it. The window runs on the GUI thread and
// touches recording only through the service's operations.
#pragma once

#include <vector>

#include "platform/vcl/VclForms.h"
#include "zt/profilere/iProfiler.h"
#include "zt/profilere/uProfilerOutputStatistics.h"
#include "zt/zcl/iShowWindowsACe.h"

namespace vcl {
class TAction;
class TActionList;
class TImageList;
class TBasicAction;
class TPageControl;
class TTabSheet;
class TToolBar;
class TToolButton;
}  // namespace vcl

namespace zt {

class TZCLPanel;
class TZtProfilingHandlerFrame;
class TfrmThreadsEditor;

// The thread ids of the thread-list text, one per line, in order: a line is
// read as a 64-bit integer (a line that is none counts as 0) and its low 32
// bits are the id; ids 0 are left out, repeated ids are kept.
std::vector<Cardinal> ZtProfilerThreadIds(StringView aText);

// The window's caption: the application's title, " Profiler", and, with a
// profile file, " [" file "]".
String ZtProfilerCaption(StringView aTitle, StringView aFileName);

// Which of the window's commands are available.
struct TZtProfilingCommandStates {
  bool Start = false;
  bool Stop = false;
  bool Pause = false;
  bool ProfileThreads = false;
  bool Load = true;
  bool Save = false;
  bool ShowStatistics = false;
  friend bool operator==(const TZtProfilingCommandStates&, const TZtProfilingCommandStates&) = default;
};
// `aRecording`: the service records; `aFirstStop`: recording was paused or
// stopped once; `aHaveStatistics`: the first grouping holds statistics;
// `aHaveStore`: the service has a record store to record into (without one,
// as in a viewer of profile files alone, Start is not available).
TZtProfilingCommandStates ZtProfilingCommandStates(bool aRecording, bool aFirstStop, bool aHaveStatistics,
                                                   bool aHaveStore = true);

// Opens a profile file in a window that shows profiles.
struct IZtProfilingFile : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{8CF866B5-EAE5-4261-A464-11EF785B57B7}");
  virtual void LoadProfile(StringView aFileName) = 0;
};

class TZtProfilingForm : public vcl::TForm, public virtual IZtProfilingFile, public virtual IZtToolForm {
  VCL_CLASS(TZtProfilingForm, vcl::TForm)
 public:
  ZT_INTERFACE_TABLE(vcl::TForm, IZtProfilingFile, IZtToolForm)

  // `aOwner` is the component that frees the form (none: its creator does).
  explicit TZtProfilingForm(vcl::TComponent* aOwner = nullptr);
  ~TZtProfilingForm() override;

  vcl::TToolBar* tbFuntions = nullptr;
  vcl::TToolButton* tbStart = nullptr;
  vcl::TToolButton* tbStop = nullptr;
  vcl::TToolButton* tbPause = nullptr;
  vcl::TToolButton* tbSpace3 = nullptr;
  vcl::TToolButton* tbProfileThreads = nullptr;
  vcl::TToolButton* tbSpace1 = nullptr;
  vcl::TToolButton* tbLoad = nullptr;
  vcl::TToolButton* tbSave = nullptr;
  vcl::TToolButton* tbSpace2 = nullptr;
  vcl::TToolButton* tbProcessRAW = nullptr;
  vcl::TActionList* ActionList = nullptr;
  vcl::TAction* actStart = nullptr;
  vcl::TAction* actStop = nullptr;
  vcl::TAction* actPause = nullptr;
  vcl::TAction* actProfileThreads = nullptr;
  vcl::TAction* actLoad = nullptr;
  vcl::TAction* actSave = nullptr;
  vcl::TAction* actShowStatistics = nullptr;
  vcl::TPageControl* pgcGroupBy = nullptr;
  vcl::TTabSheet* tabAreaClassMethod = nullptr;
  vcl::TTabSheet* tabAreaMethod = nullptr;
  vcl::TTabSheet* tabArea = nullptr;
  vcl::TTabSheet* tabCalls = nullptr;
  TZCLPanel* pnAreaClassMethod = nullptr;
  TZCLPanel* pnAreaMethod = nullptr;
  TZCLPanel* pnArea = nullptr;
  // The 20x20 pictures of the enabled and disabled buttons, taken from the
  // image-list registry's tool-bar lists when the window is initialised
  // (empty without a registry).
  vcl::TImageList* imgToolBar = nullptr;
  vcl::TImageList* imgToolBarDisable = nullptr;

  // Keeps the context the profiler service hands over.
  void ConnectToAppContext(IZtApplicationContext* aContext) { fAppContext = aContext; }
  // Takes the service's control interface from the context (a context
  // without the service raises), makes and docks the three frames, and
  // shows the first page.
  void Initialize();
  // Refreshes the caption.
  void BeforeShow();
  // Reads a profile file into the three pages (with the wait cursor). A
  // file that is no profile raises EProfiler "Zdá sa, že súbor %s
  // neobsahuje profilovacie údaje.", a damaged one the reader's error; the
  // pages are empty then, and the caption names no file. A page's filter
  // that does not compile raises its error once every page shows the file
  // read (that page unfiltered) and the caption names it.
  void LoadProfile(StringView aFileName) override;
  // Writes the three groupings as a profile file, which takes its name only
  // once whole (TZtProfilerFileWriter: a failed Save leaves the file it was
  // to replace, and the window's file name, as they were); nothing to write
  // (no statistics) is an assertion failure.
  void SaveProfile(StringView aFileName);
  // Builds the three groupings from what the service recorded.
  void ShowStatistics();

  IPtr<IZtProfilingHandler> ProfilerHandler() const { return fProfilerHandler; }
  const String& FileName() const { return fFileName; }
  bool FirstStop() const { return fFirstStop; }
  TZtProfilingHandlerFrame* Frame(TZtOutputGroupBy aGroupBy) const;
  TZtProfilingHandlerFrame* ActiveFrame() const;
  TfrmThreadsEditor* ThreadsEditor() const { return fThreadsEdit; }
  // Which commands are available now.
  TZtProfilingCommandStates CommandStates();
  // The open and save dialogs' filter.
  static constexpr char16_t FileFilter[] = u"Súbory profilera (*.ap)|*.ap|Všetky súbory (*.*)|*.*";

 protected:
  void CreateParams(vcl::TCreateParams& aParams) override;

 private:
  void UpdateCaption();
  void DisposeOutputs();
  void ShowOutputs();
  bool SelectFileToOpen(String& aFileName);
  bool SelectFileToSave(String& aFileName);

  void ActionListUpdate(vcl::TBasicAction* aAction, bool& aHandled);
  void actStartExecute(rtl::TObject* aSender);
  void actStopExecute(rtl::TObject* aSender);
  void actPauseExecute(rtl::TObject* aSender);
  void actProfileThreadsExecute(rtl::TObject* aSender);
  void actLoadExecute(rtl::TObject* aSender);
  void actSaveExecute(rtl::TObject* aSender);
  void actShowStatisticsExecute(rtl::TObject* aSender);
  void pgcGroupByChanging(rtl::TObject* aSender, bool& aAllowChange);
  void pgcGroupByChange(rtl::TObject* aSender);
  void FormActivate(rtl::TObject* aSender);
  void FormClose(rtl::TObject* aSender, vcl::TCloseAction& aAction);
  TZtProfilingHandlerFrame* FrameOfPage(vcl::TTabSheet* aPage) const;

  IPtr<IZtApplicationContext> fAppContext;
  IPtr<IZtProfilingHandler> fProfilerHandler;
  TZtProfileOutputs fOutputs;
  TZtProfilingHandlerFrame* fFrameAreaClassMethod = nullptr;
  TZtProfilingHandlerFrame* fFrameAreaMethod = nullptr;
  TZtProfilingHandlerFrame* fFrameArea = nullptr;
  bool fFirstStop = false;
  String fFileName;
  TZtProfilingHandlerFrame* fLastActivateFrame = nullptr;
  TfrmThreadsEditor* fThreadsEdit = nullptr;
};

}  // namespace zt
