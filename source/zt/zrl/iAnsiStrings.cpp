// The framework's 8-bit code page.
#include "zt/zrl/iAnsiStrings.h"

namespace zt {

void InitializeAnsiStrings() { DefaultSystemCodePage = ZtAnsiStringCodePage; }

}  // namespace zt
