// brivoplayer.exe started as a user starts it, with its command line: what it shows, which boxes
// it opens, when it ends. Windows are found by class and process; texts and states are read
// from the outside.
#include "main_dialog_logic.h"
#include "player_cmdline.h"
#include "process_windows.h"
#include "test_film.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

const DWORD kLongWait = 30000;  // generous: the machine is shared

bool WaitFor(const std::function<bool()>& done, DWORD limitMs = kLongWait) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > limitMs) return false;
    Sleep(20);
  }
  return true;
}

std::string Text(HWND hwnd) {
  char text[512] = "";
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

class Player {
public:
  explicit Player(const std::string& args) {
    std::string line = "brivoplayer.exe " + args;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    m_started = CreateProcessA(BRIVO_PLAYER_EXE, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &si, &m_pi) != 0;
  }
  ~Player() {
    if (!m_started) return;
    if (WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT) {
      if (HWND main = Window("RIzadarEzuzoziPlayer")) PostMessageA(main, WM_CLOSE, 0, 0);
      if (WaitForSingleObject(m_pi.hProcess, kLongWait) == WAIT_TIMEOUT)
        TerminateProcess(m_pi.hProcess, 99);
    }
    CloseHandle(m_pi.hThread);
    CloseHandle(m_pi.hProcess);
  }
  bool Started() const { return m_started; }

  HWND Window(const char* cls, const char* title = nullptr) const {
    return FindProcessWindow(m_pi.dwProcessId, cls, title);
  }
  HWND WaitWindow(const char* cls, const char* title = nullptr) const {
    HWND found = nullptr;
    WaitFor([&] { return (found = Window(cls, title)) != nullptr; });
    return found;
  }
  // The main window is listed while its creation, which makes the dialog, still runs.
  HWND Dialog() const {
    HWND dialog = nullptr;
    WaitFor([&] {
      HWND main = Window("RIzadarEzuzoziPlayer");
      return main && (dialog = FindWindowExA(main, nullptr, "#32770", nullptr)) != nullptr;
    });
    return dialog;
  }
  // The exit code once the process has ended, or -1 when it is still running after the wait.
  int WaitExit(DWORD limitMs = kLongWait) const {
    if (WaitForSingleObject(m_pi.hProcess, limitMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(m_pi.hProcess, &code);
    return static_cast<int>(code);
  }

private:
  PROCESS_INFORMATION m_pi = {};
  bool m_started = false;
};

// The films the tests write, removed when the program ends.
class TempFilms : public testing::Environment {
public:
  void TearDown() override {
    for (const char* name : {"program.sgm", "long.sgm"}) DeleteFileA(testfilm::TempPath(name).c_str());
  }
};
testing::Environment* const g_films = testing::AddGlobalTestEnvironment(new TempFilms);

std::string FilmPath() {
  static std::string path;
  if (path.empty()) {
    path = testfilm::TempPath("program.sgm");
    EXPECT_TRUE(testfilm::Write(path, 12, 10));
  }
  return path;
}

// A control's text as it answers WM_GETTEXT.
std::string AskedText(HWND hwnd) {
  char text[512] = "";
  DWORD_PTR result = 0;
  SendMessageTimeoutA(hwnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_BLOCK,
                      5000, &result);
  return text;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

TEST(PlayerProgram, WithoutArgumentsShowsTheSplashThenAnEmptyPlayerAndEndsOnClose) {
  Player p("");
  ASSERT_TRUE(p.Started());
  // The splash comes first and closes itself; the main window follows.
  HWND splash = p.WaitWindow("#32770", "");
  ASSERT_NE(nullptr, splash);
  EXPECT_EQ(nullptr, p.Window("RIzadarEzuzoziPlayer"));
  HWND dialog = p.Dialog();
  ASSERT_NE(nullptr, dialog);
  EXPECT_TRUE(WaitFor([&] { return Text(GetDlgItem(dialog, 1023)) == "-"; }));
  EXPECT_EQ("000:00:00:0", Text(GetDlgItem(dialog, 1022)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1013)));  // nothing to play
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 40002)));
  HWND movie = p.Window("RIzadarEzuzoziPlayerPlay");
  ASSERT_NE(nullptr, movie);
  EXPECT_FALSE(IsWindowVisible(movie));
  EXPECT_EQ(nullptr, p.Window("#32770", kPlayerUsageCaption));
  PostMessageA(p.Window("RIzadarEzuzoziPlayer"), WM_CLOSE, 0, 0);
  EXPECT_EQ(0, p.WaitExit());
}

