#include "capture_math.h"

#include <gtest/gtest.h>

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

struct PlanCase {
  const char* what;
  int32_t l, t, r, b;
  bool scaling;
  int percent;
  bool ok;
  int32_t srcL, srcT, srcW, srcH, w, h, outL, outT, outR, outB;
};

TEST(PlanGrab, Cases) {
  const int32_t tw = 640, th = 480;
  const PlanCase cases[] = {
      {"plain", 10, 20, 110, 70, false, 0, true, 10, 20, 100, 50, 100, 50, 10, 20, 110, 70},
      {"scaled 50%", 101, 51, 301, 151, true, 50, true, 101, 51, 200, 100, 100, 50, 50, 25, 150, 75},
      {"width 0 takes the target", 5, 6, 5, 99, false, 0, true, 0, 0, 640, 480, 640, 480, 0, 0, 640, 480},
      {"width 0 scaled", 5, 6, 5, 99, true, 50, true, 0, 0, 640, 480, 320, 240, 0, 0, 320, 240},
      {"one pixel wide", 3, 4, 4, 6, false, 0, true, 3, 4, 1, 2, 1, 2, 3, 4, 4, 6},
      {"height 0", 0, 10, 50, 10, false, 0, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"negative height", 0, 10, 50, 5, false, 0, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"negative width", 50, 0, 10, 20, false, 0, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"scale rounds to 0", 0, 0, 3, 3, true, 25, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"scale percent 0", 0, 0, 100, 100, true, 0, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"overflowing width", INT32_MIN, 0, INT32_MAX, 10, false, 0, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"picture too large", 0, 0, 60000, 60000, false, 0, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const PlanCase& c : cases) {
    const GrabPlan p = PlanGrab(c.l, c.t, c.r, c.b, tw, th, c.scaling, c.percent);
    ASSERT_EQ(c.ok, p.ok) << c.what;
    if (!c.ok) continue;
    EXPECT_EQ((std::vector<int32_t>{c.srcL, c.srcT, c.srcW, c.srcH, c.w, c.h, c.outL, c.outT, c.outR, c.outB}),
              (std::vector<int32_t>{p.srcLeft, p.srcTop, p.srcWidth, p.srcHeight, p.width, p.height,
                                    p.left, p.top, p.right, p.bottom}))
        << c.what;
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
