// The movie window family under the display, driven by the engine's messages as a host sends
// them: geometry and scrolling, rectangles into the frame buffers around seeks, and the recorded
// cursor composed over the picture. Pixels are read back with GetPixel.
#include "cursor_images.h"
#include "player_messages.h"
#include "player_windows.h"
#include "win32_handles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const COLORREF kRed = RGB(220, 20, 30);
const COLORREF kGreen = RGB(10, 200, 40);
const COLORREF kBlue = RGB(20, 40, 210);
const COLORREF kBlack = RGB(0, 0, 0);

struct Seen {
  UINT msg;
  WPARAM wParam;
};
std::vector<Seen> g_seen;  // what the stand-in main window received

LRESULT CALLBACK MainStandIn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND || msg == SGPM_SEEKBEGIN || msg == SGPM_SEEKEND) {
    g_seen.push_back({msg, wParam});
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void Pump() {
  for (int round = 0; round < 4; ++round) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

// The engine's side of a rectangle: a memory DC whose origin holds the rectangle's pixels.
class EngineFrame {
public:
  EngineFrame(int width, int height, COLORREF colour)
      : m_screen(nullptr), m_dc(m_screen.Get()),
        m_bitmap(CreateCompatibleBitmap(m_screen.Get(), width, height)),
        m_select(m_dc.Get(), m_bitmap.Get()) {
    RECT all = {0, 0, width, height};
    brivo::ScopedBrush brush(CreateSolidBrush(colour));
    FillRect(m_dc.Get(), &all, brush.Get());
  }
  HDC Get() const { return m_dc.Get(); }

private:
  brivo::ScopedGetDC m_screen;
  brivo::ScopedMemDC m_dc;
  brivo::ScopedBitmap m_bitmap;
  brivo::ScopedSelect m_select;
};

// One movie window for the whole program: without a window manager, Wine waits seconds for
// every top-level window it destroys.
class MovieWindowTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(RegisterMovieWindowClasses(instance));
    WNDCLASSA wc = {};
    wc.lpfnWndProc = MainStandIn;
    wc.hInstance = instance;
    wc.lpszClassName = "MainStandIn";
    RegisterClassA(&wc);
    s_main = CreateWindowExA(0, "MainStandIn", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             instance, nullptr);
    s_movie = CreateWindowExA(WS_EX_APPWINDOW, PLAYER_CLASS_PLAY, kPlayerTitle,
                              WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 0, 0, 600, 500,
                              nullptr, nullptr, instance, nullptr);
    ASSERT_NE(nullptr, s_movie);
    SendMessageA(s_movie, SGPM_SETMAIN, 0, reinterpret_cast<LPARAM>(s_main));
  }

  void SetUp() override {
    g_seen.clear();
    frame = GetWindow(s_movie, GW_CHILD);
    ASSERT_NE(nullptr, frame);
    cursor = GetWindow(frame, GW_CHILD);
    ASSERT_NE(nullptr, cursor);
  }

  // Window size for a client area of w x h with the bars the window shows now.
  static void SetClientSize(int w, int h) {
    for (int round = 0; round < 3; ++round) {
      RECT window, client;
      GetWindowRect(s_movie, &window);
      GetClientRect(s_movie, &client);
      SetWindowPos(s_movie, nullptr, 0, 0,
                   window.right - window.left + w - client.right,
                   window.bottom - window.top + h - client.bottom,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
      Pump();
    }
  }

  static void Geometry(int w, int h, int show = 1) {
    RECT r = {0, 0, w, h};
    SendMessageA(s_movie, SGPM_GEOMETRY, show, reinterpret_cast<LPARAM>(&r));
    Pump();
  }

  static void Draw(int left, int top, int right, int bottom, COLORREF colour) {
    EngineFrame pixels(right - left, bottom - top, colour);
    RECT r = {left, top, right, bottom};
    SendMessageA(s_movie, SGPM_DRAWRECT, reinterpret_cast<WPARAM>(&r),
                 reinterpret_cast<LPARAM>(pixels.Get()));
    Pump();
  }

  static COLORREF Pixel(HWND hwnd, int x, int y) {
    Pump();
    UpdateWindow(s_movie);
    RedrawWindow(s_movie, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    brivo::ScopedGetDC dc(hwnd);
    return GetPixel(dc.Get(), x, y);
  }

  // Position of a child in its parent's client area.
  static POINT Place(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    POINT p = {r.left, r.top};
    ScreenToClient(GetParent(child), &p);
    return p;
  }

  static SIZE Size(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return {r.right - r.left, r.bottom - r.top};
  }

  static SCROLLINFO Bar(int bar) {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(s_movie, bar, &si);
    return si;
  }

  static bool BarShown(int styleBit) {
    return (GetWindowLongA(s_movie, GWL_STYLE) & styleBit) != 0;
  }

  static void CursorAt(int x, int y) {
    POINT p = {x, y};
    SendMessageA(s_movie, SGPM_CURSORPOS, 0, reinterpret_cast<LPARAM>(&p));
    Pump();
  }

  static void CursorShape(int32_t shape, WPARAM size = 4) {
    SendMessageA(s_movie, SGPM_CURSORSHAPE, size, reinterpret_cast<LPARAM>(&shape));
    Pump();
  }

  static void CursorShow(int visible) {
    SendMessageA(s_movie, SGPM_CURSORSHOW, 0, visible);
    Pump();
  }

  static HWND s_main;
  static HWND s_movie;
  HWND frame = nullptr;
  HWND cursor = nullptr;
};

HWND MovieWindowTest::s_main = nullptr;
HWND MovieWindowTest::s_movie = nullptr;

TEST_F(MovieWindowTest, LargeFilmShowsBothBarsAndScrollsByLines) {
  Geometry(1024, 768);
  EXPECT_TRUE(IsWindowVisible(s_movie));
  EXPECT_TRUE(IsWindowVisible(frame));
  EXPECT_EQ(1024, Size(frame).cx);
  EXPECT_EQ(768, Size(frame).cy);
  SetClientSize(800, 600);
  ASSERT_TRUE(BarShown(WS_HSCROLL));
  ASSERT_TRUE(BarShown(WS_VSCROLL));
  RECT client;
  GetClientRect(s_movie, &client);
  ASSERT_EQ(800, client.right);
  ASSERT_EQ(600, client.bottom);
  EXPECT_EQ(781u, Bar(SB_HORZ).nPage);
  EXPECT_EQ(781u, Bar(SB_VERT).nPage);
  EXPECT_EQ(1000, Bar(SB_HORZ).nMax);

  for (int i = 0; i < 5; ++i) SendMessageA(s_movie, WM_HSCROLL, SB_LINERIGHT, 0);
  Pump();
  EXPECT_EQ(10, Bar(SB_HORZ).nPos);
  EXPECT_EQ(-10, Place(frame).x);
  EXPECT_EQ(0, Place(frame).y);

  // Page steps and thumb tracking move nothing; a released thumb does.
  SendMessageA(s_movie, WM_VSCROLL, SB_PAGEDOWN, 0);
  SendMessageA(s_movie, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 300), 0);
  Pump();
  EXPECT_EQ(0, Bar(SB_VERT).nPos);
  SendMessageA(s_movie, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 100), 0);
  Pump();
  EXPECT_EQ(100, Bar(SB_VERT).nPos);
  EXPECT_EQ(-76, Place(frame).y);  // 768 x 100 / 1000

  // The window grows past the picture: bars go, the picture is centred.
  SetClientSize(1100, 800);
  EXPECT_FALSE(BarShown(WS_HSCROLL));
  EXPECT_FALSE(BarShown(WS_VSCROLL));
  GetClientRect(s_movie, &client);
  EXPECT_EQ((client.right - 1024) / 2, Place(frame).x);
  EXPECT_EQ((client.bottom - 768) / 2, Place(frame).y);
}