TEST(PlayerProgram, BadCommandLinesAndHelpShowTheUsageBoxOnly) {
  // One of each kind; the parser's own tests hold the full table.
  for (const char* args : {"--begin 50 --end 20", "movie.sgm", "--nosplash --file", "-h"}) {
    Player p(args);
    ASSERT_TRUE(p.Started());
    HWND box = p.WaitWindow("#32770", kPlayerUsageCaption);
    ASSERT_NE(nullptr, box) << args;
    EXPECT_EQ(nullptr, p.Window("RIzadarEzuzoziPlayer")) << args;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(0, p.WaitExit()) << args;
  }
}

TEST(PlayerProgram, FileOnTheCommandLinePlaysToTheEndMaximised) {
  const std::string film = FilmPath();
  Player p("--nosplash --full --file " + Quoted(film));
  HWND dialog = p.Dialog();
  ASSERT_NE(nullptr, dialog);
  HWND movie = p.WaitWindow("RIzadarEzuzoziPlayerPlay");
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(movie) != 0; }));
  EXPECT_TRUE(IsZoomed(movie));
  EXPECT_EQ("12", Text(GetDlgItem(dialog, 1025)));
  ASSERT_TRUE(WaitFor([&] { return Text(GetDlgItem(dialog, 1023)) == "12"; }));
  // The stopped view at the end: Play again, no Pause. Seen from outside, a view is applied one
  // control at a time (Play is enabled before Pause is disabled); its title comes last.
  ASSERT_TRUE(WaitFor([&] { return Text(movie) == "Brivola Player"; })) << Text(movie);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1013)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1019)));
}

TEST(PlayerProgram, NoplayLoadsWithoutPlaying) {
  Player p("--file " + Quoted(FilmPath()) + " --noplay");
  HWND dialog = p.Dialog();
  ASSERT_NE(nullptr, dialog);
  ASSERT_TRUE(WaitFor([&] { return Text(GetDlgItem(dialog, 1025)) == "12"; }));
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(dialog, 1013)) != 0; }));
  // The skinned edit keeps its text in the Rich Edit field inside it.
  HWND field = GetWindow(GetDlgItem(dialog, 1005), GW_CHILD);
  EXPECT_TRUE(WaitFor([&] { return AskedText(field).find("program.sgm") != std::string::npos; }))
      << AskedText(field);
  Sleep(600);
  EXPECT_EQ("-", Text(GetDlgItem(dialog, 1023)));
  EXPECT_FALSE(IsWindowVisible(p.Window("RIzadarEzuzoziPlayerPlay")));
}

TEST(PlayerProgram, ExitClosesThePlayerAtTheEnd) {
  Player p("--nosplash --exit --file " + Quoted(FilmPath()));
  ASSERT_TRUE(p.Started());
  EXPECT_EQ(0, p.WaitExit());
}

TEST(PlayerProgram, EndFramePausesThere) {
  Player p("--nosplash --end 5 --file " + Quoted(FilmPath()));
  HWND dialog = p.Dialog();
  ASSERT_NE(nullptr, dialog);
  ASSERT_TRUE(WaitFor([&] { return Text(GetDlgItem(dialog, 1023)) == "5"; }));
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(dialog, 1013)) != 0; }));
  Sleep(800);  // 8 frame intervals: playing on would have reached the end
  EXPECT_EQ("5", Text(GetDlgItem(dialog, 1023)));
}

