// The software mirror's pictures: the desktop grabbed through GDI into a 32-bit DIB section that
// is kept between grabs.
#include <windows.h>

#include <cstring>
#include <new>

#include "mirror_select.h"
#include "win32_handles.h"

namespace {

// m_bits points into the memory of m_bitmap and is valid just as long as that bitmap lives;
// m_width and m_height are the size it was made with.
class DesktopScreenSource : public ScreenSource {
public:
  void Size(int* width, int* height) override {
    *width = GetSystemMetrics(SM_CXSCREEN);
    *height = GetSystemMetrics(SM_CYSCREEN);
  }

  bool Grab(std::vector<uint32_t>* pixels, int* width, int* height) override {
    int w = 0, h = 0;
    Size(&w, &h);
    if (w <= 0 || h <= 0) return false;
    brivo::ScopedGetDC screen(nullptr);
    if (!screen) return false;
    // A changed screen size or a missing bitmap makes a new section; otherwise the last one is
    // drawn over.
    if (w != m_width || h != m_height || !m_bitmap) {
      m_bitmap.Reset();
      m_bits = nullptr;
      BITMAPINFO bi;
      memset(&bi, 0, sizeof bi);
      bi.bmiHeader.biSize = sizeof bi.bmiHeader;
      bi.bmiHeader.biWidth = w;
      bi.bmiHeader.biHeight = -h;  // top row first
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = 32;
      bi.bmiHeader.biCompression = BI_RGB;
      void* bits = nullptr;
      m_bitmap.Reset(CreateDIBSection(screen.Get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
      if (!m_bitmap || !bits) return false;
      m_bits = static_cast<uint32_t*>(bits);
      m_width = w;
      m_height = h;
    }
    brivo::ScopedMemDC mem(screen.Get());
    if (!mem) return false;
    {
      brivo::ScopedSelect select(mem.Get(), m_bitmap.Get());
      if (!BitBlt(mem.Get(), 0, 0, w, h, screen.Get(), 0, 0, SRCCOPY)) return false;
    }
    // GDI may batch the blit, so without this flush the direct read through m_bits could see old
    // pixels.
    GdiFlush();
    // Rows of 32-bit pixels carry no padding, so the picture is one run: 1920 by 1080 gives
    // 2073600 pixels. The cast makes the product size_t rather than int.
    pixels->assign(m_bits, m_bits + static_cast<size_t>(w) * h);
    *width = w;
    *height = h;
    return true;
  }

private:
  brivo::ScopedBitmap m_bitmap;
  uint32_t* m_bits = nullptr;
  int m_width = 0, m_height = 0;
};

}  // namespace

ScreenSource* CreateDesktopScreenSource() { return new (std::nothrow) DesktopScreenSource; }
