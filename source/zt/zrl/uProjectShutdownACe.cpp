// The shutdown-flag service (the class is defined in its header).
#include "zt/zrl/uProjectShutdownACe.h"
