#include "zt/zcl/uFrameBehaviorVisible.h"
