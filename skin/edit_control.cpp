// "__yclass_edit__": a Rich Edit 2.0 field inside a sunken frame. The text lives in the field;
// the window-text messages of the control reach it, so parents use the usual calls.
#include "skin_controls.h"
#include "skin_gdi.h"

#include <richedit.h>

#include <cstdlib>

namespace {

// State of one control: made in OnCreate, kept with the window by StoreParams and freed in
// OnDestroy.
struct winparams {
  unsigned char style;
  HWND field;
  HDC frameDC;
  HBITMAP frameBitmap;
};

using skin::Params;

// The frame takes 2 pixels on each side: a client area of 100 by 24 leaves a field of 96 by 20 at
// 2, 2. Without the frame the field fills the area.
void PlaceField(HWND hwnd, const winparams* p) {
  const SIZE size = skin::ClientSize(hwnd);
  const int inset = (p->style & SKES_FRAME) ? 2 : 0;
  MoveWindow(p->field, inset, inset, size.cx - 2 * inset, size.cy - 2 * inset, TRUE);
}

// Draws into the canvas only; the invalidation brings the WM_PAINT that copies it to the screen.
void DrawFrame(HWND hwnd, const winparams* p) {
  if (!(p->style & SKES_FRAME)) return;
  const SIZE size = skin::ClientSize(hwnd);
  skin::DrawSunkenFrame(p->frameDC, size.cx, size.cy, !IsWindowEnabled(hwnd));
  InvalidateRect(hwnd, nullptr, FALSE);
}

void SetFieldBackground(const winparams* p, bool enabled) {
  SendMessageA(p->field, EM_SETBKGNDCOLOR, 0, enabled ? kSkinEditEnabled : kSkinEditDisabled);
}

// When the allocation fails this still returns 0, so the window exists without params; the other
// handlers therefore test for null.
LRESULT OnCreate(HWND hwnd, const CREATESTRUCTA* cs) {
  winparams* p = skin::NewParams<winparams>(__FILE__, __LINE__);
  if (!p) return 0;
  p->style = SKES_FRAME;
  skin::MakeClientCanvas(hwnd, &p->frameDC, &p->frameBitmap);
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | ES_AUTOHSCROLL;
  if (p->style & SKES_READONLY) style |= ES_READONLY;
  const SIZE size = skin::ClientSize(hwnd);
  // Rich Edit's library registers this class, so it must be loaded before the control is created.
  p->field = CreateWindowExA(0, "RichEdit20A", "", style, 2, 2, size.cx - 4, size.cy - 4, hwnd,
                             nullptr, cs->hInstance, nullptr);
  DrawFrame(hwnd, p);
  SetFieldBackground(p, IsWindowEnabled(hwnd) != FALSE);
  skin::StoreParams(hwnd, p);
  return 0;
}

// The field is a child window, so Windows destroys it along with the control. The stored pointer
// is cleared before the block is freed, so that a later message finds null.
LRESULT OnDestroy(HWND hwnd) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  skin::FreeCanvas(&p->frameDC, &p->frameBitmap);
  skin::StoreParams(hwnd, nullptr);
  skin::FreeParams(p, __FILE__, __LINE__);
  return 0;
}

LRESULT OnEnable(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (p) {
    SetFieldBackground(p, wParam == 1);
    // Windows changes the enabled state before it sends WM_ENABLE, so DrawFrame already reads the
    // new one.
    DrawFrame(hwnd, p);
  }
  return DefWindowProcA(hwnd, WM_ENABLE, wParam, lParam);
}

LRESULT ForwardToField(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  return SendMessageA(p->field, msg, wParam, lParam);
}

LRESULT OnSetFont(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  ForwardToField(hwnd, WM_SETFONT, wParam, lParam);
  return 0;
}

LRESULT OnPaint(HWND hwnd) {
  winparams* p = Params<winparams>(hwnd);
  skin::PaintFromCanvas(hwnd, p ? p->frameDC : nullptr);
  return 0;
}

// Only the low byte of lParam counts. The field is placed before drawing: when the frame is
// switched off DrawFrame does nothing, and the enlarged field covers the old frame.
LRESULT OnSetStyle(HWND hwnd, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  p->style = static_cast<unsigned char>(lParam & 0xFF);
  SendMessageA(p->field, EM_SETREADONLY, (p->style & SKES_READONLY) ? TRUE : FALSE, 0);
  PlaceField(hwnd, p);
  DrawFrame(hwnd, p);
  return 0;
}

}  // namespace

LRESULT CALLBACK __edit__WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd, reinterpret_cast<const CREATESTRUCTA*>(lParam));
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_ENABLE: return OnEnable(hwnd, wParam, lParam);
    // The field's answer, not 0: SetWindowText and SetDlgItemText report it to their callers.
    case WM_SETTEXT: return ForwardToField(hwnd, msg, wParam, lParam);
    case WM_SETFONT: return OnSetFont(hwnd, wParam, lParam);
    // Left to DefWindowProc, these would answer with the control's own window text instead of the
    // field's.
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return ForwardToField(hwnd, msg, wParam, lParam);
    case WM_PAINT: return OnPaint(hwnd);
    case SKM_SETSTYLE: return OnSetStyle(hwnd, lParam);
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}
