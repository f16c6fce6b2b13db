#include "skin_bitmap.h"

#include "skin_layout.h"
#include "win32_handles.h"

#include <cstdlib>
#include <cstring>

YSkinBitmapC::~YSkinBitmapC() { Clear(); }

void YSkinBitmapC::Clear() {
  // The DC goes first: a bitmap that is still selected cannot be deleted.
  if (m_memDC) DeleteDC(m_memDC);
  if (m_bitmap) DeleteObject(m_bitmap);
  if (m_brush) DeleteObject(m_brush);
  m_memDC = nullptr;
  m_bitmap = nullptr;
  m_brush = nullptr;
}

int YSkinBitmapC::Create(int width, int height, const void* pixels, unsigned byteCount,
                         int makeBrush) {
  Clear();
  m_width = width;
  m_height = height;
  int stride = 0;
  if (!pixels || !SkinPixelsFit(width, height, byteCount, &stride)) return 0;

  brivo::ScopedGetDC desktop(GetDesktopWindow());
  if (!desktop) return 0;
  m_memDC = CreateCompatibleDC(desktop.Get());
  m_bitmap = CreateCompatibleBitmap(desktop.Get(), width, height);
  if (!m_memDC || !m_bitmap) return 0;
  SelectObject(m_memDC, m_bitmap);

  BITMAPINFOHEADER header = {};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = -height;  // rows top-down
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  const int rows = SetDIBits(desktop.Get(), m_bitmap, 0, height, pixels,
                             reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);

  if (makeBrush == 1) {
    // A packed DIB: the header, then the pixels. A 24-bit DIB has no colour table, so nothing
    // may stand between the two.
    const size_t pixelBytes = static_cast<size_t>(stride) * height;
    unsigned char* packed = static_cast<unsigned char*>(std::malloc(sizeof header + pixelBytes));
    if (packed) {
      std::memcpy(packed, &header, sizeof header);
      std::memcpy(packed + sizeof header, pixels, pixelBytes);
      m_brush = CreateDIBPatternBrushPt(packed, DIB_RGB_COLORS);
      std::free(packed);
    }
  }
  return rows == height ? 1 : 0;
}
