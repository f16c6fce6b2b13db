/*
 * Converts between dotted text and a 32-bit value whose top byte is the first part.
 */
#include "ipaddress.h"

#include <cstdio>

bool ParseDottedAddress(const char* text, uint32_t* address) {
  if (!text) return false;
  uint32_t value = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0 && *text++ != '.') return false;
    if (*text < '0' || *text > '9') return false;
    unsigned n = 0;
    int digits = 0;
    while (*text >= '0' && *text <= '9') {
      n = n * 10 + unsigned(*text++ - '0');
      // Tested after every digit, so n never passes 2559 and cannot overflow; "0001" fails at its
      // fourth digit.
      if (++digits > 3 || n > 255) return false;
    }
    value = (value << 8) | n;
  }
  if (*text) return false;
  *address = value;
  return true;
}

void FormatDottedAddress(uint32_t address, char* text) {
  snprintf(text, 16, "%u.%u.%u.%u", unsigned(address >> 24), unsigned((address >> 16) & 0xFF),
           unsigned((address >> 8) & 0xFF), unsigned(address & 0xFF));
}
