// The seven skinned controls in a host window under the display: what each shows for its states
// (read back with GetPixel) and what it tells its parent.
#include "skin_fixture.h"
#include "skin_pictures.h"
#include "win32_handles.h"
#include "ylog.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <richedit.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const COLORREF kRed = RGB(220, 20, 30);
const COLORREF kGreen = RGB(10, 200, 40);
const COLORREF kBlue = RGB(20, 40, 210);
const COLORREF kYellow = RGB(230, 220, 10);
const COLORREF kPurple = RGB(150, 30, 160);
// A COLORREF is 0x00BBGGRR, so this is blue EA, green A4, red 38. The other hexadecimal colours in
// these tests read the same way.
const COLORREF kBackground = 0xEAA438;

LPARAM L(const void* p) { return reinterpret_cast<LPARAM>(p); }
// Picture messages take a memory DC, not the holder's address. Passing a dereferenced holder picks
// this overload; passing the pointer itself would pick the one above and send the wrong value.
LPARAM L(const YSkinBitmapC& b) { return reinterpret_cast<LPARAM>(b.GetMemDC()); }

// A font without smoothing, so that text pixels have exactly the text colour.
HFONT PlainFont() {
  // Made once and kept until the program ends, so a control that still holds the handle from
  // WM_SETFONT never has a deleted font.
  static HFONT font = CreateFontA(16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                  NONANTIALIASED_QUALITY, 0, "Tahoma");
  return font;
}

// The controls wrap a standard child window (button, trackbar or edit field). Tests send their
// input to that child, so that it travels through the control on its way to the host.
HWND Inner(HWND control) { return GetWindow(control, GW_CHILD); }

// One host for the whole program: under Xvfb without a window manager, Wine waits about two
// seconds for every top-level window it destroys.
SkinHost& FreshHost() {
  // Allocated and never deleted, so no destructor runs for the host at exit. Each call removes the
  // children of the test before, so window handles kept from an earlier call are dead.
  static SkinHost* host = new SkinHost(640, 480);
  host->DestroyChildren();
  return *host;
}

// -- image holder ----------------------------------------------------------------------------

TEST(SkinBitmap, FourByFourReadsBackPixelForPixel) {
  unsigned char pixels[48];
  // Gives 48 different bytes, from 3 up to 47 * 5 + 3 = 238, so that a swapped channel, row or
  // column cannot pass unnoticed.
  for (int i = 0; i < 48; ++i) pixels[i] = static_cast<unsigned char>(i * 5 + 3);
  YSkinBitmapC b;
  // The last argument asks for a pattern brush as well; the next test passes 0 and gets a null
  // brush.
  ASSERT_EQ(1, b.Create(4, 4, pixels, sizeof pixels, 1));
  EXPECT_EQ(4, b.GetWidth());
  EXPECT_EQ(4, b.GetHeight());
  ASSERT_NE(nullptr, b.GetBrush());

  // The brush fills a canvas with the same picture: no bytes between header and pixels.
  brivo::ScopedGetDC screen(nullptr);
  brivo::ScopedMemDC mem(screen.Get());
  brivo::ScopedBitmap canvas(CreateCompatibleBitmap(screen.Get(), 4, 4));
  brivo::ScopedSelect select(mem.Get(), canvas.Get());
  RECT all = {0, 0, 4, 4};
  // A pattern brush repeats from the brush origin. With the origin at the corner, canvas pixel (x,
  // y) shows picture pixel (x, y) and can be compared directly.
  SetBrushOrgEx(mem.Get(), 0, 0, nullptr);
  FillRect(mem.Get(), &all, b.GetBrush());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Rows are packed, top row first. For x = 1, y = 2 the index is (2 * 4 + 1) * 3 = 27, the
      // bytes are 138, 143, 148, and the expected colour is RGB(148, 143, 138).
      const unsigned char* p = &pixels[(y * 4 + x) * 3];  // blue, green, red
      const COLORREF expected = RGB(p[2], p[1], p[0]);
      EXPECT_EQ(expected, GetPixel(b.GetMemDC(), x, y)) << x << "," << y;
      EXPECT_EQ(expected, GetPixel(mem.Get(), x, y)) << "brush " << x << "," << y;
    }
}

TEST(SkinBitmap, RefusesArraysShorterThanThePicture) {
  unsigned char pixels[48] = {};
  YSkinBitmapC b;
  // The picture needs 4 * 4 * 3 = 48 bytes, so 47 is one short, and a refused picture leaves the
  // holder without a DC.
  EXPECT_EQ(0, b.Create(4, 4, pixels, 47, 0));
  EXPECT_EQ(nullptr, b.GetMemDC());
  // The 45 bytes do match 5 * 3 * 3, but a row of 15 bytes is no multiple of 4, as bitmap rows
  // must be.
  EXPECT_EQ(0, b.Create(5, 3, pixels, 45, 0));  // rows would need padding
  EXPECT_EQ(0, b.Create(4, 4, nullptr, 48, 0));
  EXPECT_EQ(1, b.Create(4, 4, pixels, 48, 0));  // a holder can be made again
  EXPECT_EQ(nullptr, b.GetBrush());
}

TEST(SkinBitmap, EveryGeneratedPictureLoads) {
  for (const auto& table : {std::make_pair(kRecorderPictures, kRecorderPictureCount),
                            std::make_pair(kPlayerPictures, kPlayerPictureCount)})
    for (int i = 0; i < table.second; ++i) {
      const SkinPicture& p = table.first[i];
      YSkinBitmapC b;
      EXPECT_EQ(1, b.Create(p.width, p.height, p.pixels, p.byteCount, 0)) << p.name;
      // The first three bytes are the top-left pixel in the order blue, green, red, hence the
      // reversed indices. A picture loaded upside down would show its bottom-left pixel here.
      EXPECT_EQ(RGB(p.pixels[2], p.pixels[1], p.pixels[0]), GetPixel(b.GetMemDC(), 0, 0))
          << p.name;
    }
}