TEST_F(MovieWindowTest, ANewSmallFilmIsCentredWithoutBars) {
  Geometry(1024, 768);
  SetClientSize(800, 600);
  SendMessageA(s_movie, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 200), 0);
  Pump();
  Geometry(400, 300);
  SetClientSize(800, 600);
  EXPECT_FALSE(BarShown(WS_HSCROLL));
  EXPECT_FALSE(BarShown(WS_VSCROLL));
  EXPECT_EQ(200, Place(frame).x);
  EXPECT_EQ(150, Place(frame).y);
  EXPECT_EQ(400, Size(frame).cx);

  // Shrinking below the picture starts the bars at the left and top edge, not at the old centre.
  SetClientSize(300, 200);
  EXPECT_TRUE(BarShown(WS_HSCROLL));
  EXPECT_EQ(0, Place(frame).x);
  EXPECT_EQ(0, Place(frame).y);
}

TEST_F(MovieWindowTest, RectanglesGoToTheShownBufferAndAroundSeeksToTheHiddenOne) {
  Geometry(64, 48);
  SetClientSize(64, 48);
  SendMessageA(s_movie, SGPM_CLEAR, 0, 0);
  Draw(8, 8, 24, 24, kRed);
  EXPECT_EQ(kRed, Pixel(frame, 10, 10));
  EXPECT_EQ(kRed, Pixel(frame, 23, 23));
  EXPECT_EQ(kBlack, Pixel(frame, 30, 30));
  EXPECT_EQ(kBlack, Pixel(frame, 24, 10));

  // A seek blanks the picture until it ends, then shows what it decoded.
  SendMessageA(s_movie, SGPM_SEEKBEGIN, 0, 0);
  Draw(0, 0, 64, 48, kGreen);
  EXPECT_EQ(kBlack, Pixel(frame, 10, 10));
  SendMessageA(s_movie, SGPM_SEEKEND, 0, 0);
  EXPECT_EQ(kGreen, Pixel(frame, 10, 10));
  EXPECT_EQ(kGreen, Pixel(frame, 60, 40));

  // A step keeps the old frame in view until the new one replaces it.
  SendMessageA(s_movie, SGPM_SEEKBEGIN, 1, 0);
  Draw(0, 0, 32, 48, kBlue);
  EXPECT_EQ(kGreen, Pixel(frame, 10, 10));
  SendMessageA(s_movie, SGPM_SEEKEND, 0, 0);
  EXPECT_EQ(kBlue, Pixel(frame, 10, 10));
  EXPECT_EQ(kGreen, Pixel(frame, 40, 10));

  // The main window hears of both seeks, in order, with their step flags.
  std::vector<Seen> seeks;
  for (const Seen& s : g_seen)
    if (s.msg != WM_COMMAND) seeks.push_back(s);
  ASSERT_EQ(4u, seeks.size());
  EXPECT_EQ(SGPM_SEEKBEGIN, seeks[0].msg);
  EXPECT_EQ(0u, seeks[0].wParam);
  EXPECT_EQ(SGPM_SEEKEND, seeks[1].msg);
  EXPECT_EQ(SGPM_SEEKBEGIN, seeks[2].msg);
  EXPECT_EQ(1u, seeks[2].wParam);
  EXPECT_EQ(SGPM_SEEKEND, seeks[3].msg);

  // Clear turns both buffers black.
  SendMessageA(s_movie, SGPM_CLEAR, 0, 0);
  EXPECT_EQ(kBlack, Pixel(frame, 10, 10));
  SendMessageA(s_movie, SGPM_SEEKBEGIN, 1, 0);
  SendMessageA(s_movie, SGPM_SEEKEND, 0, 0);
  EXPECT_EQ(kBlack, Pixel(frame, 40, 10));
}

