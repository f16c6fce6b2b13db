#include "ytime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace {

// Every case runs in one zone with daylight saving (UTC+1, summer UTC+2), whatever the machine's.
// Pinned before main, since the Win32 runtime takes its daylight-saving rules from the system zone
// for good once any time call ran without TZ (other tests in this program call time()).
bool PinTimeZone() {
  // The array is static because putenv may keep the pointer instead of a copy. The rule reads: one
  // hour ahead of UTC, with summer time from the last Sunday in March to the last Sunday in
  // October, ending at 3:00.
  static char tz[] = "TZ=CET-1CEST,M3.5.0,M10.5.0/3";
  putenv(tz);
  // Makes the C runtime read the new TZ value now.
  tzset();
  return true;
}
const bool g_zonePinned = PinTimeZone();

// Days from 1970-01-01 to a date of the Gregorian calendar (month 1..12), counted apart from the
// C library.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  return era * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear - 719468;
}

class YTime : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(g_zonePinned); }
};

TEST_F(YTime, ComposeFormatAndParseAreInverseInBothSeasons) {
  struct Case {
    int year, month, day, hour, minute, second;
    YTimeT utc;
    const char* text;
  };
  // The text pads the day with a blank and the month and minute with a zero, but leaves the hour
  // and second unpadded. The first row is 9:07:03 local and 8:07:03 UTC.
  const Case cases[] = {
      {2006, 3, 5, 9, 7, 3, 1141546023, " 5-03-2006 9:07.3"},       // winter: UTC+1
      {2006, 7, 1, 12, 0, 0, 1151748000, " 1-07-2006 12:00.0"},     // summer: UTC+2
      {2006, 1, 1, 12, 0, 0, 1136113200, " 1-01-2006 12:00.0"},
      {2037, 12, 31, 23, 59, 59, 2145913199, "31-12-2037 23:59.59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    YTimeC t;
    EXPECT_EQ(c.utc, t.Compose(c.year, c.month, c.day, c.hour, c.minute, c.second));
    ASSERT_NE(nullptr, t.Format());
    EXPECT_STREQ(c.text, t.Format());
    YTimeC parsed;
    // Whatever today's season, each date takes its own.
    EXPECT_EQ(c.utc, parsed.Parse(c.text));
  }
}

TEST_F(YTime, ParseFillsMissingPiecesFromNow) {
  YTimeC now;
  now.Now();
  int y, mo, d, h, mi, s;
  ASSERT_TRUE(now.Decompose(&y, &mo, &d, &h, &mi, &s));

  YTimeC t;
  t.Parse("12:30");
  int y2, mo2, d2, h2, mi2, s2;
  ASSERT_TRUE(t.Decompose(&y2, &mo2, &d2, &h2, &mi2, &s2));
  EXPECT_EQ(d, d2);
  EXPECT_EQ(mo, mo2);
  EXPECT_EQ(y, y2);
  EXPECT_EQ(12, h2);
  EXPECT_EQ(30, mi2);
  EXPECT_EQ(0, s2);

  t.Parse("1-1-2007");
  ASSERT_TRUE(t.Decompose(&y2, &mo2, &d2, &h2, &mi2, &s2));
  EXPECT_EQ(2007, y2);
  EXPECT_EQ(1, mo2);
  EXPECT_EQ(1, d2);
  const int timeOfDay = h * 3600 + mi * 60 + s;
  // The clock may move on between Now and Parse, so up to 60 seconds of difference are allowed.
  EXPECT_NEAR(timeOfDay, h2 * 3600 + mi2 * 60 + s2, 60);

  EXPECT_EQ(-1, t.Parse("31-12-06 23:59.59"));  // 1906: before the value's range
  t.Parse("31-12-2006 23:59.59");
  ASSERT_TRUE(t.Decompose(&y2, &mo2, &d2, &h2, &mi2, &s2));
  EXPECT_EQ(2006, y2);
  EXPECT_EQ(12, mo2);
  EXPECT_EQ(31, d2);
  EXPECT_EQ(23, h2);
  EXPECT_EQ(59, mi2);
  EXPECT_EQ(59, s2);
}

TEST_F(YTime, ValuesOutsideTheThirtyTwoBitRangeDoNotConvert) {
  YTimeC t;
  EXPECT_EQ(-1, t.Compose(2040, 1, 1, 0, 0, 0));
  EXPECT_EQ(-1, t.Compose(1969, 6, 1, 0, 0, 0));
  EXPECT_EQ(nullptr, t.Format());
  int year = 1234;
  EXPECT_FALSE(YTimeC(-5).Decompose(&year, nullptr, nullptr, nullptr, nullptr, nullptr));
  // A failed Decompose leaves the caller's variables as they were.
  EXPECT_EQ(1234, year);
  EXPECT_STREQ("", YTimeC(-1).YearText().Text());
  // The largest value still converts and falls in January 2038. Null is accepted for fields that
  // are not wanted.
  EXPECT_TRUE(YTimeC(0x7FFFFFFF).Decompose(&year, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(2038, year);
}

// Months carry into years, also from the ends of int; what lands outside the value's range is -1.
// Every date is the 15th at noon in a month well inside its season (May to September summer,
// December to February winter), so that its zone offset is plain on every target.
TEST_F(YTime, ComposeCarriesMonthsIntoYearsAtTheEndsOfInt) {
  struct Case {
    int year, month;
    int landsYear, landsMonth;  // 0: cannot be represented
  };
  const Case cases[] = {
      {2006, 6, 2006, 6},
      {2006, 0, 2005, 12},
      {2006, 13, 2007, 1},
      {2006, -10, 2005, 2},
      {1970, 1, 1970, 1},
      {2038, 1, 2038, 1},
      {-178954970, INT_MAX, 2000, 7},  // -178954970 * 12 + INT_MAX - 1 = 2000 * 12 + 6
      {178958971, INT_MIN, 2000, 4},   // 178958971 * 12 + INT_MIN - 1 = 2000 * 12 + 3
      {2039, 1, 0, 0},
      {1969, 12, 0, 0},
      {INT_MAX, 1, 0, 0},
      {INT_MAX, INT_MAX, 0, 0},
      {INT_MAX, INT_MIN, 0, 0},
      {INT_MIN, 1, 0, 0},
      {INT_MIN + 1899, 1, 0, 0},  // the year whose year - 1900 is the first below INT_MIN
      {INT_MIN, INT_MIN, 0, 0},
      {INT_MIN, INT_MAX, 0, 0},
      {2006, INT_MIN, 0, 0},
      {2006, INT_MAX, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "year " << c.year << " month " << c.month);
    YTimeC t(12345);
    const YTimeT got = t.Compose(c.year, c.month, 15, 12, 0, 0);
    EXPECT_EQ(got, t.Get());
    if (!c.landsYear) {
      EXPECT_EQ(-1, got);
      continue;
    }
    const bool summer = c.landsMonth >= 4 && c.landsMonth <= 10;
    const int64_t utc = DaysFromCivil(c.landsYear, c.landsMonth, 15) * 86400 + 12 * 3600 -
                        (summer ? 7200 : 3600);
    EXPECT_EQ(utc, got);
  }
}

TEST_F(YTime, ComponentTextsAndArithmetic) {
  YTimeC t;
  t.Compose(2006, 3, 5, 9, 7, 3);
  EXPECT_STREQ("2006", t.YearText().Text());
  // The component texts have a leading zero, unlike the hour and second in Format.
  EXPECT_STREQ("03", t.MonthText().Text());
  EXPECT_STREQ("05", t.DayText().Text());
  EXPECT_STREQ("09", t.HourText().Text());
  EXPECT_STREQ("07", t.MinuteText().Text());
  EXPECT_STREQ("03", t.SecondText().Text());
  int weekday = -1;
  t.Decompose(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &weekday);
  EXPECT_EQ(0, weekday);  // a Sunday

  YTimeC later;
  later.Compose(2006, 3, 5, 10, 7, 3);
  // A difference is again a YTimeC, holding plain seconds and not a date.
  EXPECT_EQ(3600, (later - t).Get());
  EXPECT_EQ(t.Get() + 3600, (t + YTimeC(3600)).Get());

  YTimeT stored = 0;
  const YTimeT now = TimeNow(&stored);
  EXPECT_EQ(now, stored);
  // The bound is noon on 1 January 2006, as in the table above.
  EXPECT_GT(now, 1136113200);
}

}  // namespace
