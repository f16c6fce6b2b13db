#include "local_time.h"

// The C runtime keeps localtime's answer per thread; copy it at once.
bool LocalTimeOf(time_t t, struct tm* out) {
  const struct tm* local = localtime(&t);
  if (!local) return false;
  *out = *local;
  return true;
}