TEST_F(MovieWindowTest, MissingOrImpossibleInputChangesNothing) {
  Geometry(64, 48);
  SetClientSize(64, 48);
  Draw(0, 0, 64, 48, kRed);
  const RECT bad[] = {{0, 0, 0, 0}, {0, 0, 100000, 10}, {0, 0, -5, 20}, {10, 10, 5, 5}};
  for (const RECT& r : bad) {
    SendMessageA(s_movie, SGPM_GEOMETRY, 1, reinterpret_cast<LPARAM>(&r));
    Pump();
    EXPECT_EQ(64, Size(frame).cx);
    EXPECT_EQ(48, Size(frame).cy);
  }
  SendMessageA(s_movie, SGPM_GEOMETRY, 1, 0);
  RECT r = {0, 0, 8, 8};
  SendMessageA(s_movie, SGPM_DRAWRECT, reinterpret_cast<WPARAM>(&r), 0);
  SendMessageA(s_movie, SGPM_DRAWRECT, 0, 0);
  SendMessageA(s_movie, SGPM_CURSORPOS, 0, 0);
  SendMessageA(s_movie, SGPM_CURSORSHAPE, 4, 0);
  EngineFrame blue(8, 8, kBlue);
  RECT inverted = {20, 20, 10, 10};
  SendMessageA(s_movie, SGPM_DRAWRECT, reinterpret_cast<WPARAM>(&inverted),
               reinterpret_cast<LPARAM>(blue.Get()));
  EXPECT_EQ(kRed, Pixel(frame, 15, 15));
  EXPECT_EQ(kRed, Pixel(frame, 4, 4));
}

