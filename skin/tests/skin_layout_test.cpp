// The platform-free arithmetic of the skinned controls.
#include "skin_layout.h"
#include "skin_messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A row takes three bytes a pixel with no padding, so 4 x 4 needs 48 and a longer array also
// passes. In the last case four rows of 0xC0000000 bytes make 0x300000000, whose low 32 bits are
// 0: a product cut to 32 bits would fit any array.
TEST(SkinPixels, ByteCountMustCoverEveryRow) {
  struct Case {
    int width, height;
    uint64_t bytes;
    bool fits;
  } cases[] = {
      {4, 4, 48, true},   {4, 4, 47, false},  {4, 4, 60, true},  {8, 2, 48, true},
      {5, 4, 60, false},  // rows would need padding the array does not have
      {0, 4, 0, false},   {4, 0, 0, false},   {-4, 4, 48, false},
      {0x40000000, 4, 0xFFFFFFFFull, false},  // height x stride overflows 32 bits
  };
  for (const Case& c : cases) {
    // The -1 shows up a call that answers true without setting the stride; after a refusal the
    // stride is not checked.
    int stride = -1;
    EXPECT_EQ(c.fits, SkinPixelsFit(c.width, c.height, c.bytes, &stride))
        << c.width << "x" << c.height << " " << c.bytes;
    if (c.fits) {
      EXPECT_EQ(c.width * 3, stride);
    }
  }
}

TEST(SkinTabs, CentredRightAndLeftRows) {
  // Each tab is its text plus 16, so the row is 56 + 36 + 86 + 96 = 274 wide and centred in 400 it
  // starts at (400 - 274) / 2 = 63.
  const int text[4] = {40, 20, 70, 80};
  int widths[4], x[4];
  EXPECT_EQ(274, SkinLayoutTabs(text, 4, 400, SKPS_CENTERTABS, widths, x));
  EXPECT_EQ((std::vector<int>{56, 36, 86, 96}), std::vector<int>(widths, widths + 4));
  EXPECT_EQ((std::vector<int>{63, 119, 155, 241}), std::vector<int>(x, x + 4));

  // With both flags given the right-hand one wins: 400 - 274 = 126.
  SkinLayoutTabs(text, 4, 400, SKPS_CENTERTABS | SKPS_RIGHTTABS, widths, x);
  EXPECT_EQ(126, x[0]);
  SkinLayoutTabs(text, 4, 400, 0, widths, x);
  EXPECT_EQ(0, x[0]);
  // A row wider than the sheet starts left of it: the division goes toward zero.
  const int wide[1] = {415};
  // 415 + 16 = 431, and (400 - 431) / 2 is -15; a right shift would give -16.
  SkinLayoutTabs(wide, 1, 400, SKPS_CENTERTABS, widths, x);
  EXPECT_EQ(-15, x[0]);
}

// A text width of -1 gets no 16 added: its tab is 0 wide, the next starts at 56 and the row is 56
// + 36 = 92.
TEST(SkinTabs, IndexWithoutPageTakesNoRoom) {
  const int text[3] = {40, -1, 20};
  int widths[3], x[3];
  EXPECT_EQ(92, SkinLayoutTabs(text, 3, 100, 0, widths, x));
  EXPECT_EQ(0, widths[1]);
  EXPECT_EQ(56, x[2]);
}

TEST(SkinSlider, ChannelPiecesAndThumb) {
  // Trackbar 30 high; pieces 12 high, right end 8 wide.
  const SkinChannelPieces c = SkinSliderChannel(10, 100, 30, 12, 12, 8);
  EXPECT_EQ(11, c.middleFrom);
  // The end is exclusive. The right end covers x 93 to 100, so it overlaps the last middle copies.
  EXPECT_EQ(97, c.middleTo);  // the last middle copy is at x = 96
  EXPECT_EQ(12, c.middleY);
  EXPECT_EQ(10, c.leftX);
  EXPECT_EQ(12, c.leftY);
  EXPECT_EQ(93, c.rightX);
  EXPECT_EQ(12, c.rightY);

  const SkinThumbPiece t = SkinSliderThumb(40, 30, 12, 24, 28);
  EXPECT_EQ(43, t.x);
  EXPECT_EQ(5, t.y);
  EXPECT_EQ(2, t.srcX);
  EXPECT_EQ(20, t.width);
  EXPECT_EQ(28, t.height);
}

