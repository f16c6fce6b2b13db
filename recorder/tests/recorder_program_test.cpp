// Starts brivorecorder.exe itself with a private APPDATA, drives its windows with messages as a
// user's clicks would, and reads the settings file it leaves.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#ifndef WM_WTSSESSION_CHANGE
#define WM_WTSSESSION_CHANGE 0x02B1
#endif

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "disk_limit_win32.h"
#include "film_check.h"
#include "film_readback.h"
#include "mirror_protocol.h"
#include "process_windows.h"
#include "recorder_messages.h"
#include "settings_store.h"
#include "veld_film.h"

namespace {

// Generous: a start under Wine on a busy machine takes seconds (the splash alone two).
const DWORD kStartBoundMs = 60000;

std::string MakeTempFolder(const char* tag) {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  std::string folder = std::string(base) + "brivo_" + tag + "_" +
                       std::to_string(GetCurrentProcessId()) + "_" +
                       std::to_string(GetTickCount());
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

class Recorder {
public:
  Recorder(const std::string& appData, const std::string& args,
           const char* mirror = "software", const std::string& exe = BRIVORECORDER_EXE,
           const char* currentFolder = nullptr)
      // A film made where it was not asked for lands in a folder that the test can look into,
      // never in the folder that the tests run from.
      : startFolder_(currentFolder ? currentFolder : MakeTempFolder("cwd")),
        ownsStartFolder_(currentFolder == nullptr) {
    SetEnvironmentVariableA("APPDATA", appData.c_str());
    SetEnvironmentVariableA("BRIVO_MIRROR", mirror);
    std::string line = "\"" + exe + "\" " + args;
    // Its standard error goes to a file of its own, as a shell's redirection would send it.
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    char name[MAX_PATH];
    GetTempFileNameA(folder, "err", 0, name);
    errorFile_ = name;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE err = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdError = err;
    started_ = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                              startFolder_.c_str(), &si, &pi_) != 0;
    if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
  }
  ~Recorder() {
    if (started_) {
      if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(pi_.hProcess, 1);  // a failed test must not leave it running
        WaitForSingleObject(pi_.hProcess, 10000);
      }
      CloseHandle(pi_.hThread);
      CloseHandle(pi_.hProcess);
    }
    DeleteFileA(errorFile_.c_str());
    if (ownsStartFolder_) RemoveDirectoryA(startFolder_.c_str());  // only when left empty
  }

  bool Started() const { return started_; }
  DWORD Pid() const { return pi_.dwProcessId; }
  const std::string& StartFolder() const { return startFolder_; }

  // A top-level window of this process, waited for within the bound.
  HWND WaitForWindow(const char* cls, const char* title) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kStartBoundMs) {
      if (HWND found = FindProcessWindow(pi_.dwProcessId, cls, title)) return found;
      if (Exited(0)) return nullptr;
      Sleep(50);
    }
    return nullptr;
  }
  HWND WaitForMainWindow() {
    HWND w = WaitForWindow(RECORDER_WINDOW_CLASS, RECORDER_WINDOW_TITLE);
    // The window exists before its dialogs are asked for; wait until it answers.
    const DWORD start = GetTickCount();
    while (w && !SendMessageA(w, SGM_GETSETTINGSPANEL, 0, 0) && GetTickCount() - start < 10000) {
      Sleep(20);
    }
    return w;
  }

  bool Exited(DWORD timeoutMs) {
    return started_ && WaitForSingleObject(pi_.hProcess, timeoutMs) == WAIT_OBJECT_0;
  }
  void Kill() {
    TerminateProcess(pi_.hProcess, 9);
    WaitForSingleObject(pi_.hProcess, kStartBoundMs);
  }
  DWORD ExitCode() {
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return code;
  }
  // What it wrote to its standard error so far.
  std::string ErrorOutput() const {
    std::string text;
    FILE* f = fopen(errorFile_.c_str(), "rb");
    if (!f) return text;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    fclose(f);
    return text;
  }
  // Waits within the bound for the process to end; false as soon as it shows a box instead.
  bool EndsWithoutABox() {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kStartBoundMs) {
      if (Exited(50)) return true;
      if (FindProcessWindow(pi_.dwProcessId, "#32770", nullptr, true)) return false;
    }
    return false;
  }

private:
  std::string startFolder_;
  bool ownsStartFolder_;
  std::string errorFile_;
  bool started_ = false;
  PROCESS_INFORMATION pi_ = {};
};

struct PageSearch {
  int controlId;
  HWND page;
};

BOOL CALLBACK FindPageChild(HWND hwnd, LPARAM lParam) {
  PageSearch* s = reinterpret_cast<PageSearch*>(lParam);
  if (GetDlgItem(hwnd, s->controlId)) {
    s->page = hwnd;
    return FALSE;
  }
  return TRUE;
}

// The settings page that holds a control.
HWND FindPage(HWND mainWindow, int controlId) {
  HWND panel = reinterpret_cast<HWND>(SendMessageA(mainWindow, SGM_GETSETTINGSPANEL, 0, 0));
  HWND ps = GetDlgItem(panel, IDC_PS);
  PageSearch s = {controlId, nullptr};
  EnumChildWindows(ps, FindPageChild, reinterpret_cast<LPARAM>(&s));
  return s.page;
}

