// "__yclass_slider__": a trackbar whose channel and thumb are painted from skin pieces through
// its custom-draw notifications, over a tiled background. Its WM_HSCROLL reaches the parent with
// the skinned slider's own handle.
#include "skin_controls.h"
#include "skin_gdi.h"
#include "skin_layout.h"

#include <commctrl.h>

#include <cstdlib>

namespace {

// One record per slider, held in the window's user data. Both arrays share their slot numbers: 0
// thumb when disabled, 1 thumb when enabled, 2 left end, 3 channel middle, 4 right end. The
// picture DCs are borrowed: OnDestroy does not free them, so they must outlive the control.
struct winparams {
  HDC images[kSliderSlots];
  // Only right and bottom are read, as width and height. Both thumb pictures are drawn with the
  // size in slot 1, so they must be equally large.
  RECT rects[kSliderSlots];
  HDC backgroundDC;
  HBITMAP backgroundBitmap;
  HWND trackbar;
};

using skin::Params;

LRESULT OnCreate(HWND hwnd, const CREATESTRUCTA* cs) {
  winparams* p = skin::NewParams<winparams>(__FILE__, __LINE__);
  // Answering 0 lets the window come up without a record, which is why the handlers test for null.
  if (!p) return 0;
  skin::MakeClientCanvas(hwnd, &p->backgroundDC, &p->backgroundBitmap);
  const SIZE size = skin::ClientSize(hwnd);
  // Created with a null menu handle, so its control id is 0; OnNotify recognises it by that.
  p->trackbar = CreateWindowExA(
      0, TRACKBAR_CLASSA, "",
      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBS_BOTH | TBS_NOTICKS | TBS_FIXEDLENGTH, 0, 0,
      size.cx, size.cy, hwnd, nullptr, cs->hInstance, nullptr);
  // Stored last: a message that arrives while the trackbar is being created finds no record and is
  // passed over.
  skin::StoreParams(hwnd, p);
  return 0;
}

LRESULT OnDestroy(HWND hwnd) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  // Goes first, while the record and canvas still exist, because the trackbar can still send
  // notifications that draw from them.
  if (p->trackbar) DestroyWindow(p->trackbar);
  skin::FreeCanvas(&p->backgroundDC, &p->backgroundBitmap);
  // Emptied before the record is freed, so that a later message finds null and not a dead pointer.
  skin::StoreParams(hwnd, nullptr);
  skin::FreeParams(p, __FILE__, __LINE__);
  return 0;
}

LRESULT OnEnable(HWND hwnd, WPARAM wParam) {
  winparams* p = Params<winparams>(hwnd);
  // The child has an enabled state of its own, which does not follow this window's.
  if (p) EnableWindow(p->trackbar, wParam ? TRUE : FALSE);
  return 0;
}

LRESULT OnPaint(HWND hwnd) {
  winparams* p = Params<winparams>(hwnd);
  skin::PaintFromCanvas(hwnd, p ? p->backgroundDC : nullptr);
  return 0;
}

void DrawChannel(HWND hwnd, const winparams* p, const NMCUSTOMDRAW* cd) {
  const SIZE track = skin::ClientSize(p->trackbar);
  (void)hwnd;
  // Restores the background over the whole trackbar, not just the channel, which also wipes the
  // thumb from its former place. The trackbar sits at 0, 0 of this window, so canvas and trackbar
  // coordinates agree.
  BitBlt(cd->hdc, 0, 0, track.cx, track.cy, p->backgroundDC, 0, 0, SRCCOPY);
  const SkinChannelPieces c = SkinSliderChannel(cd->rc.left, cd->rc.right, track.cy,
                                                p->rects[2].bottom, p->rects[3].bottom,
                                                p->rects[4].right);
  // Steps by one pixel whatever the width of the piece. The ends follow because they cover the
  // last columns drawn here.
  for (int x = c.middleFrom; x < c.middleTo; ++x)
    BitBlt(cd->hdc, x, c.middleY, p->rects[3].right, p->rects[3].bottom, p->images[3], 0, 0,
           SRCCOPY);
  BitBlt(cd->hdc, c.leftX, c.leftY, p->rects[2].right, p->rects[2].bottom, p->images[2], 0, 0,
         SRCCOPY);
  BitBlt(cd->hdc, c.rightX, c.rightY, p->rects[4].right, p->rects[4].bottom, p->images[4], 0, 0,
         SRCCOPY);
}

