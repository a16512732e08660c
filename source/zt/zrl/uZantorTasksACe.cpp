// The task service address (the class is defined in its header).
#include "zt/zrl/uZantorTasksACe.h"
