#include "zt/zcl/uZtFileIterator.h"
