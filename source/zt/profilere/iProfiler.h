// The profiler's interfaces, shared enumerations, exception classes and
// message texts, the data-version check of its stream forms, and the two
// process-wide handles (the exception area "E" and the scripting area "SCR").
//
// Every part of the system that wants its work measured takes the handle of
// its area (`IZtProfiler`) from the profiler service (`IZtProfilerACe`) once
// and calls it around the measured work. The service (uProfilerACe) stamps
// each recorded event with the performance counter and the thread, the record
// store (uProfilerDataStore) keeps it, and a replay turns the records into
// call stacks (uProfilerOutput) and method statistics (uMethodStatistics,
// uProfilerOutputStatistics).
//
// In-parameters of these interfaces are borrowed: texts as views, objects as
// raw interface pointers (nil allowed where a comment says so); results that
// are objects come back counted.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlInterface.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/iGenericsCollections.h"

namespace zt {

// --- shared enumerations ----------------------------------------------------------

// The three groupings of statistics; one byte in the profile file.
enum TZtOutputGroupBy : Byte { ogbAreaClassMethod = 0, ogbAreaMethod = 1, ogbArea = 2 };

enum TZtSortField : Byte {
  sfUnknown = 0,
  sfMethod = 1,
  sfWithChildren = 2,
  sfWithoutChildren = 3,
  sfNumberOfCalls = 4,
  sfMinCall = 5,
  sfMaxCall = 6,
  sfAvgCall = 7,
  sfThread = 8
};

enum TZtSortOrder : Byte { soAscending = 0, soDescending = 1 };

// The one-byte version every streamed profiler object writes first.
using TZtProfilerDataVersion = Byte;

// --- errors and texts ---------------------------------------------------------------

RTL_DECLARE_EXCEPTION(EProfiler, Exception)
// A profiler stream written in a data version this system cannot read.
RTL_DECLARE_EXCEPTION(EProfilerDataVersion, EProfiler)

inline constexpr char16_t SZtProfilerOwnerNotAssigned[] = u"Owner není přiřazen.";
inline constexpr char16_t SZtProfilerDataInconsistent[] = u"Dáta nie sú konzistentné.";
inline constexpr char16_t SZtProfilerStartStopNesting[] =
    u"Profiler: chyba v zanoření Start() a Stop()";
inline constexpr char16_t SZtProfilerThreadsWhileRunning[] =
    u"Profiler: Povolená vlákna lze přidávat jenom při zastaveném profilování";
inline constexpr char16_t SZtProfilerAreaNotSpecified[] = u"Area helper instance was not specified.";
inline constexpr char16_t SZtProfilerDestinationRequired[] = u"ADestination instance is required.";
inline constexpr char16_t SZtProfilerCannotFindMethod[] = u"Cannot find method!";
inline constexpr char16_t SZtProfilerUnexpectedTag[] =
    u"Profiler stream: Unexpected TransmitTag %d Position: %d Data size: %d";
inline constexpr char16_t SZtProfilerConsistencyError[] = u"Profiling data consistency error.";
inline constexpr char16_t SZtProfilerOutputNotInitialized[] = u"ProfilerOutput not initialized";
inline constexpr char16_t SZtProfilerNotProfileFile[] =
    u"Zdá sa, že súbor %s neobsahuje profilovacie údaje.";
// A profile to open that is a FIFO, a device or a socket.
inline constexpr char16_t SZtProfilerNotARegularFile[] = u"Súbor %s nie je obyčajný súbor.";
inline constexpr char16_t SZtProfilerAreaNotDefined[] = u"Area is not defined.";

// Keys of a methods collection.
inline constexpr char16_t SZtProfilerAllThreadsKey[] = u"All thread";
inline constexpr char16_t SZtProfilerThreadKey[] = u"Thread_%d";

// The profile file's header and trailer.
inline constexpr char16_t SZtProfileFileHeader[] = u"VELTO profiler";
inline constexpr char16_t SZtProfileFileTrailer[] = u"EOF";

// --- forward declarations ---------------------------------------------------------------

struct IZtProfilerOutput;
struct IZtProfilerDataStore;
struct IZtProfilerMathodCallData;

// --- the handle -----------------------------------------------------------------------

// An ordered list of name/value pairs of text attached to one Enter or Exit
// record.
struct IZtMethodData : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{DC88263E-C21D-4A81-A95E-A994BDC3FF73}");
  // Every pair as a line name=value, each line followed by CR LF.
  virtual String GetText() = 0;
  virtual Integer GetCount() = 0;
  // Index from 0; an index out of range raises EListError.
  virtual String GetName(Integer index) = 0;
  virtual String GetValue(Integer index) = 0;
};

