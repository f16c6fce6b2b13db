// Shared by the engine's tests: the fixture film (as scripted blocks and as the picture each frame
// leaves), and a window that records every message the engine sends and keeps the picture that
// SGPM_DRAWRECT hands it, as the frame-buffer window would.
#pragma once

#include "player_engine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "scripted_film.h"

namespace enginetest {

inline constexpr int kWidth = 8;
inline constexpr int kHeight = 4;
inline constexpr int kFrames = 7;

// ---- the fixture film ----

inline uint32_t KeyColour(int frame) { return RGB(20 * frame, 200 - 10 * frame, 90); }
inline uint32_t SpotColour(int frame) { return RGB(250, 15 * frame, 30 * frame); }
inline SGP_Rect SpotRect(int frame) {
  return SGP_Rect{frame % 7, frame % 3, frame % 7 + 1, frame % 3 + 1};
}
inline bool IsKeyFrame(int frame) { return frame == 1 || frame == 4; }

// 24-bit rows, bottom-up, padded to 4 bytes: what the screen capture stores.
inline std::vector<uint8_t> Pixels(int width, int height, uint32_t colour) {
  const int stride = static_cast<int>(SGP_DibStride(width));
  std::vector<uint8_t> bytes(static_cast<size_t>(stride) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &bytes[static_cast<size_t>(y) * stride + x * 3];
      p[0] = GetBValue(colour);
      p[1] = GetGValue(colour);
      p[2] = GetRValue(colour);
    }
  }
  return bytes;
}

inline ScriptedBlock Marker(int frame) {
  ScriptedBlock b;
  b.kind = 2;
  b.frameNumber = static_cast<uint32_t>(frame);
  return b;
}

inline ScriptedBlock Picture(int frame, uint32_t kind, SGP_Rect rect, uint32_t colour) {
  ScriptedBlock b;
  b.kind = kind;
  b.rect = rect;
  b.frameNumber = static_cast<uint32_t>(frame);
  b.bytes = Pixels(rect.right - rect.left, rect.bottom - rect.top, colour);
  return b;
}

inline ScriptedBlock Cursor(uint32_t x, uint32_t y, std::vector<uint8_t> shape) {
  ScriptedBlock b;
  b.type = 10;
  b.x = x;
  b.y = y;
  b.shapeChanged = shape.empty() ? 0 : 1;
  b.bytes = std::move(shape);
  return b;
}

inline ScriptedBlock End() {
  ScriptedBlock b;
  b.type = 8;
  return b;
}

// Marker n opens frame n; the blocks after it belong to frame n, which marker n + 1 (or the end)
// completes. Key frames at 1 and 4, one changed spot in every other frame, cursor samples in 2.
inline ScriptedFilm* MakeFilm() {
  ScriptedFilm* film = new ScriptedFilm();
  film->header.version = 2;
  film->header.left = 0;
  film->header.top = 0;
  film->header.right = kWidth;
  film->header.bottom = kHeight;
  film->header.frameRate = 25;
  film->header.lastFrame = kFrames;
  for (int f = 1; f <= kFrames; ++f) {
    film->blocks.push_back(Marker(f));
    if (IsKeyFrame(f)) {
      film->blocks.push_back(Picture(f, 0, SGP_Rect{0, 0, kWidth, kHeight}, KeyColour(f)));
    } else {
      film->blocks.push_back(Picture(f, 1, SpotRect(f), SpotColour(f)));
    }
    if (f == 2) {
      film->blocks.push_back(Cursor(3, 2, {5, 0, 0, 0}));
      film->blocks.push_back(Cursor(4, 1, {9, 0}));  // too short for a shape id
    }
  }
  film->blocks.push_back(End());
  return film;
}

// The picture after frames 1..n.
inline std::vector<uint32_t> Model(int n) {
  std::vector<uint32_t> picture(kWidth * kHeight, 0);
  for (int f = 1; f <= n; ++f) {
    if (IsKeyFrame(f)) {
      for (auto& p : picture) p = KeyColour(f);
    } else {
      const SGP_Rect r = SpotRect(f);
      picture[r.top * kWidth + r.left] = SpotColour(f);
    }
  }
  return picture;
}

// The recorded cursor of a marker film's block group i: it moves, hides now and then, and takes
// a new shape every third group (shape i + 1) and at the first.
struct CursorState {
  int x = 0, y = 0;
  int visible = 0;
  int shape = -1;
  bool operator==(const CursorState& o) const {
    return visible == o.visible && (!visible || (x == o.x && y == o.y && shape == o.shape));
  }
};
inline CursorState MarkerCursor(size_t group) {
  CursorState c;
  c.x = static_cast<int>(group) % kWidth;
  c.y = static_cast<int>(group * 3) % kHeight;
  c.visible = group % 4 == 2 ? 0 : 1;
  c.shape = static_cast<int>(group / 3 * 3) + 1;
  return c;
}
inline bool MarkerCursorShapes(size_t group) { return group % 3 == 0; }

