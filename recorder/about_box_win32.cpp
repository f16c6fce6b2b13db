// The about box: in splash mode a picture that closes itself after 2 seconds, in about mode a
// picture with a close button and its text lines on the picture's panel. The window takes the
// picture's size and stays centred where its template put it.
#include "about_box.h"

#include "recorder_layout.h"
#include "skin_bitmap.h"
#include "skin_messages.h"
#include "win32_handles.h"

#include <cstdio>
#include <new>

namespace {

const UINT_PTR kSplashTimer = 1;
const UINT kSplashMs = 2000;
// COLORREF holds blue in the high byte, so this is red 255, green 245, blue 245.
const COLORREF kLineBackground = 0xF5F5FF;
const LPARAM kLineStyle = SKSS_SINGLELINE | SKSS_CENTER | SKSS_VCENTER;
const int kLineMargin = 8;  // between the panel's edge and the lines

// Created in WM_INITDIALOG, kept in DWLP_USER and deleted in WM_CLOSE. The DCs belong to the
// look's bitmaps and are not released here; just the one for the current mode is set, the other
// stays null.
struct AboutState {
  HDC splash;
  HDC about;
  UINT_PTR timer;
  int mode;
  int width;
  int height;
  const AboutBoxLook* look;
};

// Null for messages that arrive before WM_INITDIALOG has stored the state, after a failed start
// and after WM_CLOSE, so callers test it.
AboutState* State(HWND hwnd) {
  return reinterpret_cast<AboutState*>(GetWindowLongPtrA(hwnd, DWLP_USER));
}

// These three let a look leave a picture out: it then counts as 0 x 0 with no DC.
int Width(const YSkinBitmapC* b) { return b ? b->GetWidth() : 0; }
int Height(const YSkinBitmapC* b) { return b ? b->GetHeight() : 0; }
HDC MemDC(const YSkinBitmapC* b) { return b ? b->GetMemDC() : nullptr; }

// Slots 0 and 1 share the one close picture; slot 2 takes the pressed one.
void SetCloseImages(HWND button, const AboutBoxLook& look) {
  const struct {
    int slot;
    const YSkinBitmapC* picture;
  } images[] = {{0, look.close}, {1, look.close}, {2, look.closePressed}};
  for (const auto& image : images) {
    RECT r = {0, 0, Width(image.picture), Height(image.picture)};
    SendMessageA(button, SKM_SETIMAGE, image.slot, reinterpret_cast<LPARAM>(MemDC(image.picture)));
    SendMessageA(button, SKM_SETIMAGERECT, image.slot, reinterpret_cast<LPARAM>(&r));
  }
}

// The height of one text line in the font, with a little air.
int LineHeight(HWND hwnd, HFONT font) {
  brivo::ScopedGetDC dc(hwnd);
  TEXTMETRICA tm = {};
  if (!dc) return 18;
  brivo::ScopedSelect select(dc.Get(), font);
  GetTextMetricsA(dc.Get(), &tm);
  return tm.tmHeight + 4;
}

void HideTextLines(HWND hwnd, const AboutBoxLook& look) {
  for (int id : look.lineIds) ShowWindow(GetDlgItem(hwnd, id), SW_HIDE);
}

// The lines with text, one under the other, centred as a group on the picture's panel; the
// template's places are in dialog units, which do not follow the picture's pixels.
void ShowTextLines(HWND hwnd, const AboutBoxLook& look) {
  char line[256];
  std::snprintf(line, sizeof line, "%s Version %s", look.product, look.version);
  char produced[256];
  std::snprintf(produced, sizeof produced, "Produced by %s", look.maker);
  const char* texts[3] = {line, produced, look.thirdLine ? look.thirdLine : ""};
  int shown = 0;
  // Each comparison adds 0 or 1. The first two lines contain fixed words and are never empty, so
  // the count is 2 or 3.
  for (const char* text : texts) shown += text[0] != '\0';
  const RECT& panel = look.panel;
  const bool onPanel = panel.right - panel.left > 2 * kLineMargin;  // else the template's places
  const int height = LineHeight(hwnd, look.font);
  int y = panel.top + (panel.bottom - panel.top - shown * height) / 2;
  for (int i = 0; i < 3; ++i) {
    HWND s = GetDlgItem(hwnd, look.lineIds[i]);
    if (!s) continue;
    SendMessageA(s, WM_SETFONT, reinterpret_cast<WPARAM>(look.font), 1);
    SendMessageA(s, SKM_SETBKCOLOR, 0, kLineBackground);
    SendMessageA(s, SKM_SETSTYLE, 0, kLineStyle);
    SetWindowTextA(s, texts[i]);
    // A hidden line leaves y alone, so the lines after it close up without a gap.
    if (!texts[i][0]) {
      ShowWindow(s, SW_HIDE);
      continue;
    }
    if (onPanel)
      MoveWindow(s, panel.left + kLineMargin, y, panel.right - panel.left - 2 * kLineMargin,
                 height, FALSE);
    ShowWindow(s, SW_SHOW);
    y += height;
  }
}

// The window takes the picture's size, keeping its centre.
void FitToPicture(HWND hwnd, int width, int height) {
  RECT w, c;
  GetWindowRect(hwnd, &w);
  GetClientRect(hwnd, &c);
  const LayoutPoint p = AboutBoxOrigin(w.left, w.top, w.right - w.left, w.bottom - w.top,
                                       c.right - c.left, c.bottom - c.top, width, height);
  SetWindowPos(hwnd, nullptr, p.x, p.y, width, height, SWP_NOZORDER | SWP_SHOWWINDOW);
}

// Without a state or a look the dialog cannot work, so it posts WM_CLOSE to itself; that handler
// copes with a null state. A missing picture is milder: the state is kept and the window stays at
// its template size.
INT_PTR AboutDialog_WM_INITDIALOG(HWND hwnd, LPARAM lParam) {
  const AboutBoxRequest* request = reinterpret_cast<const AboutBoxRequest*>(lParam);
  AboutState* s = new (std::nothrow) AboutState();
  if (!s || !request || !request->look) {
    delete s;
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    return 0;
  }
  const AboutBoxLook& look = *request->look;
  s->look = request->look;
  s->mode = request->mode;
  HWND close = GetDlgItem(hwnd, look.closeId);
  const YSkinBitmapC* picture;
  if (s->mode == ABOUT_MODE_SPLASH) {
    s->timer = SetTimer(hwnd, kSplashTimer, kSplashMs, nullptr);
    ShowWindow(close, SW_HIDE);
    HideTextLines(hwnd, look);  // the splash shows its whole picture
    picture = look.splash;
    s->splash = MemDC(picture);
  } else {
    MoveWindow(close, AboutCloseButtonX(Width(look.splash), Width(look.close)), 10,
               Width(look.close), Height(look.close), TRUE);
    picture = look.about;
    s->about = MemDC(picture);
    ShowTextLines(hwnd, look);
    SetCloseImages(close, look);
  }
  s->width = Width(picture);
  s->height = Height(picture);
  // Stored before FitToPicture shows the window, so painting finds it, and before the early return
  // below, so WM_CLOSE can still free it.
  SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(s));