// A marker implemented by the profiler service.
struct IZtProfilerOwner : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{2025BC01-3782-4372-A911-32CD4D71D4D1}");
};

// The profiling handle of one area. `AMD` may be nil everywhere.
struct IZtProfiler : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{C489E5B9-EAE5-40B1-BF6B-9AF76CFF779B}");
  virtual void EnterProc(StringView aClass, StringView aMethod, IZtMethodData* aMD) = 0;
  virtual void EnterProc(StringView aClass, Integer aMethod, IZtMethodData* aMD) = 0;
  virtual void ExitProc(StringView aClass, StringView aMethod, IZtMethodData* aMD) = 0;
  virtual void ExitProc(StringView aClass, Integer aMethod, IZtMethodData* aMD) = 0;
  // Profiling is running in the service (the thread filter is not applied).
  virtual bool GetEnabled() = 0;
  virtual String GetArea() = 0;
  // A name/value object to pass as `AMD`; nil without names. `aParams`
  // holds at least one value per name.
  virtual IPtr<IZtMethodData> NewMethodData(const std::vector<String>& aNames,
                                            const TVarRecs& aParams) = 0;
  virtual IPtr<IZtProfilerOwner> GetOwner() = 0;
};

struct IZtProfilerACeController;

struct IZtProfilerInternals : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{DF66BA30-B98F-47BF-B457-27F8D050B781}");
  // Raises EProfiler "Owner není přiřazen." when the handle has no owner.
  virtual IPtr<IZtProfilerACeController> GetController() = 0;
};

// Implemented by components that keep a handle of their own.
struct IZtProfilerProperty : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{7603B6F6-9026-458D-B74E-D895F7412C40}");
  virtual IPtr<IZtProfiler> GetProfiler() = 0;
  virtual void SetProfiler(IZtProfiler* aValue) = 0;
};

// Implemented by data items that receive a handle with a packed class id.
struct IZtProfilerInjection2 : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{AD1D6279-EBD6-4E1D-8043-9C69422C68E0}");
  virtual void SetProfiler2(IZtProfiler* aValue, StringView aPackedClsid) = 0;
};

// --- the service ------------------------------------------------------------------------

// The area getters of the service; each area's handle is made on its first
// request and the same one is returned afterwards.
struct IZtProfilerACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{E242E6ED-A734-40A8-865A-AFD2DEFF55AF}");
  virtual IPtr<IZtProfiler> GetBOProfiler() = 0;                 // "BO"
  virtual IPtr<IZtProfiler> GetPSAProfiler() = 0;                // "PA"
  virtual IPtr<IZtProfiler> GetSCRProfiler() = 0;                // "SCR"
  virtual IPtr<IZtProfiler> GetTCPProfiler() = 0;                // "TCP"
  virtual IPtr<IZtProfiler> GetRollProfiler() = 0;               // "ROL"
  virtual IPtr<IZtProfiler> GetPCHProfiler() = 0;                // "PCH"
  virtual IPtr<IZtProfiler> GetSRVProfiler() = 0;                // "SRV"
  virtual IPtr<IZtProfiler> GetALAProfiler() = 0;                // "ALA"
  virtual IPtr<IZtProfiler> GetSITEProfiler() = 0;               // "SITE"
  virtual IPtr<IZtProfiler> GetSGProfiler() = 0;                 // "SG"
  virtual IPtr<IZtProfiler> GetEProfiler() = 0;                  // "E"
  virtual IPtr<IZtProfiler> GetUFProfiler() = 0;                 // "UF"
  virtual IPtr<IZtProfiler> GetStoreClosingProfiler() = 0;       // "STCL"
  virtual IPtr<IZtProfiler> GetRestoreConnectionProfiler() = 0;  // "RC"
  virtual IPtr<IZtProfiler> GetUpdateConnectionProfiler() = 0;   // "UC"
  virtual IPtr<IZtProfiler> GetFrameProfiler() = 0;              // "FR"
  virtual IPtr<IZtProfiler> GetShellProfiler() = 0;              // "SH"
  virtual IPtr<IZtProfiler> GetCRPProfiler() = 0;                // "CRP"
  virtual IPtr<IZtProfiler> GetSCMProfiler() = 0;                // "SCM"
  virtual IPtr<IZtProfiler> GetUserInteractionProfiler() = 0;    // "UI"
  virtual IPtr<IZtProfiler> GetAutoServerTaskProfiler() = 0;     // "AST"
  virtual IPtr<IZtProfiler> GetServiceManagerProfiler() = 0;     // "SM"
  virtual IPtr<IZtProfiler> GetCPNTProfiler() = 0;               // "CPNT"
  virtual IPtr<IZtProfiler> GetDataSetProfiler() = 0;            // "DT"
  virtual IPtr<IZtProfiler> GetDataProtectionProfiler() = 0;     // "DP"
  virtual IPtr<IZtProfiler> GetDynamicSQLProfiler() = 0;         // "DSQL"
  virtual IPtr<IZtProfiler> GetCacheProfiler() = 0;              // "CH"
  virtual IPtr<IZtProfiler> GetWebAPIProfiler() = 0;             // "WA"
  virtual IPtr<IZtProfiler> GetBackendProfiler() = 0;            // "BND"
};