TEST(SkinResources, IconsOfBothProgramsAreLinked) {
  HINSTANCE self = GetModuleHandleA(nullptr);
  // Each icon at both sizes, drawn on white: its own centre (red dot, blue triangle) and its
  // transparent corner.
  const struct {
    int id;
    COLORREF centre;
  } icons[] = {{kRecorderIconId, RGB(222, 52, 52)}, {kPlayerIconId, RGB(24, 92, 166)}};
  brivo::ScopedGetDC screen(nullptr);
  brivo::ScopedMemDC canvas(screen.Get());
  brivo::ScopedBitmap bits(CreateCompatibleBitmap(screen.Get(), 32, 32));
  brivo::ScopedSelect select(canvas.Get(), bits.Get());
  for (const auto& icon : icons)
    for (int size : {32, 16}) {
      // The last two digits of the trace are the size, the ones before them the icon's id.
      SCOPED_TRACE(icon.id * 100 + size);
      HICON h = static_cast<HICON>(
          LoadImageA(self, MAKEINTRESOURCEA(icon.id), IMAGE_ICON, size, size, 0));
      ASSERT_NE(nullptr, h);
      RECT all = {0, 0, 32, 32};
      // White again for each icon: the canvas still holds the one before, and the transparent
      // corner must let white through.
      FillRect(canvas.Get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      DrawIconEx(canvas.Get(), 0, 0, h, size, size, 0, nullptr, DI_NORMAL);
      DestroyIcon(h);
      // A little right of the centre: (18, 16) at size 32 and (9, 8) at size 16.
      const COLORREF c = GetPixel(canvas.Get(), size / 2 + size / 16, size / 2);
      // GetRValue yields a byte, which is widened to int before the subtraction, so the difference
      // may be negative and abs gives the true distance. The margin of 40 leaves room for shading
      // and scaling between the two sizes.
      EXPECT_LE(std::abs(GetRValue(c) - GetRValue(icon.centre)), 40) << std::hex << c;
      EXPECT_LE(std::abs(GetBValue(c) - GetBValue(icon.centre)), 40) << std::hex << c;
      EXPECT_EQ(RGB(255, 255, 255), GetPixel(canvas.Get(), 0, 0));
    }
}

TEST(SkinResources, CursorPicturesAreLinkedWithTheirHotSpots) {
  HINSTANCE self = GetModuleHandleA(nullptr);
  // colour, mask, hot spot of each shape that has pictures
  const struct {
    int colour, mask, hotX, hotY;
  } cursors[] = {{117, 115, 12, 8},  {130, 131, 7, 4},   {121, 125, 12, 7},  {144, 145, 16, 16},
                 {119, 120, 16, 16}, {141, 140, 16, 16}, {134, 135, 16, 16}, {142, 143, 16, 16},
                 {132, 133, 16, 16}, {127, 129, 16, 16}};
  brivo::ScopedGetDC screen(nullptr);
  for (const auto& c : cursors) {
    SCOPED_TRACE(c.colour);
    brivo::ScopedBitmap colour(LoadBitmapA(self, MAKEINTRESOURCEA(c.colour)));
    brivo::ScopedBitmap mask(LoadBitmapA(self, MAKEINTRESOURCEA(c.mask)));
    ASSERT_TRUE(colour && mask);
    BITMAP info;
    GetObjectA(colour.Get(), sizeof info, &info);
    EXPECT_EQ(32, info.bmWidth);
    EXPECT_EQ(32, info.bmHeight);
    brivo::ScopedMemDC cdc(screen.Get());
    brivo::ScopedMemDC mdc(screen.Get());
    brivo::ScopedSelect selectColour(cdc.Get(), colour.Get());
    brivo::ScopedSelect selectMask(mdc.Get(), mask.Get());
    // Outside the shape: black colour, white mask; the hot spot lies on the shape.
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(cdc.Get(), 0, 31));
    // A cursor is drawn by ANDing the mask and then XORing the colour. White mask with black
    // colour therefore leaves the screen as it is, while a black mask pixel, as at the hot spot,
    // replaces it.
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(mdc.Get(), 0, 31));
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(mdc.Get(), c.hotX, c.hotY));
  }
}

TEST(SkinControls, ClassesAreRegisteredAlike) {
  PrepareSkinControls();
  for (const char* name : {SKIN_CLASS_STATIC, SKIN_CLASS_STATUS, SKIN_CLASS_IMAGE_BUTTON,
                           SKIN_CLASS_EDIT, SKIN_CLASS_SLIDER, SKIN_CLASS_IMAGE_RADIO_BUTTON,
                           SKIN_CLASS_PS}) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), name, &wc)) << name;
    EXPECT_EQ(static_cast<UINT>(CS_HREDRAW | CS_VREDRAW), wc.style);
    EXPECT_EQ(4, wc.cbWndExtra);
    // Windows reads a small number here as a system colour index plus one, not as a brush handle:
    // 13 means colour 12.
    EXPECT_EQ(reinterpret_cast<HBRUSH>(13), wc.hbrBackground);
  }
  EXPECT_EQ(0, RegisterStaticClass(GetModuleHandleA(nullptr)));  // already there
}

// -- image button ----------------------------------------------------------------------------

struct ButtonPictures {
  // The test keeps these holders until it ends, so the DCs it hands to the button stay valid
  // whether or not the button copies the pictures.
  std::unique_ptr<YSkinBitmapC> disabled = SolidPicture(40, 40, kRed);
  std::unique_ptr<YSkinBitmapC> normal = SolidPicture(40, 40, kGreen);
  std::unique_ptr<YSkinBitmapC> pressed = SolidPicture(40, 40, kBlue);
};

TEST(SkinImageButton, ShowsThePictureOfEachStateAndReportsClicks) {
  SkinHost& host = FreshHost();
  ButtonPictures pics;
  HWND b = host.Create(SKIN_CLASS_IMAGE_BUTTON, "", 10, 10, 40, 40, 1013);
  const RECT full = {0, 0, 40, 40}, pressedAt = {4, 4, 36, 36};
  SendMessageA(b, SKM_SETIMAGE, 0, L(*pics.disabled));
  SendMessageA(b, SKM_SETIMAGE, 1, L(*pics.normal));
  SendMessageA(b, SKM_SETIMAGE, 2, L(*pics.pressed));
  SendMessageA(b, SKM_SETIMAGERECT, 0, L(&full));
  SendMessageA(b, SKM_SETIMAGERECT, 1, L(&full));
  SendMessageA(b, SKM_SETIMAGERECT, 2, L(&pressedAt));
  EXPECT_EQ(kGreen, host.Pixel(b, 20, 20));

  // Slot 9 is outside the range: nothing changes.
  SendMessageA(b, SKM_SETIMAGE, 9, L(*pics.pressed));
  SendMessageA(b, SKM_SETIMAGERECT, 9, L(&pressedAt));
  EXPECT_EQ(kGreen, host.Pixel(b, 20, 20));

  // Presses the inner button without a click, so no command is sent. The pressed picture covers 4
  // to 35 in both directions; the border outside still shows the normal face, which is why (2, 2)
  // stays green.
  SendMessageA(Inner(b), BM_SETSTATE, TRUE, 0);
  EXPECT_EQ(kBlue, host.Pixel(b, 4, 4));
  EXPECT_EQ(kGreen, host.Pixel(b, 2, 2));  // only slot 2's rectangle is drawn
  SendMessageA(Inner(b), BM_SETSTATE, FALSE, 0);

  // It is the outer control that is disabled, as a dialog would do it; the picture must follow
  // without a further message from the test.
  EnableWindow(b, FALSE);
  EXPECT_EQ(kRed, host.Pixel(b, 20, 20));
  EnableWindow(b, TRUE);
  EXPECT_EQ(kGreen, host.Pixel(b, 20, 20));

  // Empties the host's record first, so that the count below covers the click alone.
  host.Take();
  SendMessageA(Inner(b), BM_CLICK, 0, 0);
  const auto got = host.Take();
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(static_cast<UINT>(WM_COMMAND), got[0].msg);
  EXPECT_EQ(1013u, got[0].wParam);  // own id, notification code 0
  // A standard button would send its window handle here; this control sends 0, so a parent has to
  // tell the buttons apart by id.
  EXPECT_EQ(0, got[0].lParam);
}