TEST_F(MovieWindowTest, ClosingHidesTheWindowAndPressesPause) {
  Geometry(64, 48);
  SendMessageA(s_movie, WM_CLOSE, 0, 0);
  Pump();
  EXPECT_TRUE(IsWindow(s_movie));
  EXPECT_FALSE(IsWindowVisible(s_movie));
  ASSERT_EQ(1u, g_seen.size());
  EXPECT_EQ(static_cast<UINT>(WM_COMMAND), g_seen[0].msg);
  EXPECT_EQ(static_cast<WPARAM>(kPauseButtonId), g_seen[0].wParam);
  Geometry(64, 48, 0);
  EXPECT_FALSE(IsWindowVisible(s_movie));
  Geometry(64, 48, 1);
  EXPECT_TRUE(IsWindowVisible(s_movie));
}

// A pixel of the shape's mask that lets the frame through, and one that the colour image covers.
struct MaskProbe {
  POINT clear, covered;
  COLORREF coveredColour;
};
MaskProbe ProbeOf(int shape) {
  const CursorImage* image = CursorImageFor(shape);
  MaskProbe p = {{-1, -1}, {-1, -1}, 0};
  if (!image) return p;
  for (int y = 0; y < kCursorSize; ++y)
    for (int x = 0; x < kCursorSize; ++x) {
      const COLORREF m = GetPixel(image->maskDC->Get(), x, y);
      if (m == RGB(255, 255, 255) && p.clear.x < 0) p.clear = {x, y};
      const COLORREF c = GetPixel(image->colourDC->Get(), x, y);
      if (m == kBlack && c != kBlack && p.covered.x < 0) {
        p.covered = {x, y};
        p.coveredColour = c;
      }
    }
  return p;
}

TEST_F(MovieWindowTest, CursorIsComposedOverThePictureAtItsHotSpot) {
  Geometry(200, 150);
  SetClientSize(200, 150);
  Draw(0, 0, 200, 150, kGreen);
  CursorShape(0);
  CursorShow(1);
  CursorAt(30, 20);
  ASSERT_TRUE(IsWindowVisible(cursor));
  EXPECT_EQ(18, Place(cursor).x);  // hot spot 12, 8
  EXPECT_EQ(12, Place(cursor).y);
  EXPECT_EQ(kCursorSize, Size(cursor).cx);

  const MaskProbe arrow = ProbeOf(0);
  ASSERT_GE(arrow.clear.x, 0);
  ASSERT_GE(arrow.covered.x, 0);
  EXPECT_EQ(kGreen, Pixel(cursor, arrow.clear.x, arrow.clear.y));
  EXPECT_EQ(arrow.coveredColour, Pixel(cursor, arrow.covered.x, arrow.covered.y));

  // A rectangle drawn under the cursor shows through it.
  Draw(0, 0, 200, 150, kRed);
  EXPECT_EQ(kRed, Pixel(cursor, arrow.clear.x, arrow.clear.y));

  // An id outside 0..15, or a shape message of the wrong size, changes nothing.
  CursorShape(16);
  CursorShape(5, 2);
  CursorAt(31, 20);
  EXPECT_EQ(19, Place(cursor).x);
  // The text beam has its hot spot at 16, 16.
  CursorShape(5);
  CursorAt(40, 40);
  EXPECT_EQ(24, Place(cursor).x);
  EXPECT_EQ(24, Place(cursor).y);
}

