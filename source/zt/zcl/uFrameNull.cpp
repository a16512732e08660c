#include "zt/zcl/uFrameNull.h"
