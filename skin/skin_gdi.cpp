/*
 * Does the GDI work that the skinned window procedures share. A control draws its background into
 * a memory DC that holds a bitmap of its client size, and a paint then only copies the update
 * rectangle from there, so a new background means redrawing the canvas and invalidating the
 * window. MakeCanvas hands both handles to the caller, who gives them back with FreeCanvas. The
 * fill, tile and frame helpers do nothing when the target DC is null, so a control whose canvas
 * could not be made keeps running.
 */
#include "skin_gdi.h"

#include "win32_handles.h"

namespace skin {

void StoreParams(HWND hwnd, void* params) {
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(params));
}

bool MakeCanvas(HWND hwnd, int width, int height, HDC* dc, HBITMAP* bitmap) {
  *dc = nullptr;
  *bitmap = nullptr;
  brivo::ScopedGetDC windowDC(hwnd);
  if (!windowDC) return false;
  // A zero-sized window still gets a canvas, so that later copies have a valid source.
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  HDC mem = CreateCompatibleDC(windowDC.Get());
  // Made from the window DC, not from mem: a new memory DC holds a monochrome bitmap, and one
  // compatible with it would have no colours.
  HBITMAP bmp = CreateCompatibleBitmap(windowDC.Get(), width, height);
  if (!mem || !bmp) {
    if (mem) DeleteDC(mem);
    if (bmp) DeleteObject(bmp);
    return false;
  }
  SelectObject(mem, bmp);
  *dc = mem;
  *bitmap = bmp;
  return true;
}

SIZE ClientSize(HWND hwnd) {
  RECT rc = {};
  GetClientRect(hwnd, &rc);
  SIZE size = {rc.right - rc.left, rc.bottom - rc.top};
  return size;
}

bool MakeClientCanvas(HWND hwnd, HDC* dc, HBITMAP* bitmap) {
  const SIZE size = ClientSize(hwnd);
  return MakeCanvas(hwnd, size.cx, size.cy, dc, bitmap);
}

// Nulling both handles lets it run again, or on a canvas that was never made.
void FreeCanvas(HDC* dc, HBITMAP* bitmap) {
  // The DC first: a selected bitmap cannot be deleted.
  if (*dc) DeleteDC(*dc);
  if (*bitmap) DeleteObject(*bitmap);
  *dc = nullptr;
  *bitmap = nullptr;
}

void FillArea(HDC dc, const RECT& area, COLORREF colour) {
  if (!dc) return;
  brivo::ScopedBrush brush(CreateSolidBrush(colour));
  if (brush) FillRect(dc, &area, brush.Get());
}

void PaintFromCanvas(HWND hwnd, HDC canvas) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc && canvas) {
    const RECT& r = ps.rcPaint;
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, canvas, r.left, r.top, SRCCOPY);
  }
  // Runs without a canvas too: the BeginPaint/EndPaint pair validates the window, and without it
  // WM_PAINT would keep coming.
  EndPaint(hwnd, &ps);
}

void TileArea(HDC target, const RECT& area, HDC image, const RECT& source) {
  const int w = source.right - source.left;
  const int h = source.bottom - source.top;
  // An empty source must stop here, because a step of 0 would never end the loops. Only whole
  // tiles are copied: a 30-pixel tile over a width of 100 lands at 0, 30, 60 and 90, and the last
  // copy reaches 120.
  if (!target || !image || w <= 0 || h <= 0) return;
  for (int x = area.left; x < area.right; x += w)
    for (int y = area.top; y < area.bottom; y += h)
      BitBlt(target, x, y, w, h, image, source.left, source.top, SRCCOPY);
}

namespace {

// Draws from the first point to, but not including, the last, as LineTo does.
void Polyline3(HDC dc, COLORREF colour, POINT a, POINT b, POINT c) {
  brivo::ScopedPen pen(CreatePen(PS_SOLID, 1, colour));
  brivo::ScopedSelect select(dc, pen.Get());
  MoveToEx(dc, a.x, a.y, nullptr);
  LineTo(dc, b.x, b.y);
  LineTo(dc, c.x, c.y);
}

}  // namespace

// Touches only the outer two pixels on each side, so it goes over a finished background. The
// corners come last, because the strokes pass through them.
void DrawSunkenFrame(HDC dc, int W, int H, bool disabledEdit) {
  if (!dc) return;
  Polyline3(dc, disabledEdit ? 0xE9D1AD : 0xC09B64, {0, H - 1}, {0, 0}, {W, 0});
  Polyline3(dc, 0xFFFFFF, {1, H - 1}, {W - 1, H - 1}, {W - 1, 0});
  Polyline3(dc, 0xF9E5C6, {1, H - 2}, {W - 2, H - 2}, {W - 2, 0});
  Polyline3(dc, disabledEdit ? 0xD29F51 : 0x70675A, {W - 3, 1}, {1, 1}, {1, H - 2});
  SetPixel(dc, 0, 0, 0xEEB867);
  SetPixel(dc, W - 1, 0, 0xF0BC6C);
  SetPixel(dc, 0, H - 1, 0xF0BC6C);
  SetPixel(dc, W - 1, H - 1, 0xF0BC6C);
}

int RegisterSkinClass(HINSTANCE instance, const char* name, WNDPROC proc) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = name;
  return RegisterClassExA(&wc) != 0 ? 1 : 0;
}

}  // namespace skin
