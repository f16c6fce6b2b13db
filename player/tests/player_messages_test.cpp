/*
 * Checks what the player reports to the user: the text for a status code, the status for a film
 * reader's error, and the clock values worked out from frame numbers. The clock tests fill in a
 * rate and a frame or count, call the update method, and only then read the parts, either as
 * formatted text or field by field. Expected values are fixed by hand first, then compared with
 * separate arithmetic over a grid.
 */
#include "player_messages.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

std::string Position(const SGP_TimeInfo& t) {
  char text[32];
  // The widths are minimums, so hours above 999 print in full instead of being cut.
  snprintf(text, sizeof text, "%03d:%02d:%02d:%1d", t.hours, t.minutes, t.seconds, t.tenths);
  return text;
}

std::string Total(const SGP_TimeInfo& t) {
  char text[32];
  snprintf(text, sizeof text, "%03d:%02d:%02d:%1d", t.totalHours, t.totalMinutes, t.totalSeconds,
           t.totalTenths);
  return text;
}

TEST(SGP_StatusText, TextsAndTheLastOneForUnknownCodes) {
  const char* const want[] = {"Success", "Invalid file format.", "File open error.",
                              "File corrupted.", "Invalid file version.", "Invalid frame number."};
  for (int code = 0; code <= 5; ++code) EXPECT_STREQ(want[code], SGP_StatusText(code)) << code;
  EXPECT_STREQ("File corrupted.", SGP_StatusText(3));
  // Codes outside 0 to 6 share the text of code 3, while 6 reads the same as 0.
  EXPECT_STREQ("File corrupted.", SGP_StatusText(7));
  EXPECT_STREQ("File corrupted.", SGP_StatusText(-1));
  EXPECT_STREQ("Success", SGP_StatusText(0));
  EXPECT_STREQ("Success", SGP_StatusText(6));
}

TEST(StatusFromFilmError, MapsTheReaderCodes) {
  // Only 6, 7 and 10 have a status of their own here; the other codes, 0 included, count as a
  // failure to open.
  const struct { int film; SGP_StatusT want; } cases[] = {
      {6, SGP_CORRUPTED}, {7, SGP_INVALID_FORMAT}, {10, SGP_INVALID_FRAME}, {0, SGP_OPEN_ERROR},
      {1, SGP_OPEN_ERROR}, {3, SGP_OPEN_ERROR}, {5, SGP_OPEN_ERROR}, {9, SGP_OPEN_ERROR},
      {-1, SGP_OPEN_ERROR},
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, StatusFromFilmError(c.film)) << c.film;
}

TEST(SGP_TimeInfo, PositionAtFiveFramesPerSecond) {
  // Frame 1 stands at time 0, so the time is (frame - 1) / 5 seconds: frame 5 gives 0.8 and frame
  // 301 gives 60 seconds. Frames of 0 and below show zero.
  const struct { int frame; const char* want; } cases[] = {
      {-3, "000:00:00:0"}, {0, "000:00:00:0"}, {1, "000:00:00:0"}, {2, "000:00:00:2"},
      {5, "000:00:00:8"}, {6, "000:00:01:0"}, {301, "000:01:00:0"}, {18001, "001:00:00:0"},
  };
  for (const auto& c : cases) {
    SGP_TimeInfo t;
    t.rate = 5;
    t.frame = c.frame;
    t.UpdatePosition();
    EXPECT_EQ(c.want, Position(t)) << c.frame;
  }
}

TEST(SGP_TimeInfo, TotalsAtFiveFramesPerSecond) {
  // Totals divide the full count, without the - 1 of the position: 7 frames last 7 / 5 = 1.4
  // seconds.
  const struct { int count; const char* want; } cases[] = {
      {0, "000:00:00:0"}, {7, "000:00:01:4"}, {5, "000:00:01:0"}, {18000, "001:00:00:0"},
  };
  for (const auto& c : cases) {
    SGP_TimeInfo t;
    t.rate = 5;
    t.frameCount = c.count;
    t.UpdateTotals();
    EXPECT_EQ(c.want, Total(t)) << c.count;
  }
}

// Frame numbers come from the file: no rate of 0 is divided by and no large number overflows.
TEST(SGP_TimeInfo, HostileValuesStayDefined) {
  SGP_TimeInfo t;
  t.rate = 0;
  t.frame = 100;
  t.frameCount = 100;
  t.UpdatePosition();
  t.UpdateTotals();
  EXPECT_EQ("000:00:00:0", Position(t));
  EXPECT_EQ("000:00:00:0", Total(t));

  // At one frame per second the hours are largest, and ten times the frame number no longer fits
  // an int.
  t.rate = 1;
  t.frame = INT_MAX;
  t.frameCount = INT_MAX;
  t.UpdatePosition();
  t.UpdateTotals();
  EXPECT_EQ((INT_MAX - 1) / 3600, t.hours);
  EXPECT_EQ(0, t.tenths);
  EXPECT_EQ(INT_MAX % 60, t.totalSeconds);
}

// Against a second formulation over a grid of rates and frames up to the largest a header can
// give: with frame - 1 = q x rate + r, the position is q whole seconds and 10 r / rate tenths;
// the totals the same for frameCount = q x rate + r.
TEST(SGP_TimeInfo, PositionAndTotalsAgreeWithWholeSecondsAndRemainder) {
  const int rates[] = {1, 3, 5, 7, 10, 25, 30, 60, 1000, 65535, INT_MAX};
  // 214748364 is the last value whose tenfold fits a 32-bit int, and 214748365 the first whose
  // tenfold does not.
  const int frames[] = {1, 2, 4, 5, 6, 11, 59, 61, 3599, 3601, 18001, 214748364, 214748365,
                        INT_MAX / 2, INT_MAX - 1, INT_MAX};
  for (int rate : rates) {
    for (int frame : frames) {
      SGP_TimeInfo t;
      t.rate = rate;
      t.frame = frame;
      t.frameCount = frame;
      t.UpdatePosition();
      t.UpdateTotals();
      // The LL suffix keeps 10 * r below in 64 bits. Rate 7 with frame 11 gives q = 1, r = 3 and
      // 30 / 7 = 4 tenths.
      const long long q = (frame - 1LL) / rate, r = (frame - 1LL) % rate;
      EXPECT_EQ(q / 3600, t.hours) << rate << " " << frame;
      EXPECT_EQ(q / 60 % 60, t.minutes) << rate << " " << frame;
      EXPECT_EQ(q % 60, t.seconds) << rate << " " << frame;
      EXPECT_EQ(10 * r / rate, t.tenths) << rate << " " << frame;
      const long long qt = frame / rate, rt = frame % rate;
      EXPECT_EQ(qt / 3600, t.totalHours) << rate << " " << frame;
      EXPECT_EQ(qt / 60 % 60, t.totalMinutes) << rate << " " << frame;
      EXPECT_EQ(qt % 60, t.totalSeconds) << rate << " " << frame;
      EXPECT_EQ(10 * rt / rate, t.totalTenths) << rate << " " << frame;
    }
  }
}

}  // namespace
