/*
 * Matches option names against the start of a text, and checks and converts decimal values; a
 * failed conversion leaves the caller's value unchanged.
 */
#include "cmdline_text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

int PrefixLength(const char* name, const char* text) {
  if (!name || !text || !*name || !*text) return 0;
  const size_t n = strlen(name);
  return strncmp(name, text, n) == 0 ? static_cast<int>(n) : 0;
}

bool IsIntegerText(const char* text) {
  if (!text || !*text) return false;
  while (*text == ' ') ++text;
  if (!(*text >= '0' && *text <= '9') && *text != '+' && *text != '-') return false;
  for (++text; *text; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

IntTextT IntTextValue(const char* text, int* value) {
  char* end = nullptr;
  // strtol never clears errno, so an old ERANGE would look like a new one.
  errno = 0;
  const long n = strtol(text, &end, 10);
  if (end == text) return INT_TEXT_NO_DIGITS;
  // Where long is wider than int, 3000000000 converts without ERANGE and only the int limits
  // refuse it.
  if (errno == ERANGE || n < INT_MIN || n > INT_MAX) return INT_TEXT_OUT_OF_RANGE;
  *value = static_cast<int>(n);
  return INT_TEXT_OK;
}
