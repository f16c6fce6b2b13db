/*
 * Turns the built-in picture table into skin bitmaps and hands them out by slot number, as memory
 * DCs or as the about box look. The load must run first, since both kinds of answer rest on the
 * slots it fills.
 */
#include "recorder_skin.h"

#include "recorder_app.h"
#include "recorder_ids.h"
#include "recorder_pictures.h"

YSkinBitmapC RecorderSkinImages[kRecorderSkinSlots];

int LoadRecorderSkinImages() {
  int all = 1;
  for (int i = 0; i < kRecorderPictureCount; ++i) {
    const SkinPicture& p = kRecorderPictures[i];
    // The range test comes first, so a slot of 49 never indexes the table. A failure only clears
    // the result, and the remaining pictures are still made.
    if (p.slot < 0 || p.slot >= kRecorderSkinSlots ||
        !RecorderSkinImages[p.slot].Create(p.width, p.height, p.pixels, p.byteCount, 0)) {
      all = 0;
    }
  }
  return all;
}

LPARAM SkinImage(int slot) {
  if (slot < 0 || slot >= kRecorderSkinSlots) return 0;
  return reinterpret_cast<LPARAM>(RecorderSkinImages[slot].GetMemDC());
}

const AboutBoxLook* RecorderAboutLook() {
  // One shared object, refilled on each call, so the font is whatever g_normalFont holds at that
  // moment.
  static AboutBoxLook look;
  look.product = "Brivola Recorder";
  look.version = "1.2";
  look.maker = "Brivola";
  look.thirdLine = "";
  look.closeId = IDC_ABOUT_CLOSE;
  look.lineIds[0] = IDC_ABOUT_LINE1;
  look.lineIds[1] = IDC_ABOUT_LINE2;
  look.lineIds[2] = IDC_ABOUT_LINE3;
  look.panel = RECT{kRecorderAboutPanel[0], kRecorderAboutPanel[1], kRecorderAboutPanel[2],
                    kRecorderAboutPanel[3]};
  look.font = g_normalFont;
  look.splash = &RecorderSkinImages[0];
  look.about = &RecorderSkinImages[1];
  look.close = &RecorderSkinImages[4];
  look.closePressed = &RecorderSkinImages[3];
  return &look;
}
