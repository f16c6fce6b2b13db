// "__yclass_status__": the status lamp. Shows one of five pictures, optionally blinking against
// picture 0; the pictures are copied at once, so the sender need not keep them.
#include "skin_controls.h"
#include "skin_gdi.h"
#include "skin_layout.h"
#include "ylog.h"

#include <cstdlib>

namespace {

const UINT_PTR kBlinkTimer = 1;
const UINT kBlinkMs = 500;

struct winparams {
  // Copies owned by the lamp, each with its bitmap; OnSetImage fills a slot and OnDestroy frees
  // them.
  HDC images[kStatusSlots];
  HBITMAP imageBitmaps[kStatusSlots];
  unsigned char state;
  HDC displayDC;
  HBITMAP displayBitmap;
  // Handed by address to SkinLampBlink, which keeps its place in the blink there between ticks.
  int blinkPhase;
};

using skin::Params;

// Puts a picture on the off-screen canvas and leaves the painting to OnPaint. A negative slot or
// one without a picture changes nothing, so the last picture stays on show.
void Show(HWND hwnd, winparams* p, int slot) {
  if (slot < 0 || !p->images[slot] || !p->displayDC) return;
  const SIZE size = skin::ClientSize(hwnd);
  BitBlt(p->displayDC, 0, 0, size.cx, size.cy, p->images[slot], 0, 0, SRCCOPY);
  InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT OnCreate(HWND hwnd) {
  LogPrintf(0, 0, "__status__WindowProc_WM_CREATE %x\n", skin::LogValue(hwnd));
  winparams* p = skin::NewParams<winparams>(__FILE__, __LINE__);
  if (!p) return 0;
  LogPrintf(0, 0, "create winparams  = %x\n", skin::LogValue(p));
  p->state = SKST_IMAGE0;
  skin::MakeClientCanvas(hwnd, &p->displayDC, &p->displayBitmap);
  skin::StoreParams(hwnd, p);
  return 0;
}

LRESULT OnDestroy(HWND hwnd) {
  LogPrintf(0, 0, "__status__WindowProc_WM_DESTROY %x\n", skin::LogValue(hwnd));
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  LogPrintf(0, 0, "delete winparams  = %x\n", skin::LogValue(p));
  // The timer stops before the params go, and the stored pointer is cleared before they are freed,
  // so that a late message meets the null checks.
  KillTimer(hwnd, kBlinkTimer);
  skin::FreeCanvas(&p->displayDC, &p->displayBitmap);
  for (int i = 0; i < kStatusSlots; ++i) skin::FreeCanvas(&p->images[i], &p->imageBitmaps[i]);
  skin::StoreParams(hwnd, nullptr);
  skin::FreeParams(p, __FILE__, __LINE__);
  return 0;
}

LRESULT OnPaint(HWND hwnd) {
  winparams* p = Params<winparams>(hwnd);
  skin::PaintFromCanvas(hwnd, p ? p->displayDC : nullptr);
  return 0;
}

LRESULT OnTimer(HWND hwnd) {
  winparams* p = Params<winparams>(hwnd);
  if (!p || !(p->state & SKST_BLINK)) return 0;
  Show(hwnd, p, SkinLampBlink(p->state, &p->blinkPhase));
  return 0;
}

LRESULT OnSetStyle(HWND hwnd, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  p->state = static_cast<unsigned char>(lParam & 0xFF);
  if (p->state & SKST_BLINK) {
    SetTimer(hwnd, kBlinkTimer, kBlinkMs, nullptr);
    // Starting at 1 makes the first tick show the lamp's own picture again and the second picture
    // 0: state 130 gives 1 at once, then 1, 0, 1, 0.
    p->blinkPhase = 1;
  } else {
    KillTimer(hwnd, kBlinkTimer);
  }
  Show(hwnd, p, SkinLampPicture(p->state));
  return 0;
}

LRESULT OnSetImage(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  HDC image = reinterpret_cast<HDC>(lParam);
  // WPARAM is unsigned, so a negative slot arrives as a huge number and is refused by the same
  // comparison.
  if (!p || wParam >= static_cast<WPARAM>(kStatusSlots) || !image) return 0;
  skin::FreeCanvas(&p->images[wParam], &p->imageBitmaps[wParam]);
  if (skin::MakeClientCanvas(hwnd, &p->images[wParam], &p->imageBitmaps[wParam])) {
    const SIZE size = skin::ClientSize(hwnd);
    BitBlt(p->images[wParam], 0, 0, size.cx, size.cy, image, 0, 0, SRCCOPY);
  }
  // This repaints the display canvas, which still holds the old picture; the new one appears when
  // Show next copies its slot, on a style message or a blink tick.
  InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

}  // namespace

LRESULT CALLBACK __status__WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_PAINT: return OnPaint(hwnd);
    case WM_TIMER: return OnTimer(hwnd);
    case SKM_SETSTYLE: return OnSetStyle(hwnd, lParam);
    case SKM_SETIMAGE: return OnSetImage(hwnd, wParam, lParam);
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}
