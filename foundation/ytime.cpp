#include "ytime.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "cstrtools.h"
#include "local_time.h"

namespace {

// time_t is 64 bits on some targets; the value is 32 and only its non-negative half converts.
YTimeT Narrow(time_t t) {
  // Past INT32_MAX the cast would change the value, so such a time becomes the failure value -1.
  if (t < 0 || t > static_cast<time_t>(INT32_MAX)) return -1;
  return static_cast<YTimeT>(t);
}

struct Components {
  int year, month, day, hour, minute, second, weekday;
};

bool ComponentsOf(YTimeT value, Components* c) {
  if (value < 0) return false;
  struct tm local;
  if (!LocalTimeOf(static_cast<time_t>(value), &local)) return false;
  // struct tm counts years from 1900 and months from 0: 124 and 2 become 2024 and 3, March.
  // MakeLocal undoes both shifts.
  c->year = local.tm_year + 1900;
  c->month = local.tm_mon + 1;
  c->day = local.tm_mday;
  c->hour = local.tm_hour;
  c->minute = local.tm_min;
  c->second = local.tm_sec;
  c->weekday = local.tm_wday;
  return true;
}

// mktime of local components; the library decides daylight saving for that date itself, so a
// date in the other season than today converts without an hour's error. The month carries into
// the year in 64 bits first: year - 1900 and month - 1 overflow an int at its ends, and a year
// that still does not fit the library's field cannot be represented.
YTimeT MakeLocal(int year, int month, int day, int hour, int minute, int second) {
  const int64_t months = int64_t(year) * 12 + (int64_t(month) - 1);
  int64_t wholeYears = months / 12;
  int64_t monthOfYear = months % 12;
  if (monthOfYear < 0) {
    monthOfYear += 12;
    --wholeYears;
  }
  const int64_t since1900 = wholeYears - 1900;
  if (since1900 < INT_MIN || since1900 > INT_MAX) return -1;
  struct tm local;
  memset(&local, 0, sizeof local);
  local.tm_year = int(since1900);
  local.tm_mon = int(monthOfYear);
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return Narrow(mktime(&local));
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

YTimeT YTimeC::Now() {
  m_value = Narrow(time(nullptr));
  return m_value;
}

YTimeT YTimeC::Compose(int year, int month, int day, int hour, int minute, int second) {
  m_value = MakeLocal(year, month, day, hour, minute, second);
  return m_value;
}

bool YTimeC::Decompose(int* year, int* month, int* day, int* hour, int* minute,
                       int* second) const {
  return Decompose(year, month, day, hour, minute, second, nullptr);
}

bool YTimeC::Decompose(int* year, int* month, int* day, int* hour, int* minute, int* second,
                       int* weekday) const {
  Components c;
  if (!ComponentsOf(m_value, &c)) return false;
  if (year) *year = c.year;
  if (month) *month = c.month;
  if (day) *day = c.day;
  if (hour) *hour = c.hour;
  if (minute) *minute = c.minute;
  if (second) *second = c.second;
  if (weekday) *weekday = c.weekday;
  return true;
}

const char* YTimeC::Format() {
  Components c;
  if (!ComponentsOf(m_value, &c)) return nullptr;
  if (c.day > 31 || c.month > 12 || c.year > 3000 || c.hour > 24 || c.minute > 60 ||
      c.second > 60)
    return nullptr;
  // The range check above keeps the text well inside the buffer; the wide scratch keeps the
  // compiler's worst case inside too.
  char text[80];
  // The day is padded with a blank, month and minute with a zero, hour and second not at all: 5
  // March 2024, 09:07:03 gives " 5-03-2024 9:07.3".
  snprintf(text, sizeof text, "%2d-%02d-%4d %d:%02d.%d", c.day, c.month, c.year, c.hour, c.minute,
           c.second);
  // The caller gets a pointer into this object, so the text lasts only until the next Format or
  // the object's end.
  BoundedCopy(m_text, text, sizeof m_text);
  return m_text;
}

YTimeT YTimeC::Parse(const char* text) {
  Components c;
  memset(&c, 0, sizeof c);
  Now();
  // When the clock does not convert, c simply keeps its zeros.
  ComponentsOf(m_value, &c);
  if (!text) text = "";

  const char* p = text;
  while (IsBlank(*p)) ++p;
  const char* rest = p;
  // A time alone (a ':' and no blank) or nothing at all: no date part.
  const bool timeOnly = strchr(p, ':') && !strchr(p, ' ');
  if (*p && !timeOnly) {
    // atoi stops at the first character that is no digit: "5-3-99 14:07.30" gives day 5, month 3
    // and year 1999, and rest then starts at "14:07.30".
    c.day = atoi(p);
    const char* lastDash = strchr(p, '-');
    if (lastDash) {
      c.month = atoi(lastDash + 1);
      if (c.month < 1) c.month = 1;
      const char* second = strchr(lastDash + 1, '-');
      if (second) {
        lastDash = second;
        const int year = atoi(second + 1);
        // A year below 1900 is an offset from 1900: 99 means 1999 and 124 means 2024, but 24 means
        // 1924.
        c.year = year >= 1900 ? year : year + 1900;
      }
      const char* blank = strchr(lastDash, ' ');
      // In "5-3-99" no blank follows, so rest is "99"; no colon is found below and the current
      // time of day stays.
      rest = blank ? blank + 1 : lastDash + 1;
    }
  }

  const char* colon = strchr(rest, ':');
  if (colon) {
    c.hour = atoi(rest);
    c.minute = atoi(colon + 1);
    // A time without seconds means the full minute, not the current second: "14:07" gives
    // 14:07:00.
    c.second = 0;
    const char* dot = strchr(colon, '.');
    if (dot) c.second = atoi(dot + 1);
  }

  m_value = MakeLocal(c.year, c.month, c.day, c.hour, c.minute, c.second);
  return m_value;
}

YStringC YTimeC::ComponentText(const char* format, int which) const {
  Components c;
  if (!ComponentsOf(m_value, &c)) return YStringC();
  // The order fixes the meaning of which, 0 for the year up to 5 for the second; format must take
  // exactly one int.
  const int values[] = {c.year, c.month, c.day, c.hour, c.minute, c.second};
  char text[16];
  snprintf(text, sizeof text, format, values[which]);
  return YStringC(text);
}

YStringC YTimeC::YearText() const { return ComponentText("%4d", 0); }
YStringC YTimeC::MonthText() const { return ComponentText("%02d", 1); }
YStringC YTimeC::DayText() const { return ComponentText("%02d", 2); }
YStringC YTimeC::HourText() const { return ComponentText("%02d", 3); }
YStringC YTimeC::MinuteText() const { return ComponentText("%02d", 4); }
YStringC YTimeC::SecondText() const { return ComponentText("%02d", 5); }

// Seconds add and subtract modulo 2^32, as 32-bit values do.
YTimeC operator+(const YTimeC& a, const YTimeC& b) {
  // Signed overflow would be undefined, so the sum is made unsigned: 0x7FFFFFFF plus 1 turns
  // negative and no longer converts.
  return YTimeC(static_cast<YTimeT>(static_cast<uint32_t>(a.Get()) + static_cast<uint32_t>(b.Get())));
}

YTimeC operator-(const YTimeC& a, const YTimeC& b) {
  return YTimeC(static_cast<YTimeT>(static_cast<uint32_t>(a.Get()) - static_cast<uint32_t>(b.Get())));
}

YTimeT TimeNow(YTimeT* place) {
  const YTimeT now = Narrow(time(nullptr));
  if (place) *place = now;
  return now;
}
