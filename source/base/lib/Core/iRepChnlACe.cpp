#include "base/lib/Core/iRepChnlACe.h"
