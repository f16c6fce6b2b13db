// SGR_ScreenCapture against the scripted mirror, grabbing from the real (Xvfb) desktop.
#include "screen_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "memlib.h"
#include "mirror_select.h"
#include "scripted_mirror.h"
#include "screen_capture_fixture.h"
#include "ylog.h"

namespace {

// A top-most popup window painted in one colour.
class ColourWindow {
public:
  // The window class is registered on the first construction only and shared by later windows. The
  // colour goes into the window's user data, where Proc reads it, so the window paints itself
  // without a pointer back to this object.
  ColourWindow(int x, int y, int w, int h, COLORREF colour) {
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc = {};
      wc.lpfnWndProc = Proc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "BrivoCaptureColour";
      RegisterClassA(&wc);
      registered = true;
    }
    m_hwnd = CreateWindowExA(WS_EX_TOPMOST, "BrivoCaptureColour", "", WS_POPUP | WS_VISIBLE, x, y,
                             w, h, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // User data is zero until this call, so a paint during creation would have used black.
    // Invalidating the client area and updating paints it again at once, in the right colour.
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, colour);
    InvalidateRect(m_hwnd, nullptr, TRUE);
    UpdateWindow(m_hwnd);
  }
  ~ColourWindow() { DestroyWindow(m_hwnd); }
  HWND Handle() const { return m_hwnd; }

private:
  // Looks the colour up at each paint instead of keeping a brush, so a test can recolour a window
  // by changing its user data and invalidating it.
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)));
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(dc, &rc, brush);
      DeleteObject(brush);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Returning nonzero says the background is done. WM_PAINT fills the client area anyway, so no
    // other colour flashes in between.
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  HWND m_hwnd;
};

// Dispatches this thread's messages for about ms milliseconds, so that windows made by the test
// can paint while it waits. The queue is emptied at least once, even for 0, and the unsigned
// subtraction stays right when the tick count wraps.
void Pump(DWORD ms) {
  const DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(10);
  } while (GetTickCount() - start < ms);
}

// The pixel at (x, y) of a bottom-up 24-bit picture of the message, as blue, green, red.
std::vector<int> PixelAt(const CaptureMessage& m, int x, int y) {
  // Rows are stored from the bottom up, so row y starts (h - 1 - y) strides into the payload. In a
  // picture 5 pixels wide and 5 high a row takes 16 bytes (15 padded to a multiple of 4), and
  // pixel (4, 4) is at 0 * 16 + 12. The payload must not be null, and x and y count from the
  // picture's own corner.
  const int w = m.right - m.left, h = m.bottom - m.top;
  const unsigned char* p = m.payload + (h - 1 - y) * DibStride(w) + x * 3;
  return {p[0], p[1], p[2]};
}

