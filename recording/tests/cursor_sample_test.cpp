// The cursor samples against the cursor itself: placed with SetCursorPos, shaped with SetCursor
// (standard shapes and two made here), shown and hidden, at full size and at reduced resolutions.
// Positions are checked against where the key frame's picture shows that screen point, shapes
// against the pixels of the cursor drawn with DrawIconEx.
#include <gtest/gtest.h>

#include <vector>

#include "screen_capture_fixture.h"
#include "win32_handles.h"

namespace {

// A full-screen window in front that leaves the cursor to the test: it has no class cursor and
// answers WM_SETCURSOR itself, so mouse moves do not change the shape the test set.
class CursorStage {
public:
  CursorStage() {
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc = {};
      wc.lpfnWndProc = Proc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "BrivoCursorStage";
      RegisterClassA(&wc);
      registered = true;
    }
    m_hwnd = CreateWindowExA(WS_EX_TOPMOST, "BrivoCursorStage", "", WS_POPUP | WS_VISIBLE, 0, 0,
                             GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    SetForegroundWindow(m_hwnd);
  }
  ~CursorStage() { DestroyWindow(m_hwnd); }

private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SETCURSOR) return TRUE;
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  HWND m_hwnd;
};

// A 32 x 32 colour cursor and a monochrome one, neither of them a standard shape.
HCURSOR MakeColourCursor() {
  BITMAPV5HEADER h = {};
  h.bV5Size = sizeof h;
  h.bV5Width = 32;
  h.bV5Height = 32;
  h.bV5Planes = 1;
  h.bV5BitCount = 32;
  h.bV5Compression = BI_RGB;
  void* bits = nullptr;
  brivo::ScopedGetDC screen(nullptr);
  brivo::ScopedBitmap colour(CreateDIBSection(screen.Get(), reinterpret_cast<BITMAPINFO*>(&h),
                                              DIB_RGB_COLORS, &bits, nullptr, 0));
  brivo::ScopedBitmap mask(CreateBitmap(32, 32, 1, 1, nullptr));
  if (!colour || !mask) return nullptr;
  uint32_t* px = static_cast<uint32_t*>(bits);
  for (int i = 0; i < 32 * 32; ++i) px[i] = (i % 32 < 16) ? 0xFFE03020u : 0xFF20C040u;
  ICONINFO info = {FALSE, 5, 9, mask.Get(), colour.Get()};
  return CreateIconIndirect(&info);  // it copies both bitmaps
}

HCURSOR MakeMonoCursor() {
  BYTE andMask[32 * 4], xorMask[32 * 4];
  for (int i = 0; i < 32 * 4; ++i) {
    andMask[i] = (i / 4) % 2 ? 0xFF : 0x0F;
    xorMask[i] = (i / 4) % 3 ? 0xF0 : 0x00;
  }
  return CreateCursor(GetModuleHandleA(nullptr), 3, 4, 32, 32, andMask, xorMask);
}

// The cursor drawn over white and over black: what a person would see of it.
std::vector<COLORREF> Drawn(HCURSOR cursor) {
  std::vector<COLORREF> out;
  brivo::ScopedGetDC screen(nullptr);
  brivo::ScopedMemDC dc(screen.Get());
  brivo::ScopedBitmap bitmap(CreateCompatibleBitmap(screen.Get(), 64, 64));
  brivo::ScopedSelect select(dc.Get(), bitmap.Get());
  for (DWORD background : {WHITENESS, BLACKNESS}) {
    PatBlt(dc.Get(), 0, 0, 64, 64, background);
    DrawIconEx(dc.Get(), 0, 0, cursor, 0, 0, 0, nullptr, DI_NORMAL);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) out.push_back(GetPixel(dc.Get(), x, y));
  }
  return out;
}

// Whether picture pixel d shows (part of) screen pixel v, on an axis of n screen pixels that the
// key frame's picture shows with m: picture pixel d shows the screen's [d n / m, (d + 1) n / m).
bool Shows(int64_t d, int64_t v, int64_t n, int64_t m) {
  return d >= 0 && d < m && d * n < (v + 1) * m && (d + 1) * n > v * m;
}

class CursorSampleTest : public ScreenCaptureTest {
protected:
  // One frame: its marker, a key frame when one is due, and the cursor sample.
  void Frame(uint32_t number) {
    const size_t before = got.size();
    driver->AddChanges({Change(1, 0, 0, 0, 0, number)});
    const DWORD start = GetTickCount();
    while ((got.size() == before || got.back().type != CMT_CURSOR) &&
           GetTickCount() - start < kGenerousMs) {
      capture->Wait(200);
      CaptureMessage m;
      while (capture->PopMessage(&m)) got.push_back(m);
    }
    ASSERT_GT(got.size(), before + 1);
    ASSERT_EQ(CMT_FRAME_MARKER, got[before].type);
    ASSERT_EQ(CMT_CURSOR, got.back().type);
  }
  const CaptureMessage& Sample() const { return got.back(); }
  // The shape a reader knows after the sample: the last one a sample carried.
  void Follow(const CaptureMessage& s) {
    if (s.shapeChanged == 1 && s.payload && s.length == 4) memcpy(&known, s.payload, 4);
  }
  int32_t known = -1;
};