// The area helper the service keeps per area code (uProfilerArea).
struct IZtProfilerArea : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{6C3B555E-82C0-4DF4-82FE-E37F8048C8B2}");
  virtual String GetAreaCode() = 0;
  virtual String GetClassCaption(IZtProfilerMathodCallData* aCallData) = 0;
  virtual String GetMethodCaption(IZtProfilerMathodCallData* aCallData) = 0;
  virtual String GetFullAreaName() = 0;
  // Runs the helper's own initialisation the first time only.
  virtual void InitializeArea() = 0;
  // Colours as 0x00BBGGRR, or system colour references.
  virtual Integer GetFontColor() = 0;
  virtual Integer GetColor() = 0;
};

struct IZtProfilerACeController : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{B29219B0-09C8-402B-85D2-80FC6904690C}");
  virtual IPtr<IZtProfilerDataStore> GetDataStore() = 0;
  virtual void SetDataStore(IZtProfilerDataStore* aDataStore) = 0;
  virtual bool GetEnabled() = 0;
  virtual void RegisterArea(IZtProfilerArea* aInstance) = 0;
  virtual IPtr<IZtProfilerArea> FindArea(StringView aArea) = 0;
  virtual Int64 GetFrequency() = 0;
  virtual void SetFrequency(Int64 aValue) = 0;
  virtual Int64 GetPerformanceCounter() = 0;
  // `aPerfCntr` -1: the service reads the counter itself.
  virtual void EnterProc(StringView aArea, StringView aClass, StringView aMethod,
                         IZtMethodData* aMD, Int64 aPerfCntr) = 0;
  virtual void ExitProc(StringView aArea, StringView aClass, StringView aMethod,
                        IZtMethodData* aMD, Int64 aPerfCntr) = 0;
};

struct IZtProfilingHandler : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{65FEFD73-1671-41C8-A1AC-23ABE078AE0B}");
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual void AddEnabledThread(Cardinal aThreadID) = 0;
  virtual void InitProfilerOutput(IZtProfilerOutput* aOutput) = 0;
  virtual bool GetEnabled() = 0;
  virtual void ShowControlForm() = 0;
};

struct IZtExportStatistics : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{C80E01A0-E4EE-4A2D-AE90-59FCDE4ECFA4}");
  virtual void ExportStatistics(IZtProfilerOutput* aDestination, TZtOutputGroupBy aGroupBy) = 0;
};

// --- the record store ------------------------------------------------------------------

struct IZtProfilerDataStore : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{151BD8DB-9B1B-4E15-A597-41F5465CAB45}");
  virtual void EnterProc(Cardinal aMethodID, Cardinal aThreadID, Int64 aPerfCntr,
                         IZtMethodData* aMD) = 0;
  virtual void ExitProc(Cardinal aMethodID, Cardinal aThreadID, Int64 aPerfCntr,
                        IZtMethodData* aMD) = 0;
  virtual Cardinal GetMethodID(StringView aArea, StringView aClass, StringView aMethod,
                               Cardinal aThreadID) = 0;
};

struct IZtProfilerDataStoreInternals : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{34F0B7BE-33B7-4E14-BB29-8F1E3FFB8C56}");
  virtual void Init() = 0;
  virtual void Open() = 0;
  virtual void Clear() = 0;
};

