#include "zt/zcl/iVeltoStylesACe.h"