HWND MainDialog(HWND mainWindow) {
  return reinterpret_cast<HWND>(SendMessageA(mainWindow, SGM_GETMAINDIALOG, 0, 0));
}

int WindowHeight(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return r.bottom - r.top;
}

std::string Text(HWND hwnd) {
  char text[256] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

// Waits within the bound until the condition holds.
bool WaitUntil(const std::function<bool()>& done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > kStartBoundMs) return false;
    Sleep(20);
  }
  return true;
}

// A sent message returns once the program's thread has handled it and the messages sent before
// it; what was posted may still wait, so a test that checks a posted change waits for that state.
void Settle(HWND hwnd) { SendMessageA(hwnd, WM_NULL, 0, 0); }

// What a button posts to its dialog, sent, so that it has been handled when this returns.
void Click(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, id, 0); }

bool WaitGone(HWND hwnd) {
  const DWORD start = GetTickCount();
  while (IsWindow(hwnd) && GetTickCount() - start < kStartBoundMs) Sleep(20);
  return !IsWindow(hwnd);
}

std::string SettingsPath(const std::string& appData) {
  return appData + "\\brivola\\rozideva.ini";
}

// Waits within the bound until the control's enabled state is as wanted.
bool WaitEnabled(HWND control, bool enabled) {
  const DWORD start = GetTickCount();
  while ((IsWindowEnabled(control) != FALSE) != enabled) {
    if (GetTickCount() - start > kStartBoundMs) return false;
    Sleep(20);
  }
  return true;
}

// Waits within the bound until the main dialog shows the idle or the recording view: every
// button that the view sets, not only the first one the test looks at.
bool WaitView(HWND dialog, bool recording) {
  return WaitUntil([&] {
    return (IsWindowEnabled(GetDlgItem(dialog, IDC_RECORD)) != FALSE) == !recording &&
           (IsWindowEnabled(GetDlgItem(dialog, IDC_STOP)) != FALSE) == recording &&
           (IsWindowEnabled(GetDlgItem(dialog, IDC_INFO)) != FALSE) == !recording &&
           (IsWindowEnabled(GetDlgItem(dialog, IDC_SETTINGS_TOGGLE)) != FALSE) == !recording;
  });
}

// A message box's text, waited for: the box exists before its text is set.
std::string BoxText(HWND box) {
  WaitUntil([&] { return !Text(GetDlgItem(box, 0xFFFF)).empty(); });
  return Text(GetDlgItem(box, 0xFFFF));
}

// The movies in a folder.
std::vector<std::string> Movies(const std::string& folder) {
  std::vector<std::string> found;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "\\*.sgm").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return found;
  do {
    found.push_back(folder + "\\" + data.cFileName);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return found;
}

// The number of movies in a folder.
int CountMovies(const std::string& folder) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "\\*.sgm").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int n = 0;
  do {
    if (data.nFileSizeLow > 0) ++n;
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return n;
}

class RecorderProgramTest : public ::testing::Test {
protected:
  void SetUp() override { appData_ = MakeTempFolder("rec"); }
  std::string appData_;
};