// A speed change posted behind whatever the program has queued; true once it has been handled,
// and with it everything posted before.
bool Settle(HWND dialog, int speed) {
  HWND slider = GetDlgItem(dialog, 1052);
  SendMessageA(slider, TBM_SETPOS, TRUE, speed);
  PostMessageA(dialog, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(slider));
  return WaitFor([&] { return Text(GetDlgItem(dialog, 1056)) == SpeedLabel(speed); });
}

// A file that does not load shows one error box and leaves nothing to play.
TEST(PlayerProgram, AnUnplayableFileShowsOneBoxAndNothingToPlay) {
  const std::string empty = testfilm::TempPath("empty.sgm");
  const std::string noise = testfilm::TempPath("noise.sgm");
  HANDLE f = CreateFileA(empty.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, f);
  CloseHandle(f);
  std::string bytes(4096, '\0');
  unsigned seed = 7;
  for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  f = CreateFileA(noise.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, f);
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);

  for (const std::string& film : {testfilm::TempPath("missing.sgm"), empty, noise}) {
    SCOPED_TRACE(film);
    Player p("--nosplash --file " + Quoted(film));
    HWND box = p.WaitWindow("#32770", "Brivola Player Error");
    ASSERT_NE(nullptr, box);
    // The box is there a moment before its text.
    WaitFor([&] { return !Text(GetDlgItem(box, 0xFFFF)).empty(); });
    EXPECT_EQ("File open error.", Text(GetDlgItem(box, 0xFFFF)));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    HWND dialog = p.Dialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(WaitFor([&] { return p.Window("#32770", "Brivola Player Error") == nullptr; }));
    // Twice: what the start-up posted after the box has been handled by then.
    ASSERT_TRUE(Settle(dialog, 0));
    ASSERT_TRUE(Settle(dialog, 3));
    EXPECT_EQ(nullptr, p.Window("#32770", "Brivola Player Error"));
    HWND movie = p.Window("RIzadarEzuzoziPlayerPlay");
    ASSERT_NE(nullptr, movie);
    EXPECT_FALSE(IsWindowVisible(movie));
    for (int id : {1013, 1048, 1049, 1018}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 40002)));
    EXPECT_EQ(-1, p.WaitExit(0));
  }
  DeleteFileA(empty.c_str());
  DeleteFileA(noise.c_str());
}

// --loop: the film starts again at frame 1 whenever it ends.
TEST(PlayerProgram, LoopStartsTheFilmAgainAtItsEnd) {
  const std::string film = testfilm::TempPath("short.sgm");
  ASSERT_TRUE(testfilm::Write(film, 4, 10));
  Player p("--nosplash --loop --file " + Quoted(film));
  HWND dialog = p.Dialog();
  ASSERT_NE(nullptr, dialog);
  int wraps = 0, last = 0;
  EXPECT_TRUE(WaitFor([&] {
    const std::string text = Text(GetDlgItem(dialog, 1023));
    const int frame = text == "-" ? 0 : atoi(text.c_str());
    if (frame < last) ++wraps;
    last = frame;
    return wraps >= 2;
  }, 60000));
  EXPECT_EQ(-1, p.WaitExit(0));
  EXPECT_TRUE(IsWindowVisible(p.Window("RIzadarEzuzoziPlayerPlay")));
  DeleteFileA(film.c_str());
}

TEST(PlayerProgram, ClosingDuringPlaybackEnds) {
  const std::string film = testfilm::TempPath("long.sgm");
  ASSERT_TRUE(testfilm::Write(film, 200, 5));
  Player p("--nosplash --file " + Quoted(film));
  HWND dialog = p.Dialog();
  ASSERT_NE(nullptr, dialog);
  ASSERT_TRUE(WaitFor([&] { return Text(GetDlgItem(dialog, 1023)) == "3"; }));
  PostMessageA(p.Window("RIzadarEzuzoziPlayer"), WM_CLOSE, 0, 0);
  EXPECT_EQ(0, p.WaitExit());
}

}  // namespace