TEST_F(ScreenCaptureTest, KeyFramesAtMarkers1And302) {
  driver->AddChanges({Change(1, 0, 0, 0, 0, 1, 77)});
  // One marker yields three records, in this order: the marker itself, a key frame of the whole
  // screen and a cursor sample.
  Collect(3);
  EXPECT_EQ(CMT_FRAME_MARKER, got[0].type);
  EXPECT_EQ(CAPTURE_KIND_CHANGE, got[0].kind);
  EXPECT_EQ(nullptr, got[0].payload);
  const CaptureMessage& key = got[1];
  EXPECT_EQ(CMT_KEY_FRAME, key.type);
  EXPECT_EQ(1u, key.frameNumber);
  EXPECT_EQ(0, key.left);
  EXPECT_EQ(0, key.top);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), key.right);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), key.bottom);
  ASSERT_NE(nullptr, key.payload);
  EXPECT_EQ(DibImageSize(key.right, key.bottom), key.length);
  const CaptureMessage& cursor = got[2];
  EXPECT_EQ(CMT_CURSOR, cursor.type);
  EXPECT_EQ(1u, cursor.frameNumber);
  EXPECT_EQ(1u, cursor.shapeChanged);
  ASSERT_EQ(4u, cursor.length);
  // Starts outside the accepted range, so the check below cannot pass on a value that was never
  // copied.
  uint32_t shape = 99;
  memcpy(&shape, cursor.payload, 4);
  EXPECT_LT(shape, 16u);

  // Markers 2 .. 302 in lists of up to 256 records.
  for (uint32_t first = 2; first <= 302; first += 200) {
    // Two lists come out of this loop: markers 2 to 201 (200 records) and 202 to 302 (101
    // records).
    std::vector<MirrorChangeRecord> list;
    for (uint32_t f = first; f < first + 200 && f <= 302; ++f) list.push_back(Change(1, 0, 0, 0, 0, f));
    driver->AddChanges(list);
  }
  // Each of the 301 markers gives a marker record and a cursor sample, 602 in all, and marker 302
  // adds one key frame.
  Collect(301 * 2 + 1);
  const std::vector<CaptureMessage> keys = OfType(CMT_KEY_FRAME);
  ASSERT_EQ(2u, keys.size());
  EXPECT_EQ(302u, keys[1].frameNumber);
  for (const CaptureMessage& m : OfType(CMT_CURSOR)) {
    // The shape stayed; the key frame's sample carries it all the same.
    EXPECT_EQ(m.frameNumber == 1 || m.frameNumber == 302 ? 1u : 0u, m.shapeChanged) << m.frameNumber;
    if (m.shapeChanged == 0) {
      EXPECT_EQ(nullptr, m.payload) << "no payload rides along";
    }
  }
}

TEST_F(ScreenCaptureTest, OtherKindsAndOperationsAreSkipped) {
  driver->AddChanges({});  // an empty list posts nothing
  // Of these six records only the third and the fifth may come through. The first has an accepted
  // operation but kind 1, and the others carry operations 0, 6 and 7.
  driver->AddChanges({Change(2, 0, 0, 4, 4, 5, 0, 1), Change(0, 0, 0, 4, 4, 5), Change(2, 10, 20, 14, 23, 5, 9),
                      Change(6, 0, 0, 4, 4, 5), Change(5, 30, 40, 32, 41, 6, 8), Change(7, 0, 0, 4, 4, 5)});
  Collect(2);
  // Collect returns as soon as it has its two records, so this wait gives a wrongly posted third
  // one time to arrive.
  Pump(200);
  CaptureMessage extra;
  EXPECT_FALSE(capture->PopMessage(&extra));
  EXPECT_EQ(CMT_RECT_OP2, got[0].type);
  EXPECT_EQ(5u, got[0].frameNumber);
  EXPECT_EQ(9u, got[0].driverWord);
  EXPECT_EQ(10, got[0].left);
  EXPECT_EQ(23, got[0].bottom);
  EXPECT_EQ(DibImageSize(4, 3), got[0].length);
  EXPECT_EQ(CMT_RECT_OP5, got[1].type);
  EXPECT_EQ(6u, got[1].frameNumber);
  EXPECT_EQ(8u, got[1].driverWord);
  EXPECT_EQ(0u, driver->PendingLists());
}

TEST_F(ScreenCaptureTest, ScalingHalvesRectanglesAndCursor) {
  // The settings are read first and written back whole, so the fields not touched here keep their
  // defaults.
  CaptureSettings s;
  capture->GetSettings(s);
  EXPECT_EQ(300u, s.keyFrameInterval);
  EXPECT_EQ(5u, s.frameRate);
  s.scaling = 1;
  s.scalePercent = 50;
  capture->SetSettings(s);
  ASSERT_TRUE(SetCursorPos(301, 151));
  driver->AddChanges({Change(2, 101, 51, 301, 151, 3), Change(1, 0, 0, 0, 0, 4)});
  // The rectangle stands ahead of the marker in the list and is posted first, followed by marker,
  // key frame and cursor. The first marker seen brings a key frame even though its number is 4.
  Collect(4);
  // Source column 300 and row 150 lie in picture column 150 and row 75, so the picture holds
  // them too (the screens here scale by exactly one half).
  const CaptureMessage& rect = got[0];
  EXPECT_EQ((std::vector<int32_t>{50, 25, 151, 76}),
            (std::vector<int32_t>{rect.left, rect.top, rect.right, rect.bottom}));
  EXPECT_EQ(DibImageSize(101, 51), rect.length);
  const CaptureMessage& key = got[2];
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN) / 2, key.right);
  const CaptureMessage& cursor = got[3];
  // The cursor was put at (301, 151), and half of each coordinate is rounded down.
  EXPECT_EQ(150, cursor.cursorX);
  EXPECT_EQ(75, cursor.cursorY);
}

