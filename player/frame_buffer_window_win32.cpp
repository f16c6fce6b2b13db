// The frame-buffer window: a child of the movie window exactly as large as the film's picture.
// It keeps the picture in two off-screen buffers: the shown one that it paints from, and a hidden
// one that a seek decodes into, so a seek shows its target frame only once it is complete.
#include "player_logic.h"
#include "player_messages.h"
#include "player_windows.h"
#include "win32_handles.h"

#include <memory>
#include <new>

namespace {

// One off-screen picture: the bitmap outlives the DC it is selected into.
struct FrameBuffer {
  brivo::ScopedBitmap bitmap;
  std::unique_ptr<brivo::ScopedMemDC> dc;

  // Null until the first successful Make; the handlers take that to mean there is no picture yet.
  HDC Get() const { return dc ? dc->Get() : nullptr; }
  void Reset() {
    // The DC must go first: GDI does not delete a bitmap while it is selected into a DC.
    dc.reset();
    bitmap.Reset();
  }
  // A new picture of width x height compatible with the window; false keeps the old one.
  bool Make(HDC window, int width, int height) {
    std::unique_ptr<brivo::ScopedMemDC> newDC(new (std::nothrow) brivo::ScopedMemDC(window));
    if (!newDC || !*newDC) return false;
    brivo::ScopedBitmap newBitmap(CreateCompatibleBitmap(window, width, height));
    if (!newBitmap || !SelectObject(newDC->Get(), newBitmap.Get())) return false;
    // Both new objects exist and are joined by now, so the old picture can be dropped. Release
    // hands the bitmap over while it stays selected into newDC, which then becomes the owner's DC.
    Reset();
    bitmap.Reset(newBitmap.Release());
    dc = std::move(newDC);
    return true;
  }
};

// Per-window state, reached through the window's user data: OnCreate allocates it and OnDestroy
// deletes it. The width and height are those of the last accepted geometry and bound the
// whole-picture fills and copies.
struct DesktopState {
  FrameBuffer shown;
  FrameBuffer hidden;
  HCURSOR cursor = nullptr;
  // 1 sends OnDrawRect to the shown buffer, 0 to the hidden one. OnSeekBegin clears it; OnSeekEnd
  // and OnClear set it again.
  int drawToShown = 1;
  HWND cursorWindow = nullptr;
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
};

DesktopState* StateOf(HWND hwnd) {
  return reinterpret_cast<DesktopState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

void FillBlack(const FrameBuffer& b, const DesktopState& s) {
  if (b.Get()) PatBlt(b.Get(), 0, 0, s.width, s.height, BLACKNESS);
}

// The handle is kept as well as set, so that OnSetCursor can put it back when the mouse moves. It
// is a shared system cursor and needs no destroying.
void UseCursor(DesktopState* s, LPCSTR id) {
  s->cursor = LoadCursorA(nullptr, id);
  SetCursor(s->cursor);
}

LRESULT OnCreate(HWND hwnd) {
  DesktopState* s = new (std::nothrow) DesktopState;
  // Creation still succeeds without the state, which is why the other handlers test StateOf for
  // null.
  if (!s) return 0;
  s->cursorWindow = CreateWindowExA(
      0, PLAYER_CLASS_CURSOR, "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 32, 32, hwnd, nullptr,
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE)), nullptr);
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
  return 0;
}

LRESULT OnDestroy(HWND hwnd) {
  delete StateOf(hwnd);
  // Messages that arrive after this find null instead of the deleted state.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  return 0;
}

// The update area comes straight from the shown buffer: window and buffer share coordinates.
LRESULT OnPaint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  DesktopState* s = StateOf(hwnd);
  if (dc && s && s->shown.Get()) {
    const RECT& r = ps.rcPaint;
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, s->shown.Get(), r.left, r.top,
           SRCCOPY);
  }
  EndPaint(hwnd, &ps);
  return 0;
}

// Acts only during a seek, when the stored cursor is the wait cursor. TRUE tells Windows that the
// cursor has been dealt with.
LRESULT OnSetCursor(HWND hwnd) {
  DesktopState* s = StateOf(hwnd);
  if (!s || s->drawToShown) return 0;
  SetCursor(s->cursor);
  return TRUE;
}

LRESULT OnGeometry(HWND hwnd, LPARAM lParam) {
  DesktopState* s = StateOf(hwnd);
  const RECT* r = reinterpret_cast<const RECT*>(lParam);
  if (!s || !r) return 0;
  // The header's rectangle comes from the film: a size no bitmap should take keeps the buffers.
  if (!SGP_PictureSizeValid(SGP_Rect{r->left, r->top, r->right, r->bottom})) return 0;
  // Only the size of the rectangle counts, not its position: {100, 50, 740, 530} makes buffers of
  // 640 x 480.
  const int width = r->right - r->left;
  const int height = r->bottom - r->top;
  brivo::ScopedGetDC dc(hwnd);
  if (!dc) return 0;
  // A successful Make deletes the old DC, which the cursor window still holds as its source for
  // the frame. It must get the new handle before it composes again. After a failure the old DC
  // remains, so there is nothing to send.
  if (s->shown.Make(dc.Get(), width, height)) {
    SendMessageA(s->cursorWindow, SGPM_CURSORDC, 0, reinterpret_cast<LPARAM>(s->shown.Get()));
  }
  s->hidden.Make(dc.Get(), width, height);
  s->width = width;
  s->height = height;
  return 0;
}

