/*
 * Checks the player's decision functions by calling them directly, with no window, timer or film:
 * the delay between frames, the action for a command in a given state, and the limits on a picture
 * and the rectangles drawn into it. The tests share no state and can run in any order. The larger
 * ones walk a table and print the row's input on a failure.
 */
#include "player_logic.h"

#include "player_messages.h"

#include <gtest/gtest.h>

namespace {

TEST(SGP_FrameInterval, SpeedStepsAtFiveFramesPerSecond) {
  // The base is 1000 / 5 = 200 ms. Steps 0 to 3 multiply it by 4, 3, 2 and 1; steps 4 to 6 divide
  // it by 2, 3 and 4, dropping fractions, so step 5 gives 66.
  const int want[] = {800, 600, 400, 200, 100, 200 / 3, 200 / 4};
  for (int step = 0; step <= 6; ++step) EXPECT_EQ(want[step], SGP_FrameInterval(5, step)) << step;
  // A step outside 0 to 6 leaves the base interval unscaled.
  EXPECT_EQ(200, SGP_FrameInterval(5, 7));
  EXPECT_EQ(200, SGP_FrameInterval(5, -1));
}

// An interval of 0 would re-arm a timer that fires at once, for ever; a rate of 0 must not divide.
TEST(SGP_FrameInterval, NeverZeroAndNeverDividesByZero) {
  // 1000 / 1000 is 1, and a quarter of that truncates to 0, so the result is raised to 1. At rate
  // 2000 the base itself is already 0.
  EXPECT_EQ(1, SGP_FrameInterval(1000, 6));
  EXPECT_EQ(1, SGP_FrameInterval(2000, 3));
  EXPECT_EQ(1, SGP_FrameInterval(255, 6));
  EXPECT_EQ(1000, SGP_FrameInterval(0, 3));
  EXPECT_EQ(1000, SGP_FrameInterval(-5, 3));
  EXPECT_EQ(4000, SGP_FrameInterval(1, 0));
}

TEST(SGP_CommandAction, TableOverEveryState) {
  using A = SGP_Action;
  // Columns: stopped, playing, paused.
  const struct { int command; A stopped, playing, paused; } rows[] = {
      {SGP_CMD_PLAY, A::OpenAndPlay, A::Ignore, A::Ignore},
      {SGP_CMD_OPENPAUSED, A::OpenPaused, A::Ignore, A::Ignore},
      {SGP_CMD_STEPTO, A::OpenAndGoToFirst, A::Ignore, A::GoTo},
      {SGP_CMD_STEPBACKTO, A::OpenAndGoTo, A::Ignore, A::GoTo},
      {SGP_CMD_STOP, A::Stop, A::Stop, A::Stop},
      {SGP_CMD_PAUSE, A::Ignore, A::Pause, A::Ignore},
      {SGP_CMD_RESUME, A::Ignore, A::Ignore, A::Resume},
      {SGP_CMD_SEEK, A::Seek, A::Seek, A::Seek},
      {SGP_CMD_OPENUNLESSOPEN, A::OpenPausedUnlessOpen, A::OpenPausedUnlessOpen,
       A::OpenPausedUnlessOpen},
      {SGP_CMD_LOAD, A::Load, A::Load, A::Load},
      {10, A::Ignore, A::Ignore, A::Ignore},
      {-1, A::Ignore, A::Ignore, A::Ignore},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(r.stopped, SGP_CommandAction(r.command, SGP_STATE_STOPPED)) << r.command;
    EXPECT_EQ(r.playing, SGP_CommandAction(r.command, SGP_STATE_PLAYING)) << r.command;
    EXPECT_EQ(r.paused, SGP_CommandAction(r.command, SGP_STATE_PAUSED)) << r.command;
  }
}

TEST(SGP_PictureSizeValid, BoundsEachSide) {
  // Sides are right - left and bottom - top, each from 1 to 16384. The last row's width is
  // 4294967295, more than a 32-bit int holds.
  const struct { SGP_Rect r; bool ok; } cases[] = {
      {{0, 0, 1920, 1080}, true},      {{0, 0, 16384, 16384}, true},
      {{0, 0, 1, 1}, true},            {{10, 10, 20, 20}, true},
      {{0, 0, 16385, 10}, false},      {{0, 0, 10, 16385}, false},
      {{0, 0, 0, 10}, false},          {{0, 0, 10, 0}, false},
      {{5, 0, 4, 10}, false},          {{-2147483647 - 1, 0, 2147483647, 10}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.ok, SGP_PictureSizeValid(c.r)) << c.r.left << "," << c.r.top << "," << c.r.right
                                               << "," << c.r.bottom;
  }
}

TEST(SGP_RectangleDrawable, InsideThePictureWithAFullPayload) {
  const SGP_Rect picture = {0, 0, 100, 50};
  EXPECT_EQ(12, SGP_DibStride(3));  // 9 bytes padded to 12
  EXPECT_EQ(12, SGP_DibStride(4));
  EXPECT_EQ(300, SGP_DibStride(100));
  // Right and bottom are exclusive, and the payload must cover stride x height: 12 x 2 = 24 bytes
  // for 3 by 2 pixels. Rows with 1000 or 100000 bytes have more than enough, so only position or
  // shape can refuse them.
  const struct { SGP_Rect r; uint64_t payload; bool ok; } cases[] = {
      {{0, 0, 100, 50}, 300 * 50, true},
      {{0, 0, 100, 50}, 300 * 50 - 1, false},  // one byte short reads past the buffer
      {{10, 20, 13, 22}, 24, true},            // 3 pixels: rows padded to 12 bytes
      {{10, 20, 13, 22}, 18, false},           // unpadded rows are too short
      {{99, 49, 100, 50}, 4, true},
      {{-1, 0, 10, 10}, 1000, false},
      {{0, -1, 10, 10}, 1000, false},
      {{0, 0, 101, 10}, 100000, false},
      {{0, 0, 10, 51}, 100000, false},
      {{5, 5, 5, 10}, 1000, false},  // empty
      {{5, 5, 10, 4}, 1000, false},  // upside down
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.ok, SGP_RectangleDrawable(picture, c.r, c.payload))
        << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom << " " << c.payload;
  }
  // A picture that does not start at the origin.
  EXPECT_TRUE(SGP_RectangleDrawable({100, 100, 200, 200}, {150, 150, 151, 151}, 4));
  EXPECT_FALSE(SGP_RectangleDrawable({100, 100, 200, 200}, {0, 0, 1, 1}, 4));
}

}  // namespace
