// `TZtProfilingHandlerFrame` shows one grouping of method statistics: the
// threads on the left, the measured methods in the middle with a
// regular-expression filter, optionally the selected method's callers
// (above) and the calls it made (below), and at the bottom the detail panel
// in which the selected method's area shows its detail form. The profiling
// window makes three frames, one per grouping. Every list can be copied to
// the clipboard or saved to a file as tab-separated text.
//
// The frame is a form used as a frame: its content lives on `pnFrame`,
// which the window docks into a page (`DockTo`); the form's own window is
// never shown. The three lists are virtual: they hold a row count and ask
// the frame for a row's texts when they paint or read it. Each row is
// painted in its area's colours.
//
// The detail panel shows the form of the selected method's area; an area
// without a form of its own (the null area of a code nobody registered)
// shows the base form, "No detail available.". A detail that fails shows
// its reason in the panel instead: it never fails the selection, nor the
// showing of a whole list.
//
// Rules kept apart from the window (tested on their own): the text of a
// list export, the filter of the methods list and the row a method key is
// found in.
//
// Export text (copy to the clipboard and save to a file): a header line with
// each column caption quoted, then one line per row: the first cell quoted,
// every further cell as shown followed by a TAB; each line ends with CR LF.
// Quoting (`QuoteCell`) puts the text in double quotes, doubles the quotes
// inside and appends a TAB, so every line ends with TAB CR LF and only the
// header cells and the first cells are quoted.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclListView.h"
#include "zt/profilere/iProfiler.h"

namespace vcl {
class TAction;
class TActionList;
class TComboBox;
class TImageList;
class TMenuItem;
class TPopupMenu;
class TSplitter;
class TToolBar;
class TToolButton;
class TTreeNode;
class TTreeView;
}  // namespace vcl

namespace zt {

class TZCLLabel;
class TZCLPanel;
class TZCLSaveDialog;
class TZtProfilerAreaForm;

// '"' + text with every '"' doubled + '"' + TAB.
String QuoteCell(StringView aText);

// One line of the export: `aCells[0]` quoted, the rest each followed by a
// TAB, then CR LF. No cells: CR LF alone.
String ZtProfilerExportRow(const std::vector<String>& aCells);
// The header line: every caption quoted, then CR LF.
String ZtProfilerExportHeader(const std::vector<String>& aCaptions);

// The cells of a statistics row in column order: display name, time with
// children, without children, calls, shortest, longest, average, thread id.
std::vector<String> ZtProfilerRowCells(IZtMethodStatistics* aStatistics);
// A name as its list row holds it: at most ZtProfilerShownCellLength
// characters, a longer one cut there with "…" (far wider than a column
// shows), so that a row of a name of millions of characters (a call
// recorded with its data) costs its paint what any row does. The filter,
// the copy and the export use the whole name.
inline constexpr size_t ZtProfilerShownCellLength = 2000;
String ZtProfilerShownCell(const String& aText);

// The positions of `aList` (0 .. count - 1) whose name as recorded (the
// display name read back, ZtRecordedMethodText) the Perl-compatible
// expression `aPattern` matches anywhere, or whose display name shows the
// pattern as typed in whole units (a leading ^ and a trailing $ tying it to
// the start and the end), ignoring letter case. A pattern that does not compile raises the engine's error. A name
// the engine gives up on (its limits, on a name of millions of characters)
// is not kept, and the others are still decided: `aUndecided` gets how
// many names that was and `aReason` the engine's first word on them.
//
// The texts the filter reads of a name (as recorded, the shown text in upper
// case and where its units start) are made once and kept in `aTexts` for
// the next keys over the same list. The engine's work on one call is
// bounded: once `ZtProfilerFilterBudgetSeconds` of processor time are
// spent, a name longer than one step of the engine
// (ZtProfilerFilterEngineStep starts) is decided only by the steps already
// taken and counted undecided when none matched (the typed text's keep,
// linear in the name, still runs).
class TZtProfilerFilterTexts {
 public:
  // The texts of name `aIndex` of `aList`; texts kept of another list, or of
  // a list whose count changed, are dropped first.
  const String& Recorded(IZtMethodsList* aList, Integer aIndex);
  // The shown text in upper case ("" when upper case changes its length)
  // and the starts of its units (with its end).
  const String& ShownUpper(IZtMethodsList* aList, Integer aIndex);
  const std::vector<bool>& UnitStarts(IZtMethodsList* aList, Integer aIndex);
  void Clear();