// A film of the given frame markers, in that order (numbers may start late, jump or repeat): a
// key frame after the first marker and after each one whose index is in keys, one changed spot
// after the others, and with cursors a cursor sample after each. The i-th block group (after
// marker i) paints key or spot number i.
inline ScriptedFilm* MarkerFilm(const std::vector<int>& markers, int rate,
                                const std::vector<size_t>& keys = {}, bool cursors = false) {
  ScriptedFilm* film = new ScriptedFilm();
  film->header.version = 2;
  film->header.right = kWidth;
  film->header.bottom = kHeight;
  film->header.frameRate = static_cast<uint32_t>(rate);
  film->header.lastFrame = static_cast<uint32_t>(markers.back());
  for (size_t i = 0; i < markers.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    film->blocks.push_back(Marker(markers[i]));
    bool key = i == 0;
    for (size_t k : keys) key |= k == i;
    if (key) {
      film->blocks.push_back(Picture(markers[i], 0, SGP_Rect{0, 0, kWidth, kHeight}, KeyColour(n)));
    } else {
      film->blocks.push_back(Picture(markers[i], 1, SpotRect(n), SpotColour(n)));
    }
    if (cursors) {
      const CursorState c = MarkerCursor(i);
      std::vector<uint8_t> shape;
      if (MarkerCursorShapes(i)) shape = {static_cast<uint8_t>(c.shape), 0, 0, 0};
      ScriptedBlock b = Cursor(static_cast<uint32_t>(c.x), static_cast<uint32_t>(c.y), shape);
      b.visible = static_cast<uint32_t>(c.visible);
      film->blocks.push_back(b);
    }
  }
  film->blocks.push_back(End());
  return film;
}

// What each tick of plain play reports: the first reads only the first marker (the frame before
// it), each further one the blocks up to the next marker, the last the end block, which
// completes the last marker's frame.
inline std::vector<int> TickFrames(const std::vector<int>& markers) {
  std::vector<int> frames;
  for (int m : markers) frames.push_back(m - 1);
  frames.push_back(markers.back());
  return frames;
}

// The picture after the block groups 0..last of such a film.
inline std::vector<uint32_t> MarkerModel(size_t last, const std::vector<size_t>& keys = {}) {
  std::vector<uint32_t> picture(kWidth * kHeight, 0);
  for (size_t i = 0; i <= last; ++i) {
    const int n = static_cast<int>(i) + 1;
    bool key = i == 0;
    for (size_t k : keys) key |= k == i;
    if (key) {
      for (auto& p : picture) p = KeyColour(n);
    } else {
      const SGP_Rect r = SpotRect(n);
      picture[r.top * kWidth + r.left] = SpotColour(n);
    }
  }
  return picture;
}

// ---- the recording window ----

struct Record {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  int frame;  // SGPM_POSITION, SGPM_INFO: the time record's frame
  int frameCount;
  RECT rect;  // SGPM_DRAWRECT, SGPM_GEOMETRY
  int x, y;   // SGPM_CURSORPOS
  int shape;  // SGPM_CURSORSHAPE
  std::vector<uint32_t> picture;  // SGPM_POSITION: the picture shown then
  // SGPM_POSITION: sent by a frame tick (a step posts it), the interval the engine armed for the
  // next frame, and the time shown (hours, minutes, seconds, tenths).
  bool sent = false;
  int interval = 0;
  int clock[4] = {0, 0, 0, 0};
};

struct Recorder {
  std::vector<Record> log;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  SGP_Player* engine = nullptr;
  // Runs inside each SGPM_POSITION, while the engine waits for it: a test acts at a known frame.
  std::function<void(const Record&)> onPosition;

  std::vector<uint32_t> Picture() const {
    std::vector<uint32_t> p(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) p[y * kWidth + x] = GetPixel(dc, x, y);
    }
    return p;
  }
  size_t Count(UINT message) const {
    size_t n = 0;
    for (const auto& r : log) n += r.message == message;
    return n;
  }
  std::vector<int> Positions() const {
    std::vector<int> frames;
    for (const auto& r : log) {
      if (r.message == SGPM_POSITION) frames.push_back(r.frame);
    }
    return frames;
  }
  const Record* Last(UINT message) const {
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
      if (it->message == message) return &*it;
    }
    return nullptr;
  }
};

