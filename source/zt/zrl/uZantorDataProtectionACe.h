// The data-protection cache settings: section [DataProtection] of
// ZANTOR.CFG, one integer, CacheLifeSpan (36000 when missing or no integer).
#pragma once

#include "zt/zrl/iZantorDataProtectionACe.h"
#include "zt/zrl/uCfgReaderACe.h"

namespace zt {

// Holds one integer setting of a configuration section: the class supplies the section name, the
// default, the read and the log line, and leaves loading and locking to its base class.
inline constexpr char16_t ZtDataProtectionSection[] = u"DataProtection";
inline constexpr Integer ZtDefaultCacheLifeSpan = 36000;

class TZtZantorDataProtectionACe : public TZtZantorConfigSectionACe,
                                   public virtual IZtZantorDataProtectionACe {
 public:
  using inherited = TZtZantorConfigSectionACe;
  ZT_INTERFACE_TABLE(inherited, IZtZantorDataProtectionACe)

  Integer GetCacheLifeSpan() override { return LockedValue(fCacheLifeSpan); }

 protected:
  void AddSectionNames(TStrings* list) override { list->Add(ZtDataProtectionSection); }
  void SetDefaults() override { fCacheLifeSpan = ZtDefaultCacheLifeSpan; }
  void ReadValues(IZtSectionReader* reader) override {
    // Falls back to the constant, not to the field, so a missing key gives 36000 whatever the
    // field held before.
    fCacheLifeSpan = reader->ReadInteger(u"CacheLifeSpan", ZtDefaultCacheLifeSpan);
  }
  void WriteValuesToLog(IZtCfgSectionLog* log) override {
    log->LogInteger(u"CacheLifeSpan", GetCacheLifeSpan());
  }

 private:
  // The initialiser gives the field a defined value even before SetDefaults has run.
  Integer fCacheLifeSpan = ZtDefaultCacheLifeSpan;
};

}  // namespace zt
