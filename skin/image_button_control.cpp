// "__yclass_image_button__": a push button showing a picture per state (disabled, normal,
// pressed), or a text on the plain background or on a face composed of three pieces (the
// property sheet's tabs). An owner-drawn "Button" child takes the clicks; the control reports
// them to its parent as WM_COMMAND (own id, 0). It can carry a tooltip.
#include "skin_controls.h"
#include "skin_gdi.h"
#include "skin_layout.h"
#include "ylog.h"

#include <commctrl.h>

#include <cstdlib>

namespace {

// Wraps an owner-drawn child button that fills the client area, so Windows supplies the input
// handling and this code the look. One winparams block per window, made in WM_CREATE and freed in
// WM_DESTROY, carries the state between messages. The child's WM_DRAWITEM comes back here, where
// the style chooses between copying a state picture and drawing the caption over a canvas that
// BuildBackground has painted beforehand. The picture DCs are borrowed from the sender and must
// stay valid while the control can draw.
struct winparams {
  HDC backgroundDC;
  HBITMAP backgroundBitmap;
  HDC images[kImageButtonSlots];
  RECT rects[kImageButtonSlots];
  unsigned char style;
  HWND button;
  HWND tooltip;
  COLORREF background;
};

using skin::Params;

bool TextMode(unsigned style) {
  return (style & (SKBS_TEXT | SKBS_SELECTED | SKBS_UNSELECTED)) != 0;
}

// Left cap, middle column repeated, right cap against the right edge.
void ComposeFace(winparams* p, int width, int left, int middle, int right) {
  if (!p->images[middle]) return;
  HDC dc = p->backgroundDC;
  // The middle goes over the full width first and the caps then cover its ends; the other order
  // would wipe the caps out. Only column 0 of the middle picture is read, so a 60-pixel face takes
  // 60 copies of it.
  for (int x = 0; x < width; ++x)
    BitBlt(dc, x, 0, 1, p->rects[middle].bottom - p->rects[middle].top, p->images[middle], 0, 0,
           SRCCOPY);
  const RECT& l = p->rects[left];
  BitBlt(dc, 0, 0, l.right - l.left, l.bottom - l.top, p->images[left], 0, 0, SRCCOPY);
  const RECT& r = p->rects[right];
  BitBlt(dc, width - (r.right + r.left), 0, r.right - r.left, r.bottom - r.top, p->images[right],
         0, 0, SRCCOPY);
}

void BuildBackground(HWND hwnd, winparams* p) {
  skin::FreeCanvas(&p->backgroundDC, &p->backgroundBitmap);
  if (!skin::MakeClientCanvas(hwnd, &p->backgroundDC, &p->backgroundBitmap)) return;
  const SIZE size = skin::ClientSize(hwnd);
  skin::FillArea(p->backgroundDC, RECT{0, 0, size.cx, size.cy}, p->background);
  // Slots 3 to 5 hold the left, middle and right piece of the selected tab, 6 to 8 those of the
  // unselected one.
  if (p->style & SKBS_SELECTED) ComposeFace(p, size.cx, 3, 4, 5);
  if (p->style & SKBS_UNSELECTED) ComposeFace(p, size.cx, 6, 7, 8);
}

LRESULT OnCreate(HWND hwnd, const CREATESTRUCTA* cs) {
  winparams* p = skin::NewParams<winparams>(__FILE__, __LINE__);
  if (!p) return 0;
  LogPrintf(0, 0, "create winparams  = %x\n", skin::LogValue(p));
  // The canvas, picture and tooltip fields are not set here but tested for null later, so the
  // block has to arrive zeroed.
  p->style = SKBS_IMAGE;
  p->background = kSkinButtonBackground;
  const SIZE size = skin::ClientSize(hwnd);
  // The null menu argument gives the child id 0, the id OnCommand checks for.
  p->button = CreateWindowExA(0, "Button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, size.cx,
                              size.cy, hwnd, nullptr, cs->hInstance, nullptr);
  BuildBackground(hwnd, p);
  skin::StoreParams(hwnd, p);
  return 0;
}

LRESULT OnDestroy(HWND hwnd) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  // A child window cannot own a popup, so Windows makes the top-level window above it the
  // tooltip's owner; without this call the tooltip would live on until that window closes.
  if (p->tooltip) DestroyWindow(p->tooltip);
  skin::FreeCanvas(&p->backgroundDC, &p->backgroundBitmap);
  skin::StoreParams(hwnd, nullptr);
  skin::FreeParams(p, __FILE__, __LINE__);
  return 0;
}