 private:
  struct TName {
    bool HaveRecorded = false, HaveShown = false;
    String Recorded, ShownUpper;
    std::vector<bool> UnitStarts;
  };
  TName& Name(IZtMethodsList* aList, Integer aIndex);
  void Shown(IZtMethodsList* aList, Integer aIndex);
  IZtMethodsList* fList = nullptr;
  std::vector<TName> fNames;
};
inline constexpr double ZtProfilerFilterBudgetSeconds = 0.25;
inline constexpr Integer ZtProfilerFilterEngineStep = 1 << 16;

std::vector<Integer> ZtProfilerFilterPositions(IZtMethodsList* aList, StringView aPattern,
                                               Integer* aUndecided = nullptr, String* aReason = nullptr,
                                               TZtProfilerFilterTexts* aTexts = nullptr);

// The row that shows the statistics with key `aHash`: 0 for key 0 or when
// no row holds it. With `aVisible` (the positions the filter kept, in row
// order) the rows are those positions; without it, the list's positions.
Integer ZtProfilerFindRow(IZtMethodsList* aList, const std::vector<Integer>* aVisible, Cardinal aHash);

// The filter patterns the filter box offers, the empty one first.
extern const char16_t* const ZtProfilerFilterPatterns[8];

class TZtProfilingHandlerFrame : public vcl::TForm {
  VCL_CLASS(TZtProfilingHandlerFrame, vcl::TForm)
 public:
  explicit TZtProfilingHandlerFrame(vcl::TComponent* aOwner = nullptr);
  ~TZtProfilingHandlerFrame() override;

  TZCLPanel* pnFrame = nullptr;
  vcl::TToolBar* tbFuntions = nullptr;
  vcl::TToolButton* tbShowCallers = nullptr;
  vcl::TToolButton* tbShowChildrenCalls = nullptr;
  vcl::TToolButton* tbSpace3 = nullptr;
  vcl::TToolButton* tbPrevMethod = nullptr;
  vcl::TToolButton* tbNextMethod = nullptr;
  vcl::TActionList* ActionList = nullptr;
  vcl::TAction* actShowCallers = nullptr;
  vcl::TAction* actShowChildrenCalls = nullptr;
  // The 20x20 pictures of the tool bar's enabled and disabled buttons; the
  // window fills them from the image-list registry (empty without one).
  vcl::TImageList* imgToolBar = nullptr;
  TZCLPanel* pnTheaders = nullptr;
  vcl::TSplitter* splitterRight = nullptr;
  vcl::TTreeView* tvThreads = nullptr;
  TZCLPanel* pnThreads = nullptr;
  TZCLLabel* lblThreads = nullptr;
  vcl::TImageList* imgToolBarDisable = nullptr;
  vcl::TPopupMenu* mnuListView = nullptr;
  vcl::TMenuItem* miCopyToClipboard = nullptr;
  vcl::TMenuItem* miSaveToFile = nullptr;
  TZCLSaveDialog* ZCLSaveDialog1 = nullptr;
  TZCLPanel* pnMainPanel = nullptr;
  TZCLPanel* pnMethodDetail = nullptr;
  TZCLPanel* pnMethodDetail2 = nullptr;
  TZCLLabel* lblMethodDetail = nullptr;
  // The reason a method's detail could not be shown, in the detail panel
  // instead of the area's form.
  TZCLLabel* lblDetailError = nullptr;
  TZCLPanel* pnFrame2 = nullptr;
  vcl::TSplitter* splitterTop = nullptr;
  vcl::TSplitter* splitterBottom = nullptr;
  TZCLPanel* pnCallers = nullptr;
  TZCLPanel* pnCallers2 = nullptr;
  TZCLLabel* lblShowCallers = nullptr;
  vcl::TListView* lvCallers = nullptr;
  TZCLPanel* pnChildrenCalls = nullptr;
  TZCLPanel* pnChildrenCalls2 = nullptr;
  TZCLLabel* lblChildrenCalls = nullptr;
  vcl::TListView* lvChildrenCalls = nullptr;
  TZCLPanel* pnMethodStatistics = nullptr;
  vcl::TListView* lvMethodStatistics = nullptr;
  TZCLPanel* pnMethodStatisticsFilter = nullptr;
  TZCLLabel* ZCLLabel1 = nullptr;
  TZCLLabel* ZCLLabel2 = nullptr;
  vcl::TComboBox* edMethodStatisticsFilter = nullptr;
  // Beside the filter: why the text typed there does not filter (a pattern
  // not yet complete); empty and hidden while it does.
  TZCLLabel* lblFilterError = nullptr;
  vcl::TSplitter* splitterMethod = nullptr;

