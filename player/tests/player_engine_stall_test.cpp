// The window thread stalls past the engine's limit for a send. The engine goes on without the
// answer; the window, once it gets going again, must read the data the message was sent with,
// not whatever the engine's stack or records hold by then.
#include "engine_test_support.h"

#include <atomic>
#include <thread>

namespace {

using namespace enginetest;

constexpr UINT kStallNow = WM_APP + 1;  // posted by the test: the window thread stalls at once

std::atomic<UINT> g_stallOn{0};  // the message whose handler stalls before it reads
std::atomic<UINT> g_readOn{0};   // the message whose data is read after the stall
std::atomic<bool> g_postedOnly{false};
std::atomic<bool> g_stalled{false};
std::atomic<bool> g_read{false};
HANDLE g_release = nullptr;
RECT g_rect;
int g_point[2];
int g_frame;

void Stall() {
  g_stalled = true;
  WaitForSingleObject(g_release, 30000);
}

LRESULT CALLBACK StallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == SGPM_SHARED) return SGP_SharedMessage::Deliver(hwnd, lParam);
  if (message == kStallNow) {
    Stall();
    return 0;
  }
  if (message != g_readOn || g_read) return DefWindowProcA(hwnd, message, wParam, lParam);
  // The posted case reads the posted position, not one the engine sends after the stall.
  if (g_postedOnly && InSendMessage()) return 0;
  if (message == g_stallOn && !g_stalled) Stall();
  if (!g_stalled) return 0;
  switch (message) {
    case SGPM_DRAWRECT: g_rect = *reinterpret_cast<const RECT*>(wParam); break;
    case SGPM_CURSORPOS:
      g_point[0] = reinterpret_cast<const int*>(lParam)[0];
      g_point[1] = reinterpret_cast<const int*>(lParam)[1];
      break;
    case SGPM_POSITION: g_frame = reinterpret_cast<const SGP_TimeInfo*>(lParam)->frame; break;
    default: break;
  }
  g_read = true;
  return 0;
}

// A window of its own thread, which runs until the test ends it.
class WindowThread {
public:
  WindowThread() {
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_thread = std::thread([this, ready] {
      WNDCLASSA wc = {};
      wc.lpfnWndProc = StallProc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "SGP_TestStalling";
      RegisterClassA(&wc);
      m_window = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 wc.hInstance, nullptr);
      m_id = GetCurrentThreadId();
      SetEvent(ready);
      MSG msg;
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
      DestroyWindow(m_window);
    });
    WaitForSingleObject(ready, 30000);
    CloseHandle(ready);
  }
  ~WindowThread() {
    PostThreadMessageA(m_id, WM_QUIT, 0, 0);
    m_thread.join();
  }
  HWND Window() const { return m_window; }

private:
  std::thread m_thread;
  HWND m_window = nullptr;
  DWORD m_id = 0;
};

bool WaitUntil(const std::function<bool()>& done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > 30000) return false;
    Sleep(10);
  }
  return true;
}

TEST(EngineWithAStalledWindow, LateMessagesReadTheDataTheyWereSentWith) {
  enum Kind { kDraw, kCursor, kSentPosition, kPostedPosition };
  const struct {
    Kind kind;
    UINT stallOn, readOn;
  } cases[] = {
      {kDraw, SGPM_DRAWRECT, SGPM_DRAWRECT},          // a rectangle on the engine's stack
      {kCursor, SGPM_CURSORPOS, SGPM_CURSORPOS},      // a cursor position on the stack
      {kSentPosition, SGPM_POSITION, SGPM_POSITION},  // the engine's time record
      {kPostedPosition, 0, SGPM_POSITION},            // the position a step posts
  };
  g_release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << c.kind);
    ResetEvent(g_release);
    g_stalled = g_read = false;
    g_stallOn = g_readOn = 0;
    g_rect = RECT{-1, -1, -1, -1};
    g_point[0] = g_point[1] = g_frame = -1;
    WindowThread window;
    ASSERT_TRUE(window.Window());
    SGP_Player* engine = new SGP_Player(MakeFilm());
    engine->SetWindows(window.Window(), window.Window());
    engine->SetSpeed(6);
    engine->SetSendTimeout(50);
    ASSERT_TRUE(engine->LoadFile("fixture.sgm"));
    g_stallOn = c.stallOn;
    g_readOn = c.readOn;
    g_postedOnly = c.kind == kPostedPosition;
    if (c.kind == kPostedPosition) {
      // Stalled before the step: its posted position waits while the stop resets the record.
      PostMessageA(window.Window(), kStallNow, 0, 0);
      engine->CmdOpen(1);
      engine->CmdStepTo(3);
      EXPECT_TRUE(WaitUntil([&] { return engine->State() == SGP_STATE_PAUSED; }));
      engine->CmdStop();
    } else {
      engine->CmdOpen(0);
    }
    // The engine has gone on to the end (or the stop) while the window stood still.
    EXPECT_TRUE(WaitUntil([&] {
      return g_stalled && engine->State() == SGP_STATE_STOPPED && !engine->IsFilmOpen();
    }));
    SetEvent(g_release);
    EXPECT_TRUE(WaitUntil([] { return g_read.load(); }));
    switch (c.kind) {
      case kDraw:
        EXPECT_EQ(0, g_rect.left);
        EXPECT_EQ(0, g_rect.top);
        EXPECT_EQ(kWidth, g_rect.right);  // frame 1's key frame
        EXPECT_EQ(kHeight, g_rect.bottom);
        break;
      case kCursor:
        EXPECT_EQ(3, g_point[0]);  // the film's first cursor sample
        EXPECT_EQ(2, g_point[1]);
        break;
      case kSentPosition: EXPECT_EQ(0, g_frame); break;  // the first tick reads marker 1 only
      case kPostedPosition: EXPECT_EQ(3, g_frame); break;
    }
    delete engine;
  }
  CloseHandle(g_release);
  g_release = nullptr;
}

}  // namespace