LRESULT OnSize(HWND hwnd, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  BuildBackground(hwnd, p);
  MoveWindow(p->button, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
  return 0;
}

LRESULT OnEnable(HWND hwnd, WPARAM wParam) {
  winparams* p = Params<winparams>(hwnd);
  // Passing the state on makes the child refuse clicks and report ODS_DISABLED, which DrawImage
  // reads to pick its slot.
  if (p) EnableWindow(p->button, wParam ? TRUE : FALSE);
  return 0;
}

LRESULT OnSetFont(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (p) SendMessageA(p->button, WM_SETFONT, wParam, lParam);
  return 0;
}

LRESULT OnGetFont(HWND hwnd) {
  winparams* p = Params<winparams>(hwnd);
  return p ? SendMessageA(p->button, WM_GETFONT, 0, 0) : 0;
}

// A button with pictures shows no text; one in text mode centres it in the whole client area.
LRESULT OnGetTextWidth(HWND hwnd) {
  winparams* p = Params<winparams>(hwnd);
  if (!p || !TextMode(p->style)) return 0;
  RECT c;
  GetClientRect(hwnd, &c);
  return c.right - c.left;
}

void DrawImage(const winparams* p, const DRAWITEMSTRUCT* dis) {
  const bool pressed = (dis->itemState & ODS_SELECTED) != 0;
  const bool disabled = (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  const int slot = SkinButtonSlot(pressed, disabled);
  const RECT& r = p->rects[slot];
  if (!p->images[slot]) return;
  // The rectangle gives place and size on the button, while the source is read from its corner 0,
  // 0. A rect of 2, 3, 42, 23 copies 40 x 20 pixels to 2, 3.
  BitBlt(dis->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, p->images[slot], 0, 0,
         SRCCOPY);
}

void DrawTextFace(HWND hwnd, const winparams* p, const DRAWITEMSTRUCT* dis) {
  const RECT& item = dis->rcItem;
  if (p->backgroundDC)
    BitBlt(dis->hDC, item.left, item.top, item.right - item.left, item.bottom - item.top,
           p->backgroundDC, item.left, item.top, SRCCOPY);
  char text[256];
  GetWindowTextA(hwnd, text, sizeof text);
  SetTextColor(dis->hDC, kSkinButtonText);
  SetBkMode(dis->hDC, TRANSPARENT);
  RECT client;
  GetClientRect(hwnd, &client);
  DrawTextA(dis->hDC, text, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

LRESULT OnDrawItem(HWND hwnd, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  const DRAWITEMSTRUCT* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  if (!p || !dis) return 0;
  if (TextMode(p->style))
    DrawTextFace(hwnd, p, dis);
  else
    DrawImage(p, dis);
  return TRUE;
}

LRESULT OnCommand(HWND hwnd, WPARAM wParam) {
  winparams* p = Params<winparams>(hwnd);
  // The notification code in the high word is not compared. An owner-drawn button sends
  // BN_DOUBLECLICKED for the second press of a quick pair, and that is reported like BN_CLICKED.
  if (!p || LOWORD(wParam) != 0) return 0;
  // Posted, not sent, so the parent acts after the button has finished with its click.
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

LRESULT OnSetStyle(HWND hwnd, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  p->style = static_cast<unsigned char>(lParam & 0xFF);
  // The picture messages just store what they get; the tab face is composed here and on a resize.
  // Send pieces and rectangles before this style, or the face lacks them until the next rebuild.
  if (p->style & (SKBS_SELECTED | SKBS_UNSELECTED)) BuildBackground(hwnd, p);
  InvalidateRect(p->button, nullptr, FALSE);
  return 0;
}

LRESULT OnSetImage(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  // WPARAM is unsigned, so a negative slot becomes a huge one and fails the same test. Null is
  // refused too: a slot can be replaced, not emptied.
  if (!p || wParam >= static_cast<WPARAM>(kImageButtonSlots) || !lParam) return 0;
  p->images[wParam] = reinterpret_cast<HDC>(lParam);
  InvalidateRect(hwnd, nullptr, FALSE);
  InvalidateRect(p->button, nullptr, FALSE);
  return 0;
}

LRESULT OnSetImageRect(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (!p || wParam >= static_cast<WPARAM>(kImageButtonSlots) || !lParam) return 0;
  p->rects[wParam] = *reinterpret_cast<const RECT*>(lParam);
  InvalidateRect(hwnd, nullptr, FALSE);
  InvalidateRect(p->button, nullptr, FALSE);
  return 0;
}

// Adding and updating both use this function, because the tooltip finds its tool by the pair hwnd
// and uId. The tool is the inner button, since that window covers the control and gets the mouse
// messages.
TTTOOLINFOA ToolInfo(HWND hwnd, const winparams* p, const char* text) {
  TTTOOLINFOA ti = {};
  // The V2 size leaves out lpReserved; common controls before version 6 reject the longer
  // structure.
  ti.cbSize = TTTOOLINFOA_V2_SIZE;  // the 44-byte form
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = hwnd;
  ti.uId = reinterpret_cast<UINT_PTR>(p->button);
  ti.hinst = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE));
  ti.lpszText = const_cast<char*>(text);
  return ti;
}

LRESULT OnSetTooltip(HWND hwnd, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  const char* text = reinterpret_cast<const char*>(lParam);
  if (!p || !text) return 0;
  if (!*text) {
    if (p->tooltip) DestroyWindow(p->tooltip);
    p->tooltip = nullptr;
    return 0;
  }
  TTTOOLINFOA ti = ToolInfo(hwnd, p, text);
  if (p->tooltip) {
    SendMessageA(p->tooltip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
    return 0;
  }
  p->tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                               WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr,
                               ti.hinst, nullptr);
  if (!p->tooltip) return 0;
  SetWindowPos(p->tooltip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // TTDT_AUTOMATIC derives the other times from the 500 ms: a fifth, 100 ms, before reappearing,
  // and ten times as much, 5000 ms, on show.
  SendMessageA(p->tooltip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 500);
  SendMessageA(p->tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessageA(p->tooltip, TTM_ACTIVATE, TRUE, 0);
  return 0;
}

}  // namespace

LRESULT CALLBACK __image_button__WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd, reinterpret_cast<const CREATESTRUCTA*>(lParam));
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_SIZE: return OnSize(hwnd, lParam);
    case WM_ENABLE: return OnEnable(hwnd, wParam);
    case WM_SETFONT: return OnSetFont(hwnd, wParam, lParam);
    case WM_GETFONT: return OnGetFont(hwnd);
    case SKM_GETTEXTWIDTH: return OnGetTextWidth(hwnd);
    case WM_DRAWITEM: return OnDrawItem(hwnd, lParam);
    case WM_COMMAND: return OnCommand(hwnd, wParam);
    case SKM_SETBKCOLOR: return OnSetBkColor(hwnd, lParam);
    case SKM_SETSTYLE: return OnSetStyle(hwnd, lParam);
    case SKM_SETIMAGE: return OnSetImage(hwnd, wParam, lParam);
    case SKM_SETIMAGERECT: return OnSetImageRect(hwnd, wParam, lParam);
    case SKM_SETTOOLTIP: return OnSetTooltip(hwnd, lParam);
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}