TEST_F(CursorSampleTest, SamplesSayWhereTheCursorWasWhatItLookedLikeAndWhetherItShowed) {
  CursorStage stage;
  const int tw = GetSystemMetrics(SM_CXSCREEN), th = GetSystemMetrics(SM_CYSCREEN);
  HCURSOR colour = MakeColourCursor(), mono = MakeMonoCursor();
  ASSERT_NE(nullptr, colour);
  ASSERT_NE(nullptr, mono);
  struct Shape { HCURSOR cursor; int32_t id; };
  const Shape shapes[] = {
      {LoadCursorA(nullptr, IDC_ARROW), 0}, {LoadCursorA(nullptr, IDC_IBEAM), 5},
      {LoadCursorA(nullptr, IDC_HAND), 3},  {LoadCursorA(nullptr, IDC_WAIT), 15},
      {colour, 0},                          {mono, 0},
      {LoadCursorA(nullptr, IDC_SIZEWE), 13},
  };
  const POINT places[] = {{0, 0}, {1, 1}, {301, 151}, {50, 913}, {tw / 2, th / 2}, {197, 99},
                          {1097, 700}, {tw - 1, th - 1}};
  // 0: scaling off. At 33 and 38 % the picture's width is rounded down far enough that the
  // plain product misses the pixel that shows the point (1097) or the picture (1279).
  const int percents[] = {0, 25, 33, 38, 50, 78, 99, 100};
  uint32_t frame = 1;
  int step = 0;
  bool keyChecked = false;
  for (int percent : percents) {
    CaptureSettings s;
    capture->GetSettings(s);
    s.scaling = percent ? 1 : 0;
    s.scalePercent = static_cast<uint32_t>(percent);
    capture->SetSettings(s);
    const int32_t pw = percent ? static_cast<int32_t>(int64_t(tw) * percent / 100) : tw;
    const int32_t ph = percent ? static_cast<int32_t>(int64_t(th) * percent / 100) : th;
    for (const POINT& at : places) {
      const Shape& shape = shapes[step % 7];
      const bool hide = step % 5 == 4;
      ++step;
      SCOPED_TRACE(testing::Message() << percent << " % at " << at.x << "," << at.y << " shape "
                                      << shape.id << (hide ? " hidden" : ""));
      ASSERT_TRUE(SetCursorPos(at.x, at.y));
      SetCursor(shape.cursor);
      if (hide) ShowCursor(FALSE);
      Frame(frame++);
      if (hide) ShowCursor(TRUE);
      const CaptureMessage& sample = Sample();
      ASSERT_EQ(CMT_CURSOR, sample.type);
      if (!keyChecked) {
        ASSERT_EQ(CMT_KEY_FRAME, got[got.size() - 2].type);
        EXPECT_EQ(pw, got[got.size() - 2].right);
        EXPECT_EQ(ph, got[got.size() - 2].bottom);
        keyChecked = true;
      }
      EXPECT_TRUE(Shows(sample.cursorX, at.x, tw, pw)) << sample.cursorX;
      EXPECT_TRUE(Shows(sample.cursorY, at.y, th, ph)) << sample.cursorY;
      EXPECT_EQ(hide ? 0u : 1u, sample.cursorVisible);
      Follow(sample);
      EXPECT_EQ(shape.id, known);
      // The standard cursor of the recorded id looks like the cursor on the screen.
      if (shape.cursor != colour && shape.cursor != mono) {
        const char* resource = MAKEINTRESOURCEA(kCursorShapeResource[known]);
        EXPECT_TRUE(Drawn(LoadCursorA(nullptr, resource)) == Drawn(shape.cursor));
      }
    }
  }
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  DestroyCursor(colour);
  DestroyCursor(mono);
}

// A reader that starts at a key frame, as a seek does, must learn the shape there: the sample that
// follows every key frame carries it, changed or not.
TEST_F(CursorSampleTest, EveryKeyFrameBringsTheShape) {
  CursorStage stage;
  CaptureSettings s;
  capture->GetSettings(s);
  s.keyFrameInterval = 2;
  capture->SetSettings(s);
  SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
  for (uint32_t f = 1; f <= 7; ++f) {
    if (f == 3) SetCursor(LoadCursorA(nullptr, IDC_HAND));
    Frame(f);
    const bool key = got[got.size() - 2].type == CMT_KEY_FRAME;
    EXPECT_EQ(f % 3 == 1, key) << f;
    if (!key) continue;
    const CaptureMessage& sample = Sample();
    ASSERT_EQ(1u, sample.shapeChanged) << "frame " << f;
    ASSERT_EQ(4u, sample.length);
    int32_t id = -1;
    memcpy(&id, sample.payload, 4);
    EXPECT_EQ(f < 3 ? 5 : 3, id) << "frame " << f;
  }
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

}  // namespace
