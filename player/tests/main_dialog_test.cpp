// The main window with its dialog, engine and movie window in the test's own process, driven as
// a user drives it: a film loaded by the command-line options, the buttons pressed, the sliders
// moved, and what the dialog and the movie window show read back.
#include "dialog_pump.h"
#include "player_app.h"
#include "player_cmdline.h"
#include "cursor_images.h"
#include "about_box.h"
#include "player_messages.h"
#include "player_pictures.h"
#include "player_skin.h"
#include "player_windows.h"
#include "real_input.h"
#include "shown_picture.h"
#include "stream_cipher.h"
#include "test_film.h"
#include "veld_film.h"
#include "text_fit.h"
#include "win32_handles.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using dialogtest::PumpUntil;
using dialogtest::Text;

// The font a control was given, else the dialog font.
HFONT FontOf(HWND control) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  return font ? font : g_dialogFont;
}

// What the engine reported to the main window, seen on the way in: the frame of each position
// report, and the markers the test posted to itself.
constexpr UINT kSettleMarker = WM_APP + 40;
WNDPROC g_playerMainProc = nullptr;
std::vector<int> g_reportedFrames;
int g_settleMarkers = 0;

LRESULT CALLBACK ReportsSeen(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kSettleMarker) {
    ++g_settleMarkers;
    return 0;
  }
  if (msg == SGPM_POSITION && lParam)
    g_reportedFrames.push_back(reinterpret_cast<const SGP_TimeInfo*>(lParam)->frame);
  return CallWindowProcA(g_playerMainProc, hwnd, msg, wParam, lParam);
}

