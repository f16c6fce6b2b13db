// The benchmarks' stand-in for the player's drawing: a frame record's rectangle checked against
// the picture and its bottom-up 24-bit rows converted into a 32-bit frame buffer, the work the
// engine's frame bitmap does natively.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

#include "film_records.h"
#include "player_logic.h"

namespace framepaint {

inline void ConvertRowPortable(const uint8_t* src, uint32_t* dst, int w) {
  // Four bytes at a time, the fourth masked off; the last pixel alone, since its fourth byte may
  // lie past the payload.
  for (int x = 0; x + 1 < w; ++x) {
    uint32_t v;
    memcpy(&v, src + 3 * x, 4);
    dst[x] = v & 0xFFFFFF;
  }
  const uint8_t* p = src + 3 * (w - 1);
  dst[w - 1] = p[0] | p[1] << 8 | p[2] << 16;
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Four pixels a step through a byte shuffle, as a display driver would; the last two pixels
// alone, since the step reads 16 bytes.
__attribute__((target("ssse3"))) inline void ConvertRowShuffled(const uint8_t* src, uint32_t* dst,
                                                                 int w) {
  const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  int x = 0;
  for (; x + 6 <= w; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_shuffle_epi8(v, order));
  }
  for (; x < w; ++x) dst[x] = src[3 * x] | src[3 * x + 1] << 8 | src[3 * x + 2] << 16;
}

inline bool HasShuffle() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

inline void ConvertRow(const uint8_t* src, uint32_t* dst, int w) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  if (HasShuffle()) {
    ConvertRowShuffled(src, dst, w);
    return;
  }
#endif
  ConvertRowPortable(src, dst, w);
}

}  // namespace framepaint

// False when the rectangle does not fit the picture or its payload.
inline bool PaintFrameRecord(const FilmFrameRecord& r, const SGP_Rect& picture, int pictureWidth,
                             std::vector<uint32_t>* pixels) {
  const SGP_Rect rect = {r.left, r.top, r.right, r.bottom};
  if (!SGP_RectangleDrawable(picture, rect, r.data ? r.length : 0)) return false;
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  const int64_t stride = SGP_DibStride(w);
  for (int y = 0; y < h; ++y) {
    framepaint::ConvertRow(r.data + (h - 1 - y) * stride,
                           &(*pixels)[size_t(rect.top - picture.top + y) * size_t(pictureWidth) +
                                      size_t(rect.left - picture.left)],
                           w);
  }
  return true;
}