  // Panels from the buttons, the columns of the three lists, the threads.
  void Initialize();
  IPtr<IZtMethodsList> MethodsList() const { return fMethodsList; }
  // Shows a grouping's statistics (nil: none): the threads, the first
  // thread chosen, sorted by the time with children, the first row chosen.
  // Without `aShowThreads` (a page not shown) the thread tree stays empty
  // until ShowThreads: a profile may hold a thread per entry.
  void SetMethodsList(IZtMethodsList* aValue, bool aShowThreads = true);
  // Fills the thread tree the last SetMethodsList left empty, "All thread"
  // chosen as the list shows it.
  void ShowThreads();
  vcl::TWinControl* DockTo() const;
  void SetDockTo(vcl::TWinControl* aValue);
  // Hides the detail panel for good (groupings without a class).
  void HideMethodDetail();
  // Drops the statistics; the lists keep their row counts until the next
  // SetMethodsList and draw empty rows.
  void DisposeData();
  // DisposeData, the shown detail form hidden, the form cache emptied.
  void Dispose();
  // Takes over the thread choice, the sort and the column widths of the
  // frame of the page left.
  void UpdateSettings(TZtProfilingHandlerFrame* aOther);

  // The export text of one of the three lists (see the unit comment).
  String ExportListView(vcl::TListView* aListView);
  // The export as the clipboard's text, with the wait cursor.
  void CopyToClipboard(vcl::TListView* aListView);
  // The export as a file: FF FE, then the text in UTF-16LE.
  void SaveListView(vcl::TListView* aListView, StringView aFileName);

  // The statistics of a row of the methods list (none outside it).
  IPtr<IZtMethodStatistics> GetStatistics(Integer aIndex);
  IPtr<IZtMethodStatistics> GetSelectedStatistics();
  // The positions the filter kept (none when no filter applies).
  const std::optional<std::vector<Integer>>& VisibleIndexes() const { return fMethodsListVisibleIndexes; }
  TZtProfilerAreaForm* SelectedFrameForm() const { return fSelectedFrameForm; }
  Integer AreaFormCount() const { return Integer(fAreaFrameCache.size()); }

  void FormActivate(rtl::TObject* aSender);