// Where several state bits are set, 8 wins over 2 (10 gives slot 4) and 2 wins over 4 (6 gives
// slot 1), so the order is not that of the bit values. Bit 0x80 alone has no picture.
TEST(SkinLamp, PictureOfEachState) {
  struct Case {
    unsigned state;
    int slot;
  } cases[] = {{1, 0}, {129, 0}, {2, 1}, {130, 1}, {4, 2}, {132, 2}, {8, 4}, {136, 4},
               {10, 4}, {6, 1}, {0, -1}, {0x80, -1}};
  for (const Case& c : cases) EXPECT_EQ(c.slot, SkinLampPicture(c.state)) << c.state;
}

TEST(SkinLamp, BlinkAlternatesAfterTheFirstSecond) {
  // After the style, phase 1: the state's picture stays for two ticks (1000 ms).
  int phase = 1;
  std::vector<int> shown;
  // The phase lives with the caller and must be kept from one tick to the next.
  for (int tick = 0; tick < 5; ++tick) shown.push_back(SkinLampBlink(130, &phase));
  EXPECT_EQ((std::vector<int>{1, 0, 1, 0, 1}), shown);

  phase = 1;
  EXPECT_EQ(4, SkinLampBlink(SKST_IMAGE4 | SKST_IMAGE1 | SKST_IMAGE2 | SKST_BLINK, &phase));

  // Image 0 alone is never found by the blink step: nothing changes.
  phase = 1;
  for (int tick = 0; tick < 3; ++tick) EXPECT_EQ(-1, SkinLampBlink(129, &phase));
  EXPECT_EQ(1, phase);
}

TEST(SkinButtons, PictureAndTextOfEachState) {
  EXPECT_EQ(2, SkinButtonSlot(true, true));
  EXPECT_EQ(0, SkinButtonSlot(false, true));
  EXPECT_EQ(1, SkinButtonSlot(false, false));

  struct Case {
    bool checked, enabled;
    int slot;
    bool bright;
  } cases[] = {{false, true, 0, false}, {true, true, 1, true}, {true, false, 2, false},
               {false, false, 3, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.slot, SkinRadioSlot(5, c.checked, c.enabled));
    EXPECT_EQ(c.bright, SkinRadioBrightText(c.checked, c.enabled));
  }
  EXPECT_EQ(-1, SkinRadioSlot(SKRS_VCENTER | SKRS_CENTER, true, true));

  // The picture's 28 pixels come off the left, or with SKRS_RIGHT off the right (100 - 28 = 72);
  // style 1 takes none.
  const SkinRect item = {0, 0, 100, 28};
  EXPECT_EQ(28, SkinRadioTextRect(item, 5, 28).left);
  EXPECT_EQ(72, SkinRadioTextRect(item, SKRS_RIGHT, 28).right);
  EXPECT_EQ(0, SkinRadioTextRect(item, SKRS_RIGHT, 28).left);
  EXPECT_EQ(0, SkinRadioTextRect(item, 1, 28).left);
}

TEST(SkinStatic, TextRectAndFillArea) {
  const SkinRect client = {0, 0, 80, 20};
  // The indent moves the left edge by 2 and the frame by 2 more, hence 4.
  const SkinRect framed = SkinStaticTextRect(client, SKSS_FRAME | SKSS_INDENT);
  EXPECT_EQ(4, framed.left);
  EXPECT_EQ(1, framed.top);
  EXPECT_EQ(78, framed.right);
  EXPECT_EQ(17, framed.bottom);
  EXPECT_EQ(2, SkinStaticTextRect(client, SKSS_INDENT).left);
  EXPECT_EQ(0, SkinStaticTextRect(client, 0).left);

  const SkinRect fill = SkinStaticFillArea(80, 20, SKSS_FRAME);
  EXPECT_EQ(2, fill.left);
  EXPECT_EQ(78, fill.right);  // x up to width - 3 inclusive
  EXPECT_EQ(18, fill.bottom);
  EXPECT_EQ(80, SkinStaticFillArea(80, 20, 19).right);
}

}  // namespace
