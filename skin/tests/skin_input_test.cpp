// The skinned controls driven by real input (SendInput: the mouse and the keyboard as a user
// moves them), checked against references that do not come from the controls' code: the skin
// picture's own bytes, a grab of the control's pixels, and what a parent of a standard control
// would be told.
#include "skin_fixture.h"
#include "real_input.h"
#include "skin_pictures.h"
#include "win32_handles.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

namespace {

LPARAM L(const void* p) { return reinterpret_cast<LPARAM>(p); }
LPARAM L(const YSkinBitmapC& b) { return reinterpret_cast<LPARAM>(b.GetMemDC()); }
HWND Inner(HWND control) { return GetWindow(control, GW_CHILD); }

SkinHost& FreshHost() {
  static SkinHost* host = new SkinHost(640, 480);
  host->DestroyChildren();
  SetWindowPos(host->Window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(host->Window());
  return *host;
}

// ---- input

using namespace realinput;

void Click(SkinHost& host, HWND w, int x, int y) {
  MouseTo(w, x, y);
  host.Pump();
  Button(true);
  host.Pump();
  Button(false);
  host.Pump();
}

// ---- references

// The client area of a window as the display shows it, row by row.
struct Grab {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Grab GrabOf(SkinHost& host, HWND w) {
  host.Pump();
  Grab g;
  RECT r;
  GetClientRect(w, &r);
  g.width = r.right;
  g.height = r.bottom;
  brivo::ScopedGetDC dc(w);
  brivo::ScopedMemDC mem(dc.Get());
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = g.width;
  bi.bmiHeader.biHeight = -g.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  brivo::ScopedBitmap dib(CreateDIBSection(dc.Get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dib || !bits) return g;
  brivo::ScopedSelect select(mem.Get(), dib.Get());
  BitBlt(mem.Get(), 0, 0, g.width, g.height, dc.Get(), 0, 0, SRCCOPY);
  GdiFlush();
  const unsigned char* p = static_cast<const unsigned char*>(bits);
  g.pixels.resize(static_cast<size_t>(g.width) * g.height);
  for (size_t i = 0; i < g.pixels.size(); ++i) g.pixels[i] = RGB(p[4 * i + 2], p[4 * i + 1], p[4 * i]);
  return g;
}

// A generated picture's pixel, read from its bytes (blue, green, red; top row first).
COLORREF PictureAt(const SkinPicture& pic, int x, int y) {
  const unsigned char* p = pic.pixels + (static_cast<size_t>(y) * pic.width + x) * 3;
  return RGB(p[2], p[1], p[0]);
}

// Pixels of the grab's area [0, w) x [0, h) that differ from the picture.
int Mismatches(const Grab& g, const SkinPicture& pic) {
  int bad = 0;
  for (int y = 0; y < pic.height && y < g.height; ++y)
    for (int x = 0; x < pic.width && x < g.width; ++x)
      if (g.At(x, y) != PictureAt(pic, x, y)) ++bad;
  return bad;
}

const SkinPicture& Player(int slot) {
  return *FindSkinPicture(kPlayerPictures, kPlayerPictureCount, slot);
}
const SkinPicture& Recorder(int slot) {
  return *FindSkinPicture(kRecorderPictures, kRecorderPictureCount, slot);
}

std::unique_ptr<YSkinBitmapC> Load(const SkinPicture& pic) {
  auto b = std::make_unique<YSkinBitmapC>();
  b->Create(pic.width, pic.height, pic.pixels, pic.byteCount, 0);
  return b;
}

int Commands(const std::vector<HostMessage>& got, WPARAM id) {
  int n = 0;
  for (const HostMessage& m : got)
    if (m.msg == WM_COMMAND && m.wParam == id && m.lParam == 0) ++n;
  return n;
}

// ---- image button

// The Play button's pictures: disabled, normal, pressed.
struct PlayButton {
  PlayButton(SkinHost& host) {
    const int slots[3] = {8, 6, 7};
    button = host.Create(SKIN_CLASS_IMAGE_BUTTON, "", 20, 20, 56, 56, 1013);
    for (int i = 0; i < 3; ++i) {
      pics[i] = Load(Player(slots[i]));
      const RECT r = {0, 0, Player(slots[i]).width, Player(slots[i]).height};
      SendMessageA(button, SKM_SETIMAGE, i, L(*pics[i]));
      SendMessageA(button, SKM_SETIMAGERECT, i, L(&r));
    }
    host.Pump();
  }
  HWND button;
  std::unique_ptr<YSkinBitmapC> pics[3];
};

TEST(SkinInput, ImageButtonShowsEachStateAndReportsLikeAPushButton) {
  SkinHost& host = FreshHost();
  PlayButton play(host);
  HWND b = play.button;
  const SkinPicture &disabled = Player(8), &normal = Player(6), &pressed = Player(7);
  EXPECT_EQ(0, Mismatches(GrabOf(host, b), normal));

  struct Case {
    const char* what;
    bool enabled;
    bool leaveBeforeRelease;
    const SkinPicture* whileHeld;
    int commands;
  } cases[] = {
      {"click", true, false, &pressed, 1},
      {"pressed, dragged off and released", true, true, &normal, 0},
      {"click while disabled", false, false, &disabled, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A click elsewhere first, so that this press is not the second half of a double click.
    Click(host, host.Window(), 300, 300);
    EnableWindow(b, c.enabled);
    host.Take();
    MouseTo(b, 28, 28);
    host.Pump();
    Button(true);
    host.Pump();
    if (c.leaveBeforeRelease) MouseTo(b, 100, 28);
    EXPECT_EQ(0, Mismatches(GrabOf(host, b), *c.whileHeld));
    Button(false);
    EXPECT_EQ(c.commands, Commands(host.Take(), 1013));
    EXPECT_EQ(0, Mismatches(GrabOf(host, b), c.enabled ? normal : disabled));
  }
  EnableWindow(b, TRUE);

  // Two clicks in quick succession are two presses, as for a standard push button.
  Click(host, host.Window(), 300, 300);
  host.Take();
  MouseTo(b, 28, 28);
  host.Pump();
  for (int i = 0; i < 2; ++i) {
    Button(true);
    Button(false);
  }
  EXPECT_EQ(2, Commands(host.Take(), 1013));
  MouseTo(b, 200, 200);
  host.Pump();

  // The keyboard: space on the focused button presses it while held and clicks on release.
  SetFocus(Inner(b));
  host.Take();
  Key(VK_SPACE, true);
  EXPECT_EQ(0, Mismatches(GrabOf(host, b), pressed));
  Key(VK_SPACE, false);
  EXPECT_EQ(1, Commands(host.Take(), 1013));
  EXPECT_EQ(0, Mismatches(GrabOf(host, b), normal));
}

// ---- image radio button

// Two options that a parent keeps as a radio group, as the recorder's pages do.
TEST(SkinInput, ImageRadioButtonsToggleOncePerClickAndShowTheirPictures) {
  SkinHost& host = FreshHost();
  const int slots[4] = {33, 32, 32, 33};  // not set, set, set disabled, not set disabled
  std::unique_ptr<YSkinBitmapC> pics[4];
  HWND options[2];
  for (int i = 0; i < 2; ++i) {
    options[i] = host.Create(SKIN_CLASS_IMAGE_RADIO_BUTTON, i ? "Grayscale" : "Full color",
                             20, 20 + 40 * i, 160, 28, 1067 + i);
    SendMessageA(options[i], SKM_SETBKCOLOR, 0, 0xEAA438);
  }
  for (int s = 0; s < 4; ++s) {
    pics[s] = Load(Recorder(slots[s]));
    const RECT r = {0, 0, 28, 28};
    for (HWND o : options) {
      SendMessageA(o, SKM_SETIMAGE, s, L(*pics[s]));
      SendMessageA(o, SKM_SETIMAGERECT, s, L(&r));
    }
  }
  SendMessageA(options[0], BM_SETCHECK, BST_CHECKED, 0);
  auto keepGroup = [&](const std::vector<HostMessage>& got) {
    for (const HostMessage& m : got)
      if (m.msg == WM_COMMAND)
        for (int i = 0; i < 2; ++i)
          SendMessageA(options[i], BM_SETCHECK, m.wParam == static_cast<WPARAM>(1067 + i), 0);
  };
  struct Case {
    int clicked;
    int checkedAfterClick;  // the option's own toggle, before the parent acts
    int selected;           // the one checked once the parent has acted
  } cases[] = {{1, 1, 1}, {1, 0, 1}, {0, 1, 0}, {0, 0, 0}, {1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clicked * 10 + c.checkedAfterClick);
    host.Take();
    MouseTo(options[c.clicked], 60, 14);
    host.Pump();
    Button(true);
    Button(false);
    // The toggle happens on the click itself; the report is posted.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    EXPECT_EQ(c.checkedAfterClick, SendMessageA(options[c.clicked], BM_GETCHECK, 0, 0));
    const auto got = host.Take();
    EXPECT_EQ(1, Commands(got, 1067 + c.clicked));
    EXPECT_EQ(1u, got.size());
    keepGroup(got);
    for (int i = 0; i < 2; ++i) {
      const bool on = i == c.selected;
      EXPECT_EQ(on ? BST_CHECKED : BST_UNCHECKED, SendMessageA(options[i], BM_GETCHECK, 0, 0));
      EXPECT_EQ(0, Mismatches(GrabOf(host, options[i]), Recorder(on ? 32 : 33))) << i;
    }
  }
}

// ---- slider

struct Slider {
  Slider(SkinHost& host, int rangeMin, int rangeMax) {
    slider = host.Create(SKIN_CLASS_SLIDER, "", 10, 100, 400, 37, 1018);
    const int slots[5] = {37, 36, 39, 38, 40};
    for (int i = 0; i < 5; ++i) {
      pics[i] = Load(Player(slots[i]));
      const RECT r = {0, 0, Player(slots[i]).width, Player(slots[i]).height};
      SendMessageA(slider, SKM_SETIMAGE, i, L(*pics[i]));
      SendMessageA(slider, SKM_SETIMAGERECT, i, L(&r));
    }
    tile = Load(Player(4));
    const RECT one = {0, 0, 1, 1};
    SendMessageA(slider, SKM_TILEBKIMAGE, reinterpret_cast<WPARAM>(&one), L(*tile));
    SendMessageA(slider, TBM_SETTHUMBLENGTH, 48, 0);
    SendMessageA(slider, TBM_SETRANGEMAX, TRUE, rangeMax);
    SendMessageA(slider, TBM_SETRANGEMIN, TRUE, rangeMin);
    SendMessageA(slider, TBM_SETPOS, TRUE, rangeMin);
    host.Pump();
  }
  int Pos() const { return static_cast<int>(SendMessageA(slider, TBM_GETPOS, 0, 0)); }
  RECT Thumb() const {
    RECT r = {};
    SendMessageA(Inner(slider), TBM_GETTHUMBRECT, 0, L(&r));
    return r;
  }
  HWND slider;
  std::unique_ptr<YSkinBitmapC> pics[5], tile;
};

// The slider as the pieces should compose it, built here pixel by pixel: the background
// colour, the channel's middle column repeated between its two ends, and the enabled thumb
// (from x = 2 of its picture, 4 pixels narrower) 3 pixels right of the trackbar's thumb.
// Answers how many pixels of the grab differ, leaving out the outermost ring, where the
// trackbar draws its focus rectangle.
int SliderMismatches(const Grab& g, const RECT& channel, const RECT& thumbRect, POINT* first) {
  const SkinPicture &thumb = Player(36), &leftEnd = Player(39), &middle = Player(38),
                    &rightEnd = Player(40);
  const int W = g.width, H = g.height;
  std::vector<COLORREF> want(static_cast<size_t>(W) * H, PictureAt(Player(4), 0, 0));
  auto put = [&](const SkinPicture& pic, int srcX, int width, int atX, int atY) {
    for (int y = 0; y < pic.height; ++y)
      for (int x = 0; x < width; ++x) {
        const int X = atX + x, Y = atY + y;
        if (X >= 0 && X < W && Y >= 0 && Y < H)
          want[static_cast<size_t>(Y) * W + X] = PictureAt(pic, srcX + x, y);
      }
  };
  const int midY = (H - middle.height) / 2 + 3;
  for (int x = channel.left + 1; x < channel.right - 3; ++x) put(middle, 0, middle.width, x, midY);
  put(leftEnd, 0, leftEnd.width, channel.left, (H - leftEnd.height) / 2 + 3);
  put(rightEnd, 0, rightEnd.width, channel.right - rightEnd.width + 1, midY);
  put(thumb, 2, thumb.width - 4, thumbRect.left + 3, (H - middle.height) / 2 - 4);
  int bad = 0;
  for (int y = 1; y < H - 1; ++y)
    for (int x = 1; x < W - 1; ++x)
      if (g.At(x, y) != want[static_cast<size_t>(y) * W + x] && bad++ == 0) *first = {x, y};
  return bad;
}

TEST(SkinInput, SliderFollowsTheDragAndKeysAndDrawsOneThumbWhereTheTrackbarHasIt) {
  SkinHost& host = FreshHost();
  Slider s(host, 1, 40);
  RECT channel;
  SendMessageA(Inner(s.slider), TBM_GETCHANNELRECT, 0, L(&channel));
  POINT at = {};
  EXPECT_EQ(0, SliderMismatches(GrabOf(host, s.slider), channel, s.Thumb(), &at))
      << "first at " << at.x << ", " << at.y;

  // Dragging the thumb to x: the parent hears every move with the slider's handle, the value
  // moves with the pointer and stays within the range beyond both ends, and the slider shows
  // its pieces with the one thumb where the trackbar has it.
  int last = s.Pos();
  for (int x = channel.left - 30; x <= channel.right + 30; x += 23) {
    SCOPED_TRACE(x);
    const RECT t = s.Thumb();
    host.Take();
    MouseTo(s.slider, (t.left + t.right) / 2, (t.top + t.bottom) / 2);
    host.Pump();
    Button(true);
    host.Pump();
    MouseTo(s.slider, x, (t.top + t.bottom) / 2);
    host.Pump();
    Button(false);
    const auto got = host.Take();
    const int pos = s.Pos();
    EXPECT_GE(pos, 1);
    EXPECT_LE(pos, 40);
    EXPECT_GE(pos, last);  // moving right never lowers the value
    last = pos;
    if (x <= channel.left) {
      EXPECT_EQ(1, pos);
    }
    if (x >= channel.right) {
      EXPECT_EQ(40, pos);
    }
    ASSERT_FALSE(got.empty());
    for (const HostMessage& m : got) {
      EXPECT_EQ(static_cast<UINT>(WM_HSCROLL), m.msg);
      EXPECT_EQ(reinterpret_cast<LPARAM>(s.slider), m.lParam);
    }
    EXPECT_EQ(TB_ENDTRACK, LOWORD(got.back().wParam));
    POINT at = {};
    EXPECT_EQ(0, SliderMismatches(GrabOf(host, s.slider), channel, s.Thumb(), &at))
        << "first at " << at.x << ", " << at.y;
  }

  // Keys: Home and End go to the ends, the arrows by one, Page keys by a fifth of the range;
  // a key that cannot move the value reports only the end of the move.
  SetFocus(Inner(s.slider));
  struct KeyCase {
    WORD vk;
    int expected;
    int code;  // -1: no move to report
  } keys[] = {{VK_HOME, 1, TB_TOP},        {VK_RIGHT, 2, TB_LINEDOWN}, {VK_NEXT, 9, TB_PAGEDOWN},
              {VK_END, 40, TB_BOTTOM},     {VK_LEFT, 39, TB_LINEUP},   {VK_PRIOR, 32, TB_PAGEUP},
              {VK_RIGHT, 33, TB_LINEDOWN}, {VK_END, 40, TB_BOTTOM},    {VK_RIGHT, 40, -1}};
  for (const KeyCase& k : keys) {
    SCOPED_TRACE(testing::Message() << "key " << k.vk << " to " << k.expected);
    host.Take();
    Tap(k.vk);
    const auto got = host.Take();
    EXPECT_EQ(k.expected, s.Pos());
    ASSERT_EQ(k.code >= 0 ? 2u : 1u, got.size());
    if (k.code >= 0) {
      EXPECT_EQ(k.code, LOWORD(got[0].wParam));
    }
    EXPECT_EQ(TB_ENDTRACK, LOWORD(got.back().wParam));
    for (const HostMessage& m : got) EXPECT_EQ(reinterpret_cast<LPARAM>(s.slider), m.lParam);
    POINT at = {};
    EXPECT_EQ(0, SliderMismatches(GrabOf(host, s.slider), channel, s.Thumb(), &at))
        << "first at " << at.x << ", " << at.y;
  }
}

// ---- edit

std::string TextOf(HWND w) {
  char text[512] = "";
  GetWindowTextA(w, text, sizeof text);
  return text;
}

void Type(const char* text) {
  for (const char* c = text; *c; ++c) {
    const SHORT vk = VkKeyScanA(*c);
    const bool shift = (vk >> 8) & 1;
    if (shift) Key(VK_SHIFT, true);
    Tap(static_cast<WORD>(vk & 0xFF));
    if (shift) Key(VK_SHIFT, false);
  }
}

void Chord(WORD modifier, WORD vk) {
  Key(modifier, true);
  Tap(vk);
  Key(modifier, false);
}

void PutOnClipboard(HWND owner, const char* text) {
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  const size_t n = strlen(text) + 1;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, n);
  if (mem) {
    memcpy(GlobalLock(mem), text, n);
    GlobalUnlock(mem);
    SetClipboardData(CF_TEXT, mem);
  }
  CloseClipboard();
}

TEST(SkinInput, EditTakesTypingSelectionAndPasteUnlessReadOnly) {
  SkinHost& host = FreshHost();
  HWND e = host.Create(SKIN_CLASS_EDIT, "", 20, 20, 300, 24, 1063);
  SetWindowTextA(e, "C:\\movies");
  PutOnClipboard(host.Window(), "D:\\films");
  Click(host, e, 150, 12);
  EXPECT_EQ(Inner(e), GetFocus());

  struct Step {
    const char* what;
    void (*act)();
    const char* text;
  } steps[] = {
      {"end and type", [] { Tap(VK_END); Type("\\new"); }, "C:\\movies\\new"},
      {"backspace", [] { Tap(VK_BACK); Tap(VK_BACK); }, "C:\\movies\\n"},
      {"select to start and type over", [] { Tap(VK_END); Key(VK_SHIFT, true); Tap(VK_HOME);
                                             Key(VK_SHIFT, false); Type("x"); }, "x"},
      {"paste", [] { Chord(VK_CONTROL, 'V'); }, "xD:\\films"},
      {"select all and paste", [] { Tap(VK_END); Key(VK_SHIFT, true); Tap(VK_HOME);
                                    Key(VK_SHIFT, false); Chord(VK_CONTROL, 'V'); }, "D:\\films"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    host.Pump();
    EXPECT_EQ(s.text, TextOf(e));
    char viaDialog[64] = "";
    GetDlgItemTextA(host.Window(), 1063, viaDialog, sizeof viaDialog);
    EXPECT_STREQ(s.text, viaDialog);
  }

  // Read-only: neither typing nor paste changes the text.
  SendMessageA(e, SKM_SETSTYLE, 0, SKES_READONLY | SKES_FRAME);
  Click(host, e, 150, 12);
  Type("abc");
  Chord(VK_CONTROL, 'V');
  Tap(VK_BACK);
  host.Pump();
  EXPECT_EQ("D:\\films", TextOf(e));
}

// ---- property sheet

TEST(SkinInput, TabClicksSwitchPagesAndEachPageKeepsWhatWasTypedIntoIt) {
  SkinHost& host = FreshHost();
  HWND ps = host.Create(SKIN_CLASS_PS, "", 0, 0, 400, 300, 1066);
  SendMessageA(ps, SKM_SETBKCOLOR, 0, 0xEAA438);
  const char* titles[3] = {"General", "File", "Video"};
  HWND pages[3], edits[3];
  for (int i = 0; i < 3; ++i) {
    pages[i] = CreateWindowExA(0, SKIN_CLASS_STATIC, "", WS_CHILD, 0, 0, 10, 10, ps,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + i)),
                               GetModuleHandleA(nullptr), nullptr);
    edits[i] = CreateWindowExA(0, SKIN_CLASS_EDIT, "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 24,
                               pages[i], reinterpret_cast<HMENU>(static_cast<INT_PTR>(200 + i)),
                               GetModuleHandleA(nullptr), nullptr);
    SkinPageInfo info = {pages[i], i, titles[i], i == 0};
    SendMessageA(ps, SKM_ADDPAGE, 0, L(&info));
  }
  host.Pump();
  auto clickTab = [&](int i) {
    HWND tab = GetDlgItem(ps, i);
    RECT r;
    GetClientRect(tab, &r);
    Click(host, tab, r.right / 2, r.bottom / 2);
  };
  auto shown = [&] {
    int which = -1, count = 0;
    for (int i = 0; i < 3; ++i)
      if (IsWindowVisible(pages[i])) which = i, ++count;
    return count == 1 ? which : -1;
  };
  const char* typed[3] = {"one", "two", "three"};
  for (int i : {0, 1, 2}) {
    clickTab(i);
    ASSERT_EQ(i, shown());
    Click(host, edits[i], 100, 12);
    Type(typed[i]);
  }
  for (int i : {1, 0, 2, 2, 1}) {
    SCOPED_TRACE(i);
    clickTab(i);
    EXPECT_EQ(i, shown());
    for (int j = 0; j < 3; ++j) EXPECT_EQ(typed[j], TextOf(edits[j])) << j;
  }
}

}  // namespace
