// Record-encoding traces go to the debug log under the module "ymsg".
#pragma once

#include "ylog.h"

enum : unsigned { YMSG_LOG_MASK = 0x800000 };
