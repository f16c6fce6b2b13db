/*
 * Puts up one popup window that skinned controls are created on, and turns what they do into
 * values a test can compare. The constructor prepares the window classes, then stores its own
 * address in the window so that Proc can file WM_COMMAND and WM_HSCROLL into m_messages. Reading
 * pixels and taking messages both run Pump first, so the results reflect work already queued or
 * invalidated. SolidPicture stands apart and builds test pictures from raw bytes.
 */
#include "skin_fixture.h"

#include "system_library.h"
#include "win32_handles.h"

#include <commctrl.h>

namespace {
const char* const kHostClass = "SkinTestHost";
}

void PrepareSkinControls() {
  static bool done = false;
  if (done) return;
  done = true;
  INITCOMMONCONTROLSEX icc = {};
  icc.dwSize = sizeof icc;
  icc.dwICC = 0xFF;
  InitCommonControlsEx(&icc);
  LoadSystemLibrary("Riched20.dll");
  RegisterSkinControls(GetModuleHandleA(nullptr));
  WNDCLASSA wc = {};
  wc.lpfnWndProc = SkinHost::Proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kHostClass;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClassA(&wc);
}

SkinHost::SkinHost(int width, int height, COLORREF background) {
  PrepareSkinControls();
  m_hwnd = CreateWindowExA(0, kHostClass, "skin", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                           nullptr, nullptr, GetModuleHandleA(nullptr), this);
  // Proc finds a null pointer until this line has run, so messages sent during CreateWindowExA go
  // to DefWindowProcA unrecorded.
  SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // The brush belongs to the window class, so it also applies to another open host the next time
  // that one is erased.
  SetClassLongPtrA(m_hwnd, GCLP_HBRBACKGROUND,
                   reinterpret_cast<LONG_PTR>(CreateSolidBrush(background)));
  InvalidateRect(m_hwnd, nullptr, TRUE);
  Pump();
}

SkinHost::~SkinHost() {
  // Proc may still append to m_messages while the window goes, which works because the members
  // outlive the destructor body.
  DestroyWindow(m_hwnd);
  Pump();
}

LRESULT CALLBACK SkinHost::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  SkinHost* host = reinterpret_cast<SkinHost*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (host && (msg == WM_COMMAND || msg == WM_HSCROLL)) {
    host->m_messages.push_back({msg, wParam, lParam});
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND SkinHost::Create(const char* cls, const char* text, int x, int y, int w, int h, int id,
                      DWORD style) {
  HWND hwnd = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, m_hwnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleA(nullptr), nullptr);
  Pump();
  return hwnd;
}

void SkinHost::DestroyChildren() {
  while (HWND child = GetWindow(m_hwnd, GW_CHILD)) DestroyWindow(child);
  m_messages.clear();
  InvalidateRect(m_hwnd, nullptr, TRUE);
  Pump();
}

void SkinHost::Pump() {
  // Dispatching and painting can queue further messages, so the drain and the repaint take turns
  // for a fixed number of rounds.
  for (int round = 0; round < 4; ++round) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    RedrawWindow(m_hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

COLORREF SkinHost::Pixel(HWND control, int x, int y) {
  Pump();
  brivo::ScopedGetDC dc(control);
  return GetPixel(dc.Get(), x, y);
}

POINT SkinHost::FirstOf(HWND control, RECT area, COLORREF colour) {
  Pump();
  POINT first = {-1, -1};
  brivo::ScopedGetDC dc(control);
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (GetPixel(dc.Get(), x, y) == colour) {
        // x and y are minimised separately: matches at (5, 2) and (3, 7) give (3, 2), a point that
        // need not have the colour itself.
        if (first.x < 0 || x < first.x) first.x = x;
        if (first.y < 0 || y < first.y) first.y = y;
      }
  return first;
}

bool SkinHost::AreaHas(HWND control, RECT area, COLORREF colour) {
  return FirstOf(control, area, colour).x >= 0;
}

std::vector<HostMessage> SkinHost::Take() {
  Pump();
  std::vector<HostMessage> out;
  out.swap(m_messages);
  return out;
}

std::unique_ptr<YSkinBitmapC> SolidPicture(int width, int height, COLORREF colour,
                                           COLORREF firstColumn) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const COLORREF c = (x == 0 && firstColumn != CLR_INVALID) ? firstColumn : colour;
      // Rows are packed without padding: at width 5 a row takes 15 bytes, and pixel (2, 1) starts
      // at byte (5 + 2) * 3 = 21.
      unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  auto picture = std::make_unique<YSkinBitmapC>();
  picture->Create(width, height, pixels.data(), static_cast<unsigned>(pixels.size()), 0);
  return picture;
}
