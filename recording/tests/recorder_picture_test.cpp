// What a film shows under Wine and Xvfb: films recorded through the engine with the software
// mirror over the real desktop, while windows of fine detail move, drawn back from their key
// frames and changed rectangles and compared with a key frame of the same still screen. The
// capture is asked for that key frame once the screen is still, instead of waiting a minute for
// the scheduled one.
#include "recorder_engine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "counting_screen_source.h"
#include "disk_limit_win32.h"
#include "film_picture.h"
#include "film_readback.h"
#include "message_pump_win32.h"
#include "mirror_select.h"
#include "screen_capture.h"
#include "software_mirror.h"
#include "video_settings.h"

namespace {

using namespace enginetest;
using picturetest::FilmPicture;

// Records over the software mirror and keeps the capture object, so that the test can ask it
// for a key frame.
class PictureRecorder : public SGR_Recorder {
public:
  std::atomic<int> grabs{0};
  SoftwareMirror* mirror = nullptr;
  SGR_ScreenCapture* capture = nullptr;

protected:
  SGR_ScreenCapture* CreateScreenCapture(int waitId) override {
    mirror = new SoftwareMirror(new CountingScreenSource(CreateDesktopScreenSource(), &grabs));
    capture = new SGR_ScreenCapture(waitId, mirror);
    return capture;
  }
};

// A top-most popup of one-pixel detail in many colours: a picture sampled anywhere else than
// where the key frame samples it, or a row left out, shows.
class DetailWindow {
public:
  DetailWindow(int x, int y, int w, int h, uint32_t seed) : m_w(w), m_h(h), m_bits(size_t(w) * h) {
    uint32_t v = seed;
    for (uint32_t& p : m_bits) {
      v = v * 1103515245u + 12345u;
      p = (v >> 8) & 0xFFFFFF;
    }
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "BrivoPictureDetail";
    RegisterClassA(&wc);
    m_hwnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "BrivoPictureDetail", "", WS_POPUP,
                             x, y, w, h, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, LONG_PTR(this));
    ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(m_hwnd);
  }
  ~DetailWindow() { DestroyWindow(m_hwnd); }
  DetailWindow(const DetailWindow&) = delete;
  DetailWindow& operator=(const DetailWindow&) = delete;

  void MoveTo(int x, int y) {
    SetWindowPos(m_hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow(m_hwnd);
  }

private:
  static void OnPaint(HWND hwnd) {
    DetailWindow* self = reinterpret_cast<DetailWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (self) {
      BITMAPINFO bi = {};
      bi.bmiHeader.biSize = sizeof bi.bmiHeader;
      bi.bmiHeader.biWidth = self->m_w;
      bi.bmiHeader.biHeight = -self->m_h;
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = 32;
      SetDIBitsToDevice(dc, 0, 0, self->m_w, self->m_h, 0, 0, 0, self->m_h, self->m_bits.data(), &bi,
                        DIB_RGB_COLORS);
    }
    EndPaint(hwnd, &ps);
  }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
      OnPaint(hwnd);
      return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProcA(hwnd, msg, wp, lp);
  }

  int m_w, m_h;
  std::vector<uint32_t> m_bits;
  HWND m_hwnd;
};

class RecorderPicture : public testing::Test {
protected:
  void SetUp() override {
    dir_ = testing::TempDir() + "recorder_picture_test";
    CreateDirectoryA(dir_.c_str(), nullptr);
    path_ = dir_ + "\\film.sgm";
    DeleteFileA(path_.c_str());
    ASSERT_TRUE(recorder_.Settings().Open((dir_ + "\\rozideva.ini").c_str()));
    FileSettings file;
    file.autocreatefile = 0;
    file.filename = path_.c_str();
    file.dirname = dir_.c_str();
    ASSERT_TRUE(recorder_.Settings().SetFile(file, 0));
    SoundSettings sound;
    sound.usesound = 0;
    ASSERT_TRUE(recorder_.Settings().SetSound(sound, 0));
  }
  void TearDown() override {
    recorder_.RequestStopRecording();
    if (!HasFailure()) DeleteFileA(path_.c_str());
  }

  void SetVideo(int percent, bool grey) {
    ASSERT_TRUE(recorder_.Settings().SetVideo(VideoAt(percent, grey), 0));
  }

  // Until the mirror has grabbed the screen twice more and the capture has taken what it found.
  bool Settled() {
    const int seen = recorder_.grabs.load();
    return PumpUntil([&] { return recorder_.grabs.load() >= seen + 2 && recorder_.mirror->PendingCount() == 0; });
  }

  // Moves the windows along odd steps, a few frames each, so that their edges cross tiles
  // everywhere.
  void MoveWindows(std::vector<std::unique_ptr<DetailWindow>>& windows, int steps, int phase) {
    for (int s = 0; s < steps; ++s) {
      for (size_t i = 0; i < windows.size(); ++i) {
        const int k = phase + s + int(i) * 7;
        windows[i]->MoveTo(37 + (k * 131) % 900, 29 + (k * 97) % 700);
      }
      const int seen = recorder_.grabs.load();
      ASSERT_TRUE(PumpUntil([&] { return recorder_.grabs.load() >= seen + 1; }));
    }
  }

  // With the screen still, asks for a key frame and waits until it is in the film's queue: the
  // capture has taken the request, and has come back for the changes of two later grabs, which
  // it does only once the key frame is posted.
  void StillKeyFrame() {
    ASSERT_TRUE(Settled());
    recorder_.capture->RequestKeyFrame();
    ASSERT_TRUE(PumpUntil([&] { return !recorder_.capture->KeyFrameWanted(); }));
    ASSERT_TRUE(Settled());
  }

