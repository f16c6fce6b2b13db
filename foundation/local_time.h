// The C library's conversion to local time, thread-safe on each platform.
#pragma once

#include <ctime>

// Fills out with the local components of t; false when the library cannot convert it.
bool LocalTimeOf(time_t t, struct tm* out);
