/*
 * Compares pairs of pictures through DiffScreens and queues the resulting rectangles in
 * PendingChanges. The comparison tests start from two equal pictures, paint into the second and
 * examine the rectangles, which snap outwards to whole tiles and are clipped at the screen's edge.
 * The queue tests add frames and take records out oldest first, a frame's new-frame record ahead
 * of its rectangles.
 */
#include "screen_diff.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Members are initialised in the order they are declared, so b must stay after a, which it copies.
struct Screens {
  int w, h;
  std::vector<uint32_t> a, b;
  Screens(int width, int height) : w(width), h(height), a(width * height, 0x336699), b(a) {}
  void Paint(int l, int t, int r, int bottom, uint32_t colour = 0xFF0000) {
    for (int y = t; y < bottom; ++y)
      for (int x = l; x < r; ++x) b[y * w + x] = colour;
  }
  std::vector<ScreenRect> Diff(ScreenTiles tiles = ScreenTiles{32, 32}) {
    std::vector<ScreenRect> out;
    DiffScreens(a.data(), b.data(), w, h, w, &out, tiles);
    return out;
  }
};

// Asks for each pixel whether some rectangle holds it, so several rectangles may cover the area
// together.
bool Covers(const std::vector<ScreenRect>& rects, int l, int t, int r, int b) {
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) {
      bool in = false;
      for (const ScreenRect& c : rects) in = in || (x >= c.left && x < c.right && y >= c.top && y < c.bottom);
      if (!in) return false;
    }
  return true;
}

TEST(ScreenDiff, IdenticalScreensGiveNothing) {
  Screens s(100, 70);
  EXPECT_TRUE(s.Diff().empty());
}

TEST(ScreenDiff, OnePixelGivesItsTile) {
  Screens s(100, 70);
  // Pixel (40, 33) lies in tile column 40 / 32 = 1 and row 33 / 32 = 1, which spans 32 to 64 both
  // ways.
  s.Paint(40, 33, 41, 34);
  const std::vector<ScreenRect> r = s.Diff();
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ(32, r[0].left);
  EXPECT_EQ(32, r[0].top);
  EXPECT_EQ(64, r[0].right);
  EXPECT_EQ(64, r[0].bottom);
}

TEST(ScreenDiff, TilesMayDifferByAxis) {
  Screens s(100, 70);
  s.Paint(40, 33, 41, 34);
  for (ScreenTiles tiles : {ScreenTiles{16, 8}, ScreenTiles{8, 16}, kScreenDiffTiles}) {
    const std::vector<ScreenRect> r = s.Diff(tiles);
    ASSERT_EQ(1u, r.size());
    // With 16 by 8 tiles the result is 32 to 48 across and 32 to 40 down; with 8 by 16 it is 40 to
    // 48 and 32 to 48.
    EXPECT_EQ(40 / tiles.width * tiles.width, r[0].left);
    EXPECT_EQ(33 / tiles.height * tiles.height, r[0].top);
    EXPECT_EQ(r[0].left + tiles.width, r[0].right);
    EXPECT_EQ(r[0].top + tiles.height, r[0].bottom);
  }
}

TEST(ScreenDiff, AreaAcrossTilesMergesIntoOneClippedRect) {
  Screens s(100, 70);  // edge tiles are partial: 100 = 3 * 32 + 4, 70 = 2 * 32 + 6
  s.Paint(20, 20, 100, 70);
  const std::vector<ScreenRect> r = s.Diff();
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ(0, r[0].left);
  EXPECT_EQ(0, r[0].top);
  EXPECT_EQ(100, r[0].right);
  EXPECT_EQ(70, r[0].bottom);
}

TEST(ScreenDiff, SeparateAreasStaySeparate) {
  Screens s(256, 256);
  s.Paint(0, 0, 10, 10);
  s.Paint(200, 150, 230, 160);
  const std::vector<ScreenRect> r = s.Diff();
  EXPECT_EQ(2u, r.size());
  EXPECT_TRUE(Covers(r, 0, 0, 10, 10));
  EXPECT_TRUE(Covers(r, 200, 150, 230, 160));
}

TEST(ScreenDiff, ManyAreasFoldIntoBoundingBox) {
  Screens s(64 * 40, 64);
  // The pixels are 64 apart, so a clean tile separates each pair and no two can merge as
  // neighbours.
  for (int i = 0; i < 40; ++i) s.Paint(i * 64, 0, i * 64 + 1, 1);  // 40 separate tiles
  const std::vector<ScreenRect> r = s.Diff();
  ASSERT_EQ(1u, r.size());
  EXPECT_TRUE(Covers(r, 0, 0, 39 * 64 + 1, 1));
}

TEST(ScreenDiff, StrideWiderThanScreenIgnoresTheGap) {
  const int w = 40, h = 40, stride = 48;
  std::vector<uint32_t> a(stride * h, 1), b(a);
  // Column 45 falls in the gap between the width, 40, and the stride, 48.
  for (int y = 0; y < h; ++y) b[y * stride + 45] = 2;  // outside the screen
  std::vector<ScreenRect> out;
  DiffScreens(a.data(), b.data(), w, h, stride, &out);
  EXPECT_TRUE(out.empty());
}

TEST(PendingChanges, FrameRecordsAndTake) {
  PendingChanges p;
  p.AddFrame(1, {}, 640, 480);
  p.AddFrame(2, {ScreenRect{1, 2, 3, 4}}, 640, 480);
  ASSERT_EQ(3u, p.Count());
  MirrorChangeRecord out[4];
  ASSERT_EQ(2u, p.Take(2, out));
  EXPECT_EQ(MIRROR_OP_NEW_FRAME, out[0].operation);
  EXPECT_EQ(1u, out[0].frameNumber);
  EXPECT_EQ(MIRROR_OP_NEW_FRAME, out[1].operation);
  ASSERT_EQ(1u, p.Take(4, out));
  EXPECT_EQ(MIRROR_KIND_SCREEN, out[0].kind);
  EXPECT_EQ(2, out[0].operation);
  EXPECT_EQ(2u, out[0].frameNumber);
  EXPECT_EQ(3, out[0].right);
  EXPECT_EQ(0u, p.Count());
}

TEST(PendingChanges, BoundedByFoldingIntoWholeScreen) {
  PendingChanges p;
  std::vector<ScreenRect> rects(kScreenDiffMaxRects, ScreenRect{0, 0, 1, 1});
  uint32_t frame = 1;
  // Fills the queue until one more frame, a marker plus its rectangles, would exceed the limit.
  // The next call then replaces everything queued with two records: the newest frame's marker and
  // one whole-screen rectangle.
  for (; p.Count() + 1 + rects.size() <= kPendingChangeLimit; ++frame) p.AddFrame(frame, rects, 800, 600);
  p.AddFrame(frame, rects, 800, 600);  // would pass the bound
  ASSERT_EQ(2u, p.Count());
  MirrorChangeRecord out[2];
  p.Take(2, out);
  EXPECT_EQ(MIRROR_OP_NEW_FRAME, out[0].operation);
  EXPECT_EQ(frame, out[0].frameNumber);
  EXPECT_EQ(2, out[1].operation);
  EXPECT_EQ(frame, out[1].frameNumber);
  EXPECT_EQ(0, out[1].left);
  EXPECT_EQ(800, out[1].right);
  EXPECT_EQ(600, out[1].bottom);
}

}  // namespace
