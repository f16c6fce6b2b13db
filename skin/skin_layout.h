// The platform-free arithmetic of the skinned controls: which picture a state shows, where the
// tabs and the slider's pieces go, where a static's text sits. The window code calls these, and
// the native build tests them without a display.
#pragma once

#include <cstdint>

struct SkinRect {
  int left, top, right, bottom;
};

// A raw skin picture is rows of width x 3 bytes (blue, green, red), top row first. The platform
// reads 24-bit DIB rows padded to 32 bits, so a width that is not a multiple of 4 would make it
// read beyond the array: such pictures, sizes of 0 or less and arrays shorter than
// height x stride are refused. On success *stride is the row length in bytes.
bool SkinPixelsFit(int width, int height, uint64_t byteCount, int* stride);

// Tab row of the property sheet. textWidths[i] < 0 marks an index without page or tab: it gets
// width 0 and no place. Fills tabWidths and tabX for count indices; answers the total width.
int SkinLayoutTabs(const int* textWidths, int count, int clientWidth, unsigned style,
                   int* tabWidths, int* tabX);

// Where the slider's channel pieces are drawn on a trackbar of height trackHeight. The middle
// piece is one column of slot 3 repeated for x in [middleFrom, middleTo).
struct SkinChannelPieces {
  int middleFrom, middleTo, middleY;
  int leftX, leftY;
  int rightX, rightY;
};
SkinChannelPieces SkinSliderChannel(int channelLeft, int channelRight, int trackHeight,
                                    int leftEndHeight, int middleHeight, int rightEndWidth);

// The thumb piece: copied from (srcX, 0) of the thumb picture, width x height, to (x, y).
struct SkinThumbPiece {
  int x, y, srcX, width, height;
};
SkinThumbPiece SkinSliderThumb(int thumbLeft, int trackHeight, int middleHeight, int thumbRight,
                               int thumbBottom);

// Status lamp: the slot that a state shows (-1: none, the display keeps its picture).
int SkinLampPicture(unsigned state);
// One blink step: the slot to show (-1: none) and the next phase.
int SkinLampBlink(unsigned state, int* phase);

// Image button in image mode: slot 2 pressed, else 0 disabled, else 1.
int SkinButtonSlot(bool pressed, bool disabled);

// Image radio button: the picture slot (-1 when the style draws none), whether the text takes
// the bright colour, and the text rectangle within the item rectangle.
int SkinRadioSlot(unsigned style, bool checked, bool enabled);
bool SkinRadioBrightText(bool checked, bool enabled);
SkinRect SkinRadioTextRect(SkinRect item, unsigned style, int pictureWidth);

// Static: where the text is drawn, and which pixels a background colour fills.
SkinRect SkinStaticTextRect(SkinRect client, unsigned style);
SkinRect SkinStaticFillArea(int width, int height, unsigned style);
