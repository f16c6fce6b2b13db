// "__yclass_static__": a text on a plain or tiled background, optionally inside a sunken frame.
// The settings pages, the about box and the player's labels use it. The text is the window text.
#include "skin_controls.h"
#include "skin_gdi.h"
#include "skin_layout.h"
#include "ylog.h"
#include "win32_handles.h"

#include <cstdlib>

namespace {

// One record per static, held in the window's user data. The font and the tile's DC are borrowed
// and not freed here. The canvas holds background and frame only; the text is drawn afresh at each
// paint.
struct winparams {
  HFONT font;
  COLORREF background;
  COLORREF text;
  COLORREF dimmedText;
  unsigned char style;
  HDC backgroundDC;
  HBITMAP backgroundBitmap;
  // The client size the canvas was made for; OnSize compares against it to skip needless
  // rebuilding.
  SIZE canvasSize;
  // The last background asked for, to draw again at a new size: a tile, else the colour.
  HDC tileImage;
  RECT tileSource;
};

using skin::Params;

LRESULT OnCreate(HWND hwnd) {
  winparams* p = skin::NewParams<winparams>(__FILE__, __LINE__);
  if (!p) return 0;
  LogPrintf(0, 0, "create winparams  = %x\n", skin::LogValue(p));
  p->background = kSkinStaticBackground;
  p->text = kSkinText;
  p->dimmedText = kSkinDimmedText;
  // SKSS_SINGLELINE belongs with SKSS_VCENTER, because DrawTextA centres vertically only on a
  // single line.
  p->style = SKSS_SINGLELINE | SKSS_CENTER | SKSS_VCENTER;
  skin::MakeClientCanvas(hwnd, &p->backgroundDC, &p->backgroundBitmap);
  p->canvasSize = skin::ClientSize(hwnd);
  // If the allocation failed, this point is not reached and the slot stays null; OnPaint then
  // leaves the window to DefWindowProcA.
  skin::StoreParams(hwnd, p);
  return 0;
}

LRESULT OnDestroy(HWND hwnd) {
  LogPrintf(0, 0, "__static__WindowProc_WM_DESTROY %x\n", skin::LogValue(hwnd));
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  LogPrintf(0, 0, "delete winparams  = %x\n", skin::LogValue(p));
  skin::FreeCanvas(&p->backgroundDC, &p->backgroundBitmap);
  skin::StoreParams(hwnd, nullptr);
  skin::FreeParams(p, __FILE__, __LINE__);
  return 0;
}

LRESULT OnSetText(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // DefWindowProcA stores the text in the window itself, where DrawText reads it back, so the
  // record needs no copy.
  const LRESULT result = DefWindowProcA(hwnd, WM_SETTEXT, wParam, lParam);
  InvalidateRect(hwnd, nullptr, FALSE);
  return result;
}

// windows.h defines DrawText as a macro, so this function really bears the name of the API call.
// The :: on the call below selects the Windows function.
void DrawText(HWND hwnd, const winparams* p, HDC dc) {
  SetTextColor(dc, IsWindowEnabled(hwnd) ? p->text : p->dimmedText);
  // Lets the canvas show between the letters.
  SetBkMode(dc, TRANSPARENT);
  brivo::ScopedSelect font(dc, p->font);
  RECT client;
  GetClientRect(hwnd, &client);
  const SkinRect r =
      SkinStaticTextRect(SkinRect{client.left, client.top, client.right, client.bottom}, p->style);
  RECT textRect = {r.left, r.top, r.right, r.bottom};
  // The length may be larger than the real text, so DrawTextA gets -1 and stops at the terminator.
  // An empty text still gets one byte for it.
  const int length = GetWindowTextLengthA(hwnd);
  char* text = static_cast<char*>(std::malloc(length + 1));
  if (!text) return;
  GetWindowTextA(hwnd, text, length + 1);
  UINT format = 0;
  if (p->style & SKSS_VCENTER) format |= DT_VCENTER;
  if (p->style & SKSS_CENTER) format |= DT_CENTER;
  if (p->style & SKSS_RIGHT) format |= DT_RIGHT;
  if (p->style & SKSS_SINGLELINE) format |= DT_SINGLELINE;
  ::DrawTextA(dc, text, -1, &textRect, format);
  std::free(text);
}

LRESULT OnPaint(HWND hwnd) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return DefWindowProcA(hwnd, WM_PAINT, 0, 0);
  RECT update;
  // Nothing to repaint means no paint cycle.
  if (!GetUpdateRect(hwnd, &update, FALSE)) return 0;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) {
    const RECT& r = ps.rcPaint;
    if (p->backgroundDC)
      BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, p->backgroundDC, r.left,
             r.top, SRCCOPY);
    // Lays the text out over the whole client area even for a small update; the paint DC clips it
    // to the part being repainted. It must follow the background copy, which would cover it.
    DrawText(hwnd, p, dc);
  }
  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT OnGetFont(HWND hwnd) {
  winparams* p = Params<winparams>(hwnd);
  return p ? reinterpret_cast<LRESULT>(p->font) : 0;
}

