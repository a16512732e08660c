// The data-protection cache settings (the class is defined in its header).
#include "zt/zrl/uZantorDataProtectionACe.h"
