// A page of every skinned control in its states, drawn with the generated pictures, so that a
// person can look at them: tools/screenshot-skin starts it and grabs the screen.
//   skin_gallery.exe [seconds]   (default 8; 0 stays until closed)
#include "skin_fixture.h"
#include "skin_pictures.h"
#include "win32_handles.h"

#include <commctrl.h>

#include <cstdlib>
#include <map>

namespace {

// Keyed by picture slot. Windows made by Picture keep the address of an element, which a std::map
// leaves in place when others are added. Indexing a slot that was never loaded adds an empty
// picture instead of failing.
std::map<int, YSkinBitmapC> g_recorder, g_player;

// Fills the map from a generated table. The key is the entry's slot, not its index, so a slot that
// occurs twice ends up with the later picture.
void Load(std::map<int, YSkinBitmapC>& out, const SkinPicture* table, int count) {
  for (int i = 0; i < count; ++i)
    out[table[i].slot].Create(table[i].width, table[i].height, table[i].pixels, table[i].byteCount,
                              0);
}

LPARAM Dc(YSkinBitmapC& b) {
  return reinterpret_cast<LPARAM>(b.GetMemDC());
}
// Callers pass addresses of locals this way. That works with SendMessageA, which returns only
// after the message is handled; a posted message would arrive after the local is gone.
LPARAM P(const void* p) {
  return reinterpret_cast<LPARAM>(p);
}

// WinMain must create both before the first Label, Option or Sheet, since those send the handles
// on as they are.
HFONT g_font, g_bold;

RECT SizeOf(YSkinBitmapC& b) {
  return RECT{0, 0, b.GetWidth(), b.GetHeight()};
}

enum Look { kNormal, kPressed, kDisabled };

// Builds an image button as large as its normal picture and puts it into the wanted look. The
// images go in as index 0 disabled, 1 normal, 2 pressed, the same order as the first three slot
// parameters.
HWND Button(SkinHost& host, int x, int y, std::map<int, YSkinBitmapC>& t, int disabled, int normal,
            int pressed, Look look, const char* tip = nullptr) {
  const int w = t[normal].GetWidth(), h = t[normal].GetHeight();
  HWND b = host.Create(SKIN_CLASS_IMAGE_BUTTON, "", x, y, w, h, 0);
  const int slots[3] = {disabled, normal, pressed};
  for (int i = 0; i < 3; ++i) {
    RECT r = SizeOf(t[slots[i]]);
    SendMessageA(b, SKM_SETIMAGE, i, Dc(t[slots[i]]));
    SendMessageA(b, SKM_SETIMAGERECT, i, P(&r));
  }
  if (tip) SendMessageA(b, SKM_SETTOOLTIP, 0, P(tip));
  // The pressed look is set on the control's inner child window. BM_SETSTATE changes only the
  // highlight of a button, so it stays down without a click being reported.
  if (look == kPressed) SendMessageA(GetWindow(b, GW_CHILD), BM_SETSTATE, TRUE, 0);
  if (look == kDisabled) EnableWindow(b, FALSE);
  return b;
}

// With a parent, x and y are relative to that parent and the window is created directly, because
// host.Create makes children of the host window only. Option and Slider choose in the same way.
HWND Label(SkinHost& host, const char* text, int x, int y, int w, int h = 18, unsigned style = 19,
           COLORREF bk = 0xEAA438, HWND parent = nullptr) {
  HWND s = parent ? CreateWindowExA(0, SKIN_CLASS_STATIC, text, WS_CHILD | WS_VISIBLE, x, y, w, h,
                                    parent, nullptr, GetModuleHandleA(nullptr), nullptr)
                  : host.Create(SKIN_CLASS_STATIC, text, x, y, w, h, 0);
  SendMessageA(s, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), 0);
  SendMessageA(s, SKM_SETSTYLE, 0, style);
  SendMessageA(s, SKM_SETBKCOLOR, 0, bk);
  return s;
}

