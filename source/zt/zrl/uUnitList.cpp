// The ordered unit list. A unit with start-up work adds its entry here, at
// the place its dependencies require.
#include "zt/zrl/uUnitList.h"

#include "platform/classes/ClassesComponent.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesPersistent.h"
#include "platform/classes/ClassesThread.h"
#include "platform/codeedit/CodeEdit.h"
#include "platform/db/DbFields.h"
#include "platform/graphics/GfxStreaming.h"
#include "platform/rtl/RtlIcu.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclActnMan.h"
#include "platform/vcl/VclButtons.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclControls.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclListView.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclMask.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclToolWin.h"
#include "platform/vcl/VclTreeView.h"
#include "platform/vcl/VclVirtualTrees.h"
#include "platform/vcl/VclWindows.h"
#include "platform/vcl/VclXcb.h"
#include "zt/zrl/iAnsiStrings.h"
#include "zt/zrl/iDateTime.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/uScriptingContext.h"
#include "zt/zrl/uThreadPrinter.h"
#include "zt/zrl/uThreadVars.h"
#include "zt/zrl/uAppContextExt.h"
#include "zt/zrl/uDLLHooks.h"
#include "zt/zrl/uDLLProject.h"
#include "zt/zrl/uExceptionHookLog.h"
#include "zt/zrl/uZtStackWalk.h"
#include "zt/zrl/uCfgReaderACe.h"
#include "zt/zrl/iZRLEncodings.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/iFormatSettings.h"
#include "zt/zrl/iZRLMonitor.h"
#include "zt/zrl/uZRLLogs.h"
#include "zt/zrl/uZRLSpecialLogs.h"
#include "base/lib/Core/aClasses.h"
#include "base/lib/Core/aConsts.h"
#include "base/lib/Core/iBOLinks.h"
#include "base/lib/Core/iDBTypes.h"
#include "base/lib/Core/uFinalSQL.h"
#include "base/lib/Core/iOperations.h"
#include "base/lib/Core/iStructureManagerACe.h"
#include "base/lib/Core/uObjects.h"
#include "zt/zcl/iZRLStyle.h"
#include "zt/zcl/iVeltoStylesACe.h"
#include "zt/zcl/aRunConsts.h"
#include "zt/zcl/iAntiFlicker.h"
#include "zt/zcl/iZCLDialogs.h"
#include "zt/zcl/uGUIProject.h"
#include "zt/zcl/uZCLImage.h"
#include "zt/zcl/uZCLPopupMenu.h"
#include "zt/zcl/uZCLSpeedButton.h"
#include "zt/zcl/uWaitWin.h"
#include "zt/zcl/uZCLFunc.h"
#include "zt/zcl/uZCLEdit.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZtEdit.h"
#include "zt/zcl/uZCLDirectoryEdit.h"
#include "zt/zcl/uZtDirectoryEdit.h"
#include "zt/zcl/uZCLComboBox.h"
#include "zt/zcl/uZtComboBox.h"
#include "zt/zcl/uZCLCheckBox.h"
#include "zt/zcl/uZtCheckBox.h"
#include "zt/zcl/uZCLRadioGroup.h"
#include "zt/zcl/uZtRadioGroup.h"
#include "zt/zcl/fWaitWin.h"
#include "zt/zcl/uZVclComCtrls.h"
#include "zt/zcl/uZCLButton.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zcl/uZCLPopupWindow.h"
#include "zt/zcl/uZCLAction.h"
#include "zt/zcl/uZtButton.h"
#include "zt/zcl/uZCLListBox.h"
#include "zt/zcl/uZCLMemo.h"
#include "zt/zcl/uZtMemo.h"
#include "zt/zcl/uFrame.h"
#include "zt/zcl/uFrameController.h"
#include "base/objrepos/fCustomModalDialog.h"
#include "base/lib/Core/uContainers.h"
#include "base/lib/Core/qrexpr.h"
#include "base/lib/Core/uHBDBanks.h"
#include "base/lib/Core/uMarshal.h"
#include "base/lib/Core/uHBDConsts.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/Core/Backend.Db.h"
#include "base/lib/Core/Backend.Repos.h"
#include "base/lib/Core/Backend.Run.h"
#include "base/lib/cmpl/uDataSet.h"
#include "base/lib/Core/Backend.Types.h"
#include "base/lib/Core/uDataProtectionClassDescriptors.h"
#include "base/lib/Core/uDescriptors.h"
#include "base/lib/Core/uDefRollDescriptor.h"
#include "base/lib/Core/uDynamicSQLDescriptor.h"
#include "base/lib/Core/uNonNativeClient.h"
#include "base/lib/Core/uRepObj.h"
#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtInfoGridPanel.h"
#include "base/lib/cmpl/uZtDBNavigator.h"
#include "base/lib/cmpl/uZtCustComboEdit.h"
#include "base/lib/cmpl/uZtCustRollComboEdit.h"
#include "base/lib/mgrid/uZtMultiGrid.h"
#include "base/lib/cmpl/uZtRollService.h"
#include "base/lib/cmpl/uZtSiteRequests.h"
#include "zt/zcl/uZCLBevel.h"
#include "zt/zcl/uZCLGroupBox.h"
#include "zt/zcl/uZCLDBGrid.h"
#include "zt/zcl/uZCLScrollingStyleHook.h"
#include "zt/zvcl/uZCLSplitter.h"
#include "zt/zvcl/uZCLStringGrid.h"
#include "zt/zvcl/uZtListBox.h"
#include "zt/zcl/uZtBevel.h"
#include "zt/zcl/uZCLPageControl.h"
#include "base/lib/cmpl/uZtPageControl.h"
#include "zt/zcl/uZCLComboButton.h"
#include "zt/zcl/uZCLToolBar.h"
#include "zt/zcl/uZCLTreeView.h"
#include "adopted/zal/uZALCustVirtualStringTree.h"
#include "adopted/zal/uZALVirtualStringTree.h"
#include "adopted/zal/uZALSynCompletionProposal.h"
#include "adopted/zal/uZALSynEdit.h"
#include "adopted/zal/uZALSynSQLSyn.h"
#include "base/lib/paspar/uZtSynCompletionProposal.h"
#include "base/lib/paspar/uZtSynEdit.h"
#include "base/lib/paspar/uZtSynSQLSyn.h"
#include "base/lib/cmpl/uZtComponentTreeView.h"
#include "base/lib/mgrid/uZtMultiGridStreaming.h"
#include "zt/zcl/uZtToolBar.h"
#include "zt/zcl/uZCLControlBox.h"
#include "zt/zcl/uZCLMultiAction.h"
#include "zt/zcl/uZtMultiAction.h"
#include "zt/zcl/uZtComboButton.h"
#include "zt/zcl/uZtActionListController.h"
#include "zt/zcl/uZtLabel.h"
#include "zt/zvcl/uVclGridStreaming.h"
#include "base/lib/hbd/uVUBDriver.h"
#include "zt/zrl/uPersistent.h"
#include "zt/profilere/iProfiler.h"
#include "zt/zrl/uVariantARC.h"

