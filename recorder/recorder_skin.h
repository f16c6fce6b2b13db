// The recorder's skin pictures: a fixed table of holders, filled once at start-up before any
// window exists and kept to the end of the program. Win32 only.
#pragma once

#include "about_box.h"
#include "skin_bitmap.h"

enum : int { kRecorderSkinSlots = 49 };

extern YSkinBitmapC RecorderSkinImages[kRecorderSkinSlots];

// Answers 1 only when every picture was made; a picture that failed leaves its slot empty.
int LoadRecorderSkinImages();

// The memory DC of a slot (null when empty), the form the control messages take.
LPARAM SkinImage(int slot);

// The recorder's about box look (texts, pictures, the normal dialog font).
const AboutBoxLook* RecorderAboutLook();