void DrawThumb(HWND hwnd, const winparams* p, const NMCUSTOMDRAW* cd) {
  const SIZE track = skin::ClientSize(p->trackbar);
  const SkinThumbPiece t = SkinSliderThumb(cd->rc.left, track.cy, p->rects[3].bottom,
                                           p->rects[1].right, p->rects[1].bottom);
  HDC image = IsWindowEnabled(hwnd) ? p->images[1] : p->images[0];
  BitBlt(cd->hdc, t.x, t.y, t.width, t.height, image, t.srcX, 0, SRCCOPY);
}

LRESULT OnNotify(HWND hwnd, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (!p || !hdr || hdr->idFrom != 0 || hdr->code != static_cast<UINT>(NM_CUSTOMDRAW)) return 0;
  const NMCUSTOMDRAW* cd = reinterpret_cast<const NMCUSTOMDRAW*>(lParam);
  // Asks for a notification per part; without this answer the item stage below would not arrive
  // and the skin would not be drawn.
  if (cd->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (cd->dwDrawStage != CDDS_ITEMPREPAINT) return 0;
  if (cd->dwItemSpec == TBCD_CHANNEL)
    DrawChannel(hwnd, p, cd);
  else if (cd->dwItemSpec == TBCD_THUMB)
    DrawThumb(hwnd, p, cd);
  // Also answered for parts not drawn here, which therefore stay invisible.
  return CDRF_SKIPDEFAULT;
}

// The trackbar reports to its parent, which is this window, so the message is passed one level up
// with this window's handle in place of the trackbar's. It is posted, so the parent handles it
// later, when TBM_GETPOS may already give a newer position.
LRESULT OnHScroll(HWND hwnd, WPARAM wParam) {
  PostMessageA(GetParent(hwnd), WM_HSCROLL, wParam, reinterpret_cast<LPARAM>(hwnd));
  return 0;
}

LRESULT ForwardToTrackbar(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  return SendMessageA(p->trackbar, msg, wParam, lParam);
}

// The tile is copied into the canvas at once and not remembered, so neither the rectangle nor the
// image is needed after the call.
LRESULT OnTileBkImage(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  const RECT* source = reinterpret_cast<const RECT*>(wParam);
  HDC image = reinterpret_cast<HDC>(lParam);
  if (!p || !source || !image) return 0;
  RECT area;
  GetClientRect(hwnd, &area);
  skin::TileArea(p->backgroundDC, area, image, *source);
  InvalidateRect(hwnd, nullptr, FALSE);
  // The trackbar paints the channel from this background; let it pick the new one up.
  InvalidateRect(p->trackbar, nullptr, FALSE);
  return 0;
}

LRESULT OnSetImage(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  // WPARAM is unsigned, so a negative slot turns into a huge number and is refused too. No repaint
  // is requested; the picture shows when the trackbar next draws.
  if (p && wParam < static_cast<WPARAM>(kSliderSlots))
    p->images[wParam] = reinterpret_cast<HDC>(lParam);
  return 0;
}

LRESULT OnSetImageRect(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (p && wParam < static_cast<WPARAM>(kSliderSlots) && lParam)
    p->rects[wParam] = *reinterpret_cast<const RECT*>(lParam);
  return 0;
}

}  // namespace

// The TBM_ cases are the whole trackbar interface of this class. Any other trackbar message ends
// in DefWindowProcA and does not reach the child, so a new one needs its own case.
LRESULT CALLBACK __slider__WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd, reinterpret_cast<const CREATESTRUCTA*>(lParam));
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_ENABLE: return OnEnable(hwnd, wParam);
    case WM_PAINT: return OnPaint(hwnd);
    case WM_NOTIFY: return OnNotify(hwnd, lParam);
    case WM_HSCROLL: return OnHScroll(hwnd, wParam);
    case TBM_GETPOS:
    case TBM_SETPOS:
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
    case TBM_SETTICFREQ:
    case TBM_SETTHUMBLENGTH:
    case TBM_SETTIPSIDE: return ForwardToTrackbar(hwnd, msg, wParam, lParam);
    case SKM_TILEBKIMAGE: return OnTileBkImage(hwnd, wParam, lParam);
    case SKM_SETIMAGE: return OnSetImage(hwnd, wParam, lParam);
    case SKM_SETIMAGERECT: return OnSetImageRect(hwnd, wParam, lParam);
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}
