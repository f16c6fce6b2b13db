#include "capture_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(KeyFrameCounter, FirstMarkerThenEvery301st) {
  KeyFrameCounter counter;
  std::vector<int> keys;
  for (int marker = 1; marker <= 603; ++marker) {
    if (counter.OnFrameMarker(300)) keys.push_back(marker);
  }
  EXPECT_EQ((std::vector<int>{1, 302, 603}), keys);
}

TEST(KeyFrameCounter, IntervalZeroOrNegativeGivesKeyOnEveryMarker) {
  for (int interval : {0, -5}) {
    KeyFrameCounter counter;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(counter.OnFrameMarker(interval)) << interval;
  }
}

TEST(ScaleByPercent, RoundsTowardZero) {
  EXPECT_EQ(150, ScaleByPercent(301, 50));
  EXPECT_EQ(75, ScaleByPercent(151, 50));
  EXPECT_EQ(-50, ScaleByPercent(-101, 50));
  EXPECT_EQ(0, ScaleByPercent(3, 25));
  EXPECT_EQ(int64_t(INT32_MAX), ScaleByPercent(INT32_MAX, 100));
}

// The recorded cursor lies on a picture pixel that shows the cursor's target pixel under the
// mapping the pictures use (picture pixel d shows target [d n / m, (d + 1) n / m)), and it is the
// plain product wherever that one does.
TEST(ScaleCursorCoordinate, LandsOnAPicturePixelThatShowsThePoint) {
  for (int32_t n : {1280, 1024, 1366, 768, 1023, 1920, 1080}) {
    for (int percent : {1, 25, 33, 50, 78, 99, 100}) {
      const int64_t m = ScaleByPercent(n, percent);
      if (m <= 0) continue;
      int wrong = 0;
      for (int32_t v = 0; v < n; ++v) {
        const int64_t d = ScaleCursorCoordinate(v, n, percent);
        const int64_t plain = ScaleByPercent(v, percent);
        const bool shows = d * n < (v + 1) * m && (d + 1) * n > v * m;
        const bool plainShows = plain * n < (v + 1) * m && (plain + 1) * n > v * m;
        if (!shows || d < 0 || d >= m || (plainShows && d != plain)) ++wrong;
      }
      EXPECT_EQ(0, wrong) << n << " pixels at " << percent << " %";
    }
  }
  EXPECT_EQ(340, ScaleCursorCoordinate(1365, 1366, 25));  // the plain product, 341, is past the edge
  EXPECT_EQ(150, ScaleCursorCoordinate(301, 1280, 50));
  EXPECT_EQ(-50, ScaleCursorCoordinate(-101, 1280, 50));  // off the target: the plain product
  EXPECT_EQ(700, ScaleCursorCoordinate(1400, 1366, 50));
}

struct PlanCase {
  const char* what;
  int32_t l, t, r, b;
  bool scaling;
  int percent;
  int32_t srcL, srcT, srcW, srcH, w, h, outL, outT, outR, outB;
};

