// "__yclass_ps__": the property sheet. Shows one of up to 20 page windows (modeless dialogs that
// the parent creates as its children) below a row of tabs; each tab is an image button whose id
// is the page's index and whose face is composed from the sheet's tab pieces.
#include "skin_controls.h"
#include "skin_gdi.h"
#include "skin_layout.h"
#include "win32_handles.h"

#include <cstdlib>

namespace {

// Arranges child windows: a row of tabs along the top and, below it, the chosen page. A click on a
// tab arrives as WM_COMMAND with the page's index; Select changes the tab faces, and Layout
// measures the captions, places the tabs and switches the pages. The setup order matters: strip
// and tab pictures with their rectangles first, then the style, which computes the page area, then
// the pages, since CreateTab hands each new tab the pictures and font known at that moment.
const int kTabHeight = 20;
const int kPlainStripHeight = 20;

// pages, tabs and tabWidths run in parallel, indexed by the page's index. Picture slot 0 is the
// strip's tile, the others are tab pieces. Indexes should be filled from 0 without gaps: with
// pages 0 and 5 pageCount is 2, and the loops and checks bounded by it miss page 5.
struct winparams {
  HWND pages[kPsMaxPages];
  HWND tabs[kPsMaxPages];
  int tabWidths[kPsMaxPages];
  HDC images[kPsSlots];
  RECT rects[kPsSlots];
  int stripHeight;
  HDC backgroundDC;
  HBITMAP backgroundBitmap;
  RECT pageArea;
  int pageCount;
  unsigned char style;
  int selected;
  COLORREF background;
  HFONT font;
  int totalTabWidth;
};

using skin::Params;

void BuildBackground(HWND hwnd, winparams* p) {
  skin::FreeCanvas(&p->backgroundDC, &p->backgroundBitmap);
  if (!skin::MakeClientCanvas(hwnd, &p->backgroundDC, &p->backgroundBitmap)) return;
  const SIZE size = skin::ClientSize(hwnd);
  skin::FillArea(p->backgroundDC, RECT{0, 0, size.cx, size.cy}, p->background);
  if ((p->style & SKPS_TILEDSTRIP) && p->stripHeight > 0 && p->images[0])
    for (int x = 0; x < size.cx; ++x)
      BitBlt(p->backgroundDC, x, 0, 1, p->stripHeight, p->images[0], 0, 0, SRCCOPY);
}

void SetPageArea(HWND hwnd, winparams* p) {
  GetClientRect(hwnd, &p->pageArea);
  // stripHeight is 0 until the rectangle of slot 0 arrives. With a strip of 24 in a 300 x 200
  // client area, the pages get 0, 24, 300, 200.
  p->pageArea.top = (p->style & SKPS_TILEDSTRIP) ? p->stripHeight : kPlainStripHeight;
}

int MeasureTab(const winparams* p, int index) {
  char text[64];
  GetWindowTextA(p->tabs[index], text, sizeof text);
  brivo::ScopedGetDC dc(p->pages[index]);
  if (!dc) return 0;
  brivo::ScopedSelect font(dc.Get(), p->font);
  SIZE extent = {};
  GetTextExtentPoint32A(dc.Get(), text, lstrlenA(text), &extent);
  return extent.cx;
}

void Layout(HWND hwnd, winparams* p) {
  int textWidths[kPsMaxPages];
  int tabX[kPsMaxPages];
  const int count = p->pageCount < kPsMaxPages ? p->pageCount : kPsMaxPages;
  // -1 marks an index without a page or tab, kept apart from the 0 that MeasureTab returns when it
  // gets no DC.
  for (int i = 0; i < count; ++i)
    textWidths[i] = (p->pages[i] && p->tabs[i]) ? MeasureTab(p, i) : -1;
  const SIZE client = skin::ClientSize(hwnd);
  p->totalTabWidth = SkinLayoutTabs(textWidths, count, client.cx, p->style, p->tabWidths, tabX);
  for (int i = 0; i < count; ++i) {
    if (!p->pages[i] || !p->tabs[i]) continue;
    const SIZE tab = skin::ClientSize(p->tabs[i]);
    // With the page area at 24 and a tab 20 high, the tab goes to 24 - 20 - 1 = 3, which leaves
    // one pixel row above the page. A changed width sends the tab a WM_SIZE, and it recomposes its
    // face to fit.
    MoveWindow(p->tabs[i], tabX[i], p->pageArea.top - tab.cy - 1, p->tabWidths[i], kTabHeight,
               TRUE);
  }
  for (int i = 0; i < count; ++i)
    if (p->pages[i]) ShowWindow(p->pages[i], SW_HIDE);
  if (p->selected >= 0 && p->selected < kPsMaxPages && p->pages[p->selected])
    ShowWindow(p->pages[p->selected], SW_SHOW);
}

LRESULT OnCreate(HWND hwnd) {
  winparams* p = skin::NewParams<winparams>(__FILE__, __LINE__);
  if (!p) return 0;
  p->style = SKPS_CENTERTABS;
  p->background = kSkinPsBackground;
  BuildBackground(hwnd, p);
  SetPageArea(hwnd, p);
  skin::StoreParams(hwnd, p);
  return 0;
}

LRESULT OnDestroy(HWND hwnd) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  skin::FreeCanvas(&p->backgroundDC, &p->backgroundBitmap);
  // The pages are not destroyed, here or in OnClearPages: the sheet only moves, shows and hides
  // them.
  for (int i = 0; i < kPsMaxPages; ++i)
    if (p->tabs[i]) DestroyWindow(p->tabs[i]);
  skin::StoreParams(hwnd, nullptr);
  skin::FreeParams(p, __FILE__, __LINE__);
  return 0;
}