// The description of one method key (thread, area, class, method).
struct IZtProfilerMathodCallData : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{372BAB03-B18A-426F-9CFF-37B2F4E5A337}");
  virtual String GetArea() = 0;
  virtual String GetClass() = 0;
  virtual String GetMethod() = 0;
  virtual Cardinal GetThreadID() = 0;
  // The grouping id: equal for the call data of equal grouping keys (thread
  // and texts) within the process, different for different ones, never 0;
  // another value of `aGroupBy` is an assertion failure.
  virtual Cardinal GetHash(TZtOutputGroupBy aGroupBy) = 0;
};

// The stream form of the profiler's objects (the profile file, method data).
struct IZtProfilerStream : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{8AC5D86A-6C1D-4F02-B609-2BC4D12C96F8}");
  virtual void SaveToStream(TStream* aStream) = 0;
  virtual void LoadFromStream(TStream* aStream) = 0;
};

// --- replay targets ---------------------------------------------------------------------

struct IZtProfilerOutput : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{77F3C1FD-7E08-432A-A7FC-8514B214A991}");
  // A frequency not above 0 is an assertion failure.
  virtual void Init(Int64 aPerformanceFrequency) = 0;
  virtual Int64 GetPerformanceFrequency() = 0;
};

struct IZtProfilerOutputExport : virtual IZtProfilerOutput {
  static constexpr TGUID IID = TGUID::Parse("{59730025-8DB9-4840-8928-8E1CCAD7CFFE}");
  virtual void EnterProc(IZtProfilerMathodCallData* aMathodCallData, Int64 aPerfCntr,
                         IZtMethodData* aMD) = 0;
  virtual void ExitProc(IZtProfilerMathodCallData* aMathodCallData, Int64 aPerfCntr,
                        IZtMethodData* aMD, Cardinal aMethodID) = 0;
  virtual void Finish() = 0;
};

// One open call on a thread's stack.
struct IZtStackRecord : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{1A3CBED5-871E-46DF-B851-9124516C2955}");
  virtual IPtr<IZtProfilerMathodCallData> GetHashedData() = 0;
  virtual Int64 GetPerfCntr() = 0;
  virtual IPtr<IZtMethodData> GetMD() = 0;
};

struct IZtThreadStack : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{E345DBB8-06EB-4049-B2A8-42EE0598EAEE}");
  virtual void Push(IZtProfilerMathodCallData* aMathodCallData, Int64 aPerfCntr,
                    IZtMethodData* aMD) = 0;
  // The innermost record (nil when empty); `aParent` the one innermost after.
  virtual IPtr<IZtStackRecord> Pop(IPtr<IZtStackRecord>& aParent) = 0;
};

struct IZtStack : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{5CA764C9-D1D8-4CAA-893E-8D6F81F4242B}");
  virtual void Push(Cardinal aThreadID, IZtProfilerMathodCallData* aMathodCallData,
                    Int64 aPerfCntr, IZtMethodData* aMD) = 0;
  virtual IPtr<IZtStackRecord> Pop(Cardinal aThreadID, IPtr<IZtStackRecord>& aParent) = 0;
  // Pops from the first thread (in order of first appearance) whose stack is
  // not empty; nil when all are empty.
  virtual IPtr<IZtStackRecord> PopAny(IPtr<IZtStackRecord>& aParent) = 0;
  virtual void Clear() = 0;
};

// --- statistics -------------------------------------------------------------------------

struct IZtMethodsList;

struct IZtMethodStatistics : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{74C46D71-5F98-4A8A-9D6B-2507B8A321C3}");
  virtual Cardinal GetHash() = 0;
  virtual String GetDisplayMethod() = 0;
  virtual Integer GetNumberOfCalls() = 0;
  virtual String GetNumberOfCallsText() = 0;
  virtual Int64 GetSpendTime() = 0;
  virtual String GetSpendTimeText() = 0;
  virtual Int64 GetSpendTimeWithoutChildren() = 0;
  virtual String GetSpendTimeWithoutChildrenText() = 0;
  virtual Int64 GetMinCall() = 0;
  virtual String GetMinCallText() = 0;
  virtual Int64 GetMaxCall() = 0;
  virtual String GetMaxCallText() = 0;
  virtual String GetAvgCallText() = 0;
  virtual IPtr<IZtMethodsList> GetChildrenCalls() = 0;
  virtual IPtr<IZtMethodsList> GetCallers() = 0;
  virtual IPtr<IZtProfilerMathodCallData> GetHashedData() = 0;
  virtual IPtr<IZtProfilerArea> GetAreaHelper() = 0;
  virtual TZtOutputGroupBy GetGroupBy() = 0;
};