// One main window for the program: without a window manager, Wine waits seconds for every
// top-level window it destroys.
class MainDialogTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InitPlayer(GetModuleHandleA(nullptr));
    s_film = testfilm::TempPath("dialog.sgm");
    ASSERT_TRUE(testfilm::Write(s_film, 12, 10));
    s_main = CreateWindowExA(WS_EX_APPWINDOW, PLAYER_CLASS_MAIN, kPlayerTitle,
                             WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 100, 100, nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, s_main);
    ShowWindow(s_main, SW_SHOW);
    s_dialog = g_mainDialog;
    ASSERT_NE(nullptr, s_dialog);
    s_movie = FindWindowA(PLAYER_CLASS_PLAY, nullptr);
    ASSERT_NE(nullptr, s_movie);
    g_playerMainProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(s_main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ReportsSeen)));
    ASSERT_TRUE(Settle());
  }
  static void TearDownTestSuite() {
    SendMessageA(s_main, WM_CLOSE, 0, 0);
    DeleteFileA(s_film.c_str());
    ExitPlayer();
  }

  static HWND Item(int id) { return GetDlgItem(s_dialog, id); }
  static std::string ItemText(int id) { return Text(Item(id)); }
  static bool Enabled(int id) { return IsWindowEnabled(Item(id)) != 0; }
  static void Press(int id) {
    SendMessageA(s_dialog, WM_COMMAND, id, 0);
  }
  static bool FrameIs(const char* text) {
    return PumpUntil([&] { return ItemText(1023) == text; });
  }
  // The position slider moved by the user to a frame.
  static void Drag(int frame) {
    SendMessageA(Item(1018), TBM_SETPOS, TRUE, frame);
    SendMessageA(s_dialog, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(Item(1018)));
    ASSERT_TRUE(FrameIs(std::to_string(frame).c_str()));
  }
  // Every message posted to this thread so far has been handled (a thread's posted messages
  // come in the order they were posted): the views the dialog posted to itself have applied.
  static bool Settle() {
    const int before = g_settleMarkers;
    PostMessageA(s_main, kSettleMarker, 0, 0);
    return PumpUntil([&] { return g_settleMarkers > before; });
  }
  // The engine has reported `frame` since it had made `since` reports: a step, a seek's end
  // and a stop (frame 0) each end with that report.
  static size_t Reports() { return g_reportedFrames.size(); }
  static bool Reported(size_t since, int frame) {
    return PumpUntil([&] {
      for (size_t i = since; i < g_reportedFrames.size(); ++i)
        if (g_reportedFrames[i] == frame) return true;
      return false;
    });
  }
  // The frame shown stands still for ten frame intervals (the film has 10 frames a second);
  // false when it still moves after a generous time.
  static bool StandsStill(std::string* frame) {
    *frame = ItemText(1023);
    DWORD since = GetTickCount();
    return PumpUntil([&] {
      if (ItemText(1023) != *frame) {
        *frame = ItemText(1023);
        since = GetTickCount();
      }
      return GetTickCount() - since >= 1000;
    });
  }
  static void Load(int end = 0, const std::string& film = s_film, const char* frames = "12") {
    PlayerOptions o;
    o.file = film.c_str();
    o.fileGiven = 1;
    o.noplay = 1;
    o.end = end;
    o.endGiven = end ? 1 : 0;
    o.noplay = end ? 0 : 1;
    SendMessageA(s_main, SGPM_OPTIONS, 0, reinterpret_cast<LPARAM>(&o));
    ASSERT_TRUE(PumpUntil([&] { return ItemText(1025) == frames; }));
  }
  // The film's pixel as the frame-buffer window shows it.
  static COLORREF Pixel(int x, int y) {
    HWND frame = GetWindow(s_movie, GW_CHILD);
    RedrawWindow(s_movie, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    brivo::ScopedGetDC dc(frame);
    return GetPixel(dc.Get(), x, y);
  }
  static POINT Centre(int frame) {
    const RECT r = testfilm::SquareOf(frame);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The movie window's title in a mode: the film's file name in brackets.
  static std::string Title(const char* mode) {
    return std::string("Brivola Player (") + mode + ") [" + s_film.substr(s_film.rfind('\\') + 1) +
           "]";
  }
  static bool Stopped() {
    return PumpUntil([] { return Enabled(1013) && !Enabled(1019); });
  }

  static std::string s_film;
  static HWND s_main, s_dialog, s_movie;
};

std::string MainDialogTest::s_film;
HWND MainDialogTest::s_main = nullptr;
HWND MainDialogTest::s_dialog = nullptr;
HWND MainDialogTest::s_movie = nullptr;

TEST_F(MainDialogTest, PlaysPausesStepsAndSeeksByTheSlider) {
  Load();
  EXPECT_TRUE(PumpUntil([] { return Enabled(1013); }));  // the loaded view
  EXPECT_TRUE(Enabled(1048));
  EXPECT_FALSE(Enabled(1049));
  EXPECT_FALSE(Enabled(1014));
  EXPECT_EQ("000:00:01:2", ItemText(1024));  // 12 frames at 10 per second
  EXPECT_FALSE(IsWindowVisible(s_movie));

  // Play shows the movie window and plays to the end.
  Press(1013);
  EXPECT_TRUE(PumpUntil([] { return Text(s_movie) == Title("play movie"); }));
  EXPECT_TRUE(IsWindowVisible(s_movie));
  ASSERT_TRUE(FrameIs("12"));
  ASSERT_TRUE(Stopped());
  EXPECT_EQ("Brivola Player", Text(s_movie));
  EXPECT_EQ(testfilm::SquareColour(12), Pixel(Centre(12).x, Centre(12).y));
  EXPECT_EQ(testfilm::kBackground, Pixel(300, 180));

  // Next after the end opens the film paused at frame 1.
  Press(1048);
  ASSERT_TRUE(FrameIs("1"));
  EXPECT_TRUE(PumpUntil([] { return Text(s_movie) == Title("paused"); }));
  EXPECT_FALSE(Enabled(1049));  // nothing before frame 1
  EXPECT_TRUE(Enabled(1048));
  EXPECT_EQ(testfilm::kBackground, Pixel(Centre(2).x, Centre(2).y));
  Press(1048);
  ASSERT_TRUE(FrameIs("2"));
  EXPECT_EQ(testfilm::SquareColour(2), Pixel(Centre(2).x, Centre(2).y));

  // Dragging shows the frame's time at 5 frames per second and seeks nothing yet.
  Drag(9);
  EXPECT_EQ("000:00:01:6", ItemText(1022));
  EXPECT_EQ("9", ItemText(1023));
  EXPECT_EQ(testfilm::kBackground, Pixel(Centre(9).x, Centre(9).y));
  // Next goes to the dragged frame itself.
  size_t since = Reports();
  Press(1048);
  ASSERT_TRUE(Reported(since, 9));
  // A step's seek shows "seek", then the playing title, until the pause that follows its
  // position report has come in.
  EXPECT_TRUE(PumpUntil([] { return Text(s_movie) == Title("paused"); }));
  EXPECT_EQ("9", ItemText(1023));
  EXPECT_EQ(testfilm::SquareColour(9), Pixel(Centre(9).x, Centre(9).y));
  EXPECT_EQ(testfilm::kBackground, Pixel(Centre(10).x, Centre(10).y));

  // At the last frame Next wraps to the first; Previous stays at 1.
  Drag(12);
  since = Reports();
  Press(1048);
  ASSERT_TRUE(Reported(since, 12));
  since = Reports();
  Press(1048);
  ASSERT_TRUE(Reported(since, 1));
  ASSERT_TRUE(FrameIs("1"));
  since = Reports();
  Press(1049);
  ASSERT_TRUE(Reported(since, 1));
  EXPECT_EQ("1", ItemText(1023));

  // Play from the pause with a dragged position seeks there and plays on to the end.
  Drag(6);
  Press(1013);
  ASSERT_TRUE(FrameIs("12"));
  ASSERT_TRUE(Stopped());
}

// A Pause pressed just as the film ends, after the engine reported the end and before the
// stopped view shows: the main window's end report is followed at once by that press.
WNDPROC g_mainProc = nullptr;
LRESULT CALLBACK PauseRightAfterTheEnd(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT r = CallWindowProcA(g_mainProc, hwnd, msg, wParam, lParam);
  if (msg == SGPM_END) SendMessageA(g_mainDialog, WM_COMMAND, 1019, 0);
  return r;
}

// After the end of the film, Play plays from the dragged position, also when Pause came at
// the end itself or after it.
TEST_F(MainDialogTest, PlayAfterTheEndPlaysFromTheDraggedPosition) {
  Load();
  for (const int pause : {0, 1, 2}) {  // none, just as it ends, after it ended
    SCOPED_TRACE(pause);
    if (pause == 1)
      g_mainProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
          s_main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PauseRightAfterTheEnd)));
    Press(1013);
    ASSERT_TRUE(FrameIs("12"));
    EXPECT_TRUE(PumpUntil([] { return Enabled(1013) && !Enabled(1019); }));
    if (pause == 1)
      SetWindowLongPtrA(s_main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_mainProc));
    if (pause == 2) Press(1019);
    ASSERT_TRUE(Settle());
    Drag(7);
    EXPECT_EQ("7", ItemText(1023));
    Press(1013);
    // The frames shown from here on: none before the dragged one, and on to the end.
    int lowest = 99;
    EXPECT_TRUE(PumpUntil([&] {
      const std::string f = ItemText(1023);
      if (f != "-") lowest = std::min(lowest, atoi(f.c_str()));
      return f == "12" && Enabled(1013) && !Enabled(1019);
    }));
    EXPECT_GE(lowest, 7);
    EXPECT_EQ(testfilm::SquareColour(12), Pixel(Centre(12).x, Centre(12).y));
  }
}