TEST_F(RecorderProgramTest, NormalStartShowsTheWindowAndSavesThePagesOnClose) {
  {
    // A stored sound setting of 1 is shown as off and stored as 0.
    CreateDirectoryA((appData_ + "\\brivola").c_str(), nullptr);
    SettingsStore store;
    ASSERT_EQ(1, store.Open(SettingsPath(appData_).c_str()));
    SoundSettings sound;
    sound.usesound = 1;
    sound.frequency = 3;
    ASSERT_EQ(1, store.SetSound(sound, 0));
  }
  Recorder app(appData_, "");
  ASSERT_TRUE(app.Started());
  HWND main = app.WaitForMainWindow();
  ASSERT_NE(nullptr, main);
  HWND dialog = MainDialog(main);
  ASSERT_NE(nullptr, dialog);
  EXPECT_TRUE(WaitView(dialog, false));  // the idle state is posted
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_FALSE(IsIconic(main));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_RECORD)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_STOP)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_INFO)));

  // Info opens the about box: the about picture's size, the version line, closed by its button.
  PostMessageA(dialog, WM_COMMAND, IDC_INFO, 0);
  HWND about = app.WaitForWindow("#32770", "");
  ASSERT_NE(nullptr, about);
  // The box shows itself once it has its picture's size and its texts.
  const DWORD shown = GetTickCount();
  while (!IsWindowVisible(about) && GetTickCount() - shown < kStartBoundMs) Sleep(20);
  RECT r;
  GetWindowRect(about, &r);
  EXPECT_EQ(500, r.right - r.left);
  EXPECT_EQ(400, r.bottom - r.top);
  EXPECT_EQ("Brivola Recorder Version 1.2", Text(GetDlgItem(about, IDC_ABOUT_LINE1)));
  EXPECT_EQ("Produced by Brivola", Text(GetDlgItem(about, IDC_ABOUT_LINE2)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(about, IDC_ABOUT_CLOSE)));
  Click(about, IDC_ABOUT_CLOSE);
  EXPECT_TRUE(WaitGone(about));

  // The toggle folds the panel out and in again.
  const int folded = WindowHeight(main);
  HWND toggle = GetDlgItem(dialog, IDC_SETTINGS_TOGGLE);
  EXPECT_EQ("Click here to open Movie Recording Settings", Text(toggle));
  Click(dialog, IDC_SETTINGS_TOGGLE);
  Settle(dialog);
  EXPECT_GT(WindowHeight(main), folded + 100);
  EXPECT_EQ("Click here to close Movie Recording Settings", Text(toggle));

  // General: a click saves at once.
  HWND general = FindPage(main, IDC_MIN_AFTER_START);
  ASSERT_NE(nullptr, general);
  Click(general, IDC_MIN_AFTER_START);
  // File: the fixed file, and a name typed without a click (saved by the close).
  HWND file = FindPage(main, IDC_FILE_NAME);
  ASSERT_NE(nullptr, file);
  Click(file, IDC_FIXED_FILE);
  Settle(file);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(file, IDC_FILE_NAME)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(file, IDC_DIR_NAME)));
  SetWindowTextA(GetDlgItem(file, IDC_FILE_NAME), "C:\\it's here\\take.sgm");
  // Video: reduce to 50 %.
  HWND video = FindPage(main, IDC_PERCENT);
  ASSERT_NE(nullptr, video);
  SendMessageA(GetDlgItem(video, IDC_REDUCE), BM_SETCHECK, BST_CHECKED, 0);
  Click(video, IDC_REDUCE);
  Settle(video);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(video, IDC_PERCENT)));
  SendMessageA(GetDlgItem(video, IDC_PERCENT), TBM_SETPOS, TRUE, 50);
  SendMessageA(video, WM_HSCROLL, 0, 0);
  Settle(video);
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_EQ("Recording desktop resolution is " + std::to_string(w / 2) + " x " +
                std::to_string(h / 2) + " (50 %).",
            Text(GetDlgItem(video, IDC_RECORDING_SIZE)));
  HWND sound = FindPage(main, IDC_FREQUENCY);
  ASSERT_NE(nullptr, sound);
  EXPECT_EQ("Current sound recording frequency is 22 kHz.",
            Text(GetDlgItem(sound, IDC_FREQUENCY_TEXT)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sound, IDC_SOUND_ON)));

  PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(app.Exited(kStartBoundMs));
  EXPECT_EQ(0u, app.ExitCode());

  SettingsStore store;
  ASSERT_EQ(1, store.Open(SettingsPath(appData_).c_str()));
  GeneralSettings g;
  ASSERT_EQ(1, store.GetGeneral(g, 0));
  EXPECT_EQ(0, g.minafterstart);
  FileSettings f;
  ASSERT_EQ(1, store.GetFile(f, 0));
  EXPECT_EQ(0, f.autocreatefile);
  EXPECT_STREQ("C:\\it's here\\take.sgm", f.filename.Text());
  VideoSettings v;
  ASSERT_EQ(1, store.GetVideo(v, 0));
  EXPECT_EQ(0, v.usefullresolution);
  EXPECT_EQ(50, v.resolutionvalue);
  EXPECT_EQ(1, v.usefullcolor);
  SoundSettings s;
  ASSERT_EQ(1, store.GetSound(s, 0));
  EXPECT_EQ(0, s.usesound);
  EXPECT_EQ(3, s.frequency);
}

TEST_F(RecorderProgramTest, CommandLineModeStartsMinimisedSavesNothingAndStopEndsIt) {
  Recorder app(appData_, "--nosplash");
  ASSERT_TRUE(app.Started());
  HWND main = app.WaitForMainWindow();
  ASSERT_NE(nullptr, main);
  EXPECT_TRUE(WaitUntil([&] { return IsIconic(main) != FALSE; }));
  HWND file = FindPage(main, IDC_FILE_NAME);
  ASSERT_NE(nullptr, file);
  SetWindowTextA(GetDlgItem(file, IDC_FILE_NAME), "C:\\from the command line.sgm");

  Recorder stopper(appData_, "--stop --record");
  ASSERT_TRUE(stopper.Started());
  ASSERT_TRUE(stopper.Exited(kStartBoundMs));
  ASSERT_TRUE(app.Exited(kStartBoundMs));

  SettingsStore store;
  ASSERT_EQ(1, store.Open(SettingsPath(appData_).c_str()));
  FileSettings f;
  ASSERT_EQ(1, store.GetFile(f, 0));
  EXPECT_STRNE("C:\\from the command line.sgm", f.filename.Text());
  EXPECT_EQ(1, f.autocreatefile);
}

TEST_F(RecorderProgramTest, AHandChangeLeavesCommandLineModeAndIsStored) {
  Recorder app(appData_, "-n");
  ASSERT_TRUE(app.Started());
  HWND main = app.WaitForMainWindow();
  ASSERT_NE(nullptr, main);
  HWND file = FindPage(main, IDC_COMPRESSION);
  ASSERT_NE(nullptr, file);
  SendMessageA(GetDlgItem(file, IDC_COMPRESSION), BM_SETCHECK, BST_UNCHECKED, 0);
  Click(file, IDC_COMPRESSION);
  Settle(file);
  PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(app.Exited(kStartBoundMs));

  SettingsStore store;
  ASSERT_EQ(1, store.Open(SettingsPath(appData_).c_str()));
  FileSettings f;
  ASSERT_EQ(1, store.GetFile(f, 0));
  EXPECT_EQ(0, f.enablecompression);
}

