// The user-interface language.
#include "zt/zrl/iUserLang.h"

namespace zt {

String CFxUserLang::UserLanguage() { return u"cs"; }

}  // namespace zt
