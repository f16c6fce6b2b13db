// What the player shows, frame by frame, against the pictures the film was made from: the
// frame-buffer window is grabbed whenever the engine reports a frame while it plays (at every
// speed) and after every transport action, and compared pixel for pixel with the test's own
// picture of that frame with the recorded cursor composed over it by the test's own code. The
// frame number and time the dialog shows must name the frame that is shown.
#include "dialog_pump.h"
#include "model_film.h"
#include "player_app.h"
#include "player_cmdline.h"
#include "player_engine.h"
#include "player_messages.h"
#include "player_windows.h"
#include "test_film.h"
#include "win32_handles.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using dialogtest::PumpUntil;
using dialogtest::Text;

// A cursor picture as 32 x 32 pixels, top-down.
struct CursorPicture {
  std::vector<uint32_t> colour, mask;
  int hotX = 0, hotY = 0;
};

std::vector<uint32_t> BitmapPixels(int id) {
  std::vector<uint32_t> pixels(32 * 32, 0);
  brivo::ScopedBitmap bitmap(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id)));
  if (!bitmap) return {};
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 32;
  info.bmiHeader.biHeight = -32;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  brivo::ScopedGetDC screen(nullptr);
  if (GetDIBits(screen.Get(), bitmap.Get(), 0, 32, pixels.data(), &info, DIB_RGB_COLORS) != 32)
    return {};
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// The shapes the model film uses: bitmap resources and hot spots of the program's cursors.
const CursorPicture& CursorOf(int shape) {
  static std::vector<CursorPicture> table;
  if (table.empty()) {
    table.resize(16);
    struct {
      int shape, colour, mask, hotX, hotY;
    } const kShapes[] = {{0, 117, 115, 12, 8},   {1, 130, 131, 7, 4},    {3, 121, 125, 12, 7},
                         {5, 144, 145, 16, 16},  {13, 132, 133, 16, 16}, {15, 127, 129, 16, 16}};
    for (const auto& s : kShapes) {
      table[s.shape].colour = BitmapPixels(s.colour);
      table[s.shape].mask = BitmapPixels(s.mask);
      table[s.shape].hotX = s.hotX;
      table[s.shape].hotY = s.hotY;
    }
  }
  return table[shape];
}

std::vector<uint32_t> Black(const modelfilm::Film& film) {
  return std::vector<uint32_t>(film.pictures[1].size(), 0);
}

// The picture a frame number must show: the picture of the film's frame shown there and, when
// the cursor is visible, the cursor's mask ANDed and its colour ORed in with its hot spot at the
// recorded position; black before the first frame.
std::vector<uint32_t> Expected(const modelfilm::Film& film, int number) {
  const int frame = film.FrameAt(number);
  if (frame == 0) return Black(film);
  std::vector<uint32_t> p = film.pictures[frame];
  const modelfilm::CursorAt& c = film.cursors[frame];
  if (!c.visible) return p;
  const CursorPicture& shape = CursorOf(c.shape);
  if (shape.colour.empty() || shape.mask.empty()) return p;
  for (int j = 0; j < 32; ++j)
    for (int i = 0; i < 32; ++i) {
      const int x = c.x - shape.hotX + i;
      const int y = c.y - shape.hotY + j;
      if (x < 0 || y < 0 || x >= film.width || y >= film.height) continue;
      uint32_t& out = p[y * film.width + x];
      out = (out & shape.mask[j * 32 + i]) | shape.colour[j * 32 + i];
    }
  return p;
}

// The time the dialog shows for a frame at the film's rate: frame 1 starts at 0.
std::string TimeOf(int frame, int rate) {
  const int s = frame > 0 ? (frame - 1) / rate : 0;
  const int tenths = frame > 0 ? (10 * frame - 10) / rate % 10 : 0;
  char text[32];
  snprintf(text, sizeof text, "%03d:%02d:%02d:%1d", s / 3600, s / 60 % 60, s % 60, tenths);
  return text;
}

HWND g_main = nullptr, g_dialog = nullptr, g_movie = nullptr;
const modelfilm::Film* g_film = nullptr;
WNDPROC g_mainProc = nullptr;
std::vector<int> g_reported;   // every frame the engine reported
std::vector<int> g_checked;    // the frames reported while the engine waited, grabbed then
std::vector<std::string> g_faults;

