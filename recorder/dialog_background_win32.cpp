/*
 * Draws a dialog's background once into a bitmap held by a memory DC, tiled or in one colour, and
 * then serves paints by copying from it. MakeBlank prepares the DC and the bitmap for both makers
 * at the client size of that moment, so a later resize is not followed. The struct holds the GDI
 * objects until FreeBackground releases them and empties it.
 */
#include "dialog_background.h"

#include "skin_bitmap.h"
#include "win32_handles.h"

namespace {

bool MakeBlank(HWND hwnd, DialogBackground* b, int* width, int* height) {
  RECT c = {};
  GetClientRect(hwnd, &c);
  *width = c.right;
  *height = c.bottom;
  brivo::ScopedGetDC window(hwnd);
  if (!window) return false;
  b->dc = CreateCompatibleDC(window.Get());
  b->bitmap = CreateCompatibleBitmap(window.Get(), *width > 0 ? *width : 1,
                                     *height > 0 ? *height : 1);
  if (!b->dc || !b->bitmap) {
    FreeBackground(b);
    return false;
  }
  b->previous = SelectObject(b->dc, b->bitmap);
  return true;
}

}  // namespace

bool MakeTiledBackground(HWND hwnd, const YSkinBitmapC& tile, DialogBackground* b) {
  int w = 0, h = 0;
  if (!MakeBlank(hwnd, b, &w, &h)) return false;
  const int tw = tile.GetWidth(), th = tile.GetHeight();
  // A missing or empty tile leaves the bitmap undrawn but still answers true; the test also guards
  // the divisions below.
  if (!tile.GetMemDC() || tw <= 0 || th <= 0) return true;
  for (int y = 0; y < h / th + 1; ++y) {
    // With w = 100 and tw = 40 this draws 100 / 40 + 1 = 3 tiles; the bitmap clips the last.
    for (int x = 0; x < w / tw + 1; ++x) {
      BitBlt(b->dc, x * tw, y * th, tw, th, tile.GetMemDC(), 0, 0, SRCCOPY);
    }
  }
  return true;
}

bool MakeSolidBackground(HWND hwnd, COLORREF colour, DialogBackground* b) {
  int w = 0, h = 0;
  if (!MakeBlank(hwnd, b, &w, &h)) return false;
  brivo::ScopedBrush brush(CreateSolidBrush(colour));
  RECT r = {0, 0, w, h};
  if (brush) FillRect(b->dc, &r, brush.Get());
  return true;
}

void FreeBackground(DialogBackground* b) {
  // GDI does not delete a bitmap that is still selected into a DC.
  if (b->dc && b->previous) SelectObject(b->dc, b->previous);
  if (b->dc) DeleteDC(b->dc);
  if (b->bitmap) DeleteObject(b->bitmap);
  *b = DialogBackground();
}

void PaintFromBackground(HWND hwnd, const DialogBackground& b) {
  RECT update;
  if (!GetUpdateRect(hwnd, &update, FALSE)) return;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (b.dc) {
    BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
           ps.rcPaint.bottom - ps.rcPaint.top, b.dc, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
  }
  EndPaint(hwnd, &ps);
}
