// The platform-free arithmetic of screen capture: the key-frame schedule, scaling, the grab
// geometry, the 24-bit picture layout, grey conversion and the cursor-shape lookup.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture_scale.h"

// Counts frame markers between key frames: the first marker after construction brings one, then
// every (interval + 1)-th.
class KeyFrameCounter {
public:
  // True when this marker brings a key frame.
  bool OnFrameMarker(int interval);

private:
  int m_counter = 0;
};

// v × percent / 100 as the capture does it (v × percent × 10 / 1000, toward zero), in 64 bits.
int64_t ScaleByPercent(int64_t v, int percent);

// A cursor coordinate v on an axis of extent target pixels, in the scaled picture: v × percent /
// 100, but never past the last picture pixel that shows target pixel v. The picture's size is
// rounded down, so on extents that do not scale evenly the plain product drifts right of the
// point and ends past the picture's edge. A point outside the target keeps the plain product.
int32_t ScaleCursorCoordinate(int32_t v, int32_t extent, int percent);

// What to grab for one change rectangle and what to store afterwards. Unscaled, the source
// rectangle is the picture. Scaled, the source rectangle holds the target pixels that the
// picture averages (ScalePart with the mapping of the whole target onto the whole picture), so
// that every picture pixel gets the value a key frame of the same screen shows there.
struct GrabPlan {
  bool ok;
  bool outside;  // not ok: the rectangle lies wholly outside the target, so there is nothing to draw
  bool scaled;
  int32_t srcLeft, srcTop;    // source rectangle on the target
  int32_t srcWidth, srcHeight;
  ScaleMapping mapping;       // scaled: the whole target onto the whole picture
  int32_t width, height;      // the picture (after scaling)
  int32_t left, top, right, bottom;  // the rectangle stored in the message
};

// Width 0 grabs the whole target (left and top 0). Every rectangle is clipped to the target: a
// driver reports changes on other displays and beyond the screen's edge too, and the film's
// picture holds only the target. One that clips to nothing is an outside plan. A height of 0 or
// less, a negative width, a size past what a picture can hold, a target without pixels or
// (scaled) one that scales to nothing is a failed plan. Scaled, the stored rectangle holds every
// picture pixel whose share of the target overlaps the change, so changes that touch on the
// screen give rectangles that touch in the film.
GrabPlan PlanGrab(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t targetWidth,
                  int32_t targetHeight, bool scaling, int percent);

// Bytes of one row of a 24-bit picture, padded to a multiple of 4; 0 for a width of 0 or less.
uint32_t DibStride(int32_t width);

// Bytes of a bottom-up 24-bit picture of width × height; 0 when it cannot be represented.
uint32_t DibImageSize(int32_t width, int32_t height);

// Every pixel (not the row padding) becomes m, m, m with m = (blue + green + red) / 3.
void GreyPicture(unsigned char* bits, int32_t width, int32_t height);

const int kCursorShapeCount = 16;
// The system cursor numbers of the CursorShape ids 0..15.
extern const uint16_t kCursorShapeResource[kCursorShapeCount];

// The first id whose handle equals cursor, else 0. Empty (0) table entries match nothing.
int CursorShapeFor(const uintptr_t table[kCursorShapeCount], uintptr_t cursor);