HWND Option(SkinHost& host, const char* text, int x, int y, int onSlot, bool checked, bool enabled,
            HWND parent = nullptr) {
  HWND o = parent
               ? CreateWindowExA(0, SKIN_CLASS_IMAGE_RADIO_BUTTON, text, WS_CHILD | WS_VISIBLE, x,
                                 y, 160, 28, parent, nullptr, GetModuleHandleA(nullptr), nullptr)
               : host.Create(SKIN_CLASS_IMAGE_RADIO_BUTTON, text, x, y, 160, 28, 0);
  SendMessageA(o, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), 1);
  SendMessageA(o, SKM_SETBKCOLOR, 0, 0xEAA438);
  // Image order is not set, set, set disabled, not set disabled. The disabled states reuse the
  // enabled pictures, so a greyed option differs only in what the control itself draws.
  const int slots[4] = {33, onSlot, onSlot, 33};
  for (int i = 0; i < 4; ++i) {
    RECT r = SizeOf(g_recorder[slots[i]]);
    SendMessageA(o, SKM_SETIMAGE, i, Dc(g_recorder[slots[i]]));
    SendMessageA(o, SKM_SETIMAGERECT, i, P(&r));
  }
  SendMessageA(o, BM_SETCHECK, checked ? 1 : 0, 0);
  EnableWindow(o, enabled);
  return o;
}

HWND Slider(SkinHost& host, int x, int y, int w, std::map<int, YSkinBitmapC>& t, int thumbOff,
            int thumbOn, int left, int middle, int right, int tile, int pos, bool enabled,
            HWND parent = nullptr) {
  HWND s = parent ? CreateWindowExA(0, SKIN_CLASS_SLIDER, "", WS_CHILD | WS_VISIBLE, x, y, w, 34,
                                    parent, nullptr, GetModuleHandleA(nullptr), nullptr)
                  : host.Create(SKIN_CLASS_SLIDER, "", x, y, w, 34, 0);
  const int slots[5] = {thumbOff, thumbOn, left, middle, right};
  for (int i = 0; i < 5; ++i) {
    RECT r = SizeOf(t[slots[i]]);
    SendMessageA(s, SKM_SETIMAGE, i, Dc(t[slots[i]]));
    SendMessageA(s, SKM_SETIMAGERECT, i, P(&r));
  }
  // A single pixel of the tile picture, its top left one, is the source, so the background comes
  // out as one plain colour.
  RECT one = {0, 0, 1, 1};
  SendMessageA(s, SKM_TILEBKIMAGE, reinterpret_cast<WPARAM>(&one), Dc(t[tile]));
  SendMessageA(s, TBM_SETTHUMBLENGTH, 28, 0);
  // The range goes before the position, because a trackbar limits a position to the range it has
  // at that moment.
  SendMessageA(s, TBM_SETRANGEMAX, TRUE, 100);
  SendMessageA(s, TBM_SETPOS, TRUE, pos);
  EnableWindow(s, enabled);
  return s;
}

// Each array position is the image index and -1 leaves that image unset: {44, -1, 45, -1, 46}
// sends images 0, 2 and 4. The reference to an array of five makes the compiler reject any other
// length.
HWND Lamp(SkinHost& host, int x, int y, std::map<int, YSkinBitmapC>& t, const int (&slots)[5],
          unsigned state) {
  HWND l = host.Create(SKIN_CLASS_STATUS, "", x, y, 28, 28, 0);
  for (int i = 0; i < 5; ++i)
    if (slots[i] >= 0) SendMessageA(l, SKM_SETIMAGE, i, Dc(t[slots[i]]));
  SendMessageA(l, SKM_SETSTYLE, 0, state);
  return l;
}

