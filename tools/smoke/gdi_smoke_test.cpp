// A window painted one colour must come back in a grab of the desktop: the screen-capture code
// depends on exactly that under Xvfb.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

const COLORREF kPaint = RGB(0x12, 0xC4, 0x7E);

LRESULT CALLBACK PaintProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH brush = CreateSolidBrush(kPaint);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void PumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(10);
  }
}

// The pixel at (x, y) of the desktop, read through a memory bitmap and GetDIBits.
COLORREF GrabDesktopPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 1, 1);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, 1, 1, screen, x, y, SRCCOPY);
  SelectObject(mem, old);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = 1;
  bi.bmiHeader.biHeight = 1;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  DWORD pixel = 0;
  GetDIBits(mem, bmp, 0, 1, &pixel, &bi, DIB_RGB_COLORS);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  // DIB bytes are blue, green, red.
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

TEST(GdiSmoke, PaintedWindowShowsInDesktopGrab) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PaintProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "BrivoSmokePaint";
  ASSERT_NE(0, RegisterClassA(&wc));
  HWND hwnd = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "smoke", WS_POPUP | WS_VISIBLE, 100,
                              120, 200, 150, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(nullptr, hwnd);
  UpdateWindow(hwnd);

  // The X server draws asynchronously: poll with a generous bound.
  COLORREF seen = 0;
  for (int i = 0; i < 100 && seen != kPaint; ++i) {
    PumpFor(50);
    seen = GrabDesktopPixel(200, 195);
  }
  EXPECT_EQ(kPaint, seen);
  DestroyWindow(hwnd);
  UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

}  // namespace