// What the frame-buffer window shows, top-down 0x00RRGGBB.
std::vector<uint32_t> Grab(int width, int height) {
  HWND frame = GetWindow(g_movie, GW_CHILD);
  RedrawWindow(g_movie, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xFFFFFFFF);
  brivo::ScopedGetDC source(frame);
  brivo::ScopedMemDC mem(source.Get());
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  brivo::ScopedBitmap dib(CreateDIBSection(mem.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dib || !bits) return pixels;
  {
    brivo::ScopedSelect select(mem.Get(), dib.Get());
    BitBlt(mem.Get(), 0, 0, width, height, source.Get(), 0, 0, SRCCOPY);
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = p[i] & 0xFFFFFF;
  }
  return pixels;
}

// "" when the shown picture is the expected one; else where it differs first and how much.
std::string Differs(const std::vector<uint32_t>& expected, int width, int height) {
  const std::vector<uint32_t> seen = Grab(width, height);
  int count = 0, first = -1;
  for (size_t i = 0; i < seen.size(); ++i)
    if (seen[i] != expected[i]) {
      if (first < 0) first = static_cast<int>(i);
      ++count;
    }
  if (!count) return "";
  char text[160];
  snprintf(text, sizeof text, "%d pixels differ, first at %d,%d: seen %06X, expected %06X", count,
           first % width, first / width, seen[first], expected[first]);
  return text;
}

// Checks the frame shown against the frame the engine reports, while the engine waits.
void CheckShown(const SGP_TimeInfo& t) {
  const modelfilm::Film& f = *g_film;
  if (t.frame < 1 || t.frame > f.LastNumber()) return;
  g_checked.push_back(t.frame);
  const std::string where = "frame " + std::to_string(t.frame) + " while playing: ";
  const std::string shown = Text(GetDlgItem(g_dialog, 1023));
  if (shown != std::to_string(t.frame)) g_faults.push_back(where + "the dialog shows " + shown);
  const std::string time = Text(GetDlgItem(g_dialog, 1022));
  if (time != TimeOf(t.frame, f.rate)) g_faults.push_back(where + "the time shows " + time);
  const std::string d = Differs(Expected(f, t.frame), f.width, f.height);
  if (!d.empty()) g_faults.push_back(where + d);
}

LRESULT CALLBACK ReportsSeen(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const bool sent = InSendMessage() != 0;
  const LRESULT r = CallWindowProcA(g_mainProc, hwnd, msg, wParam, lParam);
  if (msg == SGPM_POSITION && lParam) {
    const SGP_TimeInfo& t = *reinterpret_cast<const SGP_TimeInfo*>(lParam);
    g_reported.push_back(t.frame);
    if (sent && g_film) CheckShown(t);
  }
  return r;
}

struct FilmCase {
  const char* name;
  int width, height;
  bool grey;
  // The data stream deflated as a whole: played from the start only, nothing can be sought.
  bool wholeStream = false;
};

class ShownFramesTest : public testing::TestWithParam<FilmCase> {
protected:
  static void SetUpTestSuite() {
    InitPlayer(GetModuleHandleA(nullptr));
    g_main = CreateWindowExA(WS_EX_APPWINDOW, PLAYER_CLASS_MAIN, kPlayerTitle,
                             WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 700, 500, 100, 100,
                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, g_main);
    ShowWindow(g_main, SW_SHOW);
    SetWindowPos(g_main, nullptr, 700, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    g_dialog = g_mainDialog;
    g_movie = FindWindowA(PLAYER_CLASS_PLAY, nullptr);
    ASSERT_NE(nullptr, g_movie);
    // Large enough for every film, away from the main window.
    SetWindowPos(g_movie, nullptr, 0, 0, 420, 360, SWP_NOZORDER | SWP_NOACTIVATE);
    g_mainProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(g_main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ReportsSeen)));
  }
  static void TearDownTestSuite() {
    g_film = nullptr;
    SendMessageA(g_main, WM_CLOSE, 0, 0);
    ExitPlayer();
  }

  void SetUp() override {
    const FilmCase& c = GetParam();
    m_film = modelfilm::Make(c.width, c.height, c.grey, 14, 5, 7 + c.width);
    m_path = testfilm::TempPath((std::string(c.name) + ".sgm").c_str());
    ASSERT_TRUE(modelfilm::Write(m_film, m_path, c.wholeStream ? 2 : 0));
    g_film = &m_film;
    g_faults.clear();
  }
  void TearDown() override {
    // Back to a state that loads the next film: stopped.
    Press(1014);
    PumpUntil([] { return Text(GetDlgItem(g_dialog, 1023)) == "-"; });
    g_film = nullptr;
    DeleteFileA(m_path.c_str());
  }

  static HWND Item(int id) { return GetDlgItem(g_dialog, id); }
  static std::string ItemText(int id) { return Text(Item(id)); }
  static bool Enabled(int id) { return IsWindowEnabled(Item(id)) != 0; }
  static void Press(int id) { SendMessageA(g_dialog, WM_COMMAND, id, 0); }
  static void Slide(int id, int position) {
    SendMessageA(Item(id), TBM_SETPOS, TRUE, position);
    SendMessageA(g_dialog, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(Item(id)));
  }
  static bool Reported(size_t since, int frame) {
    return PumpUntil([&] {
      for (size_t i = since; i < g_reported.size(); ++i)
        if (g_reported[i] == frame) return true;
      return false;
    });
  }
  static bool Stopped() { return PumpUntil([] { return Enabled(1013) && !Enabled(1019); }); }
  // The engine has taken a Pause (its paused view may have come long before).
  static bool EnginePaused() {
    return PumpUntil([] { return MainWindowEngine(g_main)->State() == SGP_STATE_PAUSED; });
  }
  static bool Paused() {
    return PumpUntil([] { return Text(g_movie).find("(paused)") != std::string::npos; });
  }

  void Load(int begin = 0, int end = 0, bool play = false) {
    PlayerOptions o;
    o.file = m_path.c_str();
    o.fileGiven = 1;
    o.noplay = play ? 0 : 1;
    o.begin = begin;
    o.beginGiven = begin ? 1 : 0;
    o.end = end;
    o.endGiven = end ? 1 : 0;
    SendMessageA(g_main, SGPM_OPTIONS, 0, reinterpret_cast<LPARAM>(&o));
    ASSERT_TRUE(PumpUntil([&] { return ItemText(1025) == std::to_string(m_film.LastNumber()); }));
  }

  // The dialog names frame `frame` and the picture is that frame's.
  void ExpectShown(int frame, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(std::to_string(frame), ItemText(1023));
    EXPECT_EQ(TimeOf(frame, m_film.rate), ItemText(1022));
    EXPECT_EQ("", Differs(Expected(m_film, frame), m_film.width, m_film.height));
  }
  void ExpectBlack(const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ("-", ItemText(1023));
    EXPECT_EQ("", Differs(Black(m_film), m_film.width, m_film.height));
  }
  // A step or Previous/Next: pressed, waited for its report and the paused view.
  void Step(int button, int frame, const std::string& what) {
    const size_t since = g_reported.size();
    Press(button);
    ASSERT_TRUE(Reported(since, frame)) << what;
    // The last frame is completed by the end of the film, which stops the engine there.
    if (frame == m_film.LastNumber())
      ASSERT_TRUE(Stopped()) << what << ": title " << Text(g_movie);
    else
      ASSERT_TRUE(Paused()) << what;
    PumpUntil([] { return true; });
    ExpectShown(frame, what);
  }
  // Play pressed; waits for the end of the film and checks every frame reported on the way.
  void PlayToTheEnd(int from, const std::string& what) {
    SCOPED_TRACE(what);
    g_checked.clear();
    g_faults.clear();
    const size_t since = g_reported.size();
    Press(1013);
    ASSERT_TRUE(Reported(since, m_film.LastNumber()));
    ASSERT_TRUE(Stopped());
    for (const std::string& f : g_faults) ADD_FAILURE() << f;
    EXPECT_EQ(TicksFrom(from), g_checked) << "every frame in turn, none left out";
    ExpectShown(m_film.LastNumber(), what + ", at the end");
  }
  // The frames that playing reports from `from` on: the one before each marker's number, then
  // the last number, which the end completes.
  std::vector<int> TicksFrom(int from) const {
    std::vector<int> ticks;
    for (int frame = 1; frame <= m_film.Frames(); ++frame) {
      const int before = m_film.Number(frame) - 1;
      if (before >= from && before >= 1) ticks.push_back(before);
    }
    ticks.push_back(m_film.LastNumber());
    return ticks;
  }

  modelfilm::Film m_film;
  std::string m_path;
};

