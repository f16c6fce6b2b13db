// The movie window: the top-level window that shows the film 1:1. Its only child is the
// frame-buffer window, centred when the window is larger than the picture and scrolled when it
// is smaller. The engine talks only to this window; it passes the messages down, and the seek
// messages to the main window as well.
#include "movie_geometry.h"
#include "player_logic.h"
#include "player_messages.h"
#include "player_windows.h"
#include "shared_message.h"

#include <new>

static_assert(kScrollLineBack == SB_LINELEFT && kScrollLineForward == SB_LINERIGHT &&
                  kScrollThumbPosition == SB_THUMBPOSITION,
              "scroll requests are the window's own values");

namespace {

struct PlayState {
  HWND frameBuffer = nullptr;
  HWND mainWindow = nullptr;
  int x = 0;
  int y = 0;
  int hbar = 0;
  int vbar = 0;
  int hpos = 0;
  int vpos = 0;
  int layingOut = 0;
};

PlayState* StateOf(HWND hwnd) {
  return reinterpret_cast<PlayState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

LPARAM WindowSizeParam(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return MAKELPARAM(r.right - r.left, r.bottom - r.top);
}

LRESULT OnCreate(HWND hwnd) {
  PlayState* s = new (std::nothrow) PlayState;
  if (!s) return 0;
  s->frameBuffer = CreateWindowExA(
      0, PLAYER_CLASS_DESKTOP, kPlayerTitle, WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 1, 1, hwnd,
      nullptr, reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE)), nullptr);
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
  return 0;
}

LRESULT OnDestroy(HWND hwnd) {
  PlayState* s = StateOf(hwnd);
  if (!s) return 0;
  DestroyWindow(s->frameBuffer);
  delete s;
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  return 0;
}

// Sets a bar's range and page; answers its position as the bar keeps it (a larger page can pull
// the position back).
int SetBar(HWND hwnd, int bar, int page) {
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  si.nMin = 0;
  si.nMax = kMovieScrollRange;
  si.nPage = static_cast<UINT>(page);
  SetScrollInfo(hwnd, bar, &si, TRUE);
  si.fMask = SIF_POS;
  GetScrollInfo(hwnd, bar, &si);
  return si.nPos;
}

LRESULT OnSize(HWND hwnd) {
  PlayState* s = StateOf(hwnd);
  if (!s || s->layingOut) return 0;  // showing a bar sends WM_SIZE; the pass below goes on
  s->layingOut = 1;
  RECT frame;
  GetWindowRect(s->frameBuffer, &frame);
  const int fw = frame.right - frame.left;
  const int fh = frame.bottom - frame.top;
  RECT client;
  GetClientRect(hwnd, &client);
  MovieLayout l = {};
  // A bar takes room from the client area, which can call for the other bar: settle the bars
  // first (they only ever add up, so this ends), then place the picture.
  for (int pass = 0; pass < 3; ++pass) {
    l = ComputeMovieLayout(client.right, client.bottom, fw, fh, s->hpos, s->vpos);
    ShowScrollBar(hwnd, SB_HORZ, l.hbar);
    ShowScrollBar(hwnd, SB_VERT, l.vbar);
    RECT now;
    GetClientRect(hwnd, &now);
    const bool same = now.right == client.right && now.bottom == client.bottom;
    client = now;
    if (same) break;
  }
  l = ComputeMovieLayout(client.right, client.bottom, fw, fh, s->hpos, s->vpos);
  s->hbar = l.hbar;
  s->vbar = l.vbar;
  if (l.hbar) s->hpos = SetBar(hwnd, SB_HORZ, l.hpage);
  if (l.vbar) s->vpos = SetBar(hwnd, SB_VERT, l.vpage);
  l = ComputeMovieLayout(client.right, client.bottom, fw, fh, s->hpos, s->vpos);
  SendMessageA(s->frameBuffer, SGPM_SCROLLX, 0, l.x);
  SendMessageA(s->frameBuffer, SGPM_SCROLLY, 0, l.y);
  MoveWindow(s->frameBuffer, l.x, l.y, fw, fh, TRUE);
  s->x = l.x;
  s->y = l.y;
  s->layingOut = 0;
  return 0;
}

LRESULT OnClose(HWND hwnd) {
  ShowWindow(hwnd, SW_HIDE);
  if (PlayState* s = StateOf(hwnd))
    PostMessageA(s->mainWindow, WM_COMMAND, MAKEWPARAM(kPauseButtonId, 0), 0);
  return 0;
}