// The cursor the movie window shows once it has handled the first `count` records of the log:
// a clear hides it, as the frame-buffer window does.
inline CursorState CursorSeen(const std::vector<Record>& log, size_t count) {
  CursorState c;
  for (size_t i = 0; i < count && i < log.size(); ++i) {
    const Record& r = log[i];
    if (r.message == SGPM_CURSORPOS) {
      c.x = r.x;
      c.y = r.y;
    } else if (r.message == SGPM_CURSORSHOW) {
      c.visible = static_cast<int>(r.lParam);
    } else if (r.message == SGPM_CURSORSHAPE) {
      c.shape = r.shape;
    } else if (r.message == SGPM_CLEAR) {
      c.visible = 0;
    }
  }
  return c;
}

inline Recorder* g_recorder = nullptr;

inline LRESULT CALLBACK RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == SGPM_SHARED) return SGP_SharedMessage::Deliver(hwnd, lParam);
  if (message < SGPM_FILENAME || message > SGPM_SOUND || !g_recorder) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  Record r = {message, wParam, lParam, 0, 0, {0, 0, 0, 0}, 0, 0, 0, {}};
  switch (message) {
    case SGPM_POSITION:
    case SGPM_INFO: {
      const SGP_TimeInfo* t = reinterpret_cast<const SGP_TimeInfo*>(lParam);
      r.frame = t->frame;
      r.frameCount = t->frameCount;
      if (message == SGPM_POSITION) {
        r.picture = g_recorder->Picture();
        r.sent = InSendMessage() != FALSE;
        if (g_recorder->engine) r.interval = g_recorder->engine->FrameInterval();
        r.clock[0] = t->hours;
        r.clock[1] = t->minutes;
        r.clock[2] = t->seconds;
        r.clock[3] = t->tenths;
      }
      break;
    }
    case SGPM_GEOMETRY:
      r.rect = *reinterpret_cast<const RECT*>(lParam);
      break;
    case SGPM_DRAWRECT:
      r.rect = *reinterpret_cast<const RECT*>(wParam);
      BitBlt(g_recorder->dc, r.rect.left, r.rect.top, r.rect.right - r.rect.left,
             r.rect.bottom - r.rect.top, reinterpret_cast<HDC>(lParam), 0, 0, SRCCOPY);
      break;
    case SGPM_CURSORPOS:
      r.x = reinterpret_cast<const int*>(lParam)[0];
      r.y = reinterpret_cast<const int*>(lParam)[1];
      break;
    case SGPM_CURSORSHAPE:
      r.shape = *reinterpret_cast<const int32_t*>(lParam);
      break;
    default:
      break;
  }
  g_recorder->log.push_back(r);
  if (message == SGPM_POSITION && g_recorder->onPosition) g_recorder->onPosition(r);
  return 0;
}

// Serves this thread's messages until done() holds; false after a generous time.
inline bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 20000) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (done()) return true;
    if (GetTickCount() - start > limitMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

inline void PumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  PumpUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
}

class EngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = RecorderProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "SGP_TestRecorder";
    RegisterClassA(&wc);
    m_window = CreateWindowExA(0, "SGP_TestRecorder", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               wc.hInstance, nullptr);
    ASSERT_TRUE(m_window);
    HDC screen = GetDC(nullptr);
    m_recorder.dc = CreateCompatibleDC(screen);
    m_recorder.bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    m_recorder.old = SelectObject(m_recorder.dc, m_recorder.bitmap);
    g_recorder = &m_recorder;
  }

  void TearDown() override {
    m_recorder.onPosition = nullptr;
    delete m_engine;
    m_engine = nullptr;
    g_recorder = nullptr;
    SelectObject(m_recorder.dc, m_recorder.old);
    DeleteObject(m_recorder.bitmap);
    DeleteDC(m_recorder.dc);
    DestroyWindow(m_window);
  }

  void Make(ScriptedFilm* film) {
    m_film = film;
    Use(new SGP_Player(film));
  }
  void Use(SGP_Player* engine) {
    m_engine = engine;
    m_recorder.engine = engine;
    m_engine->SetWindows(m_window, m_window);
    m_engine->SetSpeed(6);  // 25 frames per second: 10 ms a frame
  }

  bool PumpUntilMessage(UINT message, size_t count = 1) {
    return PumpUntil([&] { return m_recorder.Count(message) >= count; });
  }
  bool PumpUntilState(int state) {
    return PumpUntil([&] { return m_engine->State() == state && m_engine->Status() >= 0; });
  }
  // Stops the engine; everything queued before has been served once the stop has closed the film.
  bool Settle() {
    const size_t clears = m_recorder.Count(SGPM_CLEAR);
    m_engine->CmdStop();
    return PumpUntil([&] { return m_recorder.Count(SGPM_CLEAR) > clears && !m_engine->IsFilmOpen(); });
  }

  HWND m_window = nullptr;
  Recorder m_recorder;
  ScriptedFilm* m_film = nullptr;
  SGP_Player* m_engine = nullptr;
};

}  // namespace enginetest