// A plain window that shows a picture 1:1 (the splash and about pictures have no control).
LRESULT CALLBACK PictureProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint must run even when there is no picture yet, because it validates the window;
    // otherwise WM_PAINT would keep coming back.
    HDC dc = BeginPaint(hwnd, &ps);
    YSkinBitmapC* b = reinterpret_cast<YSkinBitmapC*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (b) {
      // The picture is scaled to the client area, so it is shown 1:1 only if the window has the
      // picture's size. HALFTONE averages pixels when shrinking instead of dropping them.
      SetStretchBltMode(dc, HALFTONE);
      StretchBlt(dc, 0, 0, rc.right, rc.bottom, b->GetMemDC(), 0, 0, b->GetWidth(), b->GetHeight(),
                 SRCCOPY);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void Picture(SkinHost& host, YSkinBitmapC& b, int x, int y, int w, int h) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PictureProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "SkinGalleryPicture";
  // Runs on each call. From the second call on the class already exists, registration fails, and
  // the window is created from the first registration.
  RegisterClassA(&wc);
  HWND p = CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD | WS_VISIBLE, x, y, w, h,
                           host.Window(), nullptr, wc.hInstance, nullptr);
  // The window keeps a bare pointer, so the picture must outlive it. The repaint requested next is
  // needed because a paint before this line would have found no picture.
  SetWindowLongPtrA(p, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&b));
  InvalidateRect(p, nullptr, FALSE);
}