// Pixels of the screen around the recorded cursor's place that differ from the frame of one
// colour with the shape composed over it (ANDed with the mask, ORed with the colour image); for
// a hidden cursor, from the plain frame.
int CursorMismatches(HWND movie, const testfilm::CursorFrame& c, COLORREF film) {
  const CursorImage* image = CursorImageFor(c.shape);
  if (!image) return -1;
  POINT origin = {c.x - image->hotX, c.y - image->hotY};
  ClientToScreen(GetWindow(movie, GW_CHILD), &origin);
  brivo::ScopedGetDC screen(nullptr);
  int wrong = 0;
  for (int y = 0; y < kCursorSize; ++y)
    for (int x = 0; x < kCursorSize; ++x) {
      COLORREF want = film;
      if (c.visible)
        want = (film & GetPixel(image->maskDC->Get(), x, y)) | GetPixel(image->colourDC->Get(), x, y);
      if (GetPixel(screen.Get(), origin.x + x, origin.y + y) != want) ++wrong;
    }
  return wrong;
}

// The recorded cursor over each frame a user reaches by playing, stepping and seeking, back and
// forth across shape changes and key frames: the screen shows the shape, place and visibility
// the film had at that frame, not what was drawn last.
TEST_F(MainDialogTest, TheCursorAfterStepsAndSeeksIsTheFilmsAtThatFrame) {
  const std::string film = testfilm::TempPath("cursor.sgm");
  ASSERT_TRUE(testfilm::WriteCursorFilm(film, 10));
  Load(0, film, "12");
  Press(1013);
  ASSERT_TRUE(FrameIs("12"));
  ASSERT_TRUE(Stopped());
  SetWindowPos(s_movie, HWND_TOP, 420, 300, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  auto shows = [&](int frame) {
    int wrong = -1;
    PumpUntil([&] {
      wrong = CursorMismatches(s_movie, testfilm::CursorOf(frame), testfilm::CursorFilmColour(frame));
      return wrong == 0;
    }, 3000);
    return wrong;
  };
  EXPECT_EQ(0, shows(12)) << "after playing";
  // {frame dragged to first (0: none), button, frame reached}
  const int moves[][3] = {{0, 1048, 1},  {9, 1048, 9},  {0, 1049, 8},  {3, 1048, 3},
                          {0, 1048, 4},  {12, 1048, 12}, {6, 1048, 6}, {0, 1049, 5},
                          {2, 1048, 2},  {11, 1048, 11}, {0, 1049, 10}, {0, 1049, 9},
                          {7, 1048, 7}};
  for (const auto& m : moves) {
    SCOPED_TRACE(testing::Message() << "to frame " << m[2]);
    if (m[0]) Drag(m[0]);
    const size_t since = Reports();
    Press(m[1]);
    ASSERT_TRUE(Reported(since, m[2]));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(0, shows(m[2]));
  }
  Load();
  DeleteFileA(film.c_str());
}

TEST_F(MainDialogTest, EndFramePausesAndClosingTheMovieWindowPauses) {
  Load(5);  // plays at once and stops at frame 5
  ASSERT_TRUE(FrameIs("5"));
  ASSERT_TRUE(Stopped());
  std::string stopped;
  ASSERT_TRUE(StandsStill(&stopped));
  EXPECT_EQ("5", stopped);
  // The stop point is over: the next paint takes its mark away.
  RedrawWindow(s_dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_FALSE(IsWindowVisible(Item(1039)));
  EXPECT_FALSE(IsWindowVisible(Item(1040)));

  // Play from the start again, then the movie window's close box pauses.
  Press(1014);
  ASSERT_TRUE(FrameIs("-"));
  Press(1013);
  ASSERT_TRUE(PumpUntil([] { return ItemText(1023) == "3" || ItemText(1023) == "4"; }));
  SendMessageA(s_movie, WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntil([] { return Enabled(1013) && !Enabled(1019); }));
  EXPECT_FALSE(IsWindowVisible(s_movie));
  EXPECT_TRUE(IsWindow(s_movie));
  // The paused view comes before the engine takes the Pause: a frame it was already showing
  // may still land. Paused means the frame then stands still.
  std::string paused;
  EXPECT_TRUE(StandsStill(&paused));
  EXPECT_NE("12", paused);
  Press(1014);
  EXPECT_TRUE(FrameIs("-"));
}

// An end frame that the film never shows (frames count from 1; the film has 12) is no stop
// point: the film plays to its end. The stop before playing reports frame 0, which is no frame.
TEST_F(MainDialogTest, AnEndFrameOutsideTheFilmPlaysItToTheEnd) {
  for (int end : {0, -1, 13}) {
    PlayerOptions o;
    o.file = s_film.c_str();
    o.fileGiven = 1;
    o.end = end;
    o.endGiven = 1;
    SendMessageA(s_main, SGPM_OPTIONS, 0, reinterpret_cast<LPARAM>(&o));
    EXPECT_TRUE(FrameIs("12")) << "end " << end << " stopped at " << ItemText(1023);
    EXPECT_TRUE(Stopped()) << end;
  }
  Load();
}

// Closing the movie window while stopped (at the end of the film, or after Stop) leaves the
// stopped view, and Play then plays from the start.
TEST_F(MainDialogTest, ClosingTheMovieWindowWhileStoppedKeepsPlayWorking) {
  Load();
  for (const bool stopByButton : {false, true}) {
    SCOPED_TRACE(stopByButton ? "after Stop" : "at the end");
    Press(1013);
    if (stopByButton) {
      ASSERT_TRUE(PumpUntil([] { return ItemText(1023) == "3" || ItemText(1023) == "4"; }));
      Press(1014);
      ASSERT_TRUE(FrameIs("-"));
    } else {
      ASSERT_TRUE(FrameIs("12"));
    }
    ASSERT_TRUE(Stopped());
    SendMessageA(s_movie, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Settle());  // the Pause that the close posted has been handled
    EXPECT_TRUE(Enabled(1013));
    EXPECT_FALSE(Enabled(1019));
    EXPECT_EQ("Brivola Player", Text(s_movie));

    Press(1013);
    EXPECT_TRUE(PumpUntil([] { return Text(s_movie) == Title("play movie"); }));
    EXPECT_TRUE(IsWindowVisible(s_movie));
    ASSERT_TRUE(FrameIs("6"));  // frames move again
    ASSERT_TRUE(FrameIs("12"));
    ASSERT_TRUE(Stopped());
  }
}

TEST_F(MainDialogTest, SlidersSoundAndUnknownErrors) {
  Load();
  SendMessageA(Item(1052), TBM_SETPOS, TRUE, 0);
  SendMessageA(s_dialog, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(Item(1052)));
  EXPECT_EQ("25 %", ItemText(1056));
  SendMessageA(Item(1052), TBM_SETPOS, TRUE, 3);
  SendMessageA(s_dialog, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(Item(1052)));
  EXPECT_EQ("100 %", ItemText(1056));

  EXPECT_FALSE(Enabled(1053));  // the film has no sound
  EXPECT_FALSE(Enabled(1051));
  SendMessageA(s_main, SGPM_SOUND, 1, 0);
  EXPECT_TRUE(Enabled(1053));
  EXPECT_TRUE(Enabled(1051));
  SendMessageA(Item(1053), TBM_SETPOS, TRUE, 70);
  SendMessageA(s_dialog, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(Item(1053)));
  EXPECT_EQ("70 %", ItemText(1057));
  SendMessageA(s_main, SGPM_SOUND, 0, 0);
  EXPECT_FALSE(Enabled(1053));

  // A code without a text shows no box: straight to the stopped view.
  const size_t since = Reports();
  SendMessageA(s_main, SGPM_ERROR, 0, 9);
  ASSERT_TRUE(Reported(since, 0));  // the stop it asked for
  EXPECT_TRUE(Enabled(1013));
  EXPECT_TRUE(Enabled(1014));
  EXPECT_FALSE(Enabled(1019));
  EXPECT_EQ("Brivola Player", Text(s_movie));
}

// A top-level dialog box of this process (the splash or the about box) once it shows itself.
HWND ShownBox() {
  HWND box = nullptr;
  while ((box = FindWindowExA(nullptr, box, "#32770", nullptr)) != nullptr) {
    DWORD pid = 0;
    GetWindowThreadProcessId(box, &pid);
    if (pid == GetCurrentProcessId() && IsWindowVisible(box)) return box;
  }
  return nullptr;
}

// The box is modal: a second thread waits for it, looks, and leaves.
void WhileBoxShows(const std::function<void()>& show, const std::function<void(HWND)>& look) {
  std::thread user([&] {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 30000) {
      if (HWND box = ShownBox()) {
        look(box);
        return;
      }
      Sleep(10);
    }
  });
  show();  // returns when the box has closed
  user.join();
}

TEST_F(MainDialogTest, AboutButtonShowsTheAboutBoxUntilItsCloseButton) {
  Load();
  std::string versionLine, misfits = "not looked at";
  int measured = 0;
  std::vector<RECT> lines;  // the shown lines, in the box's client coordinates
  std::vector<std::string> texts;
  RECT client = {};
  bool closed = false;
  WhileBoxShows([] { Press(40001); }, [&](HWND box) {
    GetClientRect(box, &client);
    for (int id : {1038, 1039, 1040}) {
      HWND line = GetDlgItem(box, id);
      if (!IsWindowVisible(line)) continue;
      RECT r;
      GetWindowRect(line, &r);
      MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
      lines.push_back(r);
      texts.push_back(Text(line));
    }
    versionLine = Text(GetDlgItem(box, 1038));
    const TextFit fit = MeasureTexts(box, FontOf);
    misfits = Describe(fit);
    measured = fit.measured;
    closed = PostMessageA(box, WM_COMMAND, 40003, 0) != 0;
  });
  EXPECT_TRUE(closed);
  EXPECT_EQ("Brivola Player Version 1.2", versionLine);
  EXPECT_EQ("", misfits);
  EXPECT_EQ(2, measured);  // the two lines shown
  // Two lines with text, no empty third one, one under the other in the middle of the panel.
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("Produced by Brivola", texts[1]);
  const RECT panel = {kPlayerAboutPanel[0], kPlayerAboutPanel[1], kPlayerAboutPanel[2],
                      kPlayerAboutPanel[3]};
  EXPECT_EQ(lines[0].bottom, lines[1].top);
  for (const RECT& r : lines) {
    EXPECT_NEAR(250, (r.left + r.right) / 2, 1);  // the middle of the 500-pixel picture
    EXPECT_GE(r.left, panel.left);
    EXPECT_LE(r.right, panel.right);
    EXPECT_GE(r.top, panel.top);
    EXPECT_LE(r.bottom, panel.bottom);
  }
  EXPECT_NEAR(panel.top - lines[0].top, lines[1].bottom - panel.bottom, 1);
  EXPECT_GE(client.bottom - panel.bottom, 10);  // not pressed against the bottom edge
}

// The splash shows its whole picture: nothing of the about box's hidden lines covers it.
TEST_F(MainDialogTest, TheSplashShowsItsWholePicture) {
  const SkinPicture* splash = FindSkinPicture(kPlayerPictures, kPlayerPictureCount, 0);
  ASSERT_NE(nullptr, splash);
  int mismatches = -2;
  WhileBoxShows(
      [] {
        ShowAboutBox(GetModuleHandleA(nullptr), kPlayerAboutDialogId, nullptr, PlayerAboutLook(),
                     ABOUT_MODE_SPLASH);
      },
      [&](HWND box) {
        // Until it has painted, within its two seconds.
        while (IsWindow(box) && (mismatches = PictureMismatches(box, *splash)) != 0) Sleep(20);
      });
  EXPECT_EQ(0, mismatches);
}

// After a film that played, one that does not load: one error box, and nothing left to play.
TEST_F(MainDialogTest, AFilmThatDoesNotLoadAfterOneThatDidLeavesNothingToPlay) {
  Load();
  Press(1013);
  ASSERT_TRUE(FrameIs("12"));
  ASSERT_TRUE(Stopped());
  PlayerOptions o;
  o.file = testfilm::TempPath("missing.sgm").c_str();
  o.fileGiven = 1;
  std::string box;
  const size_t since = Reports();
  WhileBoxShows([&] { SendMessageA(s_main, SGPM_OPTIONS, 0, reinterpret_cast<LPARAM>(&o)); },
                [&](HWND b) {
                  box = Text(b);
                  PostMessageA(b, WM_COMMAND, IDOK, 0);
                });
  EXPECT_EQ("Brivola Player Error", box);
  ASSERT_TRUE(Reported(since, 0));  // the stop the box sends reports a position: it offers nothing
  EXPECT_EQ(nullptr, ShownBox());
  for (int id : {1013, 1048, 1049, 1018}) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(40002));
  EXPECT_FALSE(IsWindowVisible(s_movie));
  EXPECT_EQ("", ItemText(1025));
  Load();  // a film that loads offers Play again
  EXPECT_TRUE(PumpUntil([] { return Enabled(1013); }));
}