TEST_F(ScreenCaptureTest, GrabsShowWhatIsOnScreenInGreyAndOnePixelWide) {
  // Three different channel values, so that swapped colour channels show up. The window covers
  // columns 200 to 319 and rows 300 to 379, and both rectangles grabbed below lie inside it.
  ColourWindow window(200, 300, 120, 80, RGB(31, 20, 10));  // blue 10, green 20, red 31
  Pump(300);
  driver->AddChanges({Change(2, 210, 310, 215, 315, 1), Change(3, 220, 320, 221, 323, 1)});
  Collect(2);
  // Repaints reach the X server asynchronously: grab again until the window shows.
  for (int i = 0; i < 50 && PixelAt(got[0], 2, 2) != std::vector<int>{10, 20, 31}; ++i) {
    // Payloads have to be released before the list is cleared, because TearDown releases only what
    // is still in it.
    for (CaptureMessage& m : got) m.Release();
    got.clear();
    Pump(100);
    driver->AddChanges({Change(2, 210, 310, 215, 315, 1), Change(3, 220, 320, 221, 323, 1)});
    Collect(2);
  }
  EXPECT_EQ((std::vector<int>{10, 20, 31}), PixelAt(got[0], 4, 4));
  EXPECT_EQ(4u * 3, got[1].length);  // 1 pixel wide: rows of 4 bytes
  EXPECT_EQ((std::vector<int>{10, 20, 31}), PixelAt(got[1], 0, 2));

  CaptureSettings s;
  capture->GetSettings(s);
  s.grey = 1;
  capture->SetSettings(s);
  driver->AddChanges({Change(2, 210, 310, 215, 315, 1)});
  Collect(1);
  // The mean of 10, 20 and 31 rounds down to 20, whereas the usual luma weights would give about
  // 22.
  EXPECT_EQ((std::vector<int>{20, 20, 20}), PixelAt(got[2], 0, 0));
  EXPECT_EQ((std::vector<int>{20, 20, 20}), PixelAt(got[2], 4, 4));
}

TEST_F(ScreenCaptureTest, DegenerateRectanglesAreFailedGrabs) {
  // Heights and widths in turn: 10 by 0, -10 by 10, and 0 by 42. Each still posts a record, so
  // Collect can count on three, but the zero width is taken as a request for the whole screen and
  // does carry a picture.
  driver->AddChanges({Change(2, 10, 10, 20, 10, 1), Change(2, 30, 10, 20, 20, 1), Change(3, 7, 8, 7, 50, 1)});
  Collect(3);
  EXPECT_EQ(nullptr, got[0].payload);  // height 0
  EXPECT_EQ(0u, got[0].length);
  EXPECT_EQ(10, got[0].bottom);        // the reported rectangle stays
  EXPECT_EQ(nullptr, got[1].payload);  // negative width
  EXPECT_EQ(30, got[1].left);
  // Width 0: the whole target.
  EXPECT_EQ((std::vector<int32_t>{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}),
            (std::vector<int32_t>{got[2].left, got[2].top, got[2].right, got[2].bottom}));
  EXPECT_NE(nullptr, got[2].payload);
}

// The log's text while `run` runs.
std::string LogDuring(const std::function<void()>& run) {
  FILE* log = tmpfile();
  if (!log) return "no log";
  YLogSetStream(log);
  YLogEnable(1);
  run();
  YLogEnable(0);
  YLogSetStream(nullptr);
  std::string text;
  rewind(log);
  for (int c; (c = fgetc(log)) != EOF;) text += char(c);
  fclose(log);
  return text;
}

