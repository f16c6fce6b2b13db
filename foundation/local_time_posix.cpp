/*
 * Fills out through localtime_r, which writes straight into the caller's struct.
 */
#include "local_time.h"

bool LocalTimeOf(time_t t, struct tm* out) { return localtime_r(&t, out) != nullptr; }