LRESULT OnScroll(HWND hwnd, int bar, WPARAM wParam) {
  PlayState* s = StateOf(hwnd);
  if (!s) return 0;
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_POS;
  GetScrollInfo(hwnd, bar, &si);
  const int position = ScrollPositionAfter(LOWORD(wParam), si.nPos, HIWORD(wParam));
  if (position < 0) return 0;
  si.fMask = SIF_POS;
  si.nPos = position;
  const int kept = SetScrollInfo(hwnd, bar, &si, TRUE);
  RECT frame;
  GetWindowRect(s->frameBuffer, &frame);
  if (bar == SB_HORZ) {
    s->hpos = kept;
    s->x = ScrollOffset(frame.right - frame.left, kept);
  } else {
    s->vpos = kept;
    s->y = ScrollOffset(frame.bottom - frame.top, kept);
  }
  PostMessageA(hwnd, WM_SIZE, 0, WindowSizeParam(hwnd));
  return 0;
}

LRESULT OnGeometry(HWND hwnd, WPARAM show, LPARAM lParam) {
  PlayState* s = StateOf(hwnd);
  const RECT* r = reinterpret_cast<const RECT*>(lParam);
  if (!s || !r) return 0;
  // The rectangle is the film's: a size no window or bitmap should take changes nothing.
  if (!SGP_PictureSizeValid(SGP_Rect{r->left, r->top, r->right, r->bottom})) return 0;
  s->x = s->y = s->hbar = s->vbar = s->hpos = s->vpos = 0;
  MoveWindow(s->frameBuffer, 0, 0, r->right - r->left, r->bottom - r->top, TRUE);
  SendMessageA(s->frameBuffer, SGPM_GEOMETRY, show, lParam);
  SendMessageA(s->frameBuffer, SGPM_SCROLLX, 0, 0);
  SendMessageA(s->frameBuffer, SGPM_SCROLLY, 0, 0);
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_POS;
  SetScrollInfo(hwnd, SB_HORZ, &si, FALSE);
  SetScrollInfo(hwnd, SB_VERT, &si, FALSE);
  ShowScrollBar(hwnd, SB_BOTH, FALSE);
  if (show == 1) {
    ShowWindow(hwnd, SW_SHOW);
    ShowWindow(s->frameBuffer, SW_SHOW);
    PostMessageA(hwnd, WM_SIZE, 0, WindowSizeParam(hwnd));
  } else {
    ShowWindow(hwnd, SW_HIDE);
    ShowWindow(s->frameBuffer, SW_HIDE);
  }
  return 0;
}

LRESULT ToFrameBuffer(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  PlayState* s = StateOf(hwnd);
  return s ? SendMessageA(s->frameBuffer, msg, wParam, lParam) : 0;
}

LRESULT OnSeekMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  PlayState* s = StateOf(hwnd);
  if (!s) return 0;
  if (s->mainWindow) SendMessageA(s->mainWindow, msg, wParam, lParam);
  return SendMessageA(s->frameBuffer, msg, wParam, lParam);
}

LRESULT OnSetMain(HWND hwnd, LPARAM lParam) {
  if (PlayState* s = StateOf(hwnd)) s->mainWindow = reinterpret_cast<HWND>(lParam);
  return 0;
}

}  // namespace

LRESULT CALLBACK PLAY_WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_SIZE: return OnSize(hwnd);
    case WM_CLOSE: return OnClose(hwnd);
    case WM_HSCROLL: return OnScroll(hwnd, SB_HORZ, wParam);
    case WM_VSCROLL: return OnScroll(hwnd, SB_VERT, wParam);
    case SGPM_GEOMETRY: return OnGeometry(hwnd, wParam, lParam);
    case SGPM_DRAWRECT:
    case SGPM_CLEAR:
    case SGPM_CURSORPOS:
    case SGPM_CURSORSHOW:
    case SGPM_CURSORSHAPE:
    case SGPM_CURSORHIDE: return ToFrameBuffer(hwnd, msg, wParam, lParam);
    case SGPM_SEEKBEGIN:
    case SGPM_SEEKEND: return OnSeekMessage(hwnd, msg, wParam, lParam);
    case SGPM_SETMAIN: return OnSetMain(hwnd, lParam);
    case SGPM_SHARED: return SGP_SharedMessage::Deliver(hwnd, lParam);
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}
