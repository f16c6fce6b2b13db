/*
 * Copies the screen under a window's client area into a bitmap, reads that back as 32-bit rows and
 * counts the pixels whose blue, green or red differs from the picture's packed 24-bit ones. The
 * area compared is the smaller of client and picture in each direction.
 */
#include "shown_picture.h"

#include "win32_handles.h"

#include <algorithm>
#include <vector>

// One copy of the screen area, then the comparison in memory: reading pixel by pixel from the
// screen takes longer than a splash lives.
int PictureMismatches(HWND window, const SkinPicture& picture) {
  RECT client;
  GetClientRect(window, &client);
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  const int width = std::min<int>(client.right, picture.width);
  const int height = std::min<int>(client.bottom, picture.height);
  if (width <= 0 || height <= 0) return -1;

  brivo::ScopedGetDC screen(nullptr);
  if (!screen) return -1;
  brivo::ScopedMemDC copy(screen.Get());
  brivo::ScopedBitmap bitmap(CreateCompatibleBitmap(screen.Get(), width, height));
  if (!copy || !bitmap) return -1;
  {
    // The inner scope takes the bitmap out of the DC again, because GetDIBits requires a bitmap
    // that is not selected.
    brivo::ScopedSelect select(copy.Get(), bitmap.Get());
    BitBlt(copy.Get(), 0, 0, width, height, screen.Get(), origin.x, origin.y, SRCCOPY);
  }
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first, as the picture
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<unsigned char> shown(static_cast<size_t>(width) * height * 4);
  if (GetDIBits(copy.Get(), bitmap.Get(), 0, height, shown.data(), &info, DIB_RGB_COLORS) != height)
    return -1;
  int mismatches = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows step by the picture's full width even when the window shows less of it; the copy's
      // rows step by the clipped width.
      const unsigned char* want = picture.pixels + (static_cast<size_t>(y) * picture.width + x) * 3;
      const unsigned char* got = &shown[(static_cast<size_t>(y) * width + x) * 4];
      if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) ++mismatches;
    }
  }
  return mismatches;
}
