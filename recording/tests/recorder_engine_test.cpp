// SGR_Recorder end to end under Wine and Xvfb: recordings started and stopped in code, with the
// scripted mirror (and the test sound device, whose wave-in records capture.raw in
// BRIVO_SOUND_DIR) or the software mirror over the real desktop, read back through the film
// reader.
#include "recorder_engine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "capture_math.h"
#include "counting_screen_source.h"
#include "disk_limit_win32.h"
#include "film_readback.h"
#include "message_pump_win32.h"
#include "mirror_select.h"
#include "screen_capture.h"
#include "scripted_mirror.h"
#include "sound_files.h"
#include "sound_in.h"
#include "veld_film.h"
#include "video_settings.h"
#include "ylog.h"

namespace {

using namespace enginetest;

class TestRecorder : public SGR_Recorder {
public:
  // The backend of the next capture objects; unset, the one BRIVO_MIRROR chooses.
  std::function<MirrorDriver*()> mirror;
  // The next sound object's wave-in refuses to start (a buffer size its format cannot have).
  bool refuseSound = false;

protected:
  SGR_ScreenCapture* CreateScreenCapture(int waitId) override {
    if (!mirror) return SGR_Recorder::CreateScreenCapture(waitId);
    return new SGR_ScreenCapture(waitId, mirror());
  }
  SGR_SoundIn* CreateSoundIn(int waitId) override {
    SGR_SoundIn* sound = SGR_Recorder::CreateSoundIn(waitId);
    if (sound && refuseSound) {
      refuseSound = false;
      SoundInSettings settings;
      sound->GetSettings(settings);
      settings.bufferDivisor = 0;
      sound->SetSettings(settings);
    }
    return sound;
  }
};

using soundtest::SoundFile;

std::vector<uint8_t> WriteCaptureFile(size_t n) {
  std::vector<uint8_t> bytes(n);
  uint32_t x = 4711;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    bytes[i] = uint8_t(x >> 16);
  }
  FILE* f = fopen(SoundFile("capture.raw").c_str(), "wb");
  if (f) {
    fwrite(bytes.data(), 1, n, f);
    fclose(f);
  }
  return bytes;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return bytes;
  int c;
  while ((c = fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
  fclose(f);
  return bytes;
}

bool FileDigestVerifies(const std::string& path) {
  VELDFilmC container(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
  return container.LastError() == VELDFilmC::kOk && container.VerifyDigest() == VELDFilmC::kOk;
}

ScriptedMirror* WorkingMirror() {
  ScriptedMirror* m = new ScriptedMirror;
  MirrorDisplayDevice device = {};
  strcpy(device.deviceName, "\\\\.\\DISPLAY2");
  strcpy(device.deviceString, kMirrorDeviceString);
  m->devices.push_back(device);
  return m;
}

// One frame as the driver reports it: a new frame and one changed rectangle.
std::vector<MirrorChangeRecord> Frame(uint32_t f) {
  return {Change(1, 0, 0, 0, 0, f), Change(2, 10, 10, 50, 40, f)};
}

// The frame markers a film holds, in order.
std::vector<uint32_t> Markers(const Film& film) {
  std::vector<uint32_t> markers;
  for (const FilmItem& it : film.items) {
    if (it.type == kItemFrame && it.kind == kMarker) markers.push_back(it.number);
  }
  return markers;
}

bool HasMarker(const Film& film, uint32_t n) {
  const std::vector<uint32_t> m = Markers(film);
  return std::find(m.begin(), m.end(), n) != m.end();
}

// Waits until the film being written holds frame n's marker: a reader sees the film as it grows.
bool WaitForMarker(const std::string& path, uint32_t n) {
  return PumpUntil([&] { return HasMarker(ReadFilm(path), n); });
}

class RecorderEngine : public testing::Test {
protected:
  void SetUp() override {
    dir_ = testing::TempDir() + "recorder_engine_test";
    CreateDirectoryA(dir_.c_str(), nullptr);
    ClearFolder();
    ASSERT_TRUE(recorder_.Settings().Open((dir_ + "\\rozideva.ini").c_str()));
    UseFile(dir_ + "\\film.sgm");
    SetSound(false);
    SetVideo(100, false);  // the store outlives the test
  }
  void TearDown() override {
    recorder_.RequestStopRecording();
    if (!HasFailure()) ClearFolder();
  }

  // The films in the test's folder.
  int CountFilms() {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((dir_ + "\\*.sgm").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do {
      ++n;
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return n;
  }

  void ClearFolder() {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((dir_ + "\\*.sgm").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
      DeleteFileA((dir_ + "\\" + found.cFileName).c_str());
    } while (FindNextFileA(h, &found));
    FindClose(h);
  }

  void UseFile(const std::string& path) {
    FileSettings file;
    file.autocreatefile = 0;
    file.filename = path.c_str();
    file.dirname = dir_.c_str();
    ASSERT_TRUE(recorder_.Settings().SetFile(file, 0));
  }
  void UseFolder(const std::string& folder) {
    FileSettings file;
    file.autocreatefile = 1;
    file.dirname = folder.c_str();
    ASSERT_TRUE(recorder_.Settings().SetFile(file, 0));
  }
  void SetSound(bool on) {
    SoundSettings sound;
    sound.usesound = on ? 1 : 0;
    sound.usestereo = 0;
    sound.frequency = 1;
    ASSERT_TRUE(recorder_.Settings().SetSound(sound, 0));
  }
  void SetVideo(int percent, bool grey) {
    ASSERT_TRUE(recorder_.Settings().SetVideo(VideoAt(percent, grey), 0));
  }
  // The next capture objects get this scripted mirror; the test keeps a pointer while the
  // recording runs (the capture object owns it).
  ScriptedMirror* NextScripted() {
    ScriptedMirror* m = WorkingMirror();
    recorder_.mirror = [m]() { return m; };
    return m;
  }

  std::string dir_;
  TestRecorder recorder_;
};

TEST_F(RecorderEngine, ScriptedMirrorWithSound) {
  const std::vector<uint8_t> samples = WriteCaptureFile(7350 * 30);
  SetSound(true);
  ScriptedMirror* mirror = NextScripted();
  const uint32_t before = uint32_t(time(nullptr));
  ASSERT_TRUE(recorder_.StartRecording());
  EXPECT_EQ(RECORDER_OK, recorder_.GetError());
  EXPECT_FALSE(recorder_.StartRecording()) << "already recording";

  // Frames come slower than sound (five buffers a second), so sound below each marker is there
  // when the marker arrives.
  const uint32_t frames = 6;
  for (uint32_t f = 1; f <= frames; ++f) {
    mirror->AddChanges(Frame(f));
    PumpFor(500);  // the pace of the frames, not a wait for a result
  }
  ASSERT_TRUE(PumpUntil([&] { return mirror->PendingLists() == 0; }));
  // Marker 5 goes out once sound has passed it.
  ASSERT_TRUE(WaitForMarker(dir_ + "\\film.sgm", frames - 1));
  EXPECT_TRUE(recorder_.RequestStopRecording());

  const Film film = ReadFilm(dir_ + "\\film.sgm");
  ASSERT_TRUE(film.headerOk);
  EXPECT_TRUE(film.endedCleanly);
  const FilmHeaderRecord& h = film.header;
  EXPECT_EQ(2, h.version);
  EXPECT_EQ(0, h.left);
  EXPECT_EQ(0, h.top);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), h.right);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), h.bottom);
  EXPECT_EQ(5u, h.frameRate);
  // Marker 6 waits for a marker 7 that never comes: the film ends with frame 5.
  EXPECT_EQ(frames - 1, h.lastFrame);
  EXPECT_GE(h.startTime, before);
  EXPECT_GE(h.endTime, h.startTime);
  EXPECT_EQ(2u, h.soundKind);
  EXPECT_EQ(0u, h.soundMode);
  EXPECT_EQ(8, h.soundKHz);

  const uint32_t keyBytes = DibImageSize(h.right, h.bottom);
  uint32_t soundSeen = 0, markers = 0, rects = 0;
  for (size_t i = 0; i < film.items.size(); ++i) {
    const FilmItem& it = film.items[i];
    if (it.type == kItemSound) {
      EXPECT_EQ(soundSeen, it.number) << "sound in order from 0";
      ASSERT_EQ(1470u, it.payload.size());
      EXPECT_NE(samples.end(), std::search(samples.begin(), samples.end(), it.payload.begin(),
                                           it.payload.begin() + 32))
          << "sound packet " << it.number << " is not from capture.raw";
      ++soundSeen;
      continue;
    }
    if (it.type == kItemFrame || it.type == kItemCursor2) {
      const uint32_t frame = it.type == kItemFrame ? it.number : markers;
      EXPECT_GE(soundSeen, frame + 1) << "frame " << frame << " ahead of its sound";
    }
    if (it.type == kItemFrame && it.kind == kMarker) {
      EXPECT_EQ(++markers, it.number);
      if (it.number == 1) {
        ASSERT_LT(i + 2, film.items.size());
        EXPECT_EQ(kKeyFrame, film.items[i + 1].kind) << "a key frame right after marker 1";
        EXPECT_EQ(keyBytes, film.items[i + 1].payload.size());
        EXPECT_EQ(kItemCursor2, film.items[i + 2].type);
        EXPECT_EQ(1u, film.items[i + 2].shapeChanged);
        EXPECT_EQ(4u, film.items[i + 2].payload.size());
      }
    }
    if (it.type == kItemFrame && it.kind == kChangedRect) {
      ++rects;
      EXPECT_EQ(10, it.left);
      EXPECT_EQ(40, it.bottom);
      EXPECT_EQ(DibImageSize(40, 30), it.payload.size());
    }
  }
  EXPECT_EQ(frames - 1, markers);
  EXPECT_EQ(frames - 1, rects);
  EXPECT_GE(soundSeen, frames);
  EXPECT_EQ(kItemEnd, film.items.back().type);
}

// A top-most popup that paints one of two patterns of exact colours.
class PatternWindow {
public:
  static const int kWidth = 64, kHeight = 48;

