// The picture a film shows, for the capture and engine tests: key frames and changed rectangles
// drawn in order, as a player draws them, and compared pixel for pixel with a whole-screen
// picture (a key frame of the same film, or a grab made by the test).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "capture_math.h"

namespace picturetest {

class FilmPicture {
public:
  FilmPicture(int width, int height) : m_width(width), m_height(height), m_bgr(size_t(width) * height, 0) {}

  // A bottom-up 24-bit picture of the rectangle (left, top, right, bottom), as films hold them;
  // parts outside the picture are left out.
  void Draw(int left, int top, int right, int bottom, const uint8_t* bits, size_t length) {
    const int w = right - left, h = bottom - top;
    const uint32_t stride = DibStride(w);
    if (w <= 0 || h <= 0 || length < size_t(stride) * h) return;
    for (int row = 0; row < h; ++row) {
      const uint8_t* p = bits + size_t(row) * stride;  // bottom row first
      const int y = bottom - 1 - row;
      for (int x = 0; x < w; ++x, p += 3) {
        const int px = left + x;
        if (px < 0 || px >= m_width || y < 0 || y >= m_height) continue;
        m_bgr[size_t(y) * m_width + px] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
      }
    }
  }

  // Pixels that differ from a whole picture in the films' layout; the first one in *x, *y.
  size_t Differences(const uint8_t* bits, size_t length, int* x = nullptr, int* y = nullptr) const {
    FilmPicture whole(m_width, m_height);
    whole.Draw(0, 0, m_width, m_height, bits, length);
    size_t n = 0;
    for (size_t i = 0; i < m_bgr.size(); ++i) {
      if (m_bgr[i] == whole.m_bgr[i]) continue;
      if (n++ == 0 && x && y) {
        *x = int(i % m_width);
        *y = int(i / m_width);
      }
    }
    return n;
  }

  int Width() const { return m_width; }
  int Height() const { return m_height; }

private:
  int m_width, m_height;
  std::vector<uint32_t> m_bgr;
};

}  // namespace picturetest