// Measures the room for the text, not the text. A client width of 100 with SKSS_FRAME and
// SKSS_INDENT gives 4 to 98, so 94. A window too narrow for its margins gives 0.
LRESULT OnGetTextWidth(HWND hwnd) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  RECT c;
  GetClientRect(hwnd, &c);
  const SkinRect r = SkinStaticTextRect(SkinRect{c.left, c.top, c.right, c.bottom}, p->style);
  return r.right > r.left ? r.right - r.left : 0;
}

LRESULT OnSetFont(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  // Only the handle is kept, so the font must exist for as long as the control paints with it.
  p->font = reinterpret_cast<HFONT>(wParam);
  if (lParam == 1) InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

// With SKSS_FRAME the fill leaves out the two border pixels, so a frame already on the canvas
// survives a change of colour.
void FillBackground(HWND hwnd, winparams* p) {
  const SIZE size = skin::ClientSize(hwnd);
  const SkinRect a = SkinStaticFillArea(size.cx, size.cy, p->style);
  skin::FillArea(p->backgroundDC, RECT{a.left, a.top, a.right, a.bottom}, p->background);
}

void TileBackground(HWND hwnd, winparams* p) {
  RECT area;
  GetClientRect(hwnd, &area);
  if (p->style & SKSS_FRAME) InflateRect(&area, -2, -2);
  skin::TileArea(p->backgroundDC, area, p->tileImage, p->tileSource);
}

LRESULT OnSetBkColor(HWND hwnd, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  p->background = static_cast<COLORREF>(lParam);
  // Forgetting the tile makes the colour the background that OnSize draws again.
  p->tileImage = nullptr;
  FillBackground(hwnd, p);
  InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

LRESULT OnTileBkImage(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  const RECT* source = reinterpret_cast<const RECT*>(wParam);
  HDC image = reinterpret_cast<HDC>(lParam);
  if (!p || !source || !image) return 0;
  // Unlike the slider, this control keeps the image for OnSize, so the DC must stay valid until a
  // colour or another tile replaces it. The rectangle is copied and may be a local of the sender.
  p->tileImage = image;
  p->tileSource = *source;
  TileBackground(hwnd, p);
  InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

// A static that is laid out anew gets a canvas of its new size with the same background.
LRESULT OnSize(HWND hwnd) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  const SIZE size = skin::ClientSize(hwnd);
  if (size.cx == p->canvasSize.cx && size.cy == p->canvasSize.cy) return 0;
  skin::FreeCanvas(&p->backgroundDC, &p->backgroundBitmap);
  // On failure both handles are null, which OnPaint allows for: the text is still drawn, without a
  // background copy.
  if (!skin::MakeClientCanvas(hwnd, &p->backgroundDC, &p->backgroundBitmap)) return 0;
  p->canvasSize = size;
  if (p->tileImage) {
    TileBackground(hwnd, p);
  } else {
    FillBackground(hwnd, p);
  }
  // Comes last: the new canvas has no frame yet, and whole tiles can run over its right and bottom
  // edges.
  if (p->style & SKSS_FRAME) skin::DrawSunkenFrame(p->backgroundDC, size.cx, size.cy, false);
  InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

LRESULT OnSetStyle(HWND hwnd, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  // Replaces the whole style and adds nothing to the old one. To put a frame around the default
  // style, send all four bits: 16 + 2 + 1 + 32 = 51.
  p->style = static_cast<unsigned char>(lParam & 0xFF);
  if (p->style & SKSS_FRAME) {
    const SIZE size = skin::ClientSize(hwnd);
    skin::DrawSunkenFrame(p->backgroundDC, size.cx, size.cy, false);
  }
  InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

}  // namespace

// WM_GETTEXT and WM_GETTEXTLENGTH are left to DefWindowProcA on purpose of OnSetText, which stores
// the text there; handling one of them here means handling all three.
LRESULT CALLBACK __static__WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_SETTEXT: return OnSetText(hwnd, wParam, lParam);
    case WM_SIZE: return OnSize(hwnd);
    case WM_PAINT: return OnPaint(hwnd);
    case WM_SETFONT: return OnSetFont(hwnd, wParam, lParam);
    case WM_GETFONT: return OnGetFont(hwnd);
    case SKM_GETTEXTWIDTH: return OnGetTextWidth(hwnd);
    case SKM_SETBKCOLOR: return OnSetBkColor(hwnd, lParam);
    case SKM_TILEBKIMAGE: return OnTileBkImage(hwnd, wParam, lParam);
    case SKM_SETSTYLE: return OnSetStyle(hwnd, lParam);
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}