  static COLORREF Pattern(int which, int x, int y) {
    static const COLORREF stripes[4] = {RGB(250, 10, 10), RGB(10, 240, 20), RGB(30, 20, 230),
                                        RGB(200, 200, 40)};
    if (which == 0) return stripes[x * 4 / kWidth];
    return ((x / 8) + (y / 8)) % 2 ? RGB(255, 255, 255) : RGB(5, 60, 120);
  }

  PatternWindow(int x, int y) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "BrivoEnginePattern";
    RegisterClassA(&wc);
    m_hwnd = CreateWindowExA(WS_EX_TOPMOST, "BrivoEnginePattern", "", WS_POPUP | WS_VISIBLE, x, y,
                             kWidth, kHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    UpdateWindow(m_hwnd);
  }
  ~PatternWindow() { DestroyWindow(m_hwnd); }

  void Show(int which) {
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, which);
    InvalidateRect(m_hwnd, nullptr, FALSE);
    UpdateWindow(m_hwnd);
  }

private:
  static void OnPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const int which = int(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    for (int y = 0; y < kHeight; y += 8) {
      for (int x = 0; x < kWidth; x += 8) {
        HBRUSH brush = CreateSolidBrush(Pattern(which, x, y));
        RECT cell = {x, y, x + 8, y + 8};
        FillRect(dc, &cell, brush);
        DeleteObject(brush);
      }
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
  HWND m_hwnd;
};

// The screen as the film paints it: key frames and changed rectangles drawn in order.
class FilmPicture {
public:
  FilmPicture(int width, int height) : m_width(width), m_height(height), m_rgb(size_t(width) * height) {}

  void Draw(const FilmItem& it) {
    const int w = it.right - it.left, h = it.bottom - it.top;
    const uint32_t stride = DibStride(w);
    if (w <= 0 || h <= 0 || it.payload.size() < size_t(stride) * h) return;
    for (int row = 0; row < h; ++row) {
      const uint8_t* p = it.payload.data() + size_t(row) * stride;  // bottom row first
      const int y = it.bottom - 1 - row;
      for (int x = 0; x < w; ++x, p += 3) {
        const int sx = it.left + x;
        if (sx < 0 || sx >= m_width || y < 0 || y >= m_height) continue;
        m_rgb[size_t(y) * m_width + sx] = RGB(p[2], p[1], p[0]);
      }
    }
  }
  COLORREF At(int x, int y) const { return m_rgb[size_t(y) * m_width + x]; }

  // The first (x, y) of the window's area whose pixel differs from the pattern; -1 when none.
  int Mismatch(int left, int top, int which) const {
    for (int y = 0; y < PatternWindow::kHeight; ++y) {
      for (int x = 0; x < PatternWindow::kWidth; ++x) {
        if (At(left + x, top + y) != PatternWindow::Pattern(which, x, y)) return y * 1000 + x;
      }
    }
    return -1;
  }

private:
  int m_width, m_height;
  std::vector<COLORREF> m_rgb;
};

// The screen at the film's end, drawn from its frames; *firstKey (when given) gets the screen as
// the first key frame shows it. A film without a key frame leaves both blank.
FilmPicture PictureOf(const Film& film, FilmPicture* firstKey) {
  FilmPicture picture(film.header.right, film.header.bottom);
  bool keyFrameSeen = false;
  for (const FilmItem& it : film.items) {
    if (it.type != kItemFrame || it.kind == kMarker) continue;
    if (it.kind == kKeyFrame) keyFrameSeen = true;
    if (!keyFrameSeen) continue;
    picture.Draw(it);
    if (firstKey && it.kind == kKeyFrame) {
      *firstKey = picture;
      firstKey = nullptr;
    }
  }
  return picture;
}

// True when the screen shows the pattern at the corners of the window's cells.
bool ScreenShows(int left, int top, int which) {
  HDC screen = GetDC(nullptr);
  bool same = true;
  for (int y = 0; y < PatternWindow::kHeight && same; y += 8) {
    for (int x = 0; x < PatternWindow::kWidth && same; x += 8) {
      same = GetPixel(screen, left + x + 1, top + y + 1) == PatternWindow::Pattern(which, x, y);
    }
  }
  ReleaseDC(nullptr, screen);
  return same;
}

TEST_F(RecorderEngine, SoftwareMirrorRecordsWhatAWindowPaints) {
  const int left = 200, top = 150;
  PatternWindow window(left, top);
  window.Show(0);
  ASSERT_TRUE(PumpUntil([&] { return ScreenShows(left, top, 0); }));
  std::atomic<int> grabs(0);
  SoftwareMirror* mirror = nullptr;
  recorder_.mirror = [&]() {
    mirror = new SoftwareMirror(new CountingScreenSource(CreateDesktopScreenSource(), &grabs));
    return mirror;
  };
  ASSERT_TRUE(recorder_.StartRecording());
  ASSERT_TRUE(PumpUntil([&] { return grabs.load() >= 3; }));
  window.Show(1);
  ASSERT_TRUE(PumpUntil([&] { return ScreenShows(left, top, 1); }));
  // Two grabs after the change has reached the screen, and the capture has fetched their records.
  const int seen = grabs.load();
  ASSERT_TRUE(PumpUntil([&] { return grabs.load() >= seen + 2 && mirror->PendingCount() == 0; }));
  // Fetched is not yet written: wait until the growing film shows the change.
  const std::string path = dir_ + "\\film.sgm";
  ASSERT_TRUE(PumpUntil([&] {
    const Film growing = ReadFilm(path);
    return growing.headerOk && PictureOf(growing, nullptr).Mismatch(left, top, 1) == -1;
  }));
  EXPECT_TRUE(recorder_.RequestStopRecording());

  const Film film = ReadFilm(path);
  ASSERT_TRUE(film.headerOk);
  ASSERT_TRUE(film.endedCleanly);
  EXPECT_EQ(1, film.header.version);
  EXPECT_GE(film.header.lastFrame, 5u);
  FilmPicture firstKey(film.header.right, film.header.bottom);
  const FilmPicture picture = PictureOf(film, &firstKey);
  EXPECT_EQ(-1, firstKey.Mismatch(left, top, 0)) << "the first key frame shows the stripes";
  EXPECT_EQ(-1, picture.Mismatch(left, top, 1)) << "the film ends with the checkerboard";
}

TEST_F(RecorderEngine, FiftyStartsAndStopsGiveFiftyCompleteFilms) {
  UseFolder(dir_);  // date-and-time names: many starts fall into one second
  std::set<std::string> paths;
  for (int cycle = 0; cycle < 50; ++cycle) {
    ScriptedMirror* mirror = NextScripted();
    mirror->AddChanges(Frame(1));
    mirror->AddChanges(Frame(2));
    ASSERT_TRUE(recorder_.StartRecording()) << cycle;
    ASSERT_TRUE(PumpUntil([&] { return mirror->PendingLists() == 0; })) << cycle;
    ASSERT_TRUE(recorder_.RequestStopRecording());
    const std::string path = recorder_.MoviePath().Text();
    EXPECT_TRUE(paths.insert(path).second) << "film " << cycle << " reused " << path;
  }
  for (const std::string& path : paths) {
    const Film film = ReadFilm(path);
    ASSERT_TRUE(film.headerOk) << path;  // the header digest verified
    EXPECT_TRUE(film.endedCleanly) << path;
    uint32_t markers = 0;
    for (const FilmItem& it : film.items) {
      if (it.type == kItemFrame && it.kind == kMarker) {
        EXPECT_EQ(++markers, it.number) << path;
      }
    }
    EXPECT_EQ(markers, film.header.lastFrame) << path;
    EXPECT_TRUE(FileDigestVerifies(path)) << path;
  }
}

TEST_F(RecorderEngine, AStartNeverReplacesAFilmOfTheSameSecond) {
  UseFolder(dir_ + "\\");
  // Films under the names of this second and the next few, as a start just before left them.
  std::vector<std::string> kept;
  const time_t now = time(nullptr);
  for (int i = 0; i < 4; ++i) {
    const time_t t = now + i;
    const struct tm* local = localtime(&t);
    char name[64];
    strftime(name, sizeof name, "%Y%m%d%H%M%S.sgm", local);
    kept.push_back(dir_ + "\\" + name);
    FILE* f = fopen(kept.back().c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fputs("an earlier film", f);
    fclose(f);
  }
  NextScripted();
  ASSERT_TRUE(recorder_.StartRecording());
  ASSERT_TRUE(recorder_.RequestStopRecording());
  const std::string path = recorder_.MoviePath().Text();
  for (const std::string& k : kept) {
    EXPECT_NE(k, path);
    const std::vector<uint8_t> bytes = FileBytes(k);
    EXPECT_EQ("an earlier film", std::string(bytes.begin(), bytes.end())) << k;
  }
  EXPECT_TRUE(ReadFilm(path).endedCleanly) << path;
}

TEST_F(RecorderEngine, AFixedNameInUseGetsTheNextFreeNameAndTheLogSaysWhich) {
  const std::string fixed = dir_ + "\\film.sgm";
  for (const std::string& taken : {fixed, dir_ + "\\film_2.sgm"}) {
    FILE* f = fopen(taken.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fputs("an earlier film", f);
    fclose(f);
  }
  const std::string log = dir_ + "\\engine.log";
  DeleteFileA(log.c_str());
  YLogSetFile(log.c_str());
  YLogSetLevelMask(0, 1);
  YLogEnable(1);
  ScriptedMirror* mirror = NextScripted();
  mirror->AddChanges(Frame(1));
  ASSERT_TRUE(recorder_.StartRecording());
  ASSERT_TRUE(PumpUntil([&] { return mirror->PendingLists() == 0; }));
  ASSERT_TRUE(recorder_.RequestStopRecording());
  YLogEnable(0);
  YLogSetFile(nullptr);

  EXPECT_EQ(dir_ + "\\film_3.sgm", recorder_.MoviePath().Text());
  EXPECT_TRUE(ReadFilm(dir_ + "\\film_3.sgm").endedCleanly);
  for (const std::string& taken : {fixed, dir_ + "\\film_2.sgm"}) {
    const std::vector<uint8_t> bytes = FileBytes(taken);
    EXPECT_EQ("an earlier film", std::string(bytes.begin(), bytes.end())) << taken;
  }
  const std::vector<uint8_t> logged = FileBytes(log);
  EXPECT_NE(std::string::npos, std::string(logged.begin(), logged.end()).find(dir_ + "\\film_3.sgm"));
  // The settings keep the name that the user chose.
  FileSettings file;
  ASSERT_TRUE(recorder_.Settings().GetFile(file, 0));
  EXPECT_EQ(fixed, file.filename.Text());
  DeleteFileA(log.c_str());
}

TEST_F(RecorderEngine, FailedStartsLeaveNothingBehind) {
  WriteCaptureFile(7350 * 10);
  struct Case {
    const char* what;
    bool sound;
    std::function<void(ScriptedMirror*)> breakIt;
    bool badFolder;
    bool refuseSound;
    int error;  // the error of the step that failed, after the clean-up stopped the driver
  } cases[] = {
      {"device missing", false, [](ScriptedMirror* m) { m->openSucceeds = false; }, false, false,
       RECORDER_NO_DRIVER},
      {"movie folder missing", true, nullptr, true, false, RECORDER_FILE_ERROR},
      {"driver refuses to enable, with sound",
       true,
       [](ScriptedMirror* m) { m->SetAnswer(IOCTL_MIRROR_ENABLE, ScriptedAnswer{false, {}, 0, 1}); },
       false, false, RECORDER_ATTACH_FAILED},
      {"driver refuses to enable", false,
       [](ScriptedMirror* m) { m->SetAnswer(IOCTL_MIRROR_ENABLE, ScriptedAnswer{false, {}, 0, 1}); },
       false, false, RECORDER_ATTACH_FAILED},
      {"wave-in refuses the format", true, nullptr, false, true, RECORDER_SOUND_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetSound(c.sound);
    UseFile(c.badFolder ? dir_ + "\\no such folder\\film.sgm" : dir_ + "\\film.sgm");
    ScriptedMirror* broken = NextScripted();
    if (c.breakIt) c.breakIt(broken);
    recorder_.refuseSound = c.refuseSound;
    // The films of the rows before stay; the failed start adds none.
    const int filmsBefore = CountFilms();
    EXPECT_FALSE(recorder_.StartRecording());
    EXPECT_EQ(c.error, recorder_.GetError());
    EXPECT_FALSE(recorder_.IsRecording());
    EXPECT_EQ(filmsBefore, CountFilms());
    // The next start is not refused as "already recording", without a stop in between. The
    // fixed name is taken by an earlier row's film: it records to the next free name.
    UseFile(dir_ + "\\film.sgm");
    ScriptedMirror* good = NextScripted();
    good->AddChanges(Frame(1));
    ASSERT_TRUE(recorder_.StartRecording());
    EXPECT_EQ(RECORDER_OK, recorder_.GetError());
    ASSERT_TRUE(PumpUntil([&] { return good->PendingLists() == 0; }));
    ASSERT_TRUE(recorder_.RequestStopRecording());
    const std::string recorded = recorder_.MoviePath().Text();
    EXPECT_EQ(filmsBefore + 1, CountFilms());
    const Film film = ReadFilm(recorded);
    EXPECT_TRUE(film.headerOk) << recorded;
    EXPECT_TRUE(film.endedCleanly) << recorded;
  }
}

TEST_F(RecorderEngine, ARefusedStartLeavesTheRunningRecordingAlone) {
  ScriptedMirror* mirror = NextScripted();
  ASSERT_TRUE(recorder_.StartRecording());
  mirror->AddChanges(Frame(1));
  mirror->AddChanges(Frame(2));
  const std::string path = dir_ + "\\film.sgm";
  ASSERT_TRUE(WaitForMarker(path, 2));
  SetSound(true);  // a refused start must not switch the running recording to sound
  EXPECT_FALSE(recorder_.StartRecording());
  mirror->AddChanges(Frame(3));
  ASSERT_TRUE(WaitForMarker(path, 3));
  ASSERT_TRUE(recorder_.RequestStopRecording());

  const Film film = ReadFilm(path);
  ASSERT_TRUE(film.headerOk);
  uint32_t markers = 0;
  for (const FilmItem& it : film.items) {
    if (it.type == kItemFrame && it.kind == kMarker) ++markers;
  }
  EXPECT_EQ(3u, markers);
  EXPECT_EQ(3u, film.header.lastFrame);
}

TEST_F(RecorderEngine, DriverCheckAndRelease) {
  struct Case {
    const char* what;
    std::function<void(ScriptedMirror*)> setUp;
    bool ok;
    int error;
  } cases[] = {
      {"attached", nullptr, true, RECORDER_OK},
      {"device missing", [](ScriptedMirror* m) { m->openSucceeds = false; }, false,
       RECORDER_NO_DRIVER},
      {"mirror not listed", [](ScriptedMirror* m) { m->devices.clear(); }, false,
       RECORDER_ATTACH_FAILED},
  };
  for (const Case& c : cases) {
    ScriptedMirror* m = NextScripted();
    if (c.setUp) c.setUp(m);
    EXPECT_EQ(c.ok, recorder_.ProbeDriver()) << c.what;
    EXPECT_EQ(c.error, recorder_.GetError()) << c.what;
  }
  NextScripted();
  EXPECT_TRUE(recorder_.ReleaseDriver());
  EXPECT_EQ(RECORDER_OK, recorder_.GetError());
}

// Frame n's marker and its changed rectangle are both in the film.
bool HasWholeFrame(const Film& film, uint32_t n) {
  bool rect = false;
  for (const FilmItem& it : film.items) {
    rect |= it.type == kItemFrame && it.kind == kChangedRect && it.number == n;
  }
  return rect && HasMarker(film, n);
}

// A driver reports changes beyond the screen too (another display, a window drawn off it). At a
// reduced resolution and at full size, in colour and in grey, they cost the film nothing: no
// record is lost, the frame's changes on the screen are written (the one across the edge clipped
// to the picture), and no key frame comes out of turn.
TEST_F(RecorderEngine, ChangesOutsideTheScreenCostTheFilmNothing) {
  const int32_t sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  const std::string path = dir_ + "\\film.sgm";
  const struct {
    int percent;
    bool grey;
  } cases[] = {{78, false}, {78, true}, {100, false}, {100, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.percent) + (c.grey ? " % in grey" : " % in colour"));
    SetVideo(c.percent, c.grey);
    ScriptedMirror* mirror = NextScripted();
    ASSERT_TRUE(recorder_.StartRecording());
    const uint32_t frames = 4;
    for (uint32_t f = 1; f <= frames + 1; ++f) {
      std::vector<MirrorChangeRecord> changes = {Change(1, 0, 0, 0, 0, f)};
      if (f <= frames) {
        changes.push_back(Change(2, 10, 10, 50, 40, f));
        changes.push_back(Change(2, sw + 5, 0, sw + 50, 30, f));
        changes.push_back(Change(3, sw - 20, sh - 10, sw + 20, sh + 10, f));
        changes.push_back(Change(2, -300, 40, -100, 90, f));
        changes.push_back(Change(4, 100, 100, 140, 130, f));
      }
      mirror->AddChanges(changes);
    }
    // Marker 5 is written after everything of the frames before it.
    ASSERT_TRUE(WaitForMarker(path, frames + 1));
    EXPECT_TRUE(recorder_.RequestStopRecording());
    EXPECT_EQ(RECORDER_OK, recorder_.GetError()) << "the film is complete";
    EXPECT_FALSE(recorder_.TakeIncompleteFilm(nullptr));

    const Film film = ReadFilm(path);
    ASSERT_TRUE(film.headerOk);
    EXPECT_TRUE(film.endedCleanly);
    const FilmHeaderRecord& h = film.header;
    std::vector<int> keys, rects(frames + 2, 0);
    for (const FilmItem& it : film.items) {
      if (it.type != kItemFrame || it.kind == kMarker) continue;
      if (it.kind == kKeyFrame) keys.push_back(int(it.number));
      if (it.kind != kChangedRect) continue;
      if (it.number <= frames) ++rects[it.number];
      EXPECT_TRUE(it.left >= h.left && it.top >= h.top && it.right <= h.right && it.bottom <= h.bottom)
          << "frame " << it.number << ": " << it.left << "," << it.top << "," << it.right << ","
          << it.bottom << " outside the picture";
      EXPECT_EQ(DibImageSize(it.right - it.left, it.bottom - it.top), it.payload.size());
    }
    EXPECT_EQ(std::vector<int>{1}, keys) << "the scheduled key frame only";
    for (uint32_t f = 1; f <= frames; ++f) EXPECT_EQ(3, rects[f]) << "changes on the screen in frame " << f;
    DeleteFileA(path.c_str());
  }
}

// A full disk under the engine: the film ends with what was written whole, the stop says it is
// incomplete, and space that comes back is used.
TEST_F(RecorderEngine, AFullDiskLeavesAnEndedFilmAndTheStopSaysItIsIncomplete) {
  if (!disktest::Available()) GTEST_SKIP() << "not run under tools/lib/disk_limit_run.sh";
  disktest::FreeOnExit freeOnExit;
  const std::string path = dir_ + "\\film.sgm";
  struct Case {
    const char* what;
    uint32_t freeAt;  // the frame before which space comes back; 0: never
  } cases[] = {{"the disk stays full", 0}, {"space comes back", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedMirror* mirror = NextScripted();
    ASSERT_TRUE(recorder_.StartRecording());
    const uint32_t frames = 12;
    for (uint32_t f = 1; f <= frames; ++f) {
      if (f == 5) {
        // Frames 1 to 4 are in the file (a reader sees them while it is written); then it fills.
        ASSERT_TRUE(PumpUntil([&] { return HasMarker(ReadFilm(path), 4); }));
        ASSERT_TRUE(disktest::FillAt(disktest::FileSize(path)));
      }
      if (f == c.freeAt) {
        ASSERT_TRUE(disktest::Free());
      }
      mirror->AddChanges(Frame(f));
      ASSERT_TRUE(PumpUntil([&] { return mirror->PendingLists() == 0; }));
      if (f < 5 || (c.freeAt && f >= c.freeAt)) {
        ASSERT_TRUE(PumpUntil([&] { return HasWholeFrame(ReadFilm(path), f); })) << f;
      } else {
        PumpFor(150);  // a dropped frame leaves nothing in the film to wait for
      }
    }
    if (!c.freeAt) PumpFor(500);  // the same: the last frames were dropped
    FILE* log = tmpfile();
    ASSERT_NE(nullptr, log);
    YLogSetStream(log);
    YLogEnable(1);
    EXPECT_TRUE(recorder_.RequestStopRecording());
    YLogEnable(0);
    YLogSetStream(nullptr);
    ASSERT_TRUE(disktest::Free());
    char said[512] = {};
    rewind(log);
    fread(said, 1, sizeof said - 1, log);
    fclose(log);
    EXPECT_NE(nullptr, strstr(said, "records lost, the film is incomplete")) << said;
    EXPECT_EQ(nullptr, strstr(said, ": 0 records lost")) << said;
    EXPECT_EQ(RECORDER_FILM_INCOMPLETE, recorder_.GetError());
    YStringC incomplete;
    EXPECT_TRUE(recorder_.TakeIncompleteFilm(&incomplete));
    EXPECT_STREQ(path.c_str(), incomplete.Text());
    EXPECT_FALSE(recorder_.TakeIncompleteFilm(&incomplete)) << "told once";

    const Film film = ReadFilm(path);
    ASSERT_TRUE(film.headerOk);
    EXPECT_TRUE(film.endedCleanly) << "the end block made it in";
    EXPECT_TRUE(FileDigestVerifies(path));
    const std::vector<uint32_t> markers = Markers(film);
    ASSERT_FALSE(markers.empty());
    EXPECT_EQ(markers.back(), film.header.lastFrame) << "the last frame is one the film holds";
    for (uint32_t f = 1; f <= 4; ++f) EXPECT_TRUE(HasWholeFrame(film, f)) << f;
    if (c.freeAt) {
      for (uint32_t f = c.freeAt; f < frames; ++f) EXPECT_TRUE(HasWholeFrame(film, f)) << f;
    }
    DeleteFileA(path.c_str());
  }
}

TEST_F(RecorderEngine, AStartOnAFullDiskFailsAndLeavesNoFile) {
  if (!disktest::Available()) GTEST_SKIP() << "not run under tools/lib/disk_limit_run.sh";
  disktest::FreeOnExit freeOnExit;
  const std::string path = dir_ + "\\film.sgm";
  NextScripted();
  ASSERT_TRUE(disktest::FillAt(600));  // less than the film's prefix
  EXPECT_FALSE(recorder_.StartRecording());
  ASSERT_TRUE(disktest::Free());
  EXPECT_EQ(RECORDER_FILE_ERROR, recorder_.GetError());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
}

TEST(RecorderEngineLifetime, DeletedWhileRecordingEndsTheFilm) {
  const std::string path = testing::TempDir() + "recorder_engine_lifetime.sgm";
  DeleteFileA(path.c_str());
  {
    TestRecorder recorder;
    ASSERT_TRUE(recorder.Settings().Open((testing::TempDir() + "recorder_engine_lifetime.ini").c_str()));
    FileSettings file;
    file.autocreatefile = 0;
    file.filename = path.c_str();
    ASSERT_TRUE(recorder.Settings().SetFile(file, 0));
    ScriptedMirror* m = WorkingMirror();
    m->AddChanges(Frame(1));
    recorder.mirror = [m]() { return m; };
    EXPECT_TRUE(recorder.RequestStopRecording()) << "idle: only acknowledged";
    ASSERT_TRUE(recorder.StartRecording());
    ASSERT_TRUE(PumpUntil([&] { return m->PendingLists() == 0; }));
  }
  const Film film = ReadFilm(path);
  ASSERT_TRUE(film.headerOk);
  EXPECT_TRUE(film.endedCleanly);
  DeleteFileA(path.c_str());
}

}  // namespace
