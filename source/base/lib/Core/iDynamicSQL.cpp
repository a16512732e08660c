#include "base/lib/Core/iDynamicSQL.h"