// Another start shows the running recorder in front and ends. A start by hand wanted just that;
// a command-line start did not get what it asked for, and says so.
TEST_F(RecorderProgramTest, ASecondInstanceShowsTheFirstAndEnds) {
  const std::string movies = MakeTempFolder("first");
  const std::string elsewhere = MakeTempFolder("second");
  Recorder first(appData_, "-n -r --dir \"" + movies + "\"");
  ASSERT_TRUE(first.Started());
  HWND main = first.WaitForMainWindow();
  ASSERT_NE(nullptr, main);
  HWND stop = GetDlgItem(MainDialog(main), IDC_STOP);
  ASSERT_TRUE(WaitEnabled(stop, true));
  struct Case {
    std::string args;
    DWORD exitCode;
    const char* said;  // on standard error; null: nothing
  } cases[] = {
      {"", 0, nullptr},
      {"--record --dir \"" + elsewhere + "\"", 4, "A recorder is already running"},
      {"-n", 4, "A recorder is already running"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ShowWindow(main, SW_MINIMIZE);
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(main) != FALSE; }));
    Recorder second(appData_, c.args);
    ASSERT_TRUE(second.Started());
    ASSERT_TRUE(second.Exited(kStartBoundMs));
    EXPECT_EQ(c.exitCode, second.ExitCode());
    if (c.said) {
      EXPECT_NE(std::string::npos, second.ErrorOutput().find(c.said)) << second.ErrorOutput();
    } else {
      EXPECT_EQ("", second.ErrorOutput());
    }
    EXPECT_TRUE(WaitUntil([&] { return !IsIconic(main); }));
    EXPECT_TRUE(IsWindowVisible(main));
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == main; }));
    EXPECT_TRUE(IsWindowEnabled(stop)) << "the first recorder still records";
  }
  EXPECT_EQ(0u, Movies(elsewhere).size());

  Recorder stopper(appData_, "--stop");
  ASSERT_TRUE(stopper.Exited(kStartBoundMs));
  ASSERT_TRUE(first.Exited(kStartBoundMs));
  EXPECT_EQ(0u, first.ExitCode());
  EXPECT_EQ(1u, Movies(movies).size());
}

TEST_F(RecorderProgramTest, CommandLineErrorsShowTheUsageBoxAndEnd) {
  for (const char* args :
       {"movie.sgm", "--file a.sgm --dir C:\\x", "--debug word", "-r --file", "--help"}) {
    Recorder app(appData_, args);
    ASSERT_TRUE(app.Started());
    const std::string caption = std::string("Brivola Recorder") + std::string(23, ' ');
    HWND box = app.WaitForWindow("#32770", caption.c_str());
    ASSERT_NE(nullptr, box) << args;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(app.Exited(kStartBoundMs)) << args;
    // Nothing else was made: no settings file, and no film in the folder it started in.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(SettingsPath(appData_).c_str()));
    EXPECT_EQ(0u, Movies(app.StartFolder()).size()) << args;
  }
}

TEST_F(RecorderProgramTest, RecordAndStopWriteAMovieAndAFailedStartSaysWhy) {
  const std::string movies = MakeTempFolder("movies");
  Recorder app(appData_, "");
  ASSERT_TRUE(app.Started());
  HWND main = app.WaitForMainWindow();
  ASSERT_NE(nullptr, main);
  HWND dialog = MainDialog(main);
  HWND file = FindPage(main, IDC_DIR_NAME);
  ASSERT_NE(nullptr, file);
  HWND stop = GetDlgItem(dialog, IDC_STOP);

  // A folder that does not exist: the start fails with its box, and the dialog is idle again.
  SetWindowTextA(GetDlgItem(file, IDC_DIR_NAME), (movies + "\\missing\\deeper").c_str());
  PostMessageA(dialog, WM_COMMAND, IDC_RECORD, 0);
  HWND box = app.WaitForWindow("#32770", "Error !");
  ASSERT_NE(nullptr, box);
  EXPECT_EQ("Error creating file !", BoxText(box));
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  // Until the box is gone its modal loop serves what this test sends, ahead of the posted IDOK.
  ASSERT_TRUE(WaitGone(box));
  EXPECT_TRUE(WaitView(dialog, false));
  EXPECT_FALSE(IsIconic(main));  // restored after the failed start

  // The panel is open while Record folds it in; Stop folds it out again.
  Click(dialog, IDC_SETTINGS_TOGGLE);
  const int open = WindowHeight(main);
  SetWindowTextA(GetDlgItem(file, IDC_DIR_NAME), movies.c_str());
  PostMessageA(dialog, WM_COMMAND, IDC_RECORD, 0);
  ASSERT_TRUE(WaitView(dialog, true));
  EXPECT_TRUE(IsIconic(main));  // "Minimize window after start recording" is on by default
  Sleep(1500);  // some frames
  Click(dialog, IDC_STOP);
  EXPECT_TRUE(WaitView(dialog, false));
  EXPECT_EQ(1, CountMovies(movies));
  ShowWindow(main, SW_RESTORE);
  EXPECT_TRUE(WaitUntil([&] { return WindowHeight(main) == open; })) << WindowHeight(main);

  // Locking the workstation stops a recording as Stop does; movies are named by the second.
  Sleep(1100);
  PostMessageA(dialog, WM_COMMAND, IDC_RECORD, 0);
  ASSERT_TRUE(WaitEnabled(stop, true));
  Sleep(1100);
  const WPARAM kSessionLock = 7;
  PostMessageA(dialog, WM_WTSSESSION_CHANGE, kSessionLock, 0);
  EXPECT_TRUE(WaitEnabled(stop, false));
  Settle(dialog);
  EXPECT_EQ(2, CountMovies(movies));

  PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(app.Exited(kStartBoundMs));
}

