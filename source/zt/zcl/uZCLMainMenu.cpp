#include "zt/zcl/uZCLMainMenu.h"
