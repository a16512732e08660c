#include "adopted/zal/iZALDataSet.h"
