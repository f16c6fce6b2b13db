// YTimeC: the library's calendar time, seconds since 1970-01-01 00:00 UTC, with a small text
// buffer for its formatted form. The value is 32 bits on every target, as the movie header stores
// it: only 0 .. 0x7FFFFFFF converts to local time; anything else (and -1, the failure value of
// Compose and Parse) is not convertible. Local time follows the process's time zone and daylight
// saving, each date in its own season.
#pragma once

#include <cstdint>

#include "ystring.h"

typedef int32_t YTimeT;

class YTimeC {
public:
  YTimeC() : m_value(0) { m_text[0] = '\0'; }
  explicit YTimeC(YTimeT t) : m_value(t) { m_text[0] = '\0'; }

  void Set(YTimeT t) { m_value = t; }
  YTimeT Get() const { return m_value; }
  bool IsConvertible() const { return m_value >= 0; }

  // The current time (-1 past the 32-bit range).
  YTimeT Now();
  // Local components (month 1..12); -1 when they cannot be represented.
  YTimeT Compose(int year, int month, int day, int hour, int minute, int second);
  // The local components; the outputs stay untouched when the value is not convertible.
  bool Decompose(int* year, int* month, int* day, int* hour, int* minute, int* second) const;
  bool Decompose(int* year, int* month, int* day, int* hour, int* minute, int* second,
                 int* weekday) const;

  // "%2d-%02d-%4d %d:%02d.%d" (day-month-year hours:minutes.seconds) into the text buffer; null
  // when the value is not convertible or out of the form's range.
  const char* Format();
  // The day-first form, either part optional; missing pieces come from the current local time.
  YTimeT Parse(const char* text);

  // Zero-padded local components; empty when the value is not convertible.
  YStringC YearText() const;
  YStringC MonthText() const;
  YStringC DayText() const;
  YStringC HourText() const;
  YStringC MinuteText() const;
  YStringC SecondText() const;

private:
  YStringC ComponentText(const char* format, int which) const;

  YTimeT m_value;
  char m_text[32];
};

YTimeC operator+(const YTimeC& a, const YTimeC& b);
YTimeC operator-(const YTimeC& a, const YTimeC& b);

// The current time, also stored in place when it is not null.
YTimeT TimeNow(YTimeT* place);