 private:
  void SetupListView(vcl::TListView* aListView);
  void FillThreads();
  void ApplyFilter();
  void FilterMethods(StringView aText);
  // The filter's text when it compiles, else the last one that did (the
  // one then in force); the error is shown beside the filter, never raised.
  String FilterInForce();
  void ShowFilterError(StringView aMessage);
  void FilterPanelResize(rtl::TObject* aSender);
  IPtr<IZtMethodStatistics> GetItemStatistics(vcl::TListItem* aItem);
  IPtr<IZtMethodStatistics> RowStatistics(vcl::TListView* aListView, Integer aIndex);
  IPtr<IZtMethodsList> ListOf(vcl::TListView* aListView);
  void SelectMethod(IZtMethodsList* aList, vcl::TListView* aListView, Cardinal aKey, bool aFocus);
  void SortList(IZtMethodsList* aList, vcl::TListView* aListView, vcl::TListColumn* aColumn);
  void UpdateDetails();
  void UpdateCallers();
  void UpdateChildrenCalls();
  void UpdateMethodDetail();
  void ShowMethodDetail(IZtMethodStatistics* aStatistics);
  TZtProfilerAreaForm* GetAreaForm(IZtProfilerArea* aArea);
  void ShowDetailError(StringView aMessage);
  void HideAreaForms();
  void SetItemColors(vcl::TCustomListView* aListView, vcl::TListItem* aItem);
  void FillRow(IZtMethodStatistics* aStatistics, vcl::TListItem* aItem);

  void tvThreadsChange(rtl::TObject* aSender, vcl::TTreeNode* aNode);
  void edMethodStatisticsFilterChange(rtl::TObject* aSender);
  void lvMethodStatisticsData(rtl::TObject* aSender, vcl::TListItem* aItem);
  void lvCallersData(rtl::TObject* aSender, vcl::TListItem* aItem);
  void lvChildrenCallsData(rtl::TObject* aSender, vcl::TListItem* aItem);
  void lvCustomDrawItem(vcl::TCustomListView* aSender, vcl::TListItem* aItem, vcl::TCustomDrawState aState,
                        bool& aDefaultDraw);
  void lvCustomDrawSubItem(vcl::TCustomListView* aSender, vcl::TListItem* aItem, Integer aSubItem,
                           vcl::TCustomDrawState aState, bool& aDefaultDraw);
  void lvMethodStatisticsSelectItem(rtl::TObject* aSender, vcl::TListItem* aItem, bool aSelected);
  void lvColumnClick(rtl::TObject* aSender, vcl::TListColumn* aColumn);
  void lvCallersDblClick(rtl::TObject* aSender);
  void lvCallersMouseDown(rtl::TObject* aSender, vcl::TMouseButton aButton, vcl::TShiftState aShift, Integer aX,
                          Integer aY);
  void lvKeyUp(rtl::TObject* aSender, Word& aKey, vcl::TShiftState aShift);
  void miCopyToClipboardClick(rtl::TObject* aSender);
  void miSaveToFileClick(rtl::TObject* aSender);
  void actShowCallersExecute(rtl::TObject* aSender);
  void actShowChildrenCallsExecute(rtl::TObject* aSender);

  IPtr<IZtMethodsList> fMethodsList;
  std::optional<std::vector<Integer>> fMethodsListVisibleIndexes;
  TZtProfilerFilterTexts fFilterTexts;
  // The last filter text that compiled (the empty one at first).
  String fFilterInForce;
  IPtr<IZtMethodsList> fChildrenCalls;
  IPtr<IZtMethodsList> fCallers;
  bool fHiddenMethodDetail = false;
  std::map<String, TZtProfilerAreaForm*> fAreaFrameCache;
  TZtProfilerAreaForm* fSelectedFrameForm = nullptr;
  bool fStartCleaningThread = false;
  // The thread tree waits for ShowThreads.
  bool fThreadsPending = false;
  bool fDestroying = false;
  // Set while the C key that ran the copy by its shortcut is held down.
  bool fCopyKeyTaken = false;
  // A double click on a caller or child chose its method: the press that
  // follows the double click gives the focus back to the methods list.
  bool fFocusMethodsAfterClick = false;
};

}  // namespace zt
