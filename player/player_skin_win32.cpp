/*
 * Owns the skin table and the about box description, both function statics, so the pointers handed
 * out stay valid between calls. The about look points into the table, whose slots are filled by
 * LoadPlayerSkinImages.
 */
#include "player_skin.h"

#include "about_box.h"
#include "player_app.h"
#include "player_pictures.h"

YSkinBitmapC* PlayerSkinImages() {
  static YSkinBitmapC table[kPlayerSkinSlots];
  return table;
}

bool LoadPlayerSkinImages() {
  bool all = true;
  for (int i = 0; i < kPlayerPictureCount; ++i) {
    const SkinPicture& p = kPlayerPictures[i];
    if (p.slot < 0 || p.slot >= kPlayerSkinSlots ||
        !PlayerSkinImages()[p.slot].Create(p.width, p.height, p.pixels, p.byteCount, 0))
      all = false;
  }
  return all;
}

const AboutBoxLook* PlayerAboutLook() {
  static AboutBoxLook look;
  look.product = "Brivola Player";
  look.version = "1.2";
  look.maker = "Brivola";
  look.thirdLine = "";
  look.closeId = 40003;
  look.lineIds[0] = 1038;
  look.lineIds[1] = 1039;
  look.lineIds[2] = 1040;
  look.panel = RECT{kPlayerAboutPanel[0], kPlayerAboutPanel[1], kPlayerAboutPanel[2],
                    kPlayerAboutPanel[3]};
  // Read again on each call, so the look carries the font current at that time.
  look.font = g_dialogFont;
  look.splash = &PlayerSkinImages()[0];
  look.about = &PlayerSkinImages()[1];
  look.close = &PlayerSkinImages()[3];
  look.closePressed = &PlayerSkinImages()[2];
  return &look;
}
