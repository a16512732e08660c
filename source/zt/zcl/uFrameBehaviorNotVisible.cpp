#include "zt/zcl/uFrameBehaviorNotVisible.h"