namespace zt {

namespace {
// The order is the dependency order: a unit starts after the entries above it and is finalised
// before them. An entry holds the name, the start-up step and the finalisation step, with nullptr
// where a unit has no such step. For example, uThreadVars stands above uThreadPrinter, so at the
// end FinalizeThreadPrinter still finds its clean-up in the registry; with the two swapped,
// FinalizeThreadVarsUnit would have emptied it already. In the same way uAppContextExt stands
// above iAppContext, so the services' shared log outlives the top context. Moving an entry
// therefore changes both its start and its end.
const rtl::TUnitEntry kUnits[] = {
    // ICU's caches go after every unit that uses ICU is finalised.
    {"RtlIcu", nullptr, rtl::FinalizeIcu},
    // The thread that initialises the units is the main (GUI) thread.
    {"ClassesThread", vcl::InitializeClassesThread, vcl::FinalizeClassesThread},
    // The component classes' published properties.
    {"ClassesPersistent", vcl::InitializeClassesPersistent, vcl::FinalizeClassesPersistent},
    {"ClassesComponent", vcl::InitializeClassesComponent, vcl::FinalizeClassesComponent},
    {"ClassesFiler", vcl::InitializeClassesFiler, vcl::FinalizeClassesFiler},
    // What pictures and image lists keep in the component stream.
    {"GfxStreaming", vcl::InitializeGfxStreaming, vcl::FinalizeGfxStreaming},
    // The window kernel: handles, the queue, timers.
    {"VclWindows", vcl::InitializeVclWindows, vcl::FinalizeVclWindows},
    // The X11 back-end, chosen at the first window when there is a display.
    {"VclXcb", vcl::InitializeVclXcb, vcl::FinalizeVclXcb},
    // Controls, forms, the screen and the application over the kernel.
    {"VclControls", vcl::InitializeVclControls, vcl::FinalizeVclControls},
    {"VclForms", vcl::InitializeVclForms, vcl::FinalizeVclForms},
    // Actions and menus (the popup list's window).
    {"VclActnList", vcl::InitializeVclActnList, vcl::FinalizeVclActnList},
    // The action-bar styles of the action managers.
    {"VclActnMan", vcl::InitializeVclActnMan, vcl::FinalizeVclActnMan},
    {"VclMenus", vcl::InitializeVclMenus, vcl::FinalizeVclMenus},
    {"VclToolWin", vcl::InitializeVclToolWin, vcl::FinalizeVclToolWin},
    {"VclListView", vcl::InitializeVclListView, vcl::FinalizeVclListView},
    {"VclTreeView", vcl::InitializeVclTreeView, vcl::FinalizeVclTreeView},
    {"VclVirtualTrees", vcl::InitializeVclVirtualTrees, vcl::FinalizeVclVirtualTrees},
    {"VclStdCtrls", vcl::InitializeVclStdCtrls, vcl::FinalizeVclStdCtrls},
    {"VclMask", vcl::InitializeVclMask, vcl::FinalizeVclMask},
    {"VclExtCtrls", vcl::InitializeVclExtCtrls, vcl::FinalizeVclExtCtrls},
    {"VclComCtrls", vcl::InitializeVclComCtrls, vcl::FinalizeVclComCtrls},
    {"VclButtons", vcl::InitializeVclButtons, vcl::FinalizeVclButtons},
    {"CodeEdit", vcl::InitializeCodeEdit, vcl::FinalizeCodeEdit},
    // The style engine over the controls: the system look until a style is set.
    {"StyleServices", vcl::InitializeStyleServices, vcl::FinalizeStyleServices},
    // The data-access layer's field classes and their published formats.
    {"DbFields", vcl::InitializeDbFields, vcl::FinalizeDbFields},
    {"iAnsiStrings", InitializeAnsiStrings, nullptr},
    {"uThreadVars", InitializeThreadVars, FinalizeThreadVarsUnit},
    {"iZRLEncodings", InitializeZRLEncodings, FinalizeZRLEncodings},
    {"iZRLSystem", InitializeZRLSystem, FinalizeZRLSystem},
    {"iFormatSettings", InitializeFormatSettings, FinalizeFormatSettings},
    {"iDateTime", InitializeDateTime, FinalizeDateTime},
    // Every named log is created before the top application context.
    {"iZRLMonitor", InitializeZRLMonitor, FinalizeZRLMonitor},
    {"uZRLLogs", InitializeZRLLogs, FinalizeZRLLogs},
    {"uZRLSpecialLogs", InitializeZRLSpecialLogs, FinalizeZRLSpecialLogs},
    // Every exception raised from here on is counted and logged.
    {"uZtStackWalk", InitializeStackWalk, FinalizeStackWalk},
    {"uExceptionHookLog", InitializeExceptionHookLog, FinalizeExceptionHookLog},
    // The services' shared log and reader registry outlive the contexts.
    {"uAppContextExt", InitializeAppContextExt, FinalizeAppContextExt},
    {"uCfgReaderACe", InitializeCfgReaderACe, FinalizeCfgReaderACe},
    {"iAppContext", ZtSetUpTopContext, ZtTearDownTopContext},
    // The exception and scripting handles go before the top context.
    {"iProfiler", nullptr, FinalizeProfiler},
    {"aConsts", InitializeConsts, FinalizeConsts},
    {"aClasses", InitializeClasses, FinalizeClasses},
    {"iDBTypes", InitializeDBTypes, nullptr},
    {"uPersistent", nullptr, FinalizePersistent},
    {"uParams", InitializeParams, nullptr},
    // The factories of the final SQL of dynamic-SQL conditions.
    {"uFinalSQL", InitializeFinalSQL, FinalizeFinalSQL},
    // The data sets' log "DataSet".
    {"uDataSet", InitializeDataSetUnit, FinalizeDataSetUnit},
    {"Backend.Types", InitializeBackendTypes, FinalizeBackendTypes},
    {"Backend.Run", InitializeBackendRun, FinalizeBackendRun},
    {"Backend.Db", InitializeBackendDb, nullptr},
    {"Backend.Repos", InitializeBackendRepos, nullptr},
    {"uNonNativeClient", InitializeNonNativeClient, FinalizeNonNativeClient},
    {"uDescriptors", InitializeDescriptors, nullptr},
    {"uRepObj", InitializeRepObj, nullptr},
    {"uDataProtectionClassDescriptors", InitializeDataProtectionClassDescriptors, nullptr},
    {"uDynamicSQLDescriptor", InitializeDynamicSQLDescriptor, FinalizeDynamicSQLDescriptor},
    {"uDefRollDescriptor", InitializeDefRollDescriptor, nullptr},
    {"iStructureManagerACe", InitializeStructureManager, FinalizeStructureManager},
    {"iOperations", InitializeOperations, FinalizeOperations},
    {"iBOLinks", nullptr, FinalizeBOLinks},
    // The containers' factory registers with the marshaller.
    {"uMarshal", InitializeMarshal, FinalizeMarshal},
    {"uContainers", InitializeContainers, FinalizeContainers},
    {"uVariantARC", InitializeVariantARC, FinalizeVariantARC},
    {"uThreadPrinter", InitializeThreadPrinter, FinalizeThreadPrinter},
    {"uScriptingContext", InitializeScriptingContext, FinalizeScriptingContext},
    {"uHBDConsts", InitializeHBDConsts, FinalizeHBDConsts},
    {"uHBDBanks", InitializeHBDBanks, FinalizeHBDBanks},
    {"uObjects", InitializeObjects, FinalizeObjects},
    {"qrexpr", InitializeQRExpr, FinalizeQRExpr},
    {"iZRLStyle", nullptr, FinalizeZRLStyle},
    {"iVeltoStylesACe", InitializeVeltoStylesIntf, nullptr},
    {"uGUIProject", InitializeGUIProject, FinalizeGUIProject},
    {"uZCLImage", InitializeZCLImage, FinalizeZCLImage},
    {"uWaitWin", InitializeWaitWin, FinalizeWaitWin},
    {"iAntiFlicker", InitializeAntiFlicker, FinalizeAntiFlicker},
    {"uZCLFunc", nullptr, FinalizeZCLFunc},
    {"uZCLButton", InitializeZCLButton, FinalizeZCLButton},
    {"uZCLSpeedButton", InitializeZCLSpeedButton, FinalizeZCLSpeedButton},
    {"uZCLPopupMenu", InitializeZCLPopupMenu, FinalizeZCLPopupMenu},
    {"uZCLPanel", InitializeZCLPanel, FinalizeZCLPanel},
    {"uZCLPopupWindow", InitializeZCLPopupWindow, FinalizeZCLPopupWindow},
    {"uZCLAction", InitializeZCLAction, FinalizeZCLAction},
    {"uZtButton", InitializeZtButton, FinalizeZtButton},
    {"uZCLListBox", InitializeZCLListBox, FinalizeZCLListBox},
    {"uZtListBox", InitializeZtListBox, FinalizeZtListBox},
    {"uZCLMemo", InitializeZCLMemo, FinalizeZCLMemo},
    {"uZtMemo", InitializeZtMemo, FinalizeZtMemo},
    {"iZCLDialogs", nullptr, FinalizeZCLDialogs},
    {"uZCLLabel", InitializeZCLLabel, FinalizeZCLLabel},
    {"uZCLEdit", InitializeZCLEdit, FinalizeZCLEdit},
    {"uZtEdit", InitializeZtEdit, FinalizeZtEdit},
    {"uZCLDirectoryEdit", InitializeZCLDirectoryEdit, FinalizeZCLDirectoryEdit},
    {"uZtDirectoryEdit", InitializeZtDirectoryEdit, FinalizeZtDirectoryEdit},
    {"uZCLComboBox", InitializeZCLComboBox, FinalizeZCLComboBox},
    {"uZtComboBox", InitializeZtComboBox, FinalizeZtComboBox},
    {"uZCLCheckBox", InitializeZCLCheckBox, FinalizeZCLCheckBox},
    {"uZtCheckBox", InitializeZtCheckBox, FinalizeZtCheckBox},
    {"uZCLRadioGroup", InitializeZCLRadioGroup, FinalizeZCLRadioGroup},
    {"uZtRadioGroup", InitializeZtRadioGroup, FinalizeZtRadioGroup},
    {"fWaitWin", InitializeFormWaitWin, FinalizeFormWaitWin},
    {"uZVclComCtrls", InitializeZVclComCtrls, FinalizeZVclComCtrls},
    {"uVclGridStreaming", InitializeVclGridStreaming, FinalizeVclGridStreaming},
    {"uZtDBNavigator", InitializeZtDBNavigator, FinalizeZtDBNavigator},
    {"uZCLPageControl", InitializeZCLPageControl, FinalizeZCLPageControl},
    {"uZtPageControl", InitializeZtPageControl, FinalizeZtPageControl},
    {"uZtLabel", InitializeZtLabel, FinalizeZtLabel},
    {"uZCLGroupBox", InitializeZCLGroupBox, FinalizeZCLGroupBox},
    {"uZCLBevel", InitializeZCLBevel, FinalizeZCLBevel},
    {"uZtBevel", InitializeZtBevel, FinalizeZtBevel},
    {"uZCLScrollingStyleHook", InitializeZCLScrollingStyleHook, FinalizeZCLScrollingStyleHook},
    {"uZCLDBGrid", InitializeZCLDBGrid, FinalizeZCLDBGrid},
    {"uZtDBGrid", InitializeZtDBGrid, FinalizeZtDBGrid},
    {"uZtInfoGridPanel", InitializeZtInfoGridPanel, FinalizeZtInfoGridPanel},
    {"uZCLStringGrid", InitializeZCLStringGrid, FinalizeZCLStringGrid},
    {"uZCLSplitter", InitializeZCLSplitter, FinalizeZCLSplitter},
    {"uZCLTreeView", InitializeZCLTreeView, FinalizeZCLTreeView},
    {"uZALCustVirtualStringTree", InitializeZALCustVirtualStringTree, FinalizeZALCustVirtualStringTree},
    {"uZALVirtualStringTree", InitializeZALVirtualStringTree, FinalizeZALVirtualStringTree},
    // The code editor's framework classes and the script editor.
    {"uZALSynEdit", InitializeZALSynEdit, FinalizeZALSynEdit},
    {"uZALSynCompletionProposal", InitializeZALSynCompletionProposal, nullptr},
    {"uZALSynSQLSyn", InitializeZALSynSQLSyn, nullptr},
    {"uZtSynCompletionProposal", InitializeZtSynCompletionProposal, nullptr},
    {"uZtSynSQLSyn", InitializeZtSynSQLSyn, nullptr},
    {"uZtSynEdit", InitializeZtSynEdit, FinalizeZtSynEdit},
    {"uZtComponentTreeView", InitializeZtComponentTreeView, FinalizeZtComponentTreeView},
    {"uZCLToolBar", InitializeZCLToolBar, FinalizeZCLToolBar},
    {"uZCLComboButton", InitializeZCLComboButton, FinalizeZCLComboButton},
    {"uZtToolBar", InitializeZtToolBar, FinalizeZtToolBar},
    {"uZCLControlBox", InitializeZCLControlBox, FinalizeZCLControlBox},
    {"uZCLMultiAction", InitializeZCLMultiAction, FinalizeZCLMultiAction},
    {"uZtMultiAction", InitializeZtMultiAction, FinalizeZtMultiAction},
    {"uZtComboButton", InitializeZtComboButton, FinalizeZtComboButton},
    {"uZCLActionListController", InitializeZCLActionListController, FinalizeZCLActionListController},
    {"uZtActionListController", InitializeZtActionListController, FinalizeZtActionListController},
    {"uFrame", InitializeFrame, FinalizeFrame},
    {"uFrameController", InitializeFrameController, FinalizeFrameController},
    {"uZtSiteRequests", InitializeZtSiteRequests, FinalizeZtSiteRequests},
    {"uZtRollService", InitializeZtRollService, FinalizeZtRollService},
    {"uZtCustComboEdit", InitializeZtCustComboEdit, FinalizeZtCustComboEdit},
    {"uZtCustRollComboEdit", InitializeZtCustRollComboEdit, FinalizeZtCustRollComboEdit},
    {"uZtMultiGrid", mg::InitializeZtMultiGrid, mg::FinalizeZtMultiGrid},
    {"uZtMultiGridStreaming", mg::InitializeZtMultiGridStreaming, mg::FinalizeZtMultiGridStreaming},
    {"fCustomModalDialog", InitializeCustomModalDialog, FinalizeCustomModalDialog},
    {"aRunConsts", InitializeRunConsts, FinalizeRunConsts},
    {"uVUBDriver", InitializeVUBDriver, FinalizeVUBDriver},
    // The library host goes last: its running project is the first thing
    // finalisation releases.
    {"uDLLHooks", InitializeDLLHooks, FinalizeDLLHooks},
    {"uDLLProject", InitializeDLLProject, FinalizeDLLProject},
};
}  // namespace

// The span refers to the static table without copying it, so it stays valid until the program
// ends. Its length comes from the array type, so a new entry needs no count changed here.
std::span<const rtl::TUnitEntry> ZtUnitList() { return kUnits; }

// Call this on the GUI thread: the ClassesThread entry takes the initialising thread as the main
// one, and InitializeThreadPrinter makes that thread's own printer the platform's current printer.
// The logs and the shared service data come up before the iAppContext entry builds the top
// context, so code that needs the context has to wait until this has passed that entry.
void ZtInitializeUnits() { rtl::InitializeUnits(ZtUnitList()); }

// No list is passed, so this relies on ZtInitializeUnits having run before. Call it on the same
// thread, because per-thread clean-ups act on the calling thread's data. With the printer, for
// example, FinalizeThreadPrinter first runs FreeThreadPrinter, which clears this thread's pointer
// but spares the object while it is still current; the object is then taken out as current printer
// and deleted. Run from another thread, the same steps would delete the printer while the
// initialising thread's pointer still referred to it.
void ZtFinalizeUnits() { rtl::FinalizeUnits(); }

}  // namespace zt
