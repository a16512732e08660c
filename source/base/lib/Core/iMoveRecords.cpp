#include "base/lib/Core/iMoveRecords.h"
