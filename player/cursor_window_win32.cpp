// The cursor window: a 32 x 32 child of the frame-buffer window that shows the recorded mouse
// cursor. It composes its picture from the frame under it and the shape's mask and colour
// image, so a moving cursor repaints 32 x 32 pixels and never the frame.
#include "cursor_images.h"
#include "player_messages.h"
#include "player_windows.h"

#include <memory>
#include <new>

namespace {

struct CursorState {
  int x = 0;
  int y = 0;
  int shape = 0;
  int visible = 0;
  int hiddenForSeek = 0;
  brivo::ScopedBitmap bitmap;  // outlives the DC it is selected into
  std::unique_ptr<brivo::ScopedMemDC> memDC;
  HDC frameDC = nullptr;  // the frame-buffer window's shown buffer, not owned
};

CursorState* StateOf(HWND hwnd) {
  return reinterpret_cast<CursorState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

void ShowOrHide(HWND hwnd, const CursorState& s) {
  ShowWindow(hwnd, s.visible && !s.hiddenForSeek ? SW_SHOWNA : SW_HIDE);
}

LRESULT OnCreate(HWND hwnd) {
  LoadCursorImages(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE)));
  CursorState* s = new (std::nothrow) CursorState;
  if (!s) return 0;
  brivo::ScopedGetDC dc(hwnd);
  if (dc) {
    s->memDC.reset(new (std::nothrow) brivo::ScopedMemDC(dc.Get()));
    s->bitmap.Reset(CreateCompatibleBitmap(dc.Get(), kCursorSize, kCursorSize));
    if (s->memDC && *s->memDC && s->bitmap) {
      SelectObject(s->memDC->Get(), s->bitmap.Get());
    } else {
      s->memDC.reset();
    }
  }
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
  return 0;
}

LRESULT OnDestroy(HWND hwnd) {
  delete StateOf(hwnd);
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  return 0;
}

// Where the window sits in its parent, which is also where it sits on the frame.
POINT FramePosition(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  POINT p = {r.left, r.top};
  ScreenToClient(GetParent(hwnd), &p);
  return p;
}

// The frame under the window, ANDed with the mask and ORed with the colour image.
void Compose(HWND hwnd, const CursorState& s, HDC target) {
  HDC mem = s.memDC->Get();
  if (s.frameDC) {
    const POINT at = FramePosition(hwnd);
    BitBlt(mem, 0, 0, kCursorSize, kCursorSize, s.frameDC, at.x, at.y, SRCCOPY);
  } else {
    PatBlt(mem, 0, 0, kCursorSize, kCursorSize, BLACKNESS);
  }
  if (const CursorImage* image = CursorImageFor(s.shape)) {
    BitBlt(mem, 0, 0, kCursorSize, kCursorSize, image->maskDC->Get(), 0, 0, SRCAND);
    BitBlt(mem, 0, 0, kCursorSize, kCursorSize, image->colourDC->Get(), 0, 0, SRCPAINT);
  }
  BitBlt(target, 0, 0, kCursorSize, kCursorSize, mem, 0, 0, SRCCOPY);
}

LRESULT OnPaint(HWND hwnd) {
  if (!GetUpdateRect(hwnd, nullptr, FALSE)) return 0;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  CursorState* s = StateOf(hwnd);
  if (dc && s && s->memDC) Compose(hwnd, *s, dc);
  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT OnCursorPos(HWND hwnd, LPARAM lParam) {
  CursorState* s = StateOf(hwnd);
  const POINT* p = reinterpret_cast<const POINT*>(lParam);
  if (!s || !p) return 0;
  const CursorImage* image = CursorImageFor(s->shape);
  const CursorOrigin o =
      CursorWindowOrigin(p->x, p->y, image ? image->hotX : 0, image ? image->hotY : 0);
  MoveWindow(hwnd, o.x, o.y, kCursorSize, kCursorSize, TRUE);
  if (p->x != s->x || p->y != s->y) {
    s->x = p->x;
    s->y = p->y;
    InvalidateRect(hwnd, nullptr, FALSE);
  }
  return 0;
}

LRESULT OnCursorShow(HWND hwnd, LPARAM lParam) {
  CursorState* s = StateOf(hwnd);
  if (!s) return 0;
  const int visible = lParam ? 1 : 0;
  if (visible == s->visible) return 0;
  s->visible = visible;
  ShowOrHide(hwnd, *s);
  return 0;
}

LRESULT OnCursorShape(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  CursorState* s = StateOf(hwnd);
  if (!s || wParam != 4 || !lParam) return 0;
  const int32_t shape = *reinterpret_cast<const int32_t*>(lParam);
  if (shape < 0 || shape >= kCursorShapeCount || shape == s->shape) return 0;
  s->shape = shape;
  InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

LRESULT OnCursorHide(HWND hwnd, LPARAM lParam) {
  CursorState* s = StateOf(hwnd);
  if (!s) return 0;
  s->hiddenForSeek = lParam == 1 ? 1 : 0;
  ShowOrHide(hwnd, *s);
  return 0;
}

LRESULT OnCursorDC(HWND hwnd, LPARAM lParam) {
  if (CursorState* s = StateOf(hwnd)) s->frameDC = reinterpret_cast<HDC>(lParam);
  return 0;
}

}  // namespace

LRESULT CALLBACK CURSOR_WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_PAINT: return OnPaint(hwnd);
    case SGPM_CURSORPOS: return OnCursorPos(hwnd, lParam);
    case SGPM_CURSORSHOW: return OnCursorShow(hwnd, lParam);
    case SGPM_CURSORSHAPE: return OnCursorShape(hwnd, wParam, lParam);
    case SGPM_CURSORHIDE: return OnCursorHide(hwnd, lParam);
    case SGPM_CURSORDC: return OnCursorDC(hwnd, lParam);
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}