TEST(PlanGrab, Cases) {
  const int32_t tw = 640, th = 480;
  const PlanCase cases[] = {
      {"plain", 10, 20, 110, 70, false, 0, 10, 20, 100, 50, 100, 50, 10, 20, 110, 70},
      // Source column 300 lies in picture column 150, so the picture reaches column 150; the
      // source is what columns 50 to 150 average.
      {"scaled 50%", 101, 51, 301, 151, true, 50, 100, 50, 202, 102, 101, 51, 50, 25, 151, 76},
      {"tile at 78%", 16, 16, 32, 32, true, 78, 15, 15, 18, 18, 13, 13, 12, 12, 25, 25},
      {"width 0 takes the target", 5, 6, 5, 99, false, 0, 0, 0, 640, 480, 640, 480, 0, 0, 640, 480},
      {"width 0 scaled", 5, 6, 5, 99, true, 50, 0, 0, 640, 480, 320, 240, 0, 0, 320, 240},
      {"clipped to the target", -20, 470, 30, 500, true, 50, 0, 470, 30, 10, 15, 5, 0, 235, 15, 240},
      {"clipped to the target, unscaled", -20, 470, 30, 500, false, 0, 0, 470, 30, 10, 30, 10, 0, 470, 30, 480},
      {"clipped on the right, unscaled", 600, 10, 900, 20, false, 0, 600, 10, 40, 10, 40, 10, 600, 10, 640, 20},
      {"one pixel wide", 3, 4, 4, 6, false, 0, 3, 4, 1, 2, 1, 2, 3, 4, 4, 6},
      {"a small change at 25% keeps its pixel", 0, 0, 3, 3, true, 25, 0, 0, 4, 4, 1, 1, 0, 0, 1, 1},
  };
  for (const PlanCase& c : cases) {
    const GrabPlan p = PlanGrab(c.l, c.t, c.r, c.b, tw, th, c.scaling, c.percent);
    ASSERT_TRUE(p.ok) << c.what;
    EXPECT_FALSE(p.outside) << c.what;
    EXPECT_EQ(c.scaling, p.scaled) << c.what;
    EXPECT_EQ((std::vector<int32_t>{c.srcL, c.srcT, c.srcW, c.srcH, c.w, c.h, c.outL, c.outT, c.outR, c.outB}),
              (std::vector<int32_t>{p.srcLeft, p.srcTop, p.srcWidth, p.srcHeight, p.width, p.height,
                                    p.left, p.top, p.right, p.bottom}))
        << c.what;
    if (c.scaling) {
      EXPECT_EQ((std::vector<int32_t>{tw, th, int32_t(ScaleByPercent(tw, c.percent)),
                                      int32_t(ScaleByPercent(th, c.percent))}),
                (std::vector<int32_t>{p.mapping.targetWidth, p.mapping.targetHeight,
                                      p.mapping.scaledWidth, p.mapping.scaledHeight}))
          << c.what;
    }
  }
  const struct {
    const char* what;
    int32_t l, t, r, b;
    bool scaling;
    int percent;
  } failures[] = {
      {"height 0", 0, 10, 50, 10, false, 0},
      {"negative height", 0, 10, 50, 5, false, 0},
      {"negative width", 50, 0, 10, 20, false, 0},
      {"scale percent 0", 0, 0, 100, 100, true, 0},
      {"scale percent 0, outside", 700, 0, 720, 20, true, 0},
      {"overflowing width", INT32_MIN, 0, INT32_MAX, 10, false, 0},
  };
  for (const auto& c : failures) {
    const GrabPlan p = PlanGrab(c.l, c.t, c.r, c.b, tw, th, c.scaling, c.percent);
    EXPECT_FALSE(p.ok) << c.what;
    EXPECT_FALSE(p.outside) << c.what;
  }
  EXPECT_FALSE(PlanGrab(0, 0, 60000, 60000, 60000, 60000, false, 0).ok) << "picture too large";
  EXPECT_FALSE(PlanGrab(0, 0, 10, 10, 0, 0, false, 0).ok) << "a target without pixels";
}

// A change beyond the target (another display, a window drawn off the screen) is nothing to
// draw at any scale: an outside plan, not a failed one, so that it costs the film nothing.
TEST(PlanGrab, ARectangleWhollyOutsideTheTargetIsOutside) {
  const int32_t tw = 640, th = 480;
  const struct {
    const char* what;
    int32_t l, t, r, b;
  } rects[] = {
      {"right of the target", 700, 0, 720, 20},
      {"touching the right edge", 640, 10, 650, 20},
      {"below", 10, 480, 20, 500},
      {"above, touching the top", 0, -30, 50, 0},
      {"left, a display left of the first", -1280, 0, -1, 1024},
      {"beyond the corner", 641, 481, 700, 500},
  };
  for (const auto& c : rects) {
    for (int percent : {100, 78, 50}) {
      const bool scaling = percent != 100;
      const GrabPlan p = PlanGrab(c.l, c.t, c.r, c.b, tw, th, scaling, percent);
      EXPECT_FALSE(p.ok) << c.what << " at " << percent << "%";
      EXPECT_TRUE(p.outside) << c.what << " at " << percent << "%";
    }
  }
}

// The picture pixels that a change of target pixels [v0, v1) reaches when the whole target of
// size n is scaled to m: those whose share [d * n / m, (d + 1) * n / m) overlaps the change.
bool Reaches(int64_t d, int64_t v0, int64_t v1, int64_t n, int64_t m) {
  return d * n < v1 * m && (d + 1) * n > v0 * m;
}