  brivo::ScopedGetDC dc(hwnd);
  if (!dc || !picture || !MemDC(picture)) return 0;
  FitToPicture(hwnd, s->width, s->height);
  return 1;
}

INT_PTR AboutDialog_WM_PAINT(HWND hwnd) {
  AboutState* s = State(hwnd);
  if (!GetUpdateRect(hwnd, nullptr, FALSE)) return 0;
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint run even with no state or picture, because they validate the region;
  // otherwise Windows would keep sending WM_PAINT.
  HDC dc = BeginPaint(hwnd, &ps);
  if (s) {
    HDC picture = s->mode == ABOUT_MODE_SPLASH ? s->splash : s->about;
    if (picture) BitBlt(dc, 0, 0, s->width, s->height, picture, 0, 0, SRCCOPY);
  }
  EndPaint(hwnd, &ps);
  return 1;
}

INT_PTR AboutDialog_WM_TIMER(HWND hwnd) {
  AboutState* s = State(hwnd);
  // Stops the timer so it does not fire again before the posted close is handled; the 0 tells
  // WM_CLOSE there is nothing left to kill.
  if (s && s->timer) {
    KillTimer(hwnd, s->timer);
    s->timer = 0;
  }
  PostMessageA(hwnd, WM_CLOSE, 0, 0);
  return 1;
}

// The notification code in the high word is not looked at. Other commands, such as the IDCANCEL
// that Esc sends, are swallowed unless closeId has that value.
INT_PTR AboutDialog_WM_COMMAND(HWND hwnd, WPARAM wParam) {
  AboutState* s = State(hwnd);
  if (s && static_cast<int>(LOWORD(wParam)) == s->look->closeId) PostMessageA(hwnd, WM_CLOSE, 0, 0);
  return 1;
}

// The splash timer, the close button and a failed start all end here by posting WM_CLOSE.
// EndDialog just marks the dialog for closing, so messages still follow; clearing DWLP_USER before
// the delete makes them see null instead of a freed state.
INT_PTR AboutDialog_WM_CLOSE(HWND hwnd) {
  AboutState* s = State(hwnd);
  if (s && s->timer) KillTimer(hwnd, s->timer);
  EndDialog(hwnd, 1);
  SetWindowLongPtrA(hwnd, DWLP_USER, 0);
  delete s;
  return 1;
}

}  // namespace

// Returning 0 leaves a message to the dialog manager's default handling.
INT_PTR CALLBACK AboutDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: return AboutDialog_WM_INITDIALOG(hwnd, lParam);
    case WM_PAINT: return AboutDialog_WM_PAINT(hwnd);
    case WM_TIMER: return AboutDialog_WM_TIMER(hwnd);
    case WM_COMMAND: return AboutDialog_WM_COMMAND(hwnd, wParam);
    case WM_CLOSE: return AboutDialog_WM_CLOSE(hwnd);
    default: return 0;
  }
}

// The request can live on the stack because DialogBoxParamA returns only once the dialog has
// ended. The look is kept by pointer, so it too must stay valid until then.
INT_PTR ShowAboutBox(HINSTANCE instance, int templateId, HWND owner, const AboutBoxLook* look,
                     int mode) {
  AboutBoxRequest request = {look, mode};
  return DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), owner, AboutDialog,
                         reinterpret_cast<LPARAM>(&request));
}
