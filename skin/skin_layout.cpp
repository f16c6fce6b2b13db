/*
 * Turns sizes, style bits and states into the positions and picture slots that the window code
 * draws with. The functions keep nothing between calls; even the lamp's blink phase belongs to the
 * caller. The window code measures first, calls in here, and then copies pictures or draws text at
 * the answers, so a changed offset moves what is on screen without any change in the drawing code.
 */
#include "skin_layout.h"

#include "skin_messages.h"

bool SkinPixelsFit(int width, int height, uint64_t byteCount, int* stride) {
  if (width <= 0 || height <= 0 || width % 4 != 0) return false;
  // Counted in 64 bits, since a large width times height would wrap in 32 bits and pass the size
  // test. A picture of 8 x 10 has rows of 24 bytes and needs 240.
  const uint64_t rowBytes = static_cast<uint64_t>(width) * 3;
  if (rowBytes * static_cast<uint64_t>(height) > byteCount) return false;
  if (rowBytes * static_cast<uint64_t>(height) > 0x7FFFFFFF) return false;
  *stride = static_cast<int>(rowBytes);
  return true;
}

// Each tab gets 16 pixels beyond its text. Widths {40, -1, 24} become {56, 0, 40}, total 96; in a
// client width of 200 the row starts at 52 when centred and at 104 when right-aligned. The skipped
// index gets the x of the tab after it.
int SkinLayoutTabs(const int* textWidths, int count, int clientWidth, unsigned style,
                   int* tabWidths, int* tabX) {
  int total = 0;
  for (int i = 0; i < count; ++i) {
    tabWidths[i] = textWidths[i] < 0 ? 0 : textWidths[i] + 16;
    total += tabWidths[i];
  }
  int x = 0;
  if (style & SKPS_CENTERTABS) x = (clientWidth - total) / 2;
  if (style & SKPS_RIGHTTABS) x = clientWidth - total;
  for (int i = 0; i < count; ++i) {
    tabX[i] = x;
    x += tabWidths[i];
  }
  return total;
}

// For a channel from 10 to 110 and a right end 5 wide, the middle fills 11 to 106 and the right
// end 106 to 110, so the ends must be drawn after the middle.
SkinChannelPieces SkinSliderChannel(int channelLeft, int channelRight, int trackHeight,
                                    int leftEndHeight, int middleHeight, int rightEndWidth) {
  SkinChannelPieces p;
  p.middleY = (trackHeight - middleHeight) / 2 + 3;
  p.middleFrom = channelLeft + 1;
  p.middleTo = channelRight - 3;
  p.leftX = channelLeft;
  p.leftY = (trackHeight - leftEndHeight) / 2 + 3;
  p.rightX = channelRight - rightEndWidth + 1;
  p.rightY = p.middleY;
  return p;
}

// Leaves out two columns on each side of the picture: with thumbRight 20, columns 2 to 17 are
// copied.
SkinThumbPiece SkinSliderThumb(int thumbLeft, int trackHeight, int middleHeight, int thumbRight,
                               int thumbBottom) {
  SkinThumbPiece t;
  t.x = thumbLeft + 3;
  t.y = (trackHeight - middleHeight) / 2 - 4;
  t.srcX = 2;
  t.width = thumbRight - 4;
  t.height = thumbBottom;
  return t;
}

int SkinLampPicture(unsigned state) {
  if (state & SKST_IMAGE4) return 4;
  if (state & SKST_IMAGE1) return 1;
  if (state & SKST_IMAGE2) return 2;
  if (state & SKST_IMAGE0) return 0;
  return -1;
}

// Alternates between slot 0 and the lit picture: for SKST_IMAGE2 at phase 1 the answers run 2, 0,
// 2, 0. Later tests overwrite earlier ones, which gives the same precedence as SkinLampPicture: 4,
// then 1, then 2.
int SkinLampBlink(unsigned state, int* phase) {
  if (*phase == 0) {
    *phase = 1;
    return 0;
  }
  // Image 0 is not tested here: a state showing only image 0 finds nothing and keeps phase 1.
  int slot = -1;
  if (state & SKST_IMAGE2) slot = 2;
  if (state & SKST_IMAGE1) slot = 1;
  if (state & SKST_IMAGE4) slot = 4;
  if (slot >= 0) *phase = 0;
  return slot;
}

int SkinButtonSlot(bool pressed, bool disabled) {
  if (pressed) return 2;
  return disabled ? 0 : 1;
}

int SkinRadioSlot(unsigned style, bool checked, bool enabled) {
  if (!(style & (SKRS_IMAGELEFT | SKRS_RIGHT))) return -1;
  if (checked) return enabled ? 1 : 2;
  return enabled ? 0 : 3;
}

bool SkinRadioBrightText(bool checked, bool enabled) { return checked && enabled; }

SkinRect SkinRadioTextRect(SkinRect item, unsigned style, int pictureWidth) {
  if (!(style & (SKRS_IMAGELEFT | SKRS_RIGHT))) return item;
  if (style & SKRS_IMAGELEFT) item.left += pictureWidth;
  if (style & SKRS_RIGHT) item.right -= pictureWidth;
  return item;
}

// The framed rectangle loses 1 pixel above and 3 below, so centred text sits one pixel higher: a
// height of 20 gives 1 to 17, with its middle at 9.
SkinRect SkinStaticTextRect(SkinRect client, unsigned style) {
  if (style & SKSS_FRAME) {
    client.left += 2;
    client.top += 1;
    client.right -= 2;
    client.bottom -= 3;
  }
  if (style & SKSS_INDENT) client.left += 2;
  return client;
}

SkinRect SkinStaticFillArea(int width, int height, unsigned style) {
  // The frame occupies two pixels on every side and stays when the colour changes.
  if (style & SKSS_FRAME) return SkinRect{2, 2, width - 2, height - 2};
  return SkinRect{0, 0, width, height};
}
