// "__yclass_image_radio_button__": a two-state option with a picture per state and a text beside
// it. It toggles itself on every click, so it serves as check box; a parent that wants radio
// behaviour checks the clicked option and unchecks its partners.
#include "skin_controls.h"
#include "skin_gdi.h"
#include "skin_layout.h"
#include "ylog.h"
#include "win32_handles.h"

#include <cstdlib>

namespace {

// Keeps a checked flag and draws it, with the caption, on an owner-drawn child button that fills
// the client area. A click comes back from the child as WM_COMMAND, where the flag flips, a redraw
// is requested and the parent is told. When drawing, style, flag and enabled state choose the
// slot, and the picture's width decides where the text may go; OnGetTextWidth repeats that
// calculation, so callers measure the room really used. Font and picture DCs are borrowed and must
// stay valid while the control uses them.
struct winparams {
  HDC images[kRadioSlots];
  RECT rects[kRadioSlots];
  HDC backgroundDC;
  HBITMAP backgroundBitmap;
  HFONT font;
  COLORREF background;
  COLORREF text;
  COLORREF dimmedText;
  unsigned char style;
  HWND button;
  int checked;
};

using skin::Params;

void BuildBackground(HWND hwnd, winparams* p) {
  skin::FreeCanvas(&p->backgroundDC, &p->backgroundBitmap);
  if (!skin::MakeClientCanvas(hwnd, &p->backgroundDC, &p->backgroundBitmap)) return;
  const SIZE size = skin::ClientSize(hwnd);
  skin::FillArea(p->backgroundDC, RECT{0, 0, size.cx, size.cy}, p->background);
}

LRESULT OnCreate(HWND hwnd, const CREATESTRUCTA* cs) {
  winparams* p = skin::NewParams<winparams>(__FILE__, __LINE__);
  if (!p) return 0;
  LogPrintf(0, 0, "create winparams  = %x\n", skin::LogValue(p));
  p->background = kSkinRadioBackground;
  p->text = kSkinText;
  p->dimmedText = kSkinDimmedText;
  p->style = SKRS_VCENTER | SKRS_IMAGELEFT;
  const SIZE size = skin::ClientSize(hwnd);
  p->button = CreateWindowExA(0, "Button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, size.cx,
                              size.cy, hwnd, nullptr, cs->hInstance, nullptr);
  BuildBackground(hwnd, p);
  skin::StoreParams(hwnd, p);
  return 0;
}

LRESULT OnDestroy(HWND hwnd) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  if (p->button) DestroyWindow(p->button);
  skin::FreeCanvas(&p->backgroundDC, &p->backgroundBitmap);
  skin::StoreParams(hwnd, nullptr);
  skin::FreeParams(p, __FILE__, __LINE__);
  return 0;
}

LRESULT OnSize(HWND hwnd, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  // The canvas is rebuilt first, so the redraw that MoveWindow asks for already finds it at the
  // new size.
  BuildBackground(hwnd, p);
  MoveWindow(p->button, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
  return 0;
}

LRESULT OnDrawItem(HWND hwnd, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  const DRAWITEMSTRUCT* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  if (!p || !dis || dis->CtlType != ODT_BUTTON) return 0;
  // The state is read from this window, not from itemState: WM_ENABLE is not passed on to the
  // inner button, which stays enabled itself and gets no mouse input merely because its parent is
  // disabled.
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  const bool checked = p->checked != 0;
  char text[256];
  GetWindowTextA(hwnd, text, sizeof text);
  HDC dc = dis->hDC;
  SetTextColor(dc, SkinRadioBrightText(checked, enabled) ? p->text : p->dimmedText);

  const RECT& item = dis->rcItem;
  const int slot = SkinRadioSlot(p->style, checked, enabled);
  // A negative slot means no picture for this state, so its width counts as 0 and the rects array
  // is not touched.
  const int pictureWidth = slot >= 0 ? p->rects[slot].right - p->rects[slot].left : 0;
  const SkinRect t = SkinRadioTextRect(SkinRect{item.left, item.top, item.right, item.bottom},
                                       p->style, pictureWidth);
  RECT textRect = {t.left, t.top, t.right, t.bottom};
  UINT format = DT_SINGLELINE;
  if (p->style & SKRS_VCENTER) format |= DT_VCENTER;
  if (p->style & SKRS_CENTER) format |= DT_CENTER;
  if (p->style & SKRS_RIGHT) format |= DT_RIGHT;

  // Background, text, picture: each step paints over the one before, so copying the canvas any
  // later would wipe out the text.
  if (p->backgroundDC)
    BitBlt(dc, item.left, item.top, item.right - item.left, item.bottom - item.top,
           p->backgroundDC, item.left, item.top, SRCCOPY);
  SetBkMode(dc, TRANSPARENT);
  {
    brivo::ScopedSelect font(dc, p->font);
    DrawTextA(dc, text, -1, &textRect, format);
  }
  if (slot >= 0 && p->images[slot]) {
    // Here the rectangle locates the picture within its DC, and the target is the item's top left
    // corner. A rect of 16, 0, 32, 16 copies 16 x 16 pixels from x 16 to the left edge.
    const RECT& r = p->rects[slot];
    BitBlt(dc, item.left, item.top, r.right - r.left, r.bottom - r.top, p->images[slot], r.left,
           r.top, SRCCOPY);
  }
  return TRUE;
}

LRESULT OnGetFont(HWND hwnd) {
  winparams* p = Params<winparams>(hwnd);
  return p ? reinterpret_cast<LRESULT>(p->font) : 0;
}

// The room beside the picture of the state the option is in now.
LRESULT OnGetTextWidth(HWND hwnd) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  RECT c;
  GetClientRect(hwnd, &c);
  const int slot = SkinRadioSlot(p->style, p->checked != 0, IsWindowEnabled(hwnd) != FALSE);
  const int pictureWidth = slot >= 0 ? p->rects[slot].right - p->rects[slot].left : 0;
  const SkinRect t =
      SkinRadioTextRect(SkinRect{c.left, c.top, c.right, c.bottom}, p->style, pictureWidth);
  // If the picture leaves no room, right may fall below left; a left of 20 and a right of 12 give
  // 0, not -8.
  return t.right > t.left ? t.right - t.left : 0;
}