TEST(SkinImageButton, TabFaceIsComposedFromThreePieces) {
  SkinHost& host = FreshHost();
  auto left = SolidPicture(8, 19, kRed);
  // The fourth argument colours the first column. Yellow across the middle thus proves that this
  // column is repeated; purple would mean that the whole piece was drawn.
  auto middle = SolidPicture(8, 19, kPurple, kYellow);  // only the first column is repeated
  auto right = SolidPicture(8, 19, kBlue);
  const RECT piece = {0, 0, 8, 19};
  // At 30 wide the left piece covers x = 0 to 7, the right piece 30 - 8 = 22 to 29, and the middle
  // fills 8 to 21. The pixels read below sit on both sides of each seam. The pieces are 19 high,
  // which leaves row 19 free.
  HWND t = host.Create(SKIN_CLASS_IMAGE_BUTTON, "", 10, 10, 30, 20, 0);
  SendMessageA(t, SKM_SETIMAGE, 6, L(*left));
  SendMessageA(t, SKM_SETIMAGE, 7, L(*middle));
  SendMessageA(t, SKM_SETIMAGE, 8, L(*right));
  for (int slot = 6; slot <= 8; ++slot) SendMessageA(t, SKM_SETIMAGERECT, slot, L(&piece));
  SendMessageA(t, SKM_SETSTYLE, 0, SKBS_UNSELECTED);
  EXPECT_EQ(kRed, host.Pixel(t, 0, 5));
  EXPECT_EQ(kRed, host.Pixel(t, 7, 5));
  EXPECT_EQ(kYellow, host.Pixel(t, 8, 5));
  EXPECT_EQ(kYellow, host.Pixel(t, 21, 5));
  EXPECT_EQ(kBlue, host.Pixel(t, 22, 5));
  EXPECT_EQ(kBlue, host.Pixel(t, 29, 5));
  EXPECT_EQ(0xEFB967u, host.Pixel(t, 15, 19));  // below the pieces: the button's colour

  // A new colour replaces the face until the next style; the same colour changes nothing.
  SendMessageA(t, SKM_SETBKCOLOR, 0, 0xEFB967);
  EXPECT_EQ(kYellow, host.Pixel(t, 15, 5));
  SendMessageA(t, SKM_SETBKCOLOR, 0, kBackground);
  EXPECT_EQ(kBackground, host.Pixel(t, 15, 5));
  SendMessageA(t, SKM_SETSTYLE, 0, SKBS_UNSELECTED);
  EXPECT_EQ(kYellow, host.Pixel(t, 15, 5));

}

struct TooltipSearch {
  HWND owner, found;
};

