// The generated picture tables: every slot of both programs' skin tables is there with its
// size, and the pictures carry the dialog background where they meet the dialogs.
#include "player_pictures.h"
#include "recorder_pictures.h"
#include "skin_pictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

using Sizes = std::map<int, std::pair<int, int>>;

// Both ends are inclusive. A slot given twice keeps its last size and counts once, so overlapping
// ranges would lower the count the table is checked against.
void AddRange(Sizes& s, int first, int last, int w, int h) {
  for (int slot = first; slot <= last; ++slot) s[slot] = {w, h};
}

// A slot left out here, such as 2 or 20 to 22, must be absent from the table too, since the 36
// entries are compared by count as well as by slot.
Sizes RecorderSizes() {
  Sizes s;
  AddRange(s, 0, 1, 500, 400);
  AddRange(s, 3, 4, 24, 25);
  AddRange(s, 5, 7, 4, 4);
  s[8] = {4, 30};
  AddRange(s, 9, 14, 56, 56);
  AddRange(s, 15, 19, 28, 28);
  AddRange(s, 23, 28, 8, 19);
  AddRange(s, 29, 31, 36, 36);
  AddRange(s, 32, 33, 28, 28);
  s[36] = {28, 28};
  s[44] = {4, 12};
  AddRange(s, 45, 46, 8, 12);
  AddRange(s, 47, 48, 24, 28);
  return s;
}

// The two programs number their slots separately: slot 4 is 4 x 4 here but 24 x 25 in the
// recorder, so a slot means something only together with its table.
Sizes PlayerSizes() {
  Sizes s;
  AddRange(s, 0, 1, 500, 400);
  AddRange(s, 2, 3, 24, 25);
  s[4] = {4, 4};
  s[5] = {232, 216};
  AddRange(s, 6, 23, 56, 56);
  AddRange(s, 24, 29, 36, 36);
  AddRange(s, 32, 35, 36, 36);
  AddRange(s, 36, 37, 24, 28);
  s[38] = {4, 12};
  AddRange(s, 39, 40, 8, 12);
  AddRange(s, 41, 43, 4, 20);
  AddRange(s, 44, 46, 28, 28);
  AddRange(s, 47, 50, 24, 28);
  return s;
}

// Equal counts, strictly rising slots and a match for each slot together prove that the table
// holds exactly the expected slots, with none missing or doubled. A failed ASSERT leaves only this
// helper; the calling test goes on.
void ExpectTable(const SkinPicture* table, int count, const Sizes& sizes) {
  ASSERT_EQ(static_cast<int>(sizes.size()), count);
  int previous = -1;
  for (int i = 0; i < count; ++i) {
    const SkinPicture& p = table[i];
    SCOPED_TRACE(p.name);
    EXPECT_GT(p.slot, previous);
    previous = p.slot;
    auto it = sizes.find(p.slot);
    ASSERT_NE(sizes.end(), it);
    EXPECT_EQ(it->second.first, p.width);
    EXPECT_EQ(it->second.second, p.height);
    // A width divisible by 4 makes the three-byte rows end on a four-byte boundary, as Windows
    // bitmaps need, so no padding enters the byte count: 28 pixels are 84 bytes.
    EXPECT_EQ(0, p.width % 4);
    EXPECT_EQ(static_cast<unsigned>(p.width * p.height * 3), p.byteCount);
  }
}

// The top-left pixel in COLORREF form (bytes are blue, green, red).
unsigned TopLeft(const SkinPicture* p) {
  // COLORREF has red in its low byte, so 0xEAA438 stands for the bytes EA, A4, 38. The pointer is
  // read unchecked: list only slots the table has.
  return (p->pixels[0] << 16) | (p->pixels[1] << 8) | p->pixels[2];
}

TEST(SkinPictures, RecorderTableHasEverySlotAtItsSize) {
  ExpectTable(kRecorderPictures, kRecorderPictureCount, RecorderSizes());
}

TEST(SkinPictures, PlayerTableHasEverySlotAtItsSize) {
  ExpectTable(kPlayerPictures, kPlayerPictureCount, PlayerSizes());
  // 30 and 31 are the gap between 29 and 32; the lookup must answer null there, not a neighbouring
  // picture.
  EXPECT_EQ(nullptr, FindSkinPicture(kPlayerPictures, kPlayerPictureCount, 30));
  EXPECT_EQ(nullptr, FindSkinPicture(kPlayerPictures, kPlayerPictureCount, 31));
}