LRESULT OnSetFont(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  HFONT font = reinterpret_cast<HFONT>(wParam);
  const bool changed = font != p->font;
  p->font = font;
  // An lParam of exactly 1 forces the drawing; otherwise setting the same font again costs
  // nothing.
  if (changed || lParam == 1) InvalidateRect(p->button, nullptr, FALSE);
  return 0;
}

// The look follows the enabled state when the inner button is next drawn; ask for that drawing.
LRESULT OnEnable(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (p) InvalidateRect(p->button, nullptr, FALSE);
  return DefWindowProcA(hwnd, WM_ENABLE, wParam, lParam);
}

LRESULT OnGetCheck(HWND hwnd) {
  winparams* p = Params<winparams>(hwnd);
  return p && p->checked ? BST_CHECKED : BST_UNCHECKED;
}

LRESULT OnSetCheck(HWND hwnd, WPARAM wParam) {
  winparams* p = Params<winparams>(hwnd);
  // BST_INDETERMINATE is 2 and is refused, as there are only two states. No WM_COMMAND goes out
  // from here, so a parent can uncheck partners while handling a click without setting off more
  // messages.
  if (!p || wParam > 1) return 0;
  const int checked = static_cast<int>(wParam);
  if (checked != p->checked) {
    p->checked = checked;
    InvalidateRect(p->button, nullptr, FALSE);
  }
  return 0;
}

LRESULT OnCommand(HWND hwnd, WPARAM wParam) {
  winparams* p = Params<winparams>(hwnd);
  if (!p || LOWORD(wParam) != 0) return 0;
  // The flag flips before the message is posted, so a parent that sends BM_GETCHECK while handling
  // it gets the new state. The notification code is not examined: a double click, arriving as
  // BN_CLICKED and BN_DOUBLECLICKED, flips 0 to 1 and back to 0.
  p->checked = !p->checked;
  InvalidateRect(p->button, nullptr, FALSE);
  PostMessageA(GetParent(hwnd), WM_COMMAND, GetDlgCtrlID(hwnd), 0);
  return 0;
}

LRESULT OnSetBkColor(HWND hwnd, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  const COLORREF colour = static_cast<COLORREF>(lParam);
  if (colour != p->background) {
    p->background = colour;
    const SIZE size = skin::ClientSize(hwnd);
    skin::FillArea(p->backgroundDC, RECT{0, 0, size.cx, size.cy}, colour);
  }
  InvalidateRect(p->button, nullptr, FALSE);
  return 0;
}

LRESULT OnSetImage(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  // Null is accepted and empties the slot. No redraw is requested here, so a new picture shows at
  // the next drawing.
  if (p && wParam < static_cast<WPARAM>(kRadioSlots))
    p->images[wParam] = reinterpret_cast<HDC>(lParam);
  return 0;
}

LRESULT OnSetImageRect(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (p && wParam < static_cast<WPARAM>(kRadioSlots) && lParam)
    p->rects[wParam] = *reinterpret_cast<const RECT*>(lParam);
  return 0;
}

}  // namespace

// BM_GETCHECK and BM_SETCHECK are answered as a standard check box does, so IsDlgButtonChecked and
// CheckDlgButton work on this control.
LRESULT CALLBACK __image_radio_button__WindowProc(HWND hwnd, UINT msg, WPARAM wParam,
                                                   LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd, reinterpret_cast<const CREATESTRUCTA*>(lParam));
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_SIZE: return OnSize(hwnd, lParam);
    case WM_DRAWITEM: return OnDrawItem(hwnd, lParam);
    case WM_SETFONT: return OnSetFont(hwnd, wParam, lParam);
    case WM_GETFONT: return OnGetFont(hwnd);
    case SKM_GETTEXTWIDTH: return OnGetTextWidth(hwnd);
    case WM_ENABLE: return OnEnable(hwnd, wParam, lParam);
    case BM_GETCHECK: return OnGetCheck(hwnd);
    case BM_SETCHECK: return OnSetCheck(hwnd, wParam);
    case WM_COMMAND: return OnCommand(hwnd, wParam);
    case SKM_SETBKCOLOR: return OnSetBkColor(hwnd, lParam);
    case SKM_SETIMAGE: return OnSetImage(hwnd, wParam, lParam);
    case SKM_SETIMAGERECT: return OnSetImageRect(hwnd, wParam, lParam);
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}