TEST_P(ShownFramesTest, EverySpeedShowsEveryFrameAsTheFilmHasIt) {
  Load();
  EXPECT_EQ("-", ItemText(1023));
  for (int speed = 0; speed <= 6; ++speed) {
    Slide(1052, speed);
    PlayToTheEnd(1, "speed " + std::to_string(speed));
  }
  Slide(1052, 3);
}

TEST_P(ShownFramesTest, EveryTransportActionShowsTheFrameTheDialogNames) {
  if (GetParam().wholeStream) GTEST_SKIP() << "steps seek";
  const int n = m_film.LastNumber();
  Load();
  // Next from the loaded view, then through the whole film, and round to the first frame.
  Step(1048, 1, "Next after loading");
  for (int f = 2; f <= n; ++f) Step(1048, f, "Next to " + std::to_string(f));
  Step(1048, 1, "Next at the last frame");
  Step(1049, 1, "Previous at the first frame");
  // A drag names the frame and seeks nothing; Previous then goes to it, and on back across
  // a key frame.
  Slide(1018, 9);
  PumpUntil([] { return ItemText(1023) == "9"; });
  EXPECT_EQ("", Differs(Expected(m_film, 1), m_film.width, m_film.height)) << "after the drag";
  Step(1049, 9, "Previous after a drag to 9");
  for (int f = 8; f >= 4; --f) Step(1049, f, "Previous to " + std::to_string(f));
  // Play from the pause with a dragged position, to the end.
  Slide(1018, 12);
  PlayToTheEnd(13, "Play after a drag to 12 while paused");
  // Play after the end plays from the start; Pause and Play resume.
  {
    const size_t since = g_reported.size();
    Press(1013);
    ASSERT_TRUE(Reported(since, 5));
    Press(1019);
    ASSERT_TRUE(Stopped());
    // The paused view comes before the engine takes the Pause, and frames may land until it has.
    ASSERT_TRUE(EnginePaused()) << "the engine's state is " << MainWindowEngine(g_main)->State();
    ASSERT_FALSE(g_reported.empty());
    const std::string shown = ItemText(1023);
    EXPECT_EQ(std::to_string(g_reported.back()), shown) << "the frame last reported";
    // From here on nothing moves: no report for 25 frame intervals.
    const size_t reports = g_reported.size();
    const DWORD pausedAt = GetTickCount();
    PumpUntil([&] { return g_reported.size() > reports || GetTickCount() - pausedAt >= 25000u / m_film.rate; });
    EXPECT_EQ(reports, g_reported.size()) << "a frame came after the pause";
    ASSERT_EQ(shown, ItemText(1023));
    ExpectShown(atoi(shown.c_str()), "paused while playing");
    Step(1048, atoi(shown.c_str()) + 1, "Next while paused after playing");
    PlayToTheEnd(atoi(shown.c_str()) + 2, "Play resumes");
  }
  // After the end: Next opens the film at frame 1; a drag, then Play from there.
  Step(1048, 1, "Next after the end");
  Slide(1018, 7);
  PlayToTheEnd(8, "Play after a drag to 7 from frame 1");
  // Slider drags after the end, without a step first.
  Slide(1018, 11);
  PlayToTheEnd(12, "Play after a drag to 11 after the end");
  Slide(1018, 3);
  Step(1048, 3, "Next after a drag to 3 after the end");
  // Stop while paused and while playing: black, and Play or Next from there.
  Press(1014);
  ASSERT_TRUE(PumpUntil([] { return ItemText(1023) == "-"; }));
  ExpectBlack("Stop while paused");
  {
    const size_t since = g_reported.size();
    Press(1013);
    ASSERT_TRUE(Reported(since, 3));
    Press(1014);
    ASSERT_TRUE(PumpUntil([] { return ItemText(1023) == "-"; }));
    ASSERT_TRUE(Stopped());
    PumpUntil([] { return true; });
    ExpectBlack("Stop while playing");
  }
  Step(1048, 1, "Next after Stop");
  Press(1014);
  ASSERT_TRUE(PumpUntil([] { return ItemText(1023) == "-"; }));
  Slide(1018, 6);
  PlayToTheEnd(7, "Play after a drag to 6 after Stop");
  Slide(1018, 10);
  Step(1049, 10, "Previous after a drag to 10 after the end");
}