TEST_F(RecorderProgramTest, AMissingDriverIsReportedAtStartAndOnRecord) {
  Recorder app(appData_, "", "none");
  ASSERT_TRUE(app.Started());
  HWND box = app.WaitForWindow("#32770", "Error !");
  ASSERT_NE(nullptr, box);
  EXPECT_EQ("YGDI Mirror Driver not found !.", BoxText(box));
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitGone(box));

  HWND main = app.WaitForMainWindow();
  ASSERT_NE(nullptr, main);
  HWND dialog = MainDialog(main);
  PostMessageA(dialog, WM_COMMAND, IDC_RECORD, 0);
  box = app.WaitForWindow("#32770", "Error !");
  ASSERT_NE(nullptr, box);
  EXPECT_EQ("YGDI Mirror Driver not found !.", BoxText(box));
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  // The box's own loop serves the view changes posted before it, and then the posted IDOK.
  ASSERT_TRUE(WaitGone(box));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_STOP)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_RECORD)));

  PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(app.Exited(kStartBoundMs));
}

TEST_F(RecorderProgramTest, RecordFromTheCommandLineAndStopFromASecondRecorder) {
  const std::string movies = MakeTempFolder("cmdmovies");
  Recorder app(appData_, "-n -r --dir \"" + movies + "\"");
  ASSERT_TRUE(app.Started());
  HWND main = app.WaitForMainWindow();
  ASSERT_NE(nullptr, main);
  HWND dialog = MainDialog(main);
  ASSERT_TRUE(WaitEnabled(GetDlgItem(dialog, IDC_STOP), true));

  Recorder stopper(appData_, "--stop");
  ASSERT_TRUE(stopper.Exited(kStartBoundMs));
  ASSERT_TRUE(app.Exited(kStartBoundMs));
  EXPECT_EQ(1, CountMovies(movies));

  // The folder came from the command line and was not stored.
  SettingsStore store;
  ASSERT_EQ(1, store.Open(SettingsPath(appData_).c_str()));
  FileSettings f;
  ASSERT_EQ(1, store.GetFile(f, 0));
  EXPECT_STRNE(movies.c_str(), f.dirname.Text());

  // Without a folder on the command line the film goes into the folder it was started in.
  Recorder here(appData_, "-n -r");
  HWND hereMain = here.WaitForMainWindow();
  ASSERT_NE(nullptr, hereMain);
  ASSERT_TRUE(WaitEnabled(GetDlgItem(MainDialog(hereMain), IDC_STOP), true));
  Recorder again(appData_, "--stop");
  ASSERT_TRUE(again.Exited(kStartBoundMs));
  ASSERT_TRUE(here.Exited(kStartBoundMs));
  EXPECT_EQ(1, CountMovies(here.StartFolder()));
}

// A --stop that comes while the recorder is still starting (its splash shows, its window is not
// there yet) ends the recording that start begins; a --stop that has no recorder to tell says so.
TEST_F(RecorderProgramTest, AStopDuringTheStartEndsItsRecordingAndOneWithNoRecorderSaysSo) {
  Recorder early(appData_, "--stop");
  ASSERT_TRUE(early.Exited(kStartBoundMs));
  EXPECT_EQ(5u, early.ExitCode());
  EXPECT_NE(std::string::npos, early.ErrorOutput().find("nothing was stopped")) << early.ErrorOutput();

  const std::string movies = MakeTempFolder("startstop");
  Recorder app(appData_, "-r --dir \"" + movies + "\"");
  ASSERT_TRUE(app.Started());
  ASSERT_NE(nullptr, app.WaitForWindow("#32770", nullptr));  // the splash
  EXPECT_EQ(nullptr, FindProcessWindow(app.Pid(), RECORDER_WINDOW_CLASS, RECORDER_WINDOW_TITLE));
  Recorder stopper(appData_, "--stop");
  ASSERT_TRUE(stopper.Exited(kStartBoundMs));
  EXPECT_EQ(0u, stopper.ExitCode()) << stopper.ErrorOutput();
  ASSERT_TRUE(app.Exited(kStartBoundMs));
  EXPECT_EQ(0u, app.ExitCode());
  EXPECT_EQ(1, CountMovies(movies));
}


void StoreSound(const std::string& appData, int usesound) {
  CreateDirectoryA((appData + "\\brivola").c_str(), nullptr);
  SettingsStore store;
  ASSERT_EQ(1, store.Open(SettingsPath(appData).c_str()));
  SoundSettings sound;
  sound.usesound = usesound;
  ASSERT_EQ(1, store.SetSound(sound, 0));
}

// Waits for the program's error box, checks its text and closes it.
void ExpectErrorBox(Recorder& app, const char* text) {
  HWND box = app.WaitForWindow("#32770", "Error !");
  ASSERT_NE(nullptr, box) << text;
  EXPECT_EQ(text, BoxText(box));
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitGone(box));
}

