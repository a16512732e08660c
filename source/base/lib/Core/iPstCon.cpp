/*
 * Holds the texts for database actions and creation steps; captions and names share one index, so
 * 2 gives "Obnova" and "Restore".
 */
#include "base/lib/Core/iPstCon.h"

namespace zt {

const String DatabaseActionCaptions[ZtDatabaseActionCount] = {u"OK", u"Nová databáza", u"Obnova", u"Update"};
const String DatabaseActionNames[ZtDatabaseActionCount] = {u"OK", u"Create", u"Restore", u"Update"};
const String DatabaseCreationStepCaptions[ZtDatabaseActionCount] = {
    u"Na začiatku tvorby databázy", u"Pred vložením dát", u"Po vložení dát", u"Na konci tvorby databázy"};

}  // namespace zt