LRESULT OnPaint(HWND hwnd) {
  winparams* p = Params<winparams>(hwnd);
  skin::PaintFromCanvas(hwnd, p ? p->backgroundDC : nullptr);
  return 0;
}

LRESULT OnSetFont(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  // Kept for measuring and for tabs made later. The tabs are not laid out again here, so their
  // widths follow the new font at the next Layout.
  p->font = reinterpret_cast<HFONT>(wParam);
  for (int i = 0; i < kPsMaxPages; ++i)
    if (p->tabs[i]) SendMessageA(p->tabs[i], WM_SETFONT, wParam, lParam);
  if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

void Select(HWND hwnd, winparams* p, int index) {
  // The old tab is reset before selected changes. Choosing the tab already on show resets it and
  // sets it again, so it ends selected.
  if (p->selected >= 0 && p->selected < kPsMaxPages && p->tabs[p->selected])
    SendMessageA(p->tabs[p->selected], SKM_SETSTYLE, 0, SKBS_UNSELECTED);
  p->selected = index;
  if (p->tabs[index]) SendMessageA(p->tabs[index], SKM_SETSTYLE, 0, SKBS_SELECTED);
  Layout(hwnd, p);
}

LRESULT OnCommand(HWND hwnd, WPARAM wParam) {
  winparams* p = Params<winparams>(hwnd);
  const int index = LOWORD(wParam);
  // A tab posts its click, so one can arrive after OnClearPages; pageCount is 0 by then and the
  // index is refused.
  if (!p || index >= p->pageCount || index >= kPsMaxPages) return 0;
  Select(hwnd, p, index);
  return 1;
}

LRESULT OnSetBkColor(HWND hwnd, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  p->background = static_cast<COLORREF>(lParam);
  BuildBackground(hwnd, p);
  return 0;
}

LRESULT OnSetStyle(HWND hwnd, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  p->style = static_cast<unsigned char>(lParam & 0xFF);
  SetPageArea(hwnd, p);
  BuildBackground(hwnd, p);
  InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

LRESULT OnSetImage(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  if (p && wParam < static_cast<WPARAM>(kPsSlots))
    p->images[wParam] = reinterpret_cast<HDC>(lParam);
  return 0;
}

LRESULT OnSetImageRect(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  const RECT* rect = reinterpret_cast<const RECT*>(lParam);
  if (!p || wParam >= static_cast<WPARAM>(kPsSlots) || !rect) return 0;
  if (wParam == 0)
    p->stripHeight = rect->bottom - rect->top;
  else
    p->rects[wParam] = *rect;
  return 0;
}

HWND CreateTab(HWND hwnd, winparams* p, const SkinPageInfo* info) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE));
  // The page index becomes the tab's control id, which comes back in WM_COMMAND. The width of 30
  // is provisional; Layout sets the real one.
  HWND tab = CreateWindowExA(0, SKIN_CLASS_IMAGE_BUTTON, "", WS_CHILD | WS_VISIBLE, 0,
                             p->pageArea.top - kTabHeight, 30, kTabHeight, hwnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(info->index)), instance,
                             nullptr);
  if (!tab) return nullptr;
  for (int slot = 1; slot < kPsSlots; ++slot) {
    // The sheet's slot 1 becomes the button's slot 3, the left cap of its selected face, and the
    // rest follow by the same shift. They go out before SKM_SETSTYLE, which composes the face from
    // them.
    SendMessageA(tab, SKM_SETIMAGE, slot + 2, reinterpret_cast<LPARAM>(p->images[slot]));
    SendMessageA(tab, SKM_SETIMAGERECT, slot + 2, reinterpret_cast<LPARAM>(&p->rects[slot]));
  }
  SendMessageA(tab, SKM_SETSTYLE, 0, SKBS_UNSELECTED);
  SetWindowTextA(tab, info->title ? info->title : "");
  SendMessageA(tab, WM_SETFONT, reinterpret_cast<WPARAM>(p->font), 1);
  return tab;
}

