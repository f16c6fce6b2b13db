#include "shown_picture.h"

#include "win32_handles.h"

#include <algorithm>

int PictureMismatches(HWND window, const SkinPicture& picture, int step) {
  brivo::ScopedGetDC screen(nullptr);
  if (!screen || step < 1) return -1;
  RECT client;
  GetClientRect(window, &client);
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  const int width = std::min<int>(client.right, picture.width);
  const int height = std::min<int>(client.bottom, picture.height);
  int mismatches = 0;
  for (int y = 0; y < height; y += step) {
    for (int x = 0; x < width; x += step) {
      const unsigned char* bgr = picture.pixels + (static_cast<size_t>(y) * picture.width + x) * 3;
      const COLORREF want = RGB(bgr[2], bgr[1], bgr[0]);
      if (GetPixel(screen.Get(), origin.x + x, origin.y + y) != want) ++mismatches;
    }
  }
  return mismatches;
}