TEST_F(MovieWindowTest, ShapesWithoutPicturesDrawTheArrow) {
  Geometry(200, 150);
  SetClientSize(200, 150);
  Draw(0, 0, 200, 150, kBlue);
  CursorShow(1);
  CursorShape(0);
  CursorAt(50, 50);
  std::vector<COLORREF> arrow;
  for (int y = 0; y < kCursorSize; y += 3)
    for (int x = 0; x < kCursorSize; x += 3) arrow.push_back(Pixel(cursor, x, y));
  CursorShape(7);
  size_t i = 0;
  for (int y = 0; y < kCursorSize; y += 3)
    for (int x = 0; x < kCursorSize; x += 3) EXPECT_EQ(arrow[i++], Pixel(cursor, x, y)) << x << "," << y;
}

// What the screen shows of the recorded cursor against what it should show: the film's colour
// under the mask, ANDed with the mask and ORed with the colour image, hot spot at (x, y) of the
// picture. The reference reads the whole screen, not the cursor window's own drawing.
int CursorMismatches(HWND frame, int shape, int x, int y, COLORREF film) {
  const CursorImage* image = CursorImageFor(shape);
  if (!image) return -1;
  POINT origin = {x - image->hotX, y - image->hotY};
  ClientToScreen(frame, &origin);
  brivo::ScopedGetDC screen(nullptr);
  int wrong = 0;
  for (int cy = 0; cy < kCursorSize; ++cy)
    for (int cx = 0; cx < kCursorSize; ++cx) {
      const COLORREF mask = GetPixel(image->maskDC->Get(), cx, cy);
      const COLORREF colour = GetPixel(image->colourDC->Get(), cx, cy);
      const COLORREF want = (film & mask) | colour;
      if (GetPixel(screen.Get(), origin.x + cx, origin.y + cy) != want) ++wrong;
    }
  return wrong;
}

TEST_F(MovieWindowTest, TheScreenShowsTheRecordedCursorOverEveryPicture) {
  Geometry(200, 150);
  SetClientSize(200, 150);
  SetForegroundWindow(s_movie);
  Draw(0, 0, 200, 150, kGreen);
  CursorShow(1);
  struct Step { int shape, x, y; COLORREF film; bool seek; };
  const Step steps[] = {
      {0, 40, 30, kGreen, false},  {5, 40, 30, kGreen, false}, {5, 40, 30, kRed, false},
      {3, 90, 70, kRed, false},    {3, 90, 70, kBlue, false},  {15, 100, 60, kBlue, true},
      {15, 100, 60, kGreen, true}, {0, 100, 60, kRed, false},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(testing::Message() << "shape " << st.shape << " at " << st.x << "," << st.y);
    if (st.seek) SendMessageA(s_movie, SGPM_SEEKBEGIN, 1, 0);
    // A frame's cursor sample comes before its rectangles: a still cursor gets new pictures
    // drawn under it.
    CursorShape(st.shape);
    CursorAt(st.x, st.y);
    Draw(0, 0, 200, 150, st.film);
    if (st.seek) SendMessageA(s_movie, SGPM_SEEKEND, 0, 0);
    Pump();  // paints as the message loop does
    EXPECT_EQ(0, CursorMismatches(frame, st.shape, st.x, st.y, st.film));
  }
}

TEST_F(MovieWindowTest, SeeksHideTheCursorAndBringBackOnlyAVisibleOne) {
  Geometry(200, 150);
  CursorShow(1);
  SendMessageA(s_movie, SGPM_SEEKBEGIN, 0, 0);
  Pump();
  EXPECT_FALSE(IsWindowVisible(cursor));
  CursorShow(0);
  CursorShow(1);  // the recording shows it during the seek: it stays hidden until the end
  EXPECT_FALSE(IsWindowVisible(cursor));
  SendMessageA(s_movie, SGPM_SEEKEND, 0, 0);
  Pump();
  EXPECT_TRUE(IsWindowVisible(cursor));

  CursorShow(0);
  SendMessageA(s_movie, SGPM_SEEKBEGIN, 1, 0);
  SendMessageA(s_movie, SGPM_SEEKEND, 0, 0);
  Pump();
  EXPECT_FALSE(IsWindowVisible(cursor));

  CursorShow(1);
  EXPECT_TRUE(IsWindowVisible(cursor));
  SendMessageA(s_movie, SGPM_CLEAR, 0, 0);
  Pump();
  EXPECT_FALSE(IsWindowVisible(cursor));
}

}  // namespace