HWND Sheet(SkinHost& host, int x, int y) {
  HWND ps = host.Create(SKIN_CLASS_PS, "", x, y, 360, 200, 0);
  SendMessageA(ps, SKM_SETBKCOLOR, 0, 0xEAA438);
  SendMessageA(ps, WM_SETFONT, reinterpret_cast<WPARAM>(g_bold), 0);
  RECT strip = {0, 0, 0, g_recorder[8].GetHeight()};
  SendMessageA(ps, SKM_SETIMAGE, 0, Dc(g_recorder[8]));
  SendMessageA(ps, SKM_SETIMAGERECT, 0, P(&strip));
  // These become images 1 to 6, since image 0 is the strip behind the tabs.
  const int faces[6] = {26, 27, 28, 23, 24, 25};
  for (int i = 0; i < 6; ++i) {
    RECT r = SizeOf(g_recorder[faces[i]]);
    SendMessageA(ps, SKM_SETIMAGE, i + 1, Dc(g_recorder[faces[i]]));
    SendMessageA(ps, SKM_SETIMAGERECT, i + 1, P(&r));
  }
  SendMessageA(ps, SKM_SETSTYLE, 0, SKPS_CENTERTABS | SKPS_TILEDSTRIP);
  const char* titles[4] = {"General", "File", "Video Quality", "Sound Quality"};
  for (int i = 0; i < 4; ++i) {
    // A static's background has the size it was created with: make the page at its final size.
    HWND page = CreateWindowExA(0, SKIN_CLASS_STATIC, "", WS_CHILD, 0, 30, 360, 170, ps, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    // Pages are created without WS_VISIBLE and so start hidden. The last field is true for the
    // third page only, the one that gets controls below.
    SkinPageInfo info = {page, i, titles[i], i == 2};
    SendMessageA(ps, SKM_ADDPAGE, 0, P(&info));
    SendMessageA(page, SKM_SETBKCOLOR, 0, 0xEAA438);
    if (i == 2) {
      Label(host, "Frame scale", 12, 14, 100, 18, SKSS_VCENTER | SKSS_SINGLELINE, 0xEAA438, page);
      // Positions count from the page: 112, 6 here, on a page at 0, 30 in a sheet at 10, 360,
      // lands at 122, 396 in the host.
      Slider(host, 112, 6, 220, g_recorder, 47, 48, 45, 44, 46, 7, 60, true, page);
      Option(host, "Full colour", 12, 50, 32, true, true, page);
      Option(host, "256 grey levels", 180, 50, 32, false, true, page);
      Option(host, "Record cursor", 12, 86, 36, true, true, page);
      Option(host, "Sound (greyed)", 180, 86, 36, false, false, page);
    }
  }
  return ps;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmdLine, int) {
  // An empty command line gives 8 seconds. Text that does not start with a number gives 0 from
  // atoi, which means no time limit.
  const int seconds = cmdLine && *cmdLine ? std::atoi(cmdLine) : 8;
  PrepareSkinControls();
  Load(g_recorder, kRecorderPictures, kRecorderPictureCount);
  Load(g_player, kPlayerPictures, kPlayerPictureCount);
  g_font = CreateFontA(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEVICE_PRECIS, 0,
                       ANTIALIASED_QUALITY, 0, "Tahoma");
  g_bold = CreateFontA(14, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEVICE_PRECIS, 0,
                       ANTIALIASED_QUALITY, 0, "Tahoma");

  // A local, so its windows are destroyed when WinMain returns, before the global picture maps
  // are.
  SkinHost host(1280, 1024);
  const Look looks[3] = {kNormal, kPressed, kDisabled};
  Label(host, "Recorder: Record, Stop, Info (normal, pressed, disabled)", 10, 8, 420, 18,
        SKSS_VCENTER | SKSS_SINGLELINE);
  // Each pass adds one look to all four groups; the first group, for example, stands at x 10, 72
  // and 134.
  for (int i = 0; i < 3; ++i) {
    Button(host, 10 + i * 62, 30, g_recorder, 14, 13, 12, looks[i], "Record");
    Button(host, 206 + i * 62, 30, g_recorder, 11, 10, 9, looks[i]);
    Button(host, 402 + i * 34, 44, g_recorder, 17, 16, 15, looks[i]);
    Button(host, 520 + i * 42, 40, g_recorder, 31, 30, 29, looks[i]);
  }
  const int recLamp[5] = {18, 19, -1, -1, -1};
  Lamp(host, 660, 44, g_recorder, recLamp, 129);
  Lamp(host, 694, 44, g_recorder, recLamp, 130);

  Label(host, "Player: Previous, Play, Next, Pause, Stop, Mute; small buttons; lamps", 10, 96, 520,
        18, SKSS_VCENTER | SKSS_SINGLELINE);
  // Each row lists the disabled, normal and pressed slots, in Button's parameter order. With k = 2
  // and i = 1 the button uses slots 9, 10, 11, is pressed, and stands at x = 10 + 372 + 60 = 442.
  const int row[6][3] = {{12, 13, 14}, {8, 6, 7},    {9, 10, 11},
                         {17, 15, 16}, {23, 21, 22}, {20, 18, 19}};
  for (int k = 0; k < 6; ++k)
    for (int i = 0; i < 3; ++i)
      Button(host, 10 + k * 186 + i * 60, 118, g_player, row[k][0], row[k][1], row[k][2], looks[i]);
  // The third row names one picture for all its states, so its three buttons get identical images.
  const int small[4][3] = {{29, 27, 28}, {26, 24, 25}, {32, 32, 32}, {35, 33, 34}};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i)
      Button(host, 10 + k * 124 + i * 40, 182, g_player, small[k][0], small[k][1], small[k][2],
             looks[i]);
  Button(host, 520, 188, g_player, 3, 3, 2, kNormal);
  Button(host, 550, 188, g_player, 3, 3, 2, kPressed);
  const int playLamp[5] = {44, -1, 45, -1, 46};
  Lamp(host, 600, 186, g_player, playLamp, 1);
  Lamp(host, 634, 186, g_player, playLamp, 132);
  Lamp(host, 668, 186, g_player, playLamp, 136);

  Label(host, "Sliders: position, speed, volume; disabled", 10, 232, 320, 18,
        SKSS_VCENTER | SKSS_SINGLELINE);
  // The four sliders share the channel pieces 39, 38, 40 and the tile 4; the thumb pair is what
  // tells the first three apart.
  Slider(host, 10, 254, 300, g_player, 37, 36, 39, 38, 40, 4, 30, true);
  Slider(host, 320, 254, 200, g_player, 48, 47, 39, 38, 40, 4, 50, true);
  Slider(host, 530, 254, 150, g_player, 50, 49, 39, 38, 40, 4, 70, true);
  Slider(host, 690, 254, 150, g_player, 37, 36, 39, 38, 40, 4, 20, false);

  Label(host, "Edits: enabled, disabled; statics: plain, framed, disabled, about box", 10, 300, 520,
        18, SKSS_VCENTER | SKSS_SINGLELINE);
  HWND e1 = host.Create(SKIN_CLASS_EDIT, "", 10, 322, 260, 22, 0);
  SendMessageA(e1, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), 0);
  SetWindowTextA(e1, "C:\\Documents\\Movies\\2026-12-18 23-40.sgm");
  HWND e2 = host.Create(SKIN_CLASS_EDIT, "", 280, 322, 260, 22, 0);
  SendMessageA(e2, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), 0);
  SetWindowTextA(e2, "C:\\Documents\\Movies");
  EnableWindow(e2, FALSE);
  Label(host, "000:01:23:4", 560, 322, 100, 22, 19, 0xFFFFFF);
  Label(host, "Frame 417", 670, 322, 100, 22,
        SKSS_FRAME | SKSS_INDENT | SKSS_VCENTER | SKSS_SINGLELINE, 0xFDF1D0);
  EnableWindow(Label(host, "Disabled label", 780, 322, 120, 22, 19), FALSE);
  Label(host, "Brivola Recorder Version 1.2", 910, 322, 260, 18, 19, 0xF5F5FF);

  Sheet(host, 10, 360);
  Picture(host, g_recorder[0], 390, 360, 250, 200);
  Picture(host, g_recorder[1], 650, 360, 250, 200);
  Picture(host, g_player[0], 910, 360, 250, 200);
  Picture(host, g_player[5], 390, 570, 116, 108);

  // Icons and cursor pictures, composed the way the player's cursor window does it.
  brivo::ScopedGetDC dc(host.Window());
  host.Pump();
  ShowWindow(host.Window(), SW_SHOW);
  const DWORD start = GetTickCount();
  MSG msg;
  // Unsigned subtraction keeps the elapsed time right when the tick count wraps: from 0xFFFFFFF0
  // to 0x10 is 32 ms.
  while (seconds == 0 || GetTickCount() - start < static_cast<DWORD>(seconds) * 1000) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return 0;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    HINSTANCE self = GetModuleHandleA(nullptr);
    // Icons and cursors are drawn straight onto the host's DC, not in a paint handler, so any
    // repaint of the host wipes them. Drawing them again on each pass brings them back. They start
    // at x = 520, clear of the picture that ends at 506.
    DrawIconEx(dc.Get(), 520, 580, LoadIconA(self, MAKEINTRESOURCEA(kRecorderIconId)), 32, 32, 0,
               nullptr, DI_NORMAL);
    DrawIconEx(dc.Get(), 560, 580, LoadIconA(self, MAKEINTRESOURCEA(kPlayerIconId)), 32, 32, 0,
               nullptr, DI_NORMAL);
    DrawIconEx(dc.Get(), 600, 588, LoadIconA(self, MAKEINTRESOURCEA(kPlayerIconId)), 16, 16, 0,
               nullptr, DI_NORMAL);
    // Each pair is a colour bitmap and its mask, in that order.
    const int ids[10][2] = {{117, 115}, {130, 131}, {121, 125}, {144, 145}, {119, 120},
                            {141, 140}, {134, 135}, {142, 143}, {132, 133}, {127, 129}};
    for (int i = 0; i < 10; ++i) {
      brivo::ScopedBitmap colour(LoadBitmapA(self, MAKEINTRESOURCEA(ids[i][0])));
      brivo::ScopedBitmap mask(LoadBitmapA(self, MAKEINTRESOURCEA(ids[i][1])));
      // Declared after the bitmaps and therefore destroyed before them, as GDI does not delete a
      // bitmap that is still selected into a DC. The inner block likewise ends the mask's
      // selection before the colour bitmap is selected.
      brivo::ScopedMemDC m(dc.Get());
      {
        brivo::ScopedSelect select(m.Get(), mask.Get());
        // Where the mask is white, AND keeps the background; where it is black, AND clears it to
        // make room for the colour.
        BitBlt(dc.Get(), 520 + i * 40, 630, 32, 32, m.Get(), 0, 0, SRCAND);
      }
      brivo::ScopedSelect select(m.Get(), colour.Get());
      // OR adds the colour bitmap, whose black pixels leave the background showing. Repeating the
      // pair over its own result changes nothing, so redrawing on each pass does not build up.
      BitBlt(dc.Get(), 520 + i * 40, 630, 32, 32, m.Get(), 0, 0, SRCPAINT);
    }
    // Limits the redraw to about 20 passes a second; queued messages can wait this long as well.
    Sleep(50);
  }
  return 0;
}