// A driver reports changes on other displays and beyond the screen's edge: at every scale and
// colour, one wholly outside the screen is nothing to draw and posts nothing, one partly outside
// keeps the part on the screen, and the other changes of the frame go out as ever.
TEST_F(ScreenCaptureTest, ChangesOutsideTheScreenAreDroppedAndPartlyOutsideClipped) {
  const int32_t sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  const struct {
    int percent;
    bool grey;
  } settings[] = {{78, false}, {78, true}, {100, false}, {100, true}};
  uint32_t frame = 0;
  for (const auto& c : settings) {
    SCOPED_TRACE(std::to_string(c.percent) + (c.grey ? " % in grey" : " % in colour"));
    CaptureSettings s;
    capture->GetSettings(s);
    s.scaling = c.percent == 100 ? 0 : 1;
    s.scalePercent = uint32_t(c.percent);
    s.grey = c.grey ? 1 : 0;
    capture->SetSettings(s);
    const int64_t pw = c.percent == 100 ? sw : ScaleByPercent(sw, c.percent);
    const int64_t ph = c.percent == 100 ? sh : ScaleByPercent(sh, c.percent);
    ++frame;
    // The marker last: once it is in, every change before it has been handled.
    const std::vector<MirrorChangeRecord> changes = {
        Change(2, 10, 10, 50, 40, frame),
        Change(2, sw + 5, 0, sw + 50, 30, frame),         // right of the screen
        Change(3, -1280, 0, -1, sh, frame),               // a display left of it
        Change(4, sw - 20, sh - 10, sw + 20, sh + 10, frame),  // across the corner
        Change(5, 0, sh, sw, sh + 40, frame),             // below, touching the bottom edge
        Change(5, 100, 100, 140, 130, frame),
        Change(1, 0, 0, 0, 0, frame)};
    const size_t before = got.size();
    const std::string log = LogDuring([&] {
      driver->AddChanges(changes);
      CollectUntil(CMT_CURSOR);
    });
    EXPECT_EQ(std::string::npos, log.find("CreateBitmapFromWindow failed")) << log;
    std::vector<uint32_t> types;
    for (size_t i = before; i < got.size() && got[i].type != CMT_FRAME_MARKER; ++i) {
      const CaptureMessage& m = got[i];
      types.push_back(m.type);
      EXPECT_NE(nullptr, m.payload);
      EXPECT_EQ(DibImageSize(m.right - m.left, m.bottom - m.top), m.length);
      EXPECT_TRUE(m.left >= 0 && m.top >= 0 && m.right <= pw && m.bottom <= ph)
          << m.left << "," << m.top << "," << m.right << "," << m.bottom << " in " << pw << "x" << ph;
    }
    ASSERT_EQ((std::vector<uint32_t>{CMT_RECT_OP2, CMT_RECT_OP4, CMT_RECT_OP5}), types)
        << "only the changes on the screen go out";
    // The corner's part on the screen reaches the picture's corner.
    const CaptureMessage& corner = got[before + 1];
    EXPECT_EQ(pw, corner.right);
    EXPECT_EQ(ph, corner.bottom);
    EXPECT_LT(corner.left, pw);
    EXPECT_LT(corner.top, ph);
    if (c.percent == 100) {
      EXPECT_EQ((std::vector<int32_t>{sw - 20, sh - 10, sw, sh}),
                (std::vector<int32_t>{corner.left, corner.top, corner.right, corner.bottom}));
    }
  }
}

TEST(ScreenCapture, StopAndAttachGoThroughTheDriver) {
  ScriptedMirror* driver = new ScriptedMirror;
  MirrorDisplayDevice d = {};
  strcpy(d.deviceName, "m");
  strcpy(d.deviceString, kMirrorDeviceString);
  driver->devices = {d};
  {
    SGR_ScreenCapture capture(0, driver);
    EXPECT_TRUE(capture.AttachMirror());
    EXPECT_TRUE(capture.DetachMirror());
    EXPECT_TRUE(capture.StopDriver());
  }
  ScriptedMirror* missing = new ScriptedMirror;
  // Set before the capture gets the driver, since the capture opens the device unasked: its status
  // record arrives ahead of any ConnectDriver call.
  missing->openSucceeds = false;
  SGR_ScreenCapture capture(2, missing);
  ASSERT_EQ(SEM_EVENT, capture.Wait(kGenerousMs));
  CaptureMessage status = {};
  ASSERT_TRUE(capture.PopMessage(&status));
  EXPECT_EQ(CAPTURE_DEVICE_MISSING, status.deviceState);
  EXPECT_EQ(SEM_TIMEOUT, capture.Wait(0));  // popped empty: the event is clear
  EXPECT_FALSE(capture.ConnectDriver());
  EXPECT_FALSE(capture.StopDriver());
}