// Copies a decoded rectangle into the buffer in use. The source is read from its own (0, 0), so it
// must hold just the rectangle's pixels, while the rectangle gives the place in the picture: {10,
// 20, 50, 60} writes 40 x 40 pixels at (10, 20).
LRESULT OnDrawRect(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  DesktopState* s = StateOf(hwnd);
  const RECT* rect = reinterpret_cast<const RECT*>(wParam);
  HDC source = reinterpret_cast<HDC>(lParam);
  if (!s || !rect || !source) return 0;
  HDC target = s->drawToShown ? s->shown.Get() : s->hidden.Get();
  if (!target) return 0;
  POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  DPtoLP(target, corners, 2);
  const int width = corners[1].x - corners[0].x;
  const int height = corners[1].y - corners[0].y;
  // Empty and inverted rectangles draw nothing.
  if (width <= 0 || height <= 0) return 0;
  BitBlt(target, corners[0].x, corners[0].y, width, height, source, 0, 0, SRCCOPY);
  RECT dirty = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  // No background erase is asked for, since OnPaint covers the area from the shown buffer. During
  // a seek this repaints the unchanged shown picture, because the new pixels are in the hidden
  // one.
  InvalidateRect(hwnd, &dirty, FALSE);
  return 0;
}

LRESULT OnSeekBegin(HWND hwnd, WPARAM step) {
  DesktopState* s = StateOf(hwnd);
  if (!s) return 0;
  SendMessageA(s->cursorWindow, SGPM_CURSORHIDE, 0, 1);
  UseCursor(s, IDC_WAIT);
  s->drawToShown = 0;
  // Only a step of 0 blacks out the picture; with any other value the old frame stays visible
  // until OnSeekEnd.
  if (step == 0) {
    FillBlack(s->shown, *s);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  return 0;
}

LRESULT OnSeekEnd(HWND hwnd) {
  DesktopState* s = StateOf(hwnd);
  if (!s) return 0;
  s->drawToShown = 1;
  // The finished picture moves over in one copy, before the repaint and before the recorded cursor
  // returns, since that cursor is composed from the shown buffer.
  if (s->shown.Get() && s->hidden.Get())
    BitBlt(s->shown.Get(), 0, 0, s->width, s->height, s->hidden.Get(), 0, 0, SRCCOPY);
  InvalidateRect(hwnd, nullptr, TRUE);
  UseCursor(s, IDC_ARROW);
  SendMessageA(s->cursorWindow, SGPM_CURSORHIDE, 0, 0);
  return 0;
}

LRESULT OnClear(HWND hwnd) {
  DesktopState* s = StateOf(hwnd);
  if (!s) return 0;
  // A clear in the middle of a seek also ends the redirection to the hidden buffer.
  s->drawToShown = 1;
  FillBlack(s->shown, *s);
  FillBlack(s->hidden, *s);
  InvalidateRect(hwnd, nullptr, TRUE);
  SendMessageA(s->cursorWindow, SGPM_CURSORSHOW, 0, 0);
  return 0;
}

// SendMessageA returns only after the cursor window has handled the message, so a pointer in
// lParam need stay valid only for this call.
LRESULT ToCursorWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DesktopState* s = StateOf(hwnd);
  return s ? SendMessageA(s->cursorWindow, msg, wParam, lParam) : 0;
}

LRESULT OnScroll(HWND hwnd, UINT msg, LPARAM lParam) {
  if (DesktopState* s = StateOf(hwnd)) (msg == SGPM_SCROLLX ? s->x : s->y) = static_cast<int>(lParam);
  return 0;
}

}  // namespace

LRESULT CALLBACK DESKTOP_WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_PAINT: return OnPaint(hwnd);
    case WM_SETCURSOR: return OnSetCursor(hwnd);
    case SGPM_GEOMETRY: return OnGeometry(hwnd, lParam);
    case SGPM_DRAWRECT: return OnDrawRect(hwnd, wParam, lParam);
    case SGPM_SEEKBEGIN: return OnSeekBegin(hwnd, wParam);
    case SGPM_SEEKEND: return OnSeekEnd(hwnd);
    case SGPM_CLEAR: return OnClear(hwnd);
    case SGPM_CURSORPOS:
    case SGPM_CURSORSHOW:
    case SGPM_CURSORSHAPE:
    case SGPM_CURSORHIDE: return ToCursorWindow(hwnd, msg, wParam, lParam);
    case SGPM_SCROLLX:
    case SGPM_SCROLLY: return OnScroll(hwnd, msg, lParam);
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}
