// The skin pictures of both programs, generated at build time (gen_pictures.py) into the build
// tree and built into the libraries recorder_pictures and player_pictures.
//
// Each program's table lists one entry per used slot of its skin table, in slot order; a
// program fills its YSkinBitmapC table with
//   bitmaps[p.slot].Create(p.width, p.height, p.pixels, p.byteCount, 0)
// for every entry p. The generated headers recorder_pictures.h and player_pictures.h also name
// each array (kRecorderPixels_<name>, kPlayerPixels_<name>).
//
// Resources (the OBJECT libraries recorder_resources and player_resources, linked into the
// program): the recorder's icon is ICON 108, the player's ICON 146 (their images are RT_ICON
// 1080, 1081 and 1460, 1461, so both sets link into one program); the player's cursor pictures
// are BITMAP resources 115 to 145, 32 x 32, each shape a colour image on black and an AND mask on
// white, with the ids and hot spots of the movie window's cursor table.
#pragma once

struct SkinPicture {
  int slot;                     // index in the program's skin table
  int width;                    // pixels, a multiple of 4
  int height;                   // pixels
  const unsigned char* pixels;  // height rows of width x 3 bytes: blue, green, red; top row first
  unsigned byteCount;           // width x height x 3
  const char* name;
};

extern const SkinPicture kRecorderPictures[];
extern const int kRecorderPictureCount;
extern const SkinPicture kPlayerPictures[];
extern const int kPlayerPictureCount;

enum : int {
  kRecorderIconId = 108,
  kPlayerIconId = 146,
};

// The entry of a slot, or null when the table has none.
inline const SkinPicture* FindSkinPicture(const SkinPicture* table, int count, int slot) {
  for (int i = 0; i < count; ++i)
    if (table[i].slot == slot) return &table[i];
  return nullptr;
}
