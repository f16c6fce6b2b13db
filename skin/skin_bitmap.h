// YSkinBitmapC: one skin picture held in a memory DC, made from a raw 24-bit pixel array at
// start-up. Controls receive the memory DC and draw from it for their whole life, so a holder
// lives until the program ends.
#pragma once

#ifdef _WIN32
#include <windows.h>

class YSkinBitmapC {
public:
  YSkinBitmapC() = default;
  ~YSkinBitmapC();
  YSkinBitmapC(const YSkinBitmapC&) = delete;
  YSkinBitmapC& operator=(const YSkinBitmapC&) = delete;

  // pixels: height rows of width x 3 bytes (blue, green, red), top row first, no padding; width a
  // multiple of 4. Answers 1 when the pixels were set, 0 otherwise (also when byteCount is short).
  int Create(int width, int height, const void* pixels, unsigned byteCount, int makeBrush);

  HDC GetMemDC() const { return m_memDC; }
  HBITMAP GetBitmap() const { return m_bitmap; }
  HBRUSH GetBrush() const { return m_brush; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }

private:
  void Clear();

  HDC m_memDC = nullptr;
  HBITMAP m_bitmap = nullptr;
  HBRUSH m_brush = nullptr;
  int m_width = 0;
  int m_height = 0;
};

#endif  // _WIN32
