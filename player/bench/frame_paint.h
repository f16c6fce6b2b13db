// The benchmarks' stand-in for the player's drawing: a frame record's rectangle checked against
// the picture and its bottom-up 24-bit rows converted into a 32-bit frame buffer, the work the
// engine's frame bitmap does natively.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "film_records.h"
#include "player_logic.h"

// False when the rectangle does not fit the picture or its payload.
inline bool PaintFrameRecord(const FilmFrameRecord& r, const SGP_Rect& picture, int pictureWidth,
                             std::vector<uint32_t>* pixels) {
  const SGP_Rect rect = {r.left, r.top, r.right, r.bottom};
  if (!SGP_RectangleDrawable(picture, rect, r.data ? r.length : 0)) return false;
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  const int64_t stride = SGP_DibStride(w);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = r.data + (h - 1 - y) * stride;
    uint32_t* dst = &(*pixels)[size_t(rect.top - picture.top + y) * size_t(pictureWidth) +
                               size_t(rect.left - picture.left)];
    // Four bytes at a time, the fourth masked off; the last pixel alone, since its fourth byte
    // may lie past the payload.
    for (int x = 0; x + 1 < w; ++x) {
      uint32_t v;
      memcpy(&v, src + 3 * x, 4);
      dst[x] = v & 0xFFFFFF;
    }
    const uint8_t* p = src + 3 * (w - 1);
    dst[w - 1] = p[0] | p[1] << 8 | p[2] << 16;
  }
  return true;
}
