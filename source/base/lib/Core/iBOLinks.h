// Link managers: host objects that know how business objects of one class
// (the source) are linked to objects of another (the target). Which class
// implements the link manager of a pair is configured in the repository:
// below "\BOLinkManagers" of the root CLASSES_ROOT, one key per link
// manager, named by the packed class id of the link-manager class, with the
// values "SourceCLSID" and "TargetCLSID" (packed class ids).
//
// `CZtBOLinkManager` reads that configuration once per process into a
// cache and creates the link manager of a pair through the host's object
// factory in the top context. Reading, looking up and freeing the cache
// happen under one process-wide lock; a read that fails leaves no cache
// behind, so the next request reads again. Changes to the repository are
// seen after `FreeCache`.
#pragma once

#include "platform/rtl/RtlInterface.h"

namespace zt {

inline constexpr Integer ZtLinkManagerNotFoundCode = 19402;
inline constexpr char16_t SZtLinkManagerNotFound[] =
    u"Nepodarilo sa nájsť manažéra väzieb pre zdrojové CLSID %s a cieľové CLSID %s.";

// The assertion for a listed link-manager key that cannot be opened names
// this source at the line support staff know it by.
inline constexpr char kZtBOLinksSource[] = "iBOLinks.h";
inline constexpr int kZtBOLinksOpenKeyLine = 294;

// A link manager of the host; this module only hands it out.
struct IZtBOLinkManager : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{4D0379F1-FD9A-42DB-8441-7E09BF83D3D9}");
};

// One configured link manager.
struct TZtBOLinkManagerRecord {
  TGUID fCLSID;        // the link-manager class
  TGUID fSourceCLSID;  // the source business class
  TGUID fTargetCLSID;  // the target business class
  static TZtBOLinkManagerRecord Create(const TGUID& clsid, const TGUID& sourceClsid, const TGUID& targetClsid) {
    return {clsid, sourceClsid, targetClsid};
  }
};

struct CZtBOLinkManager {
  CZtBOLinkManager() = delete;
  // A new link manager for the (ordered) pair. No configured link manager
  // raises ZtError 19402; a top context without the object factory, or an
  // object without IZtBOLinkManager, raises EIntfCastError.
  static IPtr<IZtBOLinkManager> New(const TGUID& sourceClsid, const TGUID& targetClsid);
  // Discards the cache; the next New reads the repository again.
  static void FreeCache();
  // The link-manager class of the pair (reading the configuration first
  // when needed); ZtError 19402 when none is configured.
  static TGUID FindLinkManagerClass(const TGUID& sourceClsid, const TGUID& targetClsid);
};

// Frees the cache (the unit's finalisation).
void FinalizeBOLinks();

}  // namespace zt