LRESULT OnAddPage(HWND hwnd, LPARAM lParam) {
  winparams* p = Params<winparams>(hwnd);
  const SkinPageInfo* info = reinterpret_cast<const SkinPageInfo*>(lParam);
  if (!p || !info || info->index < 0 || info->index >= kPsMaxPages) return 0;
  const int index = info->index;
  // An index given again replaces its page and tab: the old tab goes, or it would stay on the
  // screen where no clear could reach it, and a replaced page is hidden like a cleared one.
  const bool again = p->pages[index] || p->tabs[index];
  if (p->tabs[index]) DestroyWindow(p->tabs[index]);
  p->tabs[index] = nullptr;
  if (p->pages[index] && p->pages[index] != info->page) ShowWindow(p->pages[index], SW_HIDE);
  p->pages[index] = info->page;
  const RECT& a = p->pageArea;
  MoveWindow(info->page, a.left, a.top, a.right - a.left, a.bottom - a.top, TRUE);
  p->tabs[index] = CreateTab(hwnd, p, info);
  // A replaced index does not count again: adding 0, 1 and 1 gives 2 pages.
  if (!again) p->pageCount += 1;
  // A replaced tab of the page on show shows as selected, as the one it replaces did.
  if (info->selected == 1 || (again && p->selected == index)) {
    SendMessageA(p->tabs[index], SKM_SETSTYLE, 0, SKBS_SELECTED);
    p->selected = index;
  }
  Layout(hwnd, p);
  return 0;
}

LRESULT OnClearPages(HWND hwnd) {
  winparams* p = Params<winparams>(hwnd);
  if (!p) return 0;
  for (int i = 0; i < kPsMaxPages; ++i) {
    if (p->tabs[i]) DestroyWindow(p->tabs[i]);
    // Forget the destroyed tab, or a later clear, layout or destroy would use a dead handle.
    p->tabs[i] = nullptr;
    if (p->pages[i]) ShowWindow(p->pages[i], SW_HIDE);
    p->pages[i] = nullptr;
    p->tabWidths[i] = 0;
  }
  p->pageCount = 0;
  // With selected back at 0, page 0 of the next set shows unless another is added as selected.
  p->selected = 0;
  return 0;
}

}  // namespace

LRESULT CALLBACK __ps__WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_PAINT: return OnPaint(hwnd);
    case WM_SETFONT: return OnSetFont(hwnd, wParam, lParam);
    case WM_COMMAND: return OnCommand(hwnd, wParam);
    case SKM_SETBKCOLOR: return OnSetBkColor(hwnd, lParam);
    case SKM_SETSTYLE: return OnSetStyle(hwnd, lParam);
    case SKM_SETIMAGE: return OnSetImage(hwnd, wParam, lParam);
    case SKM_SETIMAGERECT: return OnSetImageRect(hwnd, wParam, lParam);
    case SKM_ADDPAGE: return OnAddPage(hwnd, lParam);
    case SKM_CLEARPAGES: return OnClearPages(hwnd);
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}