TEST_F(RecorderProgramTest, TheEndOfTheSessionFinishesTheFilmBeforeItsHandlerReturns) {
  const std::string movies = MakeTempFolder("endsession");
  Recorder app(appData_, "-n -r --dir \"" + movies + "\"");
  HWND main = app.WaitForMainWindow();
  ASSERT_NE(nullptr, main);
  ASSERT_TRUE(WaitEnabled(GetDlgItem(MainDialog(main), IDC_STOP), true));
  Sleep(1000);  // some frames
  // As the system ends a session: the query (which posts a close) and the end right behind it;
  // once the end has been answered the process may be gone at any moment.
  SendNotifyMessageA(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
  SendMessageA(main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  app.Kill();
  const std::vector<std::string> films = Movies(movies);
  ASSERT_EQ(1u, films.size());
  std::string why;
  EXPECT_TRUE(FilmIsComplete(films[0], &why)) << why;
}

TEST_F(RecorderProgramTest, ARecordWhileRecordingIsIgnored) {
  const std::string movies = MakeTempFolder("twice");
  Recorder app(appData_, "");
  HWND main = app.WaitForMainWindow();
  ASSERT_NE(nullptr, main);
  HWND dialog = MainDialog(main);
  HWND file = FindPage(main, IDC_DIR_NAME);
  ASSERT_NE(nullptr, file);
  SetWindowTextA(GetDlgItem(file, IDC_DIR_NAME), movies.c_str());
  HWND stop = GetDlgItem(dialog, IDC_STOP);
  // The second press comes before the first one's posted view change has disabled Record.
  Click(dialog, IDC_RECORD);
  Click(dialog, IDC_RECORD);
  EXPECT_TRUE(IsIconic(main)) << "a refused start restored the window of a running recording";
  ASSERT_TRUE(WaitEnabled(stop, true));
  // A posted fold-out behind whatever the presses posted: once it shows, those have been handled.
  HWND toggle = GetDlgItem(dialog, IDC_SETTINGS_TOGGLE);
  PostMessageA(dialog, WM_COMMAND, IDC_SETTINGS_TOGGLE, 0);
  EXPECT_TRUE(WaitUntil([&] { return Text(toggle) == "Click here to close Movie Recording Settings"; }));
  EXPECT_TRUE(IsWindowEnabled(stop)) << "the view went back to idle while recording";
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_RECORD)));
  Click(dialog, IDC_STOP);
  EXPECT_TRUE(WaitEnabled(stop, false));
  const std::vector<std::string> films = Movies(movies);
  ASSERT_EQ(1u, films.size());
  std::string why;
  EXPECT_TRUE(FilmIsComplete(films[0], &why)) << why;
  PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(app.Exited(kStartBoundMs));
}

TEST_F(RecorderProgramTest, AStartThatFailsSaysWhy) {
  const std::string movies = MakeTempFolder("failing");
  {
    // Another object holds the name of the driver's notification event: the connect fails.
    char name[128];
    snprintf(name, sizeof name, kMirrorGlobalEventFormat, kMirrorEventName);
    HANDLE squatter = CreateMutexA(nullptr, FALSE, name);
    ASSERT_NE(nullptr, squatter);
    Recorder app(appData_, "");
    HWND main = app.WaitForMainWindow();
    ASSERT_NE(nullptr, main);
    HWND dialog = MainDialog(main);
    SetWindowTextA(GetDlgItem(FindPage(main, IDC_DIR_NAME), IDC_DIR_NAME), movies.c_str());
    PostMessageA(dialog, WM_COMMAND, IDC_RECORD, 0);
    ExpectErrorBox(app, "YGDI Mirror Driver not ready - please reboot machine.");
    EXPECT_TRUE(WaitView(dialog, false));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_RECORD)));
    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(app.Exited(kStartBoundMs));
    CloseHandle(squatter);
  }
  EXPECT_EQ(0, CountMovies(movies));
}

