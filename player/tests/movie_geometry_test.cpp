#include "movie_geometry.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(MovieLayout, CentresWhatFitsAndScrollsWhatDoesNot) {
  const struct {
    int cw, ch, fw, fh, hpos, vpos;
    MovieLayout want;
  } cases[] = {
      // 1024 x 768 film, 800 x 600 client: both bars, page 800 x 1000 / 1024 and 600 x 1000 / 768.
      {800, 600, 1024, 768, 0, 0, {0, 0, true, true, 781, 781}},
      {800, 600, 1024, 768, 10, 0, {-10, 0, true, true, 781, 781}},
      {800, 600, 1024, 768, 219, 1000, {-224, -768, true, true, 781, 781}},
      // The same film in 1280 x 1024: no bars, centred.
      {1280, 1024, 1024, 768, 0, 0, {128, 128, false, false, 0, 0}},
      // One axis fits: centred on it, scrolled on the other; odd gaps round toward zero.
      {1025, 500, 1024, 768, 0, 40, {0, -30, false, true, 0, 651}},
      {801, 600, 800, 600, 0, 0, {0, 0, false, false, 0, 0}},
      // Exactly as large: no bar.
      {800, 600, 800, 600, 500, 500, {0, 0, false, false, 0, 0}},
      // A client area of nothing (minimised) and a picture of one pixel.
      {0, 0, 640, 480, 0, 0, {0, 0, true, true, 0, 0}},
      {100, 80, 1, 1, 0, 0, {49, 39, false, false, 0, 0}},
  };
  for (const auto& c : cases) {
    const MovieLayout l = ComputeMovieLayout(c.cw, c.ch, c.fw, c.fh, c.hpos, c.vpos);
    SCOPED_TRACE(testing::Message() << c.cw << "x" << c.ch << " film " << c.fw << "x" << c.fh);
    EXPECT_EQ(c.want.x, l.x);
    EXPECT_EQ(c.want.y, l.y);
    EXPECT_EQ(c.want.hbar, l.hbar);
    EXPECT_EQ(c.want.vbar, l.vbar);
    EXPECT_EQ(c.want.hpage, l.hpage);
    EXPECT_EQ(c.want.vpage, l.vpage);
  }
}

TEST(MovieScroll, LinesMoveByTwoWithinTheRangeAndOnlyAReleasedThumbJumps) {
  int position = 0;
  for (int i = 0; i < 5; ++i) position = ScrollPositionAfter(kScrollLineForward, position, 0);
  EXPECT_EQ(10, position);
  EXPECT_EQ(-10, ScrollOffset(1024, position));
  EXPECT_EQ(0, ScrollPositionAfter(kScrollLineBack, 1, 0));
  EXPECT_EQ(1000, ScrollPositionAfter(kScrollLineForward, 999, 0));
  EXPECT_EQ(637, ScrollPositionAfter(kScrollThumbPosition, 20, 637));
  EXPECT_EQ(1000, ScrollPositionAfter(kScrollThumbPosition, 20, 65535));
  for (int ignored : {2, 3, 5, 6, 7, 8})  // pages, thumb tracking, top, bottom, end
    EXPECT_EQ(-1, ScrollPositionAfter(ignored, 20, 637)) << ignored;
  // Large pictures do not overflow the offset.
  EXPECT_EQ(-16384, ScrollOffset(16384, 1000));
  EXPECT_EQ(-2147483, ScrollOffset(INT_MAX, 1));
}

TEST(CursorWindowOrigin, HotSpotLandsOnThePositionAndFilmValuesStayInRange) {
  CursorOrigin o = CursorWindowOrigin(30, 20, 12, 8);
  EXPECT_EQ(18, o.x);
  EXPECT_EQ(12, o.y);
  o = CursorWindowOrigin(INT_MIN, INT_MAX, 16, 16);
  EXPECT_EQ(-32767, o.x);
  EXPECT_EQ(32767, o.y);
}

TEST(CursorPictures, ShapesWithoutPicturesAndOutOfRangeIdsHaveNone) {
  const CursorPictureIds* arrow = CursorPicturesOf(0);
  ASSERT_NE(nullptr, arrow);
  EXPECT_EQ(117, arrow->colourId);
  EXPECT_EQ(115, arrow->maskId);
  EXPECT_EQ(12, arrow->hotX);
  EXPECT_EQ(8, arrow->hotY);
  ASSERT_NE(nullptr, CursorPicturesOf(9));
  EXPECT_EQ(119, CursorPicturesOf(9)->colourId);  // size-all shares the size pictures
  for (int none : {2, 4, 6, 7, 14, -1, 16}) EXPECT_EQ(nullptr, CursorPicturesOf(none)) << none;
  for (int shape : kCursorLoadOrder) EXPECT_NE(nullptr, CursorPicturesOf(shape)) << shape;
}

}  // namespace