  std::string dir_, path_;
  PictureRecorder recorder_;
};

struct Comparison {
  size_t keyFrames = 0;   // key frames compared with the picture drawn before them
  size_t differing = 0;   // pixels that differed, over all of them
  std::string first;      // where the first difference was
};

// Draws the film from its first key frame of frame `from` or later, and compares the picture
// drawn from changes just before each later key frame with that key frame.
Comparison CompareWithKeyFrames(const Film& film, uint32_t from = 0) {
  Comparison c;
  FilmPicture picture(film.header.right - film.header.left, film.header.bottom - film.header.top);
  bool started = false;
  for (const FilmItem& it : film.items) {
    if (it.type != kItemFrame || it.kind == kMarker) continue;
    if (it.kind == kKeyFrame && started) {
      int x = 0, y = 0;
      const size_t n = picture.Differences(it.payload.data(), it.payload.size(), &x, &y);
      if (n && c.first.empty()) {
        c.first = "frame " + std::to_string(it.number) + " at " + std::to_string(x) + "," + std::to_string(y);
      }
      c.differing += n;
      ++c.keyFrames;
    }
    if (it.kind == kKeyFrame && it.number >= from) started = true;
    if (started) picture.Draw(it.left, it.top, it.right, it.bottom, it.payload.data(), it.payload.size());
  }
  return c;
}

TEST_F(RecorderPicture, AReducedFilmDrawnFromChangesEqualsTheKeyFrameOfTheStillScreen) {
  const struct {
    const char* what;
    int percent;
    bool grey;
  } cases[] = {{"78 % in colour", 78, false}, {"78 % in grey", 78, true}, {"full size", 100, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetVideo(c.percent, c.grey);
    std::vector<std::unique_ptr<DetailWindow>> windows;
    windows.emplace_back(new DetailWindow(101, 77, 233, 151, 1));
    windows.emplace_back(new DetailWindow(517, 333, 171, 203, 2));
    windows.emplace_back(new DetailWindow(811, 555, 301, 97, 3));
    PumpFor(200);
    ASSERT_TRUE(recorder_.StartRecording());
    ASSERT_TRUE(Settled());
    MoveWindows(windows, 6, 0);
    StillKeyFrame();
    MoveWindows(windows, 6, 6);
    StillKeyFrame();
    EXPECT_TRUE(recorder_.RequestStopRecording());

    const Film film = ReadFilm(path_);
    ASSERT_TRUE(film.headerOk);
    ASSERT_TRUE(film.endedCleanly);
    const Comparison cmp = CompareWithKeyFrames(film);
    EXPECT_EQ(2u, cmp.keyFrames);
    EXPECT_EQ(0u, cmp.differing) << "first at " << cmp.first;
    DeleteFileA(path_.c_str());
  }
}

// A disk that fills while windows move and then frees: what was lost on the full disk is never
// drawn over; the first picture after space returns is a key frame, and from there on the film
// shows the screen again.
TEST_F(RecorderPicture, AfterSpaceReturnsTheFilmGoesOnFromAKeyFrame) {
  if (!disktest::Available()) GTEST_SKIP() << "not run under tools/lib/disk_limit_run.sh";
  disktest::FreeOnExit freeOnExit;
  SetVideo(100, false);
  std::vector<std::unique_ptr<DetailWindow>> windows;
  windows.emplace_back(new DetailWindow(101, 77, 233, 151, 4));
  windows.emplace_back(new DetailWindow(517, 333, 171, 203, 5));
  PumpFor(200);
  ASSERT_TRUE(recorder_.StartRecording());
  ASSERT_TRUE(Settled());
  MoveWindows(windows, 3, 0);
  ASSERT_TRUE(Settled());
  ASSERT_TRUE(disktest::FillAt(disktest::FileSize(path_)));
  MoveWindows(windows, 4, 3);
  ASSERT_TRUE(Settled());
  // Moves that are not on the screen any more: the film must not keep their traces.
  ASSERT_TRUE(disktest::Free());
  MoveWindows(windows, 4, 7);
  StillKeyFrame();
  EXPECT_TRUE(recorder_.RequestStopRecording());

  const Film film = ReadFilm(path_);
  ASSERT_TRUE(film.headerOk);
  ASSERT_TRUE(film.endedCleanly);
  // The frames lost on the full disk leave a gap in the markers; the first picture after it is
  // a key frame (whose own marker may have been among the last records lost).
  uint32_t previous = 0, beforeGap = 0;
  std::string frames;  // what the film holds, for a failure's message
  for (const FilmItem& it : film.items) {
    if (it.type != kItemFrame) continue;
    frames += " " + std::string(1, "KRM"[it.kind % 3]) + std::to_string(it.number);
    if (it.kind != kMarker) continue;
    if (previous && it.number > previous + 1 && !beforeGap) beforeGap = previous;
    previous = it.number;
  }
  ASSERT_NE(0u, beforeGap) << "no frames were lost:" << frames;
  const FilmItem* first = nullptr;
  for (const FilmItem& it : film.items) {
    if (it.type == kItemFrame && it.kind != kMarker && it.number > beforeGap) {
      first = &it;
      break;
    }
  }
  ASSERT_NE(nullptr, first) << "no picture after the gap in" << frames;
  EXPECT_EQ(kKeyFrame, first->kind) << "frame " << first->number << " in" << frames;
  const Comparison cmp = CompareWithKeyFrames(film, beforeGap + 1);
  EXPECT_GE(cmp.keyFrames, 1u);
  EXPECT_EQ(0u, cmp.differing) << "first at " << cmp.first;
}

}  // namespace