// A script that starts a recording sees no box: it learns of a failed start from the standard
// error and the exit code, and the program does not wait for a --stop.
TEST_F(RecorderProgramTest, ACommandLineStartThatFailsEndsAtOnceAndTellsItsCaller) {
  const std::string movies = MakeTempFolder("cmdfail");
  struct Case {
    const char* what;
    std::function<void()> setUp;
    std::string folder;
    const char* said;
  } cases[] = {
      {"a folder that does not exist", nullptr, movies + "\\missing\\deeper",
       "Error creating file !"},
      // The programs of this test have no wave-in device (their HOME's sound configuration has
      // no PCM).
      {"sound without a wave-in device", [&] { StoreSound(appData_, 1); }, movies,
       "Error starting sound recording !"},
      {"a settings file that is not a database",
       [&] {
         CreateDirectoryA((appData_ + "\\brivola").c_str(), nullptr);
         FILE* f = fopen(SettingsPath(appData_).c_str(), "wb");
         ASSERT_NE(nullptr, f);
         fputs("these are not the settings of any recorder, and not a database either", f);
         fclose(f);
       },
       movies, "Error in configuration file. Please remove rozideva.ini file !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    appData_ = MakeTempFolder("cmdfailapp");
    if (c.setUp) c.setUp();
    Recorder app(appData_, "-n -r --dir \"" + c.folder + "\"");
    ASSERT_TRUE(app.Started());
    ASSERT_TRUE(app.EndsWithoutABox());
    EXPECT_EQ(3u, app.ExitCode());
    EXPECT_NE(std::string::npos, app.ErrorOutput().find(c.said)) << app.ErrorOutput();
  }
  EXPECT_EQ(0u, Movies(movies).size());
}

TEST_F(RecorderProgramTest, DecoySystemDllsBesideTheProgramAreNotLoaded) {
  // The program in a folder of its own, with DLLs of the system's names beside it and in its
  // current folder. This test's environment tells Wine to prefer such files, as Windows does.
  const std::string folder = MakeTempFolder("decoys");
  const std::string exe = folder + "\\brivorecorder.exe";
  ASSERT_TRUE(CopyFileA(BRIVORECORDER_EXE, exe.c_str(), FALSE));
  for (const char* name : {"Riched20.dll", "Wtsapi32.dll"}) {
    ASSERT_TRUE(CopyFileA(DECOY_DLL, (folder + "\\" + name).c_str(), FALSE));
  }
  const std::string movies = MakeTempFolder("decoymovies");
  Recorder app(appData_, "", "software", exe, folder.c_str());
  HWND main = app.WaitForMainWindow();
  ASSERT_NE(nullptr, main);
  HWND dialog = MainDialog(main);
  SetWindowTextA(GetDlgItem(FindPage(main, IDC_DIR_NAME), IDC_DIR_NAME), movies.c_str());
  // Record and Stop register and unregister for the session's notifications.
  PostMessageA(dialog, WM_COMMAND, IDC_RECORD, 0);
  ASSERT_TRUE(WaitEnabled(GetDlgItem(dialog, IDC_STOP), true));
  Click(dialog, IDC_STOP);
  PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(app.Exited(kStartBoundMs));
  for (const char* name : {"Riched20.dll", "Wtsapi32.dll"}) {
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES,
              GetFileAttributesA((folder + "\\" + name + ".loaded").c_str()))
        << name << " was loaded from the program's folder";
    DeleteFileA((folder + "\\" + name).c_str());
  }
  DeleteFileA(exe.c_str());  // a copy of the program is too large to leave behind
  RemoveDirectoryA(folder.c_str());
}


struct ChildSearch {
  const char* cls;
  HWND found;
};

BOOL CALLBACK FindChildOfClass(HWND hwnd, LPARAM lParam) {
  ChildSearch* s = reinterpret_cast<ChildSearch*>(lParam);
  char cls[64] = {};
  GetClassNameA(hwnd, cls, sizeof cls);
  if (_stricmp(cls, s->cls) == 0) {
    s->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND FindChild(HWND parent, const char* cls) {
  ChildSearch s = {cls, nullptr};
  EnumChildWindows(parent, FindChildOfClass, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

TEST_F(RecorderProgramTest, TheFolderChooserReturnsAFolder) {
  char desktop[MAX_PATH] = {};
  ASSERT_EQ(S_OK, SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop));
  const std::string chosen = desktop;
  Recorder app(appData_, "");
  HWND main = app.WaitForMainWindow();
  ASSERT_NE(nullptr, main);
  HWND file = FindPage(main, IDC_DIR_NAME);
  ASSERT_NE(nullptr, file);
  PostMessageA(file, WM_COMMAND, IDC_BROWSE_DIR, 0);
  HWND chooser = app.WaitForWindow("#32770", "Browse for Folder");
  ASSERT_NE(nullptr, chooser);
  HWND tree = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (tree = FindChild(chooser, "SysTreeView32")) != nullptr; }));
  // The desktop, the tree's root, is a file-system folder.
  HTREEITEM root = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    root = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    return root != nullptr;
  }));
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
  HWND ok = GetDlgItem(chooser, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(ok) != FALSE; })) << "OK stays greyed";
  PostMessageA(chooser, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitGone(chooser));
  // The page stores the folder as soon as the chooser has returned it.
  PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(app.Exited(kStartBoundMs));
  SettingsStore store;
  ASSERT_EQ(1, store.Open(SettingsPath(appData_).c_str()));
  FileSettings f;
  ASSERT_EQ(1, store.GetFile(f, 0));
  EXPECT_EQ(chosen, f.dirname.Text());
}

uint32_t LastMarker(const enginetest::Film& film) {
  uint32_t last = 0;
  for (const enginetest::FilmItem& it : film.items) {
    if (it.type == enginetest::kItemFrame && it.kind == enginetest::kMarker) last = it.number;
  }
  return last;
}

// Fills the disk at the film's end. The limit takes hold a moment after it is asked for, and a
// film that grew meanwhile would find its own written bytes beyond the limit, which no full disk
// does to a file: the limit moves up to the film's end until the film no longer grew.
bool FillAtTheEndOf(const std::string& film) {
  uint64_t at = disktest::FileSize(film);
  for (;;) {
    if (!disktest::FillAt(at)) return false;
    const uint64_t now = disktest::FileSize(film);
    if (now <= at) return true;
    at = now;
  }
}