TEST(ScreenCapture, DestructorReleasesQueuedPayloads) {
  const int mode = MemlibGetMode();
  MemlibSetMode(MEMLIB_COUNT);
  // Counting starts from zero here, so blocks allocated by earlier tests do not matter. The
  // previous mode is put back at the end.
  MemlibReset();
  {
    ScriptedMirror* driver = new ScriptedMirror;
    SGR_ScreenCapture capture(2, driver);
    capture.Wait(kGenerousMs);
    ASSERT_TRUE(capture.ConnectDriver());
    // Nothing below pops or releases these records, which leaves their payloads to the destructor.
    // The count is read after the inner scope has closed.
    driver->AddChanges({Change(1, 0, 0, 0, 0, 1), Change(2, 0, 0, 50, 50, 1), Change(3, 5, 5, 9, 9, 1)});
    // Wait until the change rectangles are queued (status, marker, key, cursor, two rectangles).
    const DWORD start = GetTickCount();
    while (driver->PendingLists() > 0 && GetTickCount() - start < kGenerousMs) Sleep(20);
    // The destructor joins the thread, which finishes the fetched list first.
  }
  EXPECT_EQ(0, MemlibBlocksInUse());
  MemlibSetMode(mode);
}

TEST(ScreenCaptureSoftwareMirror, RepaintShowsInTheNextFrames) {
  SGR_ScreenCapture capture(2, new SoftwareMirror(CreateDesktopScreenSource()));
  ASSERT_EQ(SEM_EVENT, capture.Wait(kGenerousMs));
  CaptureMessage m;
  ASSERT_TRUE(capture.PopMessage(&m));
  ASSERT_EQ(CAPTURE_DEVICE_OPEN, m.deviceState);
  ColourWindow window(300, 200, 64, 48, RGB(0x10, 0x80, 0xF0));
  ASSERT_TRUE(capture.ConnectDriver());
  // The old colour has to be recorded before the window is repainted, so that the new one can
  // reach the film as a change.
  Pump(600);  // the first frames see the window as it first came up
  SetWindowLongPtrA(window.Handle(), GWLP_USERDATA, RGB(0xE0, 0x30, 0x50));
  InvalidateRect(window.Handle(), nullptr, FALSE);
  UpdateWindow(window.Handle());

  bool markers = false, seen = false;
  uint32_t lastMarker = 0;
  const DWORD start = GetTickCount();
  while (!seen && GetTickCount() - start < kGenerousMs) {
    Pump(50);
    while (capture.PopMessage(&m)) {
      if (m.type == CMT_FRAME_MARKER) {
        markers = lastMarker == 0 || m.frameNumber == lastMarker + 1;
        lastMarker = m.frameNumber;
      }
      // Only change rectangles count, so a key frame cannot pass the test by itself. The point
      // (332, 224) is the middle of the window, and the rectangle may be larger than the window,
      // hence the containment check and the shift by its left and top.
      if (m.type == CMT_RECT_OP2 && m.payload && m.left <= 332 && m.right > 332 && m.top <= 224 &&
          m.bottom > 224) {
        seen = PixelAt(m, 332 - m.left, 224 - m.top) == std::vector<int>{0x50, 0x30, 0xE0};
      }
      m.Release();
    }
  }
  EXPECT_TRUE(seen) << "no change record showed the repainted window";
  EXPECT_TRUE(markers) << "frame markers count up by one";
  EXPECT_TRUE(capture.StopDriver());
}

}  // namespace