TEST_P(ShownFramesTest, BeginAndEndFromTheCommandLine) {
  if (GetParam().wholeStream) GTEST_SKIP() << "a begin seeks";
  Load(4, 10, true);
  ASSERT_TRUE(PumpUntil([] { return ItemText(1023) == "10"; }));
  ASSERT_TRUE(Stopped());
  PumpUntil([] { return true; });
  ExpectShown(10, "--begin 4 --end 10");
  Press(1014);
  ASSERT_TRUE(PumpUntil([] { return ItemText(1023) == "-"; }));
  g_checked.clear();
  g_faults.clear();
  const size_t since = g_reported.size();
  Load(11, 0, true);
  ASSERT_TRUE(Reported(since, m_film.LastNumber()));
  ASSERT_TRUE(Stopped());
  for (const std::string& f : g_faults) ADD_FAILURE() << f;
  ASSERT_FALSE(g_checked.empty());
  EXPECT_EQ(12, g_checked.front()) << "the frame after the one sought first";
  ExpectShown(m_film.LastNumber(), "--begin 11, at the end");
}

// A film whose numbers skip, as a capture that fell behind leaves them: it starts at frame 4,
// has gaps before and after its key frames at 11 and 22 and a late one, and every number, marked
// or not, shows and names what playing from the start shows there: reached by Next from the one
// before, by Previous from the one after, by a drag and Play, and by the command line's begin.
TEST_P(ShownFramesTest, SkippedNumbersShowWhatPlayingShows) {
  if (GetParam().wholeStream || GetParam().grey || GetParam().width != 160)
    GTEST_SKIP() << "the numbers, not the pixels: one film is enough";
  m_film.numbers = {4, 5, 6, 9, 10, 11, 14, 15, 16, 17, 18, 22, 23, 27};
  ASSERT_TRUE(modelfilm::Write(m_film, m_path));
  const int last = m_film.LastNumber();
  Load();
  for (int n = 1; n <= last; ++n) Step(1048, n, "Next to " + std::to_string(n));
  Step(1048, 1, "Next at the last frame");
  Slide(1018, last);
  Step(1049, last, "Previous after a drag to the last frame");
  for (int n = last - 1; n >= 1; --n) Step(1049, n, "Previous to " + std::to_string(n));
  // Play goes on from the frame sought as playing goes on from the first frame it reports at or
  // after that number.
  auto after = [&](int n) { return TicksFrom(n).at(1); };
  for (int n : {2, 7, 12, 20, 25}) {
    Slide(1018, n);
    PlayToTheEnd(after(n), "Play after a drag to " + std::to_string(n));
  }
  for (int n : {3, 13, 21}) {
    SCOPED_TRACE("--begin " + std::to_string(n));
    g_checked.clear();
    g_faults.clear();
    const size_t since = g_reported.size();
    Load(n, 0, true);
    ASSERT_TRUE(Reported(since, last));
    ASSERT_TRUE(Stopped());
    for (const std::string& f : g_faults) ADD_FAILURE() << f;
    EXPECT_EQ(TicksFrom(after(n)), g_checked);
    ExpectShown(last, "at the end");
  }
  // An end that playing never names is reached by the first frame it names after it.
  for (const int end : {7, 12, 19}) {
    SCOPED_TRACE("--begin 4 --end " + std::to_string(end));
    Press(1014);
    ASSERT_TRUE(PumpUntil([] { return ItemText(1023) == "-"; }));
    Load(4, end, true);
    const std::vector<int> ticks = TicksFrom(4);
    const int reached = *std::find_if(ticks.begin(), ticks.end(), [&](int t) { return t >= end; });
    ASSERT_NE(end, reached) << "the end must be one that playing does not name";
    ASSERT_TRUE(PumpUntil([&] { return ItemText(1023) == std::to_string(reached); }))
        << "shows " << ItemText(1023);
    ASSERT_TRUE(Stopped());
    PumpUntil([] { return true; });
    ExpectShown(reached, "paused after the end");
  }
}

// Even and odd widths give every row padding a 24-bit row can have; the small ones are what a
// reduced recording makes of a screen.
INSTANTIATE_TEST_SUITE_P(Films, ShownFramesTest,
                         testing::Values(FilmCase{"colour", 160, 120, false},
                                         FilmCase{"grey", 161, 97, true},
                                         FilmCase{"colour_reduced", 150, 99, false},
                                         FilmCase{"grey_reduced", 163, 101, true},
                                         FilmCase{"colour_whole_stream", 160, 120, false, true}),
                         [](const testing::TestParamInfo<FilmCase>& i) { return i.param.name; });

}  // namespace