TEST(SkinPictures, BackgroundsAreTheDialogColour) {
  // Tiles fill dialogs and sliders; buttons sit on the dialogs.
  for (int slot : {5, 7, 10, 13, 16, 18, 30, 32, 44, 48})
    EXPECT_EQ(0xEAA438u, TopLeft(FindSkinPicture(kRecorderPictures, kRecorderPictureCount, slot)))
        << slot;
  for (int slot : {4, 6, 9, 21, 27, 36, 38, 44})
    EXPECT_EQ(0xEAA438u, TopLeft(FindSkinPicture(kPlayerPictures, kPlayerPictureCount, slot)))
        << slot;
}

// Each pair within a group is compared once. The pictures of a group must share one size, because
// the comparison reads the first one's byte count from both.
TEST(SkinPictures, EachStateLooksDifferent) {
  struct Group {
    const SkinPicture* table;
    int count;
    std::vector<int> slots;
  } groups[] = {
      {kRecorderPictures, kRecorderPictureCount, {9, 10, 11}},
      {kRecorderPictures, kRecorderPictureCount, {12, 13, 14}},
      {kRecorderPictures, kRecorderPictureCount, {15, 16, 17}},
      {kRecorderPictures, kRecorderPictureCount, {18, 19}},
      {kRecorderPictures, kRecorderPictureCount, {29, 30, 31}},
      {kRecorderPictures, kRecorderPictureCount, {32, 33, 36}},
      {kRecorderPictures, kRecorderPictureCount, {47, 48}},
      {kRecorderPictures, kRecorderPictureCount, {3, 4}},
      {kRecorderPictures, kRecorderPictureCount, {0, 1}},
      {kPlayerPictures, kPlayerPictureCount, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                              20, 21, 22, 23}},
      {kPlayerPictures, kPlayerPictureCount, {24, 25, 26, 27, 28, 29, 32, 33, 34, 35}},
      {kPlayerPictures, kPlayerPictureCount, {44, 45, 46}},
      {kPlayerPictures, kPlayerPictureCount, {36, 37, 47, 48, 49, 50}},
  };
  for (const Group& g : groups)
    for (size_t i = 0; i < g.slots.size(); ++i)
      for (size_t j = i + 1; j < g.slots.size(); ++j) {
        const SkinPicture* a = FindSkinPicture(g.table, g.count, g.slots[i]);
        const SkinPicture* b = FindSkinPicture(g.table, g.count, g.slots[j]);
        // Stops before a slot without a picture is read through a null pointer.
        ASSERT_TRUE(a && b);
        EXPECT_NE(0, std::memcmp(a->pixels, b->pixels, a->byteCount))
            << a->name << " and " << b->name;
      }
}

}  // namespace

// The about picture's text panel sits in the middle of the picture, clear of the bottom edge,
// and the picture has it where the programs lay their lines out.
TEST(SkinPictures, TheAboutPanelIsCentred) {
  const struct {
    const SkinPicture* about;
    const int* panel;
  } programs[] = {
      {FindSkinPicture(kRecorderPictures, kRecorderPictureCount, 1), kRecorderAboutPanel},
      {FindSkinPicture(kPlayerPictures, kPlayerPictureCount, 1), kPlayerAboutPanel},
  };
  for (const auto& p : programs) {
    ASSERT_NE(nullptr, p.about);
    SCOPED_TRACE(p.about->name);
    const int left = p.panel[0], top = p.panel[1], right = p.panel[2], bottom = p.panel[3];
    // The margins are equal when left is width - right, which is the same as left + right being
    // the width.
    EXPECT_EQ(p.about->width, left + right);
    EXPECT_GE(p.about->height - bottom, 10);
    // Along the panel's middle row: the panel's colour from edge to edge, and not beyond.
    const unsigned panelColour = 0xF5F5FF;
    auto at = [&](int x, int y) {
      // Rows follow each other without padding, so in a 500 wide picture pixel (1, 2) starts at
      // byte (2 * 500 + 1) * 3 = 3003.
      const unsigned char* bgr = p.about->pixels + (y * p.about->width + x) * 3;
      return static_cast<unsigned>(bgr[0] << 16 | bgr[1] << 8 | bgr[2]);
    };
    const int y = (top + bottom) / 2;
    // The samples keep a pixel or two away from the edges on both sides, so the exact edge column
    // is not tested.
    EXPECT_EQ(panelColour, at(left + 1, y));
    EXPECT_EQ(panelColour, at(right - 2, y));
    EXPECT_NE(panelColour, at(left - 2, y));
    EXPECT_NE(panelColour, at(right + 1, y));
  }
}