// Every label and value, with the longest texts they show, fits its control.
TEST_F(MainDialogTest, EveryTextFitsItsControl) {
  Load();
  SetDlgItemTextA(s_dialog, 1022, "888:88:88:8");
  SetDlgItemTextA(s_dialog, 1023, "888888");
  SetDlgItemTextA(s_dialog, 1024, "888:88:88:8");
  SetDlgItemTextA(s_dialog, 1025, "888888");
  SetDlgItemTextA(s_dialog, 1056, "400 %");
  SetDlgItemTextA(s_dialog, 1057, "100 %");
  const TextFit fit = MeasureTexts(s_dialog, FontOf);
  EXPECT_EQ("", Describe(fit));
  EXPECT_EQ(11, fit.measured);  // the seven labels and four values
  Load();  // the real texts again
}

// Windows of this thread's desktop from the top down: true when `upper` comes before `lower`.
bool Above(HWND upper, HWND lower) {
  for (HWND w = GetWindow(upper, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
    if (w == lower) return true;
  return false;
}

// A film cut in half plays to the cut. The "File corrupted." box then shows in front of the
// movie window the user is watching, owned by it, and the player stops.
TEST_F(MainDialogTest, AFilmCutInHalfPlaysToTheCutThenItsBoxShowsInFront) {
  const std::string cut = testfilm::TempPath("cut.sgm");
  ASSERT_TRUE(testfilm::Write(cut, 60, 10));
  {
    brivo::ScopedHandle file(CreateFileA(cut.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(INVALID_HANDLE_VALUE, file.Get());
    ASSERT_NE(INVALID_SET_FILE_POINTER,
              SetFilePointer(file.Get(), static_cast<LONG>(GetFileSize(file.Get(), nullptr) / 2),
                             nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file.Get()));
  }
  Load(0, cut, "60");
  Press(1013);
  ASSERT_TRUE(PumpUntil([] { return IsWindowVisible(s_movie) != 0; }));

  std::string text, frame;
  HWND shown = nullptr, owner = nullptr, foreground = nullptr;
  bool inFront = false;
  std::atomic<bool> looked{false};
  WhileBoxShows([&] { PumpUntil([&] { return looked.load(); }); },
                [&](HWND box) {
                  char line[256] = "";
                  GetDlgItemTextA(box, 0xFFFF, line, sizeof line);
                  text = line;
                  shown = box;
                  frame = ItemText(1023);
                  owner = GetWindow(box, GW_OWNER);
                  foreground = GetForegroundWindow();
                  inFront = Above(box, s_movie);
                  PostMessageA(box, WM_COMMAND, IDOK, 0);
                  looked = true;
                });
  EXPECT_EQ("File corrupted.", text);
  EXPECT_GE(atoi(frame.c_str()), 20) << "the frames before the cut play";
  EXPECT_EQ(s_movie, owner);
  EXPECT_EQ(shown, foreground);
  EXPECT_TRUE(inFront);
  EXPECT_TRUE(PumpUntil([] { return ShownBox() == nullptr; }));
  EXPECT_TRUE(Stopped());
  DeleteFileA(cut.c_str());
  Load();
}

// The test film written again as the other stored forms a container can give its data stream:
// deflated as a whole (mode 2 of the writer) or enciphered with a key the player does not hold.
bool WriteStoredForm(const std::string& path, bool enciphered) {
  if (!enciphered) {
    if (!testfilm::Write(path, 12, 10, 2)) return false;
    VELDFilmC written(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 3, nullptr, 0, nullptr);
    return written.LastError() == VELDFilmC::kOk && written.CompressionLevel() == 5;
  }
  const std::string plain = path + ".plain";
  if (!testfilm::Write(plain, 12, 10)) return false;
  VELDFilmC in(plain.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 3, nullptr, 0, nullptr);
  const uint8_t key[] = {'k', 'e', 'y'};
  StreamCipher cipher(key, sizeof key);
  VELDFilmC out(path.c_str(), VELDFilmC::kModeCreate, nullptr, 0, 2, &cipher, 0, nullptr);
  bool ok = in.LastError() == VELDFilmC::kOk && out.LastError() == VELDFilmC::kOk &&
            out.WriteUserHeader(in.GetUserHeader());
  uint8_t bytes[4096];
  for (int n; ok && (n = in.Read(bytes, sizeof bytes)) > 0;) ok = out.Write(bytes, n) == n;
  ok = ok && out.Close() == VELDFilmC::kOk;
  in.Close();
  DeleteFileA(plain.c_str());
  return ok;
}

// What a user meets with the stored forms the player reads no further than the header: the
// frame count shows, and the first action that needs the data answers with its box, then the
// player stops and loads the next film as before.
TEST_F(MainDialogTest, FilmsWhoseDataCannotBeEnteredAnswerWithTheirBox) {
  struct Case {
    const char* name;
    bool enciphered;
    int button;        // the action pressed after loading
    const char* text;  // the box it brings
  };
  const Case cases[] = {
      // Deflated as a whole: the data plays from the start (the view test shows it), but a
      // step must seek, which such a stream refuses, and the frame cannot be reached.
      {"whole_stream.sgm", false, 1048, "Invalid frame number."},
      // Enciphered: no data reaches a reader without the key.
      {"enciphered.sgm", true, 1013, "File corrupted."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string film = testfilm::TempPath(c.name);
    ASSERT_TRUE(WriteStoredForm(film, c.enciphered));
    Load(0, film, "12");
    std::string text;
    std::atomic<bool> looked{false};
    WhileBoxShows([&] { Press(c.button); PumpUntil([&] { return looked.load(); }); },
                  [&](HWND box) {
                    char line[256] = "";
                    GetDlgItemTextA(box, 0xFFFF, line, sizeof line);
                    text = line;
                    PostMessageA(box, WM_COMMAND, IDOK, 0);
                    looked = true;
                  });
    EXPECT_EQ(c.text, text);
    EXPECT_TRUE(PumpUntil([] { return ShownBox() == nullptr; }));
    EXPECT_TRUE(Stopped());
    DeleteFileA(film.c_str());
  }
  Load();
}

}  // namespace

// ---- the dialog by real input

namespace realinput {

void Pump() {
  MSG msg;
  for (int round = 0; round < 4; ++round)
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
}

// A click in the middle of a control.
void ClickOn(HWND control) {
  RECT r;
  GetClientRect(control, &r);
  MouseTo(control, r.right / 2, r.bottom / 2);
  Pump();
  Button(true);
  Pump();
  Button(false);
  Pump();
}

// The thumb of a skinned slider dragged to client x of the slider.
void DragThumb(HWND slider, int x) {
  RECT t;
  SendMessageA(GetWindow(slider, GW_CHILD), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&t));
  const int y = (t.top + t.bottom) / 2;
  MouseTo(slider, (t.left + t.right) / 2, y);
  Pump();
  Button(true);
  Pump();
  MouseTo(slider, x, y);
  Pump();
  Button(false);
  Pump();
}

}  // namespace realinput

// What each view of the transport offers, written out from the dialog's table of views: Play,
// Next, Previous, Stop, Pause, the position slider, Open, About.
struct Offer {
  bool play, next, previous, stop, pause, position, open, about;
};

// Clicks, drags and keys from every transport state, each followed by a check that the buttons
// show what the film's state offers and that the film is in that state (a playing film moves,
// a paused or stopped one stands still).
TEST_F(MainDialogTest, RealClicksAndKeysFromEveryStateShowWhatTheStateOffers) {
  using namespace realinput;
  Load();
  ASSERT_TRUE(Settle());
  SetWindowPos(s_main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(s_main);
  // The speed slider's Home key: a quarter of the speed, so that a film of 12 frames plays for
  // long enough to be clicked at.
  DragThumb(Item(1052), 0);
  Tap(VK_HOME);
  ASSERT_TRUE(PumpUntil([] { return ItemText(1056) == "25 %"; }));

  HWND position = Item(1018);
  RECT track;
  GetClientRect(position, &track);
  enum Motion { kStill, kMoving };
  struct Step {
    const char* what;
    std::function<void()> act;
    std::function<bool()> reached;  // the state the step leads to
    bool reports;                   // the engine answers with a position report
    Motion motion;
    Offer offer;
  } steps[] = {
      {"Play from the loaded film", [] { ClickOn(Item(1013)); },
       [] { return atoi(ItemText(1023).c_str()) >= 2; }, true, kMoving,
       {false, false, false, true, true, false, false, false}},
      {"Pause while playing", [] { ClickOn(Item(1019)); },
       [] { return Enabled(1013); }, false, kStill, {true, true, true, true, false, true, true, true}},
      {"drag the position to the first frame", [&] { DragThumb(position, 0);
 },
       [] { return ItemText(1023) == "1"; }, false, kStill,
       {true, true, false, true, false, true, true, true}},
      {"Next from the dragged first frame steps to it", [] { ClickOn(Item(1048)); },
       [] { return ItemText(1023) == "1" && Enabled(1048); }, true, kStill,
       {true, true, false, true, false, true, true, true}},
      {"Next again", [] { ClickOn(Item(1048)); }, [] { return ItemText(1023) == "2"; }, true, kStill,
       {true, true, true, true, false, true, true, true}},
      {"the End key on the position slider", [&] { DragThumb(position, track.right / 2);
                                                   Tap(VK_END); },
       [] { return ItemText(1023) == "12"; }, false, kStill,
       {true, false, true, true, false, true, true, true}},
      {"Previous after the key goes to the keyed frame itself", [] { ClickOn(Item(1049)); },
       [] { return ItemText(1023) == "12"; }, true, kStill,
       {true, false, true, true, false, true, true, true}},
      {"Previous again", [] { ClickOn(Item(1049)); },
       [] { return ItemText(1023) == "11" && Enabled(1048); }, true, kStill,
       {true, true, true, true, false, true, true, true}},
      {"Play from the pause plays to the end", [] { ClickOn(Item(1013)); },
       [] { return ItemText(1023) == "12" && Enabled(1013); }, true, kStill,
       {true, false, true, true, false, true, true, true}},
      {"Stop after the end", [] { ClickOn(Item(1014)); },
       [] { return ItemText(1023) == "-" && !Enabled(1014); }, true, kStill,
       {true, true, false, false, false, true, true, true}},
      {"Next while stopped opens the film paused at frame 1", [] { ClickOn(Item(1048)); },
       [] { return ItemText(1023) == "1" && Enabled(1013); }, true, kStill,
       {true, true, false, true, false, true, true, true}},
      {"Play from the pause at frame 1", [] { ClickOn(Item(1013)); },
       [] { return atoi(ItemText(1023).c_str()) >= 2; }, true, kMoving,
       {false, false, false, true, true, false, false, false}},
      {"Stop while playing", [] { ClickOn(Item(1014)); },
       [] { return ItemText(1023) == "-" && Enabled(1013); }, true, kStill,
       {true, true, false, false, false, true, true, true}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const size_t since = Reports();
    s.act();
    ASSERT_TRUE(PumpUntil([&] { return (!s.reports || Reports() > since) && s.reached(); }))
        << "frame " << ItemText(1023);
    // The movie window shows where a person would have moved it: clear of the buttons.
    SetWindowPos(s_movie, HWND_BOTTOM, 700, 300, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(Settle());
    const Offer& o = s.offer;
    EXPECT_EQ(o.play, Enabled(1013));
    EXPECT_EQ(o.next, Enabled(1048));
    EXPECT_EQ(o.previous, Enabled(1049));
    EXPECT_EQ(o.stop, Enabled(1014));
    EXPECT_EQ(o.pause, Enabled(1019));
    EXPECT_EQ(o.position, Enabled(1018));
    EXPECT_EQ(o.open, Enabled(40002));
    EXPECT_EQ(o.about, Enabled(40001));
    const std::string frame = ItemText(1023);
    if (s.motion == kMoving) {
      EXPECT_TRUE(PumpUntil([&] { return ItemText(1023) != frame; }));
    } else {
      std::string still;
      EXPECT_TRUE(StandsStill(&still));
      EXPECT_EQ(frame, still);
    }
  }
  SetWindowPos(s_main, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SendMessageA(Item(1052), TBM_SETPOS, TRUE, 3);
  SendMessageA(s_dialog, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(Item(1052)));
}
