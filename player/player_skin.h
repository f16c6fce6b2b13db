// The player's skin image table: 51 pictures that the main dialog's controls draw from, made at
// start-up and kept for the whole process. Win32 only.
#pragma once

#include "skin_bitmap.h"

struct AboutBoxLook;

constexpr int kPlayerSkinSlots = 51;

// The table, built empty on first use.
YSkinBitmapC* PlayerSkinImages();

// Fills every slot that has a picture; true when all of them were made. A picture that cannot be
// made leaves its slot empty.
bool LoadPlayerSkinImages();

// The player's about box and splash: dialog 147 with the player's texts and pictures.
constexpr int kPlayerAboutDialogId = 147;
const AboutBoxLook* PlayerAboutLook();
