#include "zt/zcl/uFrameBehaviorNotCreated.h"