BOOL CALLBACK FindTooltip(HWND hwnd, LPARAM lp) {
  TooltipSearch* s = reinterpret_cast<TooltipSearch*>(lp);
  char cls[64];
  GetClassNameA(hwnd, cls, sizeof cls);
  if (lstrcmpiA(cls, TOOLTIPS_CLASSA) != 0) return TRUE;
  TTTOOLINFOA ti = {};
  // The size without the field that was added later, which older common controls accept too.
  ti.cbSize = TTTOOLINFOA_V2_SIZE;
  // Asks for the tooltip's first tool. Its hwnd is the control that registered it, and this is
  // what ties a tooltip to a control.
  if (SendMessageA(hwnd, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&ti)) && ti.hwnd == s->owner) {
    s->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

// The tooltip window that carries a control's tool, or null. (Its owner is the control's
// top-level window: the system makes a popup's owner the top-level ancestor.)
HWND TooltipOf(HWND control) {
  TooltipSearch search = {control, nullptr};
  // The tooltip is a popup and not a child of the control, so it is looked for among the thread's
  // own non-child windows.
  EnumThreadWindows(GetCurrentThreadId(), FindTooltip, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST(SkinImageButton, TooltipIsAddedUpdatedAndRemoved) {
  SkinHost& host = FreshHost();
  HWND b = host.Create(SKIN_CLASS_IMAGE_BUTTON, "", 10, 10, 56, 56, 1013);
  SendMessageA(b, SKM_SETTOOLTIP, 0, L(""));  // none yet: nothing happens
  SendMessageA(b, SKM_SETTOOLTIP, 0, 0);      // null: ignored
  EXPECT_EQ(nullptr, TooltipOf(b));

  // A tool is identified by the pair hwnd and uId, so both must be filled as the control did when
  // adding it; otherwise the text comes back empty.
  auto toolText = [&](HWND tip) {
    static char text[80];
    text[0] = 0;
    TTTOOLINFOA ti = {};
    ti.cbSize = TTTOOLINFOA_V2_SIZE;
    ti.hwnd = b;
    ti.uId = reinterpret_cast<UINT_PTR>(Inner(b));  // the tool is the inner button
    ti.lpszText = text;
    SendMessageA(tip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&ti));
    return std::string(text);
  };
  SendMessageA(b, SKM_SETTOOLTIP, 0, L("Start recording"));
  HWND tip = TooltipOf(b);
  ASSERT_NE(nullptr, tip);
  EXPECT_TRUE(GetWindowLongA(tip, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(1, SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0));
  EXPECT_EQ("Start recording", toolText(tip));
  SendMessageA(b, SKM_SETTOOLTIP, 0, L("Stop recording"));
  // The same window handle shows that a second text changes the existing tool. An empty text then
  // destroys the whole tooltip window, not just its text.
  EXPECT_EQ(tip, TooltipOf(b));  // updated, not replaced
  EXPECT_EQ("Stop recording", toolText(tip));
  SendMessageA(b, SKM_SETTOOLTIP, 0, L(""));
  EXPECT_FALSE(IsWindow(tip));
  EXPECT_EQ(nullptr, TooltipOf(b));
}

TEST(SkinImageButton, TextModeDrawsTheWindowText) {
  SkinHost& host = FreshHost();
  HWND t = host.Create(SKIN_CLASS_IMAGE_BUTTON, "General", 10, 10, 80, 20, 0);
  SendMessageA(t, WM_SETFONT, reinterpret_cast<WPARAM>(PlainFont()), 1);
  // The colour comes before the style, because in the tab test above a new colour replaces the
  // face until the next style message.
  SendMessageA(t, SKM_SETBKCOLOR, 0, kBackground);
  SendMessageA(t, SKM_SETSTYLE, 0, SKBS_TEXT);
  EXPECT_EQ(kBackground, host.Pixel(t, 1, 1));
  EXPECT_TRUE(host.AreaHas(t, RECT{0, 0, 80, 20}, 0x14304F));
}

// -- image radio button ----------------------------------------------------------------------

TEST(SkinRadioButton, PictureAndTextFollowCheckAndEnable) {
  SkinHost& host = FreshHost();
  auto unchecked = SolidPicture(28, 28, kRed);
  auto checked = SolidPicture(28, 28, kGreen);
  auto checkedOff = SolidPicture(28, 28, kBlue);
  auto uncheckedOff = SolidPicture(28, 28, kYellow);
  const RECT r = {0, 0, 28, 28};
  HWND o = host.Create(SKIN_CLASS_IMAGE_RADIO_BUTTON, "Option", 10, 10, 120, 28, 1077);
  SendMessageA(o, WM_SETFONT, reinterpret_cast<WPARAM>(PlainFont()), 1);
  SendMessageA(o, SKM_SETBKCOLOR, 0, kBackground);
  // Slot order is unchecked, checked, checked and disabled, unchecked and disabled. The disabled
  // pair is the other way round from the enabled pair, so the slot is not simply check plus twice
  // disabled.
  const YSkinBitmapC* pics[4] = {unchecked.get(), checked.get(), checkedOff.get(),
                                 uncheckedOff.get()};
  for (int slot = 0; slot < 4; ++slot) {
    SendMessageA(o, SKM_SETIMAGE, slot, L(*pics[slot]));
    SendMessageA(o, SKM_SETIMAGERECT, slot, L(&r));
  }
  // The text starts where the 28 pixel wide picture ends.
  const RECT text = {28, 0, 120, 28};
  struct Case {
    int check;
    BOOL enabled;
    COLORREF picture, textColour;
  } cases[] = {{0, TRUE, kRed, 0x7E633A},
               {1, TRUE, kGreen, 0x14304F},
               {1, FALSE, kBlue, 0x7E633A},
               {0, FALSE, kYellow, 0x7E633A}};
  // The dark text colour belongs to the checked and enabled state alone; the other three share the
  // dimmed one. The cases change one of check and enable at a time.
  for (const Case& c : cases) {
    // The trace is 1, 3, 2, 0 for the four rows in turn.
    SCOPED_TRACE(c.check * 2 + c.enabled);
    SendMessageA(o, BM_SETCHECK, c.check, 0);
    EnableWindow(o, c.enabled);
    EXPECT_EQ(c.picture, host.Pixel(o, 14, 14));
    EXPECT_TRUE(host.AreaHas(o, text, c.textColour));
    EXPECT_EQ(kBackground, host.Pixel(o, 118, 2));
  }
  // The last case left the control disabled, and the click below needs it enabled.
  EnableWindow(o, TRUE);

  // BM_SETCHECK with 2 changes nothing; a click toggles and reports (id, 0).
  SendMessageA(o, BM_SETCHECK, 1, 0);
  SendMessageA(o, BM_SETCHECK, 2, 0);
  EXPECT_EQ(BST_CHECKED, SendMessageA(o, BM_GETCHECK, 0, 0));
  host.Take();
  // The click goes to the inner button, but the check state is read from the outer control, which
  // keeps it and reports under its own id.
  SendMessageA(Inner(o), BM_CLICK, 0, 0);
  EXPECT_EQ(BST_UNCHECKED, SendMessageA(o, BM_GETCHECK, 0, 0));
  const auto got = host.Take();
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(static_cast<UINT>(WM_COMMAND), got[0].msg);
  EXPECT_EQ(1077u, got[0].wParam);
  EXPECT_EQ(0, got[0].lParam);
  // The dialog helpers find a child by id and send it BM_GETCHECK or BM_SETCHECK. They work here
  // because the outer control, which has the id 1077, answers those messages itself.
  EXPECT_FALSE(IsDlgButtonChecked(host.Window(), 1077));
  CheckDlgButton(host.Window(), 1077, BST_CHECKED);
  EXPECT_TRUE(IsDlgButtonChecked(host.Window(), 1077));
  EXPECT_EQ(kGreen, host.Pixel(o, 14, 14));
}

// -- slider ----------------------------------------------------------------------------------

TEST(SkinSlider, PaintsChannelAndThumbFromItsPiecesAndReportsScrolls) {
  SkinHost& host = FreshHost();
  auto thumbOff = SolidPicture(24, 28, kRed);
  auto thumbOn = SolidPicture(24, 28, kGreen);
  auto leftEnd = SolidPicture(8, 12, kBlue);
  auto middle = SolidPicture(4, 12, kPurple, kYellow);
  auto rightEnd = SolidPicture(8, 12, kBlue);
  auto tile = SolidPicture(4, 4, kBackground);
  HWND s = host.Create(SKIN_CLASS_SLIDER, "", 10, 10, 300, 40, 1070);
  // Sizes within each picture: thumb 24 x 28, channel ends 8 x 12, channel middle 4 x 12, and a
  // single pixel to tile the background with.
  const RECT thumb = {0, 0, 24, 28}, end = {0, 0, 8, 12}, mid = {0, 0, 4, 12}, px = {0, 0, 1, 1};
  const YSkinBitmapC* pics[5] = {thumbOff.get(), thumbOn.get(), leftEnd.get(), middle.get(),
                                 rightEnd.get()};
  const RECT* rects[5] = {&thumb, &thumb, &end, &mid, &end};
  for (int slot = 0; slot < 5; ++slot) {
    SendMessageA(s, SKM_SETIMAGE, slot, L(*pics[slot]));
    SendMessageA(s, SKM_SETIMAGERECT, slot, L(rects[slot]));
  }
  SendMessageA(s, SKM_TILEBKIMAGE, reinterpret_cast<WPARAM>(&px), L(*tile));
  SendMessageA(s, TBM_SETRANGEMAX, TRUE, 100);
  // At 80 of 100 the thumb is far to the right, so the pixel 20 from the channel's left end shows
  // the middle piece and not the thumb.
  SendMessageA(s, TBM_SETPOS, TRUE, 80);
  SendMessageA(s, TBM_SETTHUMBLENGTH, 28, 0);
  EXPECT_EQ(80, SendMessageA(s, TBM_GETPOS, 0, 0));
  // The painting is done over the inner trackbar, so that is the window to invalidate after the
  // pieces have changed.
  InvalidateRect(Inner(s), nullptr, TRUE);

  RECT channel, knob;
  SendMessageA(Inner(s), TBM_GETCHANNELRECT, 0, L(&channel));
  SendMessageA(Inner(s), TBM_GETTHUMBRECT, 0, L(&knob));
  // (40 - 12) / 2 = 14 centres the 12 pixel pieces, 3 more is their offset downwards, and 6
  // reaches their middle: y = 23. The same row also crosses the thumb.
  const int y = (40 - 12) / 2 + 3 + 6;  // the middle of the channel pieces
  // Two pixels in is still inside the 8 pixel left end, 20 is past it in the repeated middle, and
  // right - 3 is inside the right end.
  EXPECT_EQ(kBlue, host.Pixel(s, channel.left + 2, y));
  EXPECT_EQ(kYellow, host.Pixel(s, channel.left + 20, y));
  EXPECT_EQ(kBlue, host.Pixel(s, channel.right - 3, y));
  EXPECT_EQ(kBackground, host.Pixel(s, channel.left + 20, 1));
  EXPECT_EQ(kGreen, host.Pixel(s, knob.left + 10, y));

  // Disabled: the thumb comes from slot 0 with slot 1's size.
  EnableWindow(s, FALSE);
  InvalidateRect(Inner(s), nullptr, TRUE);
  EXPECT_EQ(kRed, host.Pixel(s, knob.left + 10, y));
  EnableWindow(s, TRUE);

  host.Take();
  // The left arrow moves the trackbar one step down, 80 to 79. The trackbar notifies the slider,
  // which must pass the scroll on with its own handle, or the parent could not tell which slider
  // moved.
  SendMessageA(Inner(s), WM_KEYDOWN, VK_LEFT, 0);
  // More than one message may follow a key, so the first alone is examined.
  const auto got = host.Take();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(static_cast<UINT>(WM_HSCROLL), got[0].msg);
  EXPECT_EQ(TB_LINEUP, LOWORD(got[0].wParam));
  EXPECT_EQ(reinterpret_cast<LPARAM>(s), got[0].lParam);  // the slider, not the trackbar
  EXPECT_EQ(79, SendMessageA(s, TBM_GETPOS, 0, 0));
}

// -- edit ------------------------------------------------------------------------------------

TEST(SkinEdit, ColoursFollowTheEnabledState) {
  SkinHost& host = FreshHost();
  HWND e = host.Create(SKIN_CLASS_EDIT, "", 10, 10, 200, 24, 1060);
  // Enabled appears twice, so that the way back from disabled is tested as well as the way there.
  struct Case {
    BOOL enabled;
    COLORREF field, outerTopLeft, innerTopLeft;
  } cases[] = {{TRUE, 0xFDF1D0, 0xC09B64, 0x70675A}, {FALSE, 0xF5D08E, 0xE9D1AD, 0xD29F51},
               {TRUE, 0xFDF1D0, 0xC09B64, 0x70675A}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enabled);
    EnableWindow(e, c.enabled);
    // In a 200 x 24 control the outer line is at x = 0 and y = 0, the inner one at x = 1, the
    // light inner line at x = 198 and the white bottom line at y = 23. The light lines and the
    // corners keep their colours when disabled.
    EXPECT_EQ(c.field, host.Pixel(e, 100, 12));
    EXPECT_EQ(c.outerTopLeft, host.Pixel(e, 0, 10));
    EXPECT_EQ(c.outerTopLeft, host.Pixel(e, 100, 0));
    EXPECT_EQ(c.innerTopLeft, host.Pixel(e, 1, 10));
    EXPECT_EQ(0xFFFFFFu, host.Pixel(e, 100, 23));
    EXPECT_EQ(0xF9E5C6u, host.Pixel(e, 198, 10));
    EXPECT_EQ(0xEEB867u, host.Pixel(e, 0, 0));
    EXPECT_EQ(0xF0BC6Cu, host.Pixel(e, 199, 23));
  }
}

TEST(SkinEdit, TextReachesTheFieldAndStyleMovesIt) {
  SkinHost& host = FreshHost();
  HWND e = host.Create(SKIN_CLASS_EDIT, "", 10, 10, 200, 24, 1060);
  // The text is set on and read from the outer control, directly and by dialog id, so the control
  // has to forward these calls to its field.
  EXPECT_TRUE(SetWindowTextA(e, "C:\\movies"));
  char text[64] = {};
  GetWindowTextA(e, text, sizeof text);
  EXPECT_STREQ("C:\\movies", text);
  EXPECT_EQ(9, GetWindowTextLengthA(e));
  GetDlgItemTextA(host.Window(), 1060, text, sizeof text);
  EXPECT_STREQ("C:\\movies", text);

  RECT r;
  auto fieldRect = [&] {
    GetWindowRect(Inner(e), &r);
    // Turns the screen rectangle into the control's own coordinates; the 2 maps both corners of
    // the RECT as points.
    MapWindowPoints(nullptr, e, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  fieldRect();
  // The frame takes 2 pixels on each side, so the field spans 2 to 198 of 200. Without SKES_FRAME
  // it fills the control.
  EXPECT_EQ(2, r.left);
  EXPECT_EQ(198, r.right);
  SendMessageA(e, SKM_SETSTYLE, 0, SKES_READONLY);
  fieldRect();
  EXPECT_EQ(0, r.left);
  EXPECT_EQ(0, r.top);
  EXPECT_EQ(200, r.right);
  EXPECT_EQ(24, r.bottom);
  EXPECT_TRUE(GetWindowLongA(Inner(e), GWL_STYLE) & ES_READONLY);
  SendMessageA(e, SKM_SETSTYLE, 0, SKES_READONLY | SKES_FRAME);
  fieldRect();
  EXPECT_EQ(2, r.left);
  EXPECT_EQ(22, r.bottom);
  // Each style message replaces the whole set of flags, so leaving out SKES_READONLY makes the
  // field writable again.
  SendMessageA(e, SKM_SETSTYLE, 0, SKES_FRAME);
  EXPECT_FALSE(GetWindowLongA(Inner(e), GWL_STYLE) & ES_READONLY);
}

// -- status lamp -----------------------------------------------------------------------------

TEST(SkinLamp, StatesAndBlinkSteps) {
  SkinHost& host = FreshHost();
  const COLORREF colours[5] = {kRed, kGreen, kBlue, kPurple, kYellow};
  std::unique_ptr<YSkinBitmapC> pics[5];
  HWND lamp = host.Create(SKIN_CLASS_STATUS, "", 10, 10, 28, 28, 1020);
  for (int slot = 0; slot < 5; ++slot) {
    pics[slot] = SolidPicture(28, 28, colours[slot]);
    SendMessageA(lamp, SKM_SETIMAGE, slot, L(*pics[slot]));
  }
  auto shown = [&] { return host.Pixel(lamp, 14, 14); };

  SendMessageA(lamp, SKM_SETSTYLE, 0, 10);  // images 4 and 1: 4 wins
  EXPECT_EQ(kYellow, shown());

  // 130 is 128 + 2: the blink bit and image 1. 129 below is the blink bit with image 0, which
  // alternates picture 0 with itself and so looks steady.
  SendMessageA(lamp, SKM_SETSTYLE, 0, 130);  // image 1 blinking
  EXPECT_EQ(kGreen, shown());
  const COLORREF blink[] = {kGreen, kRed, kGreen, kRed};  // ticks at 500, 1000, 1500, 2000 ms
  for (COLORREF expected : blink) {
    // Sends the ticks by hand instead of waiting half a second for each. The first one repeats the
    // lamp's own picture, because the style message starts the phase at 1.
    SendMessageA(lamp, WM_TIMER, 1, 0);
    EXPECT_EQ(expected, shown());
  }

  SendMessageA(lamp, SKM_SETSTYLE, 0, 129);  // steady image 0 although the timer runs
  for (int tick = 0; tick < 3; ++tick) {
    SendMessageA(lamp, WM_TIMER, 1, 0);
    EXPECT_EQ(kRed, shown());
  }

  // A picture set after the state shows only from the next state change.
  SendMessageA(lamp, SKM_SETSTYLE, 0, SKST_IMAGE2);
  auto other = SolidPicture(28, 28, kPurple);
  SendMessageA(lamp, SKM_SETIMAGE, 2, L(*other));
  pics[2].reset();  // the lamp copied it
  // The message replaced the slot's copy, but the display canvas is filled again only by the next
  // style message, so the old blue is still shown.
  EXPECT_EQ(kBlue, shown());
  SendMessageA(lamp, SKM_SETSTYLE, 0, SKST_IMAGE2);
  EXPECT_EQ(kPurple, shown());
  SendMessageA(lamp, SKM_SETIMAGE, 5, L(*pics[0]));  // out of range: ignored
  SendMessageA(lamp, SKM_SETIMAGE, 0, 0);             // null image: ignored
  // Slot 0 was the target of the null image, so red here shows that the message left the old
  // picture in place.
  SendMessageA(lamp, SKM_SETSTYLE, 0, SKST_IMAGE0);
  EXPECT_EQ(kRed, shown());
}

TEST(SkinLamp, WritesItsDebugLogLines) {
  SkinHost& host = FreshHost();
  FILE* stream = tmpfile();
  ASSERT_NE(nullptr, stream);
  YLogEnable(1);
  YLogSetLevelMask(0, 1);
  YLogSetStream(stream);
  HWND lamp = host.Create(SKIN_CLASS_STATUS, "", 10, 10, 28, 28, 1020);
  // DestroyWindow delivers WM_DESTROY before it returns, so both pairs of lines are written before
  // the stream is taken away.
  DestroyWindow(lamp);
  // The logger lets go of the stream before fclose, so it never holds a closed file.
  YLogSetStream(nullptr);
  YLogEnable(0);
  char text[512] = {};
  rewind(stream);
  fread(text, 1, sizeof text - 1, stream);
  fclose(stream);
  char expected[128];
  // The expected text stops before the params address, which the test cannot know. It does run
  // across the line break, so the two lines must follow each other directly.
  snprintf(expected, sizeof expected, "__status__WindowProc_WM_CREATE %x\ncreate winparams  = ",
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(lamp)));
  EXPECT_NE(nullptr, strstr(text, expected)) << text;
  snprintf(expected, sizeof expected, "__status__WindowProc_WM_DESTROY %x\ndelete winparams  = ",
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(lamp)));
  EXPECT_NE(nullptr, strstr(text, expected)) << text;
}

// -- static ----------------------------------------------------------------------------------

TEST(SkinStatic, FrameIndentAndDimmedText) {
  SkinHost& host = FreshHost();
  HWND s = host.Create(SKIN_CLASS_STATIC, "Hill", 10, 10, 120, 22, 1038);
  SendMessageA(s, WM_SETFONT, reinterpret_cast<WPARAM>(PlainFont()), 1);
  SendMessageA(s, SKM_SETSTYLE, 0, SKSS_FRAME | SKSS_INDENT);
  SendMessageA(s, SKM_SETBKCOLOR, 0, kBackground);
  EXPECT_EQ(0xEEB867u, host.Pixel(s, 0, 0));
  EXPECT_EQ(0xC09B64u, host.Pixel(s, 0, 10));
  EXPECT_EQ(0x70675Au, host.Pixel(s, 1, 10));
  EXPECT_EQ(0xFFFFFFu, host.Pixel(s, 60, 21));
  EXPECT_EQ(kBackground, host.Pixel(s, 2, 10));
  // The frame is 2 pixels wide and the indent adds 2, hence 4 as the leftmost place for text.
  const POINT first = host.FirstOf(s, RECT{0, 0, 120, 22}, 0x14304F);
  EXPECT_GE(first.x, 4);
  EXPECT_LE(first.x, 5);  // "H" starts with its stem, at most a pixel of bearing

  EnableWindow(s, FALSE);
  InvalidateRect(s, nullptr, FALSE);
  EXPECT_TRUE(host.AreaHas(s, RECT{0, 0, 120, 22}, 0x7E633A));
  // No dark pixel may remain: the background has to be painted again before the dimmed text, or
  // the old letters would show through.
  EXPECT_FALSE(host.AreaHas(s, RECT{0, 0, 120, 22}, 0x14304F));
}

// The sunken frame as its four lines and four corner pixels lay it down, each line from its
// first point up to but not including its last: the colour of ring pixel (x, y) of a W x H
// control, or CLR_INVALID inside the ring.
COLORREF FramePixel(int x, int y, int W, int H, bool disabledEdit) {
  // The ring is two pixels thick. In a 5 x 5 control the inside is the single pixel (2, 2), and
  // nothing smaller has one.
  if (x >= 2 && y >= 2 && x < W - 2 && y < H - 2) return CLR_INVALID;
  std::vector<COLORREF> ring(static_cast<size_t>(W) * H, CLR_INVALID);
  auto set = [&](int px, int py, COLORREF c) {
    if (px >= 0 && py >= 0 && px < W && py < H) ring[static_cast<size_t>(py) * W + px] = c;
  };
  // One straight run from a to b, b left out.
  auto run = [&](POINT a, POINT b, COLORREF c) {
    // Each step is -1, 0 or 1. From {W - 3, 1} to {1, 1} it gives dx = -1 and dy = 0. The loop
    // ends only on reaching b exactly, so a run must be horizontal or vertical.
    const int dx = (b.x > a.x) - (b.x < a.x), dy = (b.y > a.y) - (b.y < a.y);
    for (POINT q = a; q.x != b.x || q.y != b.y; q.x += dx, q.y += dy) set(q.x, q.y, c);
  };
  // Disabling changes just the two dark lines, and for edits alone; a disabled static keeps the
  // enabled frame.
  const COLORREF outer = disabledEdit ? 0xE9D1AD : 0xC09B64;
  const COLORREF inner = disabledEdit ? 0xD29F51 : 0x70675A;
  // Leaving out the last point decides who owns each joint. At 5 x 5 this run covers (0, 4) to (0,
  // 1), the white bottom (1, 4) to (3, 4), and the inner top only (2, 1). The four corners are set
  // last because the runs have already coloured them.
  run({0, H - 1}, {0, 0}, outer);
  run({0, 0}, {W, 0}, outer);
  run({1, H - 1}, {W - 1, H - 1}, 0xFFFFFF);
  run({W - 1, H - 1}, {W - 1, 0}, 0xFFFFFF);
  run({1, H - 2}, {W - 2, H - 2}, 0xF9E5C6);
  run({W - 2, H - 2}, {W - 2, 0}, 0xF9E5C6);
  run({W - 3, 1}, {1, 1}, inner);
  run({1, 1}, {1, H - 2}, inner);
  set(0, 0, 0xEEB867);
  set(W - 1, 0, 0xF0BC6C);
  set(0, H - 1, 0xF0BC6C);
  set(W - 1, H - 1, 0xF0BC6C);
  return ring[static_cast<size_t>(y) * W + x];
}

// Every pixel of the frame's ring of framed statics and edits, enabled and disabled, at sizes
// down to the smallest that has an inside.
TEST(SkinFrame, EveryRingPixelIsWhereTheFourLinesPutIt) {
  SkinHost& host = FreshHost();
  struct Case {
    const char* cls;
    int w, h;
    BOOL enabled;
  } cases[] = {{SKIN_CLASS_STATIC, 120, 22, TRUE}, {SKIN_CLASS_STATIC, 9, 7, TRUE},
               {SKIN_CLASS_STATIC, 5, 5, FALSE}, {SKIN_CLASS_EDIT, 200, 24, TRUE},
               {SKIN_CLASS_EDIT, 200, 24, FALSE}, {SKIN_CLASS_EDIT, 12, 8, TRUE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cls << " " << c.w << "x" << c.h << " " << c.enabled);
    host.DestroyChildren();
    HWND w = host.Create(c.cls, "", 10, 10, c.w, c.h, 1038);
    const bool edit = std::string(c.cls) == SKIN_CLASS_EDIT;
    // An edit has its frame and colours from the start; a static has to be given both.
    if (!edit) {
      SendMessageA(w, SKM_SETSTYLE, 0, SKSS_FRAME | SKSS_SINGLELINE | SKSS_INDENT | SKSS_VCENTER);
      SendMessageA(w, SKM_SETBKCOLOR, 0, kBackground);
    }
    EnableWindow(w, c.enabled);
    InvalidateRect(w, nullptr, FALSE);
    // Lets the pending paint happen before the pixels are read straight from the window's DC.
    host.Pump();
    brivo::ScopedGetDC dc(w);
    int bad = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const COLORREF want = FramePixel(x, y, c.w, c.h, edit && !c.enabled);
        const COLORREF got = GetPixel(dc.Get(), x, y);
        // Inside the ring an edit shows its field, whose colour depends on the enabled state, and
        // a static shows the background it was given.
        const COLORREF inside = edit ? (c.enabled ? 0xFDF1D0 : 0xF5D08E) : kBackground;
        // The count goes up for each wrong pixel, since && reaches bad++ only on a mismatch, but
        // just the first three are described, so that a shifted frame does not flood the output.
        if (got != (want == CLR_INVALID ? inside : want) && bad++ < 3)
          ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << got << " not "
                        << (want == CLR_INVALID ? inside : want);
      }
    EXPECT_EQ(0, bad);
  }
}

TEST(SkinStatic, StyleZeroDrawsTopLeftAndBreaksOnlyAtLineEnds) {
  SkinHost& host = FreshHost();
  HWND s = host.Create(SKIN_CLASS_STATIC, "Hi\nHo", 10, 10, 200, 60, 1039);
  SendMessageA(s, WM_SETFONT, reinterpret_cast<WPARAM>(PlainFont()), 1);
  SendMessageA(s, SKM_SETSTYLE, 0, 0);
  SendMessageA(s, SKM_SETBKCOLOR, 0, 0xF5F5FF);
  const POINT first = host.FirstOf(s, RECT{0, 0, 200, 60}, 0x14304F);
  EXPECT_LE(first.x, 1);
  EXPECT_LE(first.y, 4);
  // The font is 16 high, so rows from 18 on lie below the first line, and text colour there can
  // come only from the second.
  EXPECT_TRUE(host.AreaHas(s, RECT{0, 18, 40, 34}, 0x14304F));  // the second line
  EXPECT_EQ(0xF5F5FFu, host.Pixel(s, 150, 30));

  auto tile = SolidPicture(4, 4, kGreen);
  const RECT one = {0, 0, 1, 1};
  SendMessageA(s, SKM_TILEBKIMAGE, reinterpret_cast<WPARAM>(&one), L(*tile));
  EXPECT_EQ(kGreen, host.Pixel(s, 150, 30));
  SendMessageA(s, SKM_TILEBKIMAGE, 0, L(*tile));  // null rectangle: ignored
}

// Laid out anew (the about box places its lines on its picture), a static keeps its background
// and frame at the new size, and it tells a dialog test how much room its text has.
TEST(SkinStatic, AResizedStaticKeepsItsLookAndTellsItsTextRoom) {
  SkinHost& host = FreshHost();
  HWND s = host.Create(SKIN_CLASS_STATIC, "Hill", 10, 10, 60, 16, 1040);
  SendMessageA(s, WM_SETFONT, reinterpret_cast<WPARAM>(PlainFont()), 1);
  SendMessageA(s, SKM_SETSTYLE, 0, SKSS_FRAME | SKSS_INDENT | SKSS_SINGLELINE);
  SendMessageA(s, SKM_SETBKCOLOR, 0, kBackground);
  EXPECT_EQ(reinterpret_cast<LRESULT>(PlainFont()), SendMessageA(s, WM_GETFONT, 0, 0));
  EXPECT_EQ(60 - 6, SendMessageA(s, SKM_GETTEXTWIDTH, 0, 0));  // frame 2 + 2, indent 2
  MoveWindow(s, 10, 10, 200, 30, TRUE);
  EXPECT_EQ(200 - 6, SendMessageA(s, SKM_GETTEXTWIDTH, 0, 0));
  // The old size was 60 x 16, so (150, 20) is outside it in both directions and shows the
  // background only if the static was drawn anew at the new size.
  EXPECT_EQ(kBackground, host.Pixel(s, 150, 20));  // beyond the old size
  EXPECT_EQ(0xC09B64u, host.Pixel(s, 0, 20));
  EXPECT_EQ(0xFFFFFFu, host.Pixel(s, 150, 29));

  HWND tiled = host.Create(SKIN_CLASS_STATIC, "", 10, 60, 20, 10, 1041);
  auto tile = SolidPicture(4, 4, kGreen);
  const RECT one = {0, 0, 1, 1};
  SendMessageA(tiled, SKM_TILEBKIMAGE, reinterpret_cast<WPARAM>(&one), L(*tile));
  MoveWindow(tiled, 10, 60, 80, 30, TRUE);
  // Outside the first 20 x 10, so it is green only if the tile was laid out again after the move.
  EXPECT_EQ(kGreen, host.Pixel(tiled, 70, 25));
}

TEST(SkinImageButton, TellsTheRoomForItsTextOnlyInTextMode) {
  SkinHost& host = FreshHost();
  HWND b = host.Create(SKIN_CLASS_IMAGE_BUTTON, "Record", 10, 10, 70, 24, 1042);
  EXPECT_EQ(0, SendMessageA(b, SKM_GETTEXTWIDTH, 0, 0));  // pictures, no text
  SendMessageA(b, SKM_SETSTYLE, 0, SKBS_TEXT);
  // Text mode has no frame or indent to subtract, so the whole width of 70 is the room.
  EXPECT_EQ(70, SendMessageA(b, SKM_GETTEXTWIDTH, 0, 0));
}

// -- property sheet --------------------------------------------------------------------------

struct Sheet {
  explicit Sheet(SkinHost& host, unsigned style, int stripHeight) {
    ps = host.Create(SKIN_CLASS_PS, "", 0, 0, 400, 300, 1066);
    SendMessageA(ps, SKM_SETBKCOLOR, 0, kBackground);
    SendMessageA(ps, WM_SETFONT, reinterpret_cast<WPARAM>(PlainFont()), 0);
    // The strip's first column is purple and the rest blue, so purple along the strip proves that
    // this column is repeated.
    strip = SolidPicture(4, stripHeight, kBlue, kPurple);
    selectedFace = SolidPicture(8, 19, kRed);
    face = SolidPicture(8, 19, kGreen);
    // The strip's rectangle has no width: its height is what counts, since one column is repeated
    // across the sheet.
    const RECT stripRect = {0, 0, 0, stripHeight}, piece = {0, 0, 8, 19};
    SendMessageA(ps, SKM_SETIMAGE, 0, L(*strip));
    SendMessageA(ps, SKM_SETIMAGERECT, 0, L(&stripRect));
    for (int slot = 1; slot <= 6; ++slot) {
      // Slots 1 to 3 are the left, middle and right pieces of a selected tab, 4 to 6 those of the
      // others; red and green tell them apart.
      SendMessageA(ps, SKM_SETIMAGE, slot, L(slot <= 3 ? *selectedFace : *face));
      SendMessageA(ps, SKM_SETIMAGERECT, slot, L(&piece));
    }
    SendMessageA(ps, SKM_SETSTYLE, 0, style);
  }
  HWND AddPage(SkinHost& host, int index, const char* title, int selected) {
    // Page ids stay clear of the tab ids (the page indices).
    HWND page = CreateWindowExA(0, SKIN_CLASS_STATIC, title, WS_CHILD, 0, 0, 10, 10, ps,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + index)),
                                GetModuleHandleA(nullptr), nullptr);
    // The page was created without WS_VISIBLE, so if it is visible later, the sheet has shown it.
    // The struct may live on the stack because SendMessage returns only after the sheet has
    // handled it.
    SkinPageInfo info = {page, index, title, selected};
    SendMessageA(ps, SKM_ADDPAGE, 0, L(&info));
    host.Pump();
    return page;
  }
  RECT TabRect(int index) {
    RECT r = {};
    // A tab's id is its page index. Without such a tab the rectangle stays empty.
    HWND tab = GetDlgItem(ps, index);
    if (!tab) return r;
    GetWindowRect(tab, &r);
    MapWindowPoints(nullptr, ps, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  int TextWidth(const char* text) {
    brivo::ScopedGetDC dc(ps);
    // Measures with the font that the sheet was given; another one would give other widths and
    // shift the expected tabs.
    brivo::ScopedSelect font(dc.Get(), PlainFont());
    SIZE size = {};
    GetTextExtentPoint32A(dc.Get(), text, lstrlenA(text), &size);
    return size.cx;
  }
  HWND ps;
  std::unique_ptr<YSkinBitmapC> strip, selectedFace, face;
};

TEST(SkinPropertySheet, TabsAreCentredAboveThePageArea) {
  SkinHost& host = FreshHost();
  Sheet sheet(host, SKPS_CENTERTABS | SKPS_TILEDSTRIP, 30);
  const char* titles[4] = {"General", "File", "Video Quality", "Sound Quality"};
  HWND pages[4];
  for (int i = 0; i < 4; ++i) pages[i] = sheet.AddPage(host, i, titles[i], i == 0);

  int total = 0;
  // A tab is as wide as its text plus 16. If the four came to 300, the row would start at (400 -
  // 300) / 2 = 50, and each tab begins where the one before ends.
  for (const char* t : titles) total += sheet.TextWidth(t) + 16;
  int x = (400 - total) / 2;
  for (int i = 0; i < 4; ++i) {
    const RECT r = sheet.TabRect(i);
    EXPECT_EQ(x, r.left) << i;
    EXPECT_EQ(sheet.TextWidth(titles[i]) + 16, r.right - r.left) << i;
    EXPECT_EQ(9, r.top);
    EXPECT_EQ(29, r.bottom);  // tabs occupy y = 9 .. 28, one pixel above the pages
    x = r.right;
  }
  RECT page;
  GetWindowRect(pages[2], &page);
  MapWindowPoints(nullptr, sheet.ps, reinterpret_cast<POINT*>(&page), 2);
  EXPECT_EQ(30, page.top);
  EXPECT_EQ(300, page.bottom);
  EXPECT_EQ(400, page.right);
  // The strip repeats the first column of its picture; below it, the sheet's colour.
  EXPECT_EQ(kPurple, host.Pixel(sheet.ps, 2, 3));
  EXPECT_EQ(kPurple, host.Pixel(sheet.ps, 399, 3));

  // Exactly the selected page shows; a click on another tab selects it, on the same keeps it.
  EXPECT_TRUE(IsWindowVisible(pages[0]));
  EXPECT_FALSE(IsWindowVisible(pages[1]));
  // The command carries the page index in place of a control id. The sheet answers 1 for an index
  // it has, even if that page is already selected, and 0 otherwise.
  EXPECT_EQ(1, SendMessageA(sheet.ps, WM_COMMAND, 2, 0));
  EXPECT_TRUE(IsWindowVisible(pages[2]));
  EXPECT_FALSE(IsWindowVisible(pages[0]));
  EXPECT_EQ(1, SendMessageA(sheet.ps, WM_COMMAND, 2, 0));
  EXPECT_TRUE(IsWindowVisible(pages[2]));
  EXPECT_EQ(0, SendMessageA(sheet.ps, WM_COMMAND, 4, 0));  // not below the page count

  // A real click on a tab goes through the tab's own notification.
  SendMessageA(Inner(GetDlgItem(sheet.ps, 1)), BM_CLICK, 0, 0);
  host.Pump();
  EXPECT_TRUE(IsWindowVisible(pages[1]));
  EXPECT_FALSE(IsWindowVisible(pages[2]));
}

// The sheet's tab windows, whatever their ids.
std::vector<HWND> TabsOf(HWND ps) {
  std::vector<HWND> tabs;
  // Goes by class rather than by id: GetDlgItem returns the first child with an id, so a leftover
  // tab with the same id would go unnoticed. Pages are statics and are passed over.
  for (HWND w = GetWindow(ps, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    char name[64] = "";
    GetClassNameA(w, name, sizeof name);
    if (lstrcmpA(name, SKIN_CLASS_IMAGE_BUTTON) == 0) tabs.push_back(w);
  }
  return tabs;
}

TEST(SkinPropertySheet, ClearPagesHidesThemAndForgetsTheTabs) {
  SkinHost& host = FreshHost();
  Sheet sheet(host, SKPS_CENTERTABS, 30);
  HWND a = sheet.AddPage(host, 0, "One", 1);
  HWND b = sheet.AddPage(host, 1, "Two", 0);
  // Without SKPS_TILEDSTRIP the height of the strip picture plays no part: the tabs end at 19 and
  // the pages start at 20, not at 30.
  EXPECT_EQ(20, sheet.TabRect(0).bottom + 1);  // plain strip: pages at 20

  SendMessageA(sheet.ps, SKM_CLEARPAGES, 0, 0);
  // Pages belong to the caller, so the sheet hides them and leaves them alive. The tabs are its
  // own windows and are destroyed.
  EXPECT_TRUE(IsWindow(a));
  EXPECT_TRUE(IsWindow(b));
  EXPECT_FALSE(IsWindowVisible(a));
  EXPECT_FALSE(IsWindowVisible(b));
  EXPECT_EQ(nullptr, GetDlgItem(sheet.ps, 0));
  EXPECT_EQ(nullptr, GetDlgItem(sheet.ps, 1));
  EXPECT_EQ(0, SendMessageA(sheet.ps, WM_COMMAND, 0, 0));

  // The sheet starts over: a new page, its own single tab; clearing again and setting the font
  // touch no dead tab.
  HWND c = sheet.AddPage(host, 0, "Again", 1);
  EXPECT_TRUE(IsWindowVisible(c));
  EXPECT_NE(nullptr, GetDlgItem(sheet.ps, 0));
  EXPECT_EQ(nullptr, GetDlgItem(sheet.ps, 1));
  SendMessageA(sheet.ps, SKM_CLEARPAGES, 0, 0);
  SendMessageA(sheet.ps, WM_SETFONT, reinterpret_cast<WPARAM>(PlainFont()), 1);
  EXPECT_EQ(nullptr, GetDlgItem(sheet.ps, 0));

  // An index outside 0..19 is ignored.
  sheet.AddPage(host, 25, "Far", 1);
  EXPECT_EQ(nullptr, GetDlgItem(sheet.ps, 25));
  // Still no page: the sheet was cleared and the far index was refused, so even index 0 is
  // unknown.
  EXPECT_EQ(0, SendMessageA(sheet.ps, WM_COMMAND, 0, 0));
}

TEST(SkinPropertySheet, AnIndexGivenAgainReplacesItsTab) {
  SkinHost& host = FreshHost();
  Sheet sheet(host, SKPS_CENTERTABS, 30);
  HWND first = sheet.AddPage(host, 0, "One", 1);
  sheet.AddPage(host, 1, "Two", 0);
  HWND oldTab = GetDlgItem(sheet.ps, 0);
  ASSERT_NE(nullptr, oldTab);

  HWND replacement = sheet.AddPage(host, 0, "Uno", 1);
  // The old tab must be destroyed, not just covered, and the count of two shows that none was left
  // behind.
  EXPECT_FALSE(IsWindow(oldTab));
  ASSERT_EQ(2u, TabsOf(sheet.ps).size());
  char text[16] = "";
  GetWindowTextA(GetDlgItem(sheet.ps, 0), text, sizeof text);
  EXPECT_STREQ("Uno", text);
  EXPECT_TRUE(IsWindowVisible(replacement));
  EXPECT_FALSE(IsWindowVisible(first));
  EXPECT_EQ(0, SendMessageA(sheet.ps, WM_COMMAND, 2, 0));  // still two pages

  // Replaced again without asking for the selection: its page stays on show, its tab selected.
  HWND third = sheet.AddPage(host, 0, "Eins", 0);
  EXPECT_TRUE(IsWindowVisible(third));
  EXPECT_FALSE(IsWindowVisible(replacement));
  // (2, 5) lies in the tab's left piece, clear of the text, so it tells the selected face from the
  // plain one.
  EXPECT_EQ(kRed, host.Pixel(GetDlgItem(sheet.ps, 0), 2, 5));  // the selected face
  EXPECT_EQ(kGreen, host.Pixel(GetDlgItem(sheet.ps, 1), 2, 5));

  SendMessageA(sheet.ps, SKM_CLEARPAGES, 0, 0);
  EXPECT_TRUE(TabsOf(sheet.ps).empty());
  EXPECT_FALSE(IsWindowVisible(third));
}

}  // namespace