struct IZtMethodStatisticsInternals : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{D645649D-C568-4F18-AD40-5207461AF997}");
  virtual void AddChildCall(IZtMethodStatistics* aChild, Int64 aTime) = 0;
  virtual void AddChildStatistics(IZtMethodStatistics* aChild, TZtOutputGroupBy aGroupBy) = 0;
  virtual void AddCall(Int64 aTime, IZtMethodData* aEnterMD, IZtMethodData* aExitMD) = 0;
  virtual void Merge(IZtMethodStatistics* aOther) = 0;
  virtual void MergeChildren(IZtMethodStatistics* aOther, TZtOutputGroupBy aGroupBy) = 0;
};

struct IZtMethodsList : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{93BFE767-8466-4EA2-9000-E90F5966F707}");
  // The entries of the selected key, in its sorted order.
  virtual Integer GetCount() = 0;
  // An index out of range raises EListError.
  virtual IPtr<IZtMethodStatistics> GetItem(Integer aIndex) = 0;
  virtual void SortBy(TZtSortField aField) = 0;
  // Field in the low byte, order in the high byte.
  virtual void SetSort(Word aValue) = 0;
  virtual Word GetSort() = 0;
  virtual void SetSelectedKey(Integer aIndex) = 0;
  virtual Integer GetSelectedKey() = 0;
  // The keys in their sorted order, a key's index its place: "All thread"
  // (0), then a key per thread ("Thread_%d", ordered by that text). A
  // profile may hold a thread per entry: the names are made one at a time.
  virtual Integer GetKeyCount() = 0;
  // An index out of range raises EListError.
  virtual String GetKeyName(Integer aIndex) = 0;
};

struct IZtMethodsListInternals : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{ED582A1D-7C18-4F57-B1B3-9ED57A8AB5C3}");
  virtual void Add(IZtMethodStatistics* aItem) = 0;
  // Nil when no entry has that grouping id.
  virtual IPtr<IZtMethodStatistics> Find(Cardinal aHash) = 0;
};

struct IZtProfilerOutputExportStatistics : virtual IZtProfilerOutputExport {
  static constexpr TGUID IID = TGUID::Parse("{55524A40-75B8-4F8F-9507-8535E1CB0A8F}");
  virtual void AddMethod(IZtProfilerMathodCallData* aMathodCallData, TZtOutputGroupBy aGroupBy) = 0;
  virtual void AddCall(IZtProfilerMathodCallData* aMathodCallData, TZtOutputGroupBy aGroupBy,
                       IZtStackRecord* aParent, Int64 aTime, IZtMethodData* aEnterMD,
                       IZtMethodData* aExitMD) = 0;
  virtual void MergeStatistics(IZtMethodStatistics* aStatistics, TZtOutputGroupBy aGroupBy) = 0;
  virtual IPtr<IZtMethodStatistics> NewMethodStatistics(IZtProfilerMathodCallData* aMathodCallData,
                                                        TZtOutputGroupBy aGroupBy) = 0;
};

// --- helpers ----------------------------------------------------------------------------

struct CFxProfilerFunc {
  CFxProfilerFunc() = delete;
  // Raises EProfilerDataVersion "Dáta nie sú konzistentné." when `aRead` is
  // 0 or above `aCurrent`.
  static void CheckDataVersion(TZtProfilerDataVersion aRead, TZtProfilerDataVersion aCurrent);
};

// The process-wide handles of the exception area and the scripting area,
// set by the profiler service once it has a record store; nil before and
// after. Readable from any thread.
IPtr<IZtProfiler> ZtExceptionProfiler();
IPtr<IZtProfiler> ZtScriptProfiler();
void ZtSetExceptionProfiler(IZtProfiler* aValue);
void ZtSetScriptProfiler(IZtProfiler* aValue);
// Empties a handle only when it still holds `aExpected` (a service clears
// what it set, not what a later service set).
void ZtClearExceptionProfiler(IZtProfiler* aExpected);
void ZtClearScriptProfiler(IZtProfiler* aExpected);

// Unit entry: releases both handles.
void FinalizeProfiler();

}  // namespace zt