// Tiles of every size the change finder might use, on screens whose sizes do not divide by the
// tile: each changed tile's picture holds every pixel the change reaches, and nothing outside
// the scaled screen. Neighbouring tiles therefore leave no row or column between them.
TEST(PlanGrab, ScaledTilesCoverEveryPixelTheirChangeReaches) {
  struct Screen {
    int32_t w, h;
  } screens[] = {{1920, 1080}, {1280, 1024}, {1023, 767}, {801, 601}, {333, 111}};
  struct Tile {
    int32_t w, h;
  } tiles[] = {{16, 16}, {32, 32}, {7, 13}, {1, 1}};
  for (const Screen& s : screens) {
    for (int percent : {25, 50, 78, 99, 100}) {
      const int64_t sw = ScaleByPercent(s.w, percent), sh = ScaleByPercent(s.h, percent);
      for (const Tile& tile : tiles) {
        if (tile.w == 1 && s.w > 400) continue;  // single pixels on the small screen only
        bool covered = true;
        for (int32_t y = 0; y < s.h && covered; y += tile.h) {
          for (int32_t x = 0; x < s.w && covered; x += tile.w) {
            const int32_t r = std::min(s.w, x + tile.w), b = std::min(s.h, y + tile.h);
            const GrabPlan p = PlanGrab(x, y, r, b, s.w, s.h, true, percent);
            ASSERT_TRUE(p.ok) << x << "," << y;
            ASSERT_TRUE(p.left >= 0 && p.top >= 0 && p.right <= sw && p.bottom <= sh);
            ASSERT_EQ(p.right - p.left, p.width);
            ASSERT_EQ(p.bottom - p.top, p.height);
            for (int64_t d = 0; d < sw && covered; ++d) {
              if (Reaches(d, x, r, s.w, sw)) covered = d >= p.left && d < p.right;
            }
            for (int64_t d = 0; d < sh && covered; ++d) {
              if (Reaches(d, y, b, s.h, sh)) covered = d >= p.top && d < p.bottom;
            }
            if (!covered) {
              ADD_FAILURE() << s.w << "x" << s.h << " at " << percent << "%, tile " << tile.w << "x"
                            << tile.h << " at " << x << "," << y << " gives " << p.left << ","
                            << p.top << "," << p.right << "," << p.bottom;
            }
          }
        }
      }
    }
  }
}

TEST(DibLayout, StrideAndSize) {
  EXPECT_EQ(4u, DibStride(1));  // 3 bytes of pixel, 1 of padding
  EXPECT_EQ(8u, DibStride(2));
  EXPECT_EQ(12u, DibStride(4));
  EXPECT_EQ(0u, DibStride(0));
  EXPECT_EQ(4u * 7, DibImageSize(1, 7));
  EXPECT_EQ(300u * 100, DibImageSize(100, 100));
  EXPECT_EQ(0u, DibImageSize(1, 0));
  EXPECT_EQ(0u, DibImageSize(50000, 50000));
}

TEST(GreyPicture, AveragesPixelsAndLeavesPadding) {
  // Two rows of one pixel each: 3 bytes of pixel and 1 of padding per row.
  unsigned char bits[8] = {10, 20, 31, 0xAB, 255, 255, 254, 0xCD};
  GreyPicture(bits, 1, 2);
  const unsigned char want[8] = {20, 20, 20, 0xAB, 254, 254, 254, 0xCD};
  EXPECT_EQ(0, memcmp(want, bits, 8));
}

TEST(CursorShape, LookupFallsBackToArrow) {
  uintptr_t table[kCursorShapeCount];
  for (int i = 0; i < kCursorShapeCount; ++i) table[i] = 0x1000 + i;
  EXPECT_EQ(5, CursorShapeFor(table, 0x1005));
  EXPECT_EQ(15, CursorShapeFor(table, 0x100F));
  EXPECT_EQ(0, CursorShapeFor(table, 0x9999));
  table[3] = 0;  // a cursor that did not load matches nothing, not even a null handle
  EXPECT_EQ(0, CursorShapeFor(table, 0));
  EXPECT_EQ(32512, kCursorShapeResource[0]);
  EXPECT_EQ(32514, kCursorShapeResource[15]);
}

}  // namespace