// Records the film in the folder until it holds a few frames, lets the disk fill, and waits
// until frames no longer reach it. Answers the film's name and its last frame before the fill.
std::string RecordUntilTheDiskIsFull(const std::string& movies, uint32_t* markerBeforeFill) {
  std::string film;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kStartBoundMs) {
    const std::vector<std::string> found = Movies(movies);
    if (found.size() == 1 && LastMarker(enginetest::ReadFilm(found[0])) >= 3) {
      film = found[0];
      break;
    }
    Sleep(100);
  }
  if (film.empty() || !FillAtTheEndOf(film)) return std::string();
  *markerBeforeFill = LastMarker(enginetest::ReadFilm(film));
  // Markers come five a second; two seconds without one is a full disk, not a slow machine.
  uint32_t last = *markerBeforeFill;
  DWORD changed = GetTickCount();
  while (GetTickCount() - changed < 2000) {
    if (GetTickCount() - start > 2 * kStartBoundMs) return std::string();
    Sleep(100);
    const uint32_t now = LastMarker(enginetest::ReadFilm(film));
    if (now != last) {
      last = now;
      changed = GetTickCount();
    }
  }
  return film;
}

// What a player needs of a film that ended on a full disk: the header and trailer digests, the
// end block, and the last frame it names.
void ExpectAPlayableFilm(const std::string& path, uint32_t markerBeforeFill) {
  const enginetest::Film film = enginetest::ReadFilm(path);
  ASSERT_TRUE(film.headerOk) << path;
  EXPECT_TRUE(film.endedCleanly) << path;
  EXPECT_GE(film.header.lastFrame, markerBeforeFill);
  EXPECT_EQ(LastMarker(film), film.header.lastFrame);
  FilmIO player;
  ASSERT_TRUE(player.Open(path.c_str()));
  FilmHeaderRecord header;
  ASSERT_TRUE(player.ReadHeader(&header));
  EXPECT_TRUE(player.GoToFrame(header.lastFrame)) << "the last frame can be shown";
  VELDFilmC container(path.c_str(), VELDFilmC::kModeOpen, nullptr, 0, 0, nullptr, 0, nullptr);
  EXPECT_EQ(VELDFilmC::kOk, container.VerifyDigest());
}

// Stop, or closing the window, while the film's folder is full: the same box names the film
// before anything else happens, and the program's end says it too.
TEST_F(RecorderProgramTest, AFolderThatFillsEndsTheFilmAndStopSaysItIsIncomplete) {
  if (!disktest::Available()) GTEST_SKIP() << "not run under tools/lib/disk_limit_run.sh";
  disktest::FreeOnExit freeOnExit;
  for (const bool byClosing : {false, true}) {
    SCOPED_TRACE(byClosing ? "closing the window" : "Stop");
    const std::string movies = MakeTempFolder("fullmovies");
    Recorder app(appData_, "");
    ASSERT_TRUE(app.Started());
    HWND main = app.WaitForMainWindow();
    ASSERT_NE(nullptr, main);
    HWND dialog = MainDialog(main);
    HWND file = FindPage(main, IDC_DIR_NAME);
    ASSERT_NE(nullptr, file);
    SetWindowTextA(GetDlgItem(file, IDC_DIR_NAME), movies.c_str());
    PostMessageA(dialog, WM_COMMAND, IDC_RECORD, 0);
    ASSERT_TRUE(WaitEnabled(GetDlgItem(dialog, IDC_STOP), true));

    uint32_t markerBeforeFill = 0;
    const std::string film = RecordUntilTheDiskIsFull(movies, &markerBeforeFill);
    ASSERT_FALSE(film.empty());
    if (byClosing) {
      PostMessageA(main, WM_CLOSE, 0, 0);
    } else {
      PostMessageA(dialog, WM_COMMAND, IDC_STOP, 0);
    }
    HWND box = app.WaitForWindow("#32770", "Error !");
    ASSERT_NE(nullptr, box);
    EXPECT_EQ("Error writing file ! The film is incomplete:\n" + film, BoxText(box));
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(box) != FALSE; }));
    EXPECT_FALSE(app.Exited(0)) << "the box comes before the end";
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitGone(box));
    ASSERT_TRUE(disktest::Free());
    if (!byClosing) {
      EXPECT_TRUE(WaitEnabled(GetDlgItem(dialog, IDC_RECORD), true));
      PostMessageA(main, WM_CLOSE, 0, 0);
    }
    ASSERT_TRUE(app.Exited(kStartBoundMs));
    EXPECT_EQ(2u, app.ExitCode());
    ExpectAPlayableFilm(film, markerBeforeFill);
  }
}

TEST_F(RecorderProgramTest, ACommandLineRecordingOnAFullDiskEndsWithAnErrorCode) {
  if (!disktest::Available()) GTEST_SKIP() << "not run under tools/lib/disk_limit_run.sh";
  disktest::FreeOnExit freeOnExit;
  const std::string movies = MakeTempFolder("fullcmd");
  Recorder app(appData_, "-n -r --dir \"" + movies + "\"");
  ASSERT_TRUE(app.Started());
  uint32_t markerBeforeFill = 0;
  const std::string film = RecordUntilTheDiskIsFull(movies, &markerBeforeFill);
  ASSERT_FALSE(film.empty());
  Recorder stopper(appData_, "--stop");
  ASSERT_TRUE(stopper.Exited(kStartBoundMs));
  ASSERT_TRUE(app.Exited(kStartBoundMs)) << "no box waits for a click";
  EXPECT_EQ(2u, app.ExitCode());
  ASSERT_TRUE(disktest::Free());
  ExpectAPlayableFilm(film, markerBeforeFill);
}

}  // namespace
