// Sets the recorder's settings as a user would (clicks on the controls' own buttons, keys on the
// slider, characters typed into the fields) and checks each against what does not share the
// program's code: the settings file read with SQLite itself, the pages after a restart, and the
// film that a recording makes, read with the film reader.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "capture_math.h"
#include "film_readback.h"
#include "process_windows.h"
#include "recorder_messages.h"

namespace {

const DWORD kBoundMs = 60000;  // a start under Wine on a busy machine takes seconds

std::string MakeTempFolder(const char* tag) {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  std::string folder = std::string(base) + "brivo_reach_" + tag + "_" +
                       std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount());
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

bool WaitUntil(const std::function<bool()>& done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > kBoundMs) return false;
    Sleep(20);
  }
  return true;
}

class Program {
public:
  Program(const std::string& appData, const std::string& args) {
    SetEnvironmentVariableA("APPDATA", appData.c_str());
    SetEnvironmentVariableA("BRIVO_MIRROR", "software");
    std::string line = "\"" BRIVORECORDER_EXE "\" " + args;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    started_ = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &si, &pi_) != 0;
  }
  ~Program() {
    if (!started_) return;
    if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(pi_.hProcess, 1);  // a failed test must not leave it running
      WaitForSingleObject(pi_.hProcess, 10000);
    }
    CloseHandle(pi_.hThread);
    CloseHandle(pi_.hProcess);
  }
  // The main window once it answers for its dialogs.
  HWND MainWindow() {
    HWND w = nullptr;
    WaitUntil([&] {
      w = FindProcessWindow(pi_.dwProcessId, RECORDER_WINDOW_CLASS, RECORDER_WINDOW_TITLE);
      return (w && SendMessageA(w, SGM_GETSETTINGSPANEL, 0, 0)) || Exited(0);
    });
    return w;
  }
  bool Exited(DWORD ms) {
    return started_ && WaitForSingleObject(pi_.hProcess, ms) == WAIT_OBJECT_0;
  }
  DWORD ExitCode() {
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return code;
  }
  DWORD Pid() const { return pi_.dwProcessId; }

private:
  bool started_ = false;
  PROCESS_INFORMATION pi_ = {};
};

// ---- what the settings file holds, read with SQLite directly

using Row = std::map<std::string, std::string>;
const char kNull[] = "NULL";

std::string SettingsPath(const std::string& appData) {
  return appData + "\\brivola\\rozideva.ini";
}

std::vector<Row> ReadRows(const std::string& path) {
  std::vector<Row> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT * FROM sgparameters ORDER BY version_id", -1, &st,
                           nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        Row row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
          const unsigned char* text = sqlite3_column_text(st, c);
          row[sqlite3_column_name(st, c)] = text ? reinterpret_cast<const char*>(text) : kNull;
        }
        rows.push_back(row);
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return rows;
}

// The one row of version 3 (empty when there is none).
Row CurrentRow(const std::string& appData) {
  for (const Row& row : ReadRows(SettingsPath(appData))) {
    if (row.at("version_id") == "3") return row;
  }
  return Row();
}

bool WaitColumn(const std::string& appData, const char* column, const std::string& value) {
  return WaitUntil([&] {
    const Row row = CurrentRow(appData);
    return row.count(column) && row.at(column) == value;
  });
}

void WriteSettingsFile(const std::string& appData, const char* sql) {
  CreateDirectoryA((appData + "\\brivola").c_str(), nullptr);
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(SettingsPath(appData).c_str(), &db));
  char* error = nullptr;
  EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql, nullptr, nullptr, &error)) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

const char kCreateTable[] =
    "CREATE TABLE sgparameters (version_id integer primary key, filename varchar(256), "
    "dirname varchar(256), autocreatefile number, minafterstart number, startrec number, "
    "minafterstartapp number, enablecompression number, enableenc number, usefullcolor number, "
    "usefullresolution number, resolutionvalue number, usesound number, usestereo number, "
    "frequency number);";

// ---- the pages, as a user reaches them

HWND MainDialog(HWND main) {
  return reinterpret_cast<HWND>(SendMessageA(main, SGM_GETMAINDIALOG, 0, 0));
}

struct PageSearch {
  int id;
  HWND page;
};

BOOL CALLBACK FindPageChild(HWND hwnd, LPARAM lParam) {
  PageSearch* s = reinterpret_cast<PageSearch*>(lParam);
  if (!GetDlgItem(hwnd, s->id)) return TRUE;
  s->page = hwnd;
  return FALSE;
}

HWND Page(HWND main, int id) {
  HWND panel = reinterpret_cast<HWND>(SendMessageA(main, SGM_GETSETTINGSPANEL, 0, 0));
  PageSearch s = {id, nullptr};
  EnumChildWindows(GetDlgItem(panel, IDC_PS), FindPageChild, reinterpret_cast<LPARAM>(&s));
  return s.page;
}

// Sent, since GetWindowText of another process's window reads only its caption.
std::string Text(HWND hwnd) {
  char text[1024] = {};
  SendMessageA(hwnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

bool Checked(HWND page, int id) {
  return SendMessageA(GetDlgItem(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }

// A click on a skinned control: what its own button child tells it on a click. (BM_CLICK would
// also take the focus, which under Wine can cancel the press while another window is active.)
void Press(HWND page, int id) {
  HWND control = GetDlgItem(page, id);
  ASSERT_TRUE(IsWindowEnabled(control)) << "control " << id << " is greyed";
  HWND button = FindWindowExA(control, nullptr, "Button", nullptr);
  ASSERT_NE(nullptr, button) << "control " << id;
  SendMessageA(control, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Keys on the slider's trackbar, which reports each move to the page.
void SliderKeys(HWND page, const std::vector<WPARAM>& keys) {
  HWND bar = FindWindowExA(GetDlgItem(page, IDC_PERCENT), nullptr, TRACKBAR_CLASSA, nullptr);
  ASSERT_NE(nullptr, bar);
  for (WPARAM key : keys) {
    SendMessageA(bar, WM_KEYDOWN, key, 0);
    SendMessageA(bar, WM_KEYUP, key, 0);
  }
}

// Replaces a field's text by typing, as into the focused field.
void Type(HWND page, int id, const std::string& text) {
  HWND field = FindWindowExA(GetDlgItem(page, id), nullptr, "RichEdit20A", nullptr);
  ASSERT_NE(nullptr, field);
  SendMessageA(field, EM_SETSEL, 0, -1);
  for (char c : text) SendMessageA(field, WM_CHAR, static_cast<unsigned char>(c), 1);
  EXPECT_EQ(text, Text(GetDlgItem(page, id)));
}

void OpenPanel(HWND main) {
  HWND dialog = MainDialog(main);
  Press(dialog, IDC_SETTINGS_TOGGLE);
  ASSERT_TRUE(WaitUntil([&] {
    return Text(GetDlgItem(dialog, IDC_SETTINGS_TOGGLE)).find("close") != std::string::npos;
  }));
}

bool WaitRecording(HWND main, bool recording) {
  HWND dialog = MainDialog(main);
  return WaitUntil([&] {
    return Enabled(dialog, IDC_STOP) == recording && Enabled(dialog, IDC_RECORD) == !recording;
  });
}

// Record, some frames, Stop.
void RecordAWhile(HWND main) {
  HWND dialog = MainDialog(main);
  Press(dialog, IDC_RECORD);
  ASSERT_TRUE(WaitRecording(main, true));
  Sleep(1500);  // frames to look at, not a bound
  Press(dialog, IDC_STOP);
  ASSERT_TRUE(WaitRecording(main, false));
}

std::string RecordingLabel(int percent) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  return "Recording desktop resolution is " + std::to_string(w * percent / 100) + " x " +
         std::to_string(h * percent / 100) + " (" + std::to_string(percent) + " %).";
}

bool WaitLabel(HWND page, int id, const std::string& text) {
  return WaitUntil([&] { return Text(GetDlgItem(page, id)) == text; });
}

// ---- the film

std::vector<std::string> Movies(const std::string& folder) {
  std::vector<std::string> found;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "\\*.sgm").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return found;
  do {
    found.push_back(data.cFileName);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return found;
}

uint64_t FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

struct FilmExpect {
  int percent = 100;  // picture size as a percent of the screen
  bool grey = false;
  bool compressed = true;
  int soundKHz = 0;  // 0: no sound
  bool stereo = false;
};

void CheckFilm(const std::string& path, const FilmExpect& want) {
  SCOPED_TRACE(path);
  const enginetest::Film film = enginetest::ReadFilm(path);
  ASSERT_TRUE(film.opened);
  ASSERT_TRUE(film.headerOk);
  EXPECT_TRUE(film.endedCleanly);
  const int w = GetSystemMetrics(SM_CXSCREEN) * want.percent / 100;
  const int h = GetSystemMetrics(SM_CYSCREEN) * want.percent / 100;
  EXPECT_EQ(0, film.header.left);
  EXPECT_EQ(0, film.header.top);
  EXPECT_EQ(w, film.header.right);
  EXPECT_EQ(h, film.header.bottom);
  EXPECT_EQ(5u, film.header.frameRate);
  EXPECT_EQ(want.soundKHz ? 2u : 0u, film.header.soundKind);
  if (want.soundKHz) {
    EXPECT_EQ(want.stereo ? 2u : 0u, film.header.soundMode);
    EXPECT_EQ(want.soundKHz, film.header.soundKHz);
  }

  int keyFrames = 0, sounds = 0, colouredPixels = 0;
  uint64_t payloads = 0;
  for (const enginetest::FilmItem& item : film.items) {
    payloads += item.payload.size();
    if (item.type == enginetest::kItemSound) {
      ++sounds;
      // 200 ms of 8-bit samples; the rate that code 8 stands for is 7350
      const size_t rate = want.soundKHz == 8 ? 7350 : want.soundKHz == 11 ? 11025
                          : want.soundKHz == 22 ? 22050 : 44100;
      EXPECT_EQ(rate * (want.stereo ? 2 : 1) / 5, item.payload.size());
    }
    if (item.type != enginetest::kItemFrame || item.kind > 1) continue;
    if (item.kind == 0) {
      ++keyFrames;
      EXPECT_EQ(0, item.left);
      EXPECT_EQ(0, item.top);
      EXPECT_EQ(w, item.right);
      EXPECT_EQ(h, item.bottom);
    }
    EXPECT_LE(item.right, w);
    EXPECT_LE(item.bottom, h);
    const int rw = item.right - item.left, rh = item.bottom - item.top;
    ASSERT_EQ(size_t(DibStride(rw)) * rh, item.payload.size());
    for (int y = 0; y < rh; ++y) {
      const uint8_t* p = item.payload.data() + size_t(y) * DibStride(rw);
      for (int x = 0; x < rw; ++x, p += 3) {
        if (p[0] != p[1] || p[1] != p[2]) ++colouredPixels;
      }
    }
  }
  EXPECT_GE(keyFrames, 1);
  if (want.grey) {
    EXPECT_EQ(0, colouredPixels);
  }
  if (want.soundKHz) {
    EXPECT_GE(sounds, 2);
  }
  // A desktop's pictures shrink many times under zlib; stored as they are, the film holds them.
  // (A film of tiny pictures is mostly its fixed parts, whichever way it was written.)
  if (want.compressed) {
    if (payloads > 200000) {
      EXPECT_LT(FileSize(path) * 2, payloads);
    }
  } else {
    EXPECT_GE(FileSize(path), payloads);
  }
}

class SettingsReachTest : public ::testing::Test {
protected:
  void SetUp() override { appData_ = MakeTempFolder("app"); }
  std::string appData_;
};

// Grey, reduced to 50 % by keys, a fixed file typed in, no compression, the window minimised at
// start and not on Record: stored, shown again after a restart, and in the film.
TEST_F(SettingsReachTest, GreyHalfSizeUncompressedFixedFile) {
  const std::string movies = MakeTempFolder("fixed");
  const std::string film = movies + "\\it's a take.sgm";
  {
    Program app(appData_, "");
    HWND main = app.MainWindow();
    ASSERT_NE(nullptr, main);
    OpenPanel(main);
    HWND general = Page(main, IDC_MIN_AFTER_START);
    Press(general, IDC_MIN_AFTER_START_APP);
    ASSERT_TRUE(WaitColumn(appData_, "minafterstartapp", "1"));
    Press(general, IDC_MIN_AFTER_START);
    ASSERT_TRUE(WaitColumn(appData_, "minafterstart", "0"));

    HWND file = Page(main, IDC_FILE_NAME);
    Press(file, IDC_FIXED_FILE);
    ASSERT_TRUE(WaitColumn(appData_, "autocreatefile", "0"));
    EXPECT_TRUE(Enabled(file, IDC_FILE_NAME));
    EXPECT_FALSE(Enabled(file, IDC_DIR_NAME));
    Press(file, IDC_FIXED_FILE);  // a click on the checked option keeps it
    Type(file, IDC_FILE_NAME, film);
    Press(file, IDC_COMPRESSION);
    ASSERT_TRUE(WaitColumn(appData_, "enablecompression", "0"));
    EXPECT_EQ(film, CurrentRow(appData_)["filename"]);
    EXPECT_TRUE(Checked(file, IDC_FIXED_FILE));

    HWND video = Page(main, IDC_PERCENT);
    Press(video, IDC_GRAYSCALE);
    ASSERT_TRUE(WaitUntil([&] { return !Checked(video, IDC_FULL_COLOR); }));
    Press(video, IDC_REDUCE);
    ASSERT_TRUE(WaitUntil([&] { return Enabled(video, IDC_PERCENT); }));
    SliderKeys(video, {VK_HOME});
    SliderKeys(video, std::vector<WPARAM>(25, VK_RIGHT));
    ASSERT_TRUE(WaitLabel(video, IDC_RECORDING_SIZE, RecordingLabel(50)));
    EXPECT_EQ("1", CurrentRow(appData_)["usefullcolor"]);  // these pages save with the flush

    RecordAWhile(main);
    EXPECT_FALSE(IsIconic(main));
    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(app.Exited(kBoundMs));
  }
  const Row stored = CurrentRow(appData_);
  const std::string dirname = stored.count("dirname") ? stored.at("dirname") : "";
  const Row want = {{"version_id", "3"}, {"filename", film}, {"dirname", dirname},
                    {"autocreatefile", "0"}, {"minafterstart", "0"}, {"startrec", "0"},
                    {"minafterstartapp", "1"}, {"enablecompression", "0"}, {"enableenc", "0"},
                    {"usefullcolor", "0"}, {"usefullresolution", "0"}, {"resolutionvalue", "50"},
                    {"usesound", "0"}, {"usestereo", "0"}, {"frequency", "1"}};
  EXPECT_EQ(want, stored);
  EXPECT_EQ(1u, ReadRows(SettingsPath(appData_)).size());
  ASSERT_EQ(std::vector<std::string>{"it's a take.sgm"}, Movies(movies));
  CheckFilm(film, {50, true, false, 0, false});

  {
    Program app(appData_, "");
    HWND main = app.MainWindow();
    ASSERT_NE(nullptr, main);
    EXPECT_TRUE(WaitUntil([&] { return IsIconic(main) != FALSE; }));
    HWND general = Page(main, IDC_MIN_AFTER_START);
    EXPECT_TRUE(Checked(general, IDC_MIN_AFTER_START_APP));
    EXPECT_FALSE(Checked(general, IDC_MIN_AFTER_START));
    EXPECT_FALSE(Checked(general, IDC_START_REC));
    HWND file = Page(main, IDC_FILE_NAME);
    EXPECT_TRUE(Checked(file, IDC_FIXED_FILE));
    EXPECT_FALSE(Checked(file, IDC_AUTOCREATE));
    EXPECT_FALSE(Checked(file, IDC_COMPRESSION));
    EXPECT_EQ(film, Text(GetDlgItem(file, IDC_FILE_NAME)));
    EXPECT_TRUE(Enabled(file, IDC_FILE_NAME));
    EXPECT_FALSE(Enabled(file, IDC_DIR_NAME));
    HWND video = Page(main, IDC_PERCENT);
    EXPECT_TRUE(Checked(video, IDC_GRAYSCALE));
    EXPECT_FALSE(Checked(video, IDC_FULL_COLOR));
    EXPECT_TRUE(Checked(video, IDC_REDUCE));
    EXPECT_TRUE(Enabled(video, IDC_PERCENT));
    EXPECT_EQ(50, SendMessageA(GetDlgItem(video, IDC_PERCENT), TBM_GETPOS, 0, 0));
    EXPECT_EQ(RecordingLabel(50), Text(GetDlgItem(video, IDC_RECORDING_SIZE)));
    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(app.Exited(kBoundMs));
  }
  EXPECT_EQ(want, CurrentRow(appData_));  // the closing flush wrote back what it read
}

// The slider's ends and beyond them, a typed folder without its closing backslash, Record after
// start: the film lands in the folder under a date-and-time name, at 25 % and then, with the
// reduction switched off again, at full size.
TEST_F(SettingsReachTest, SliderEndsTypedFolderAndRecordAfterStart) {
  const std::string movies = MakeTempFolder("auto");
  {
    Program app(appData_, "");
    HWND main = app.MainWindow();
    ASSERT_NE(nullptr, main);
    OpenPanel(main);
    HWND video = Page(main, IDC_PERCENT);
    EXPECT_FALSE(Enabled(video, IDC_PERCENT));
    Press(video, IDC_REDUCE);
    ASSERT_TRUE(WaitUntil([&] { return Enabled(video, IDC_PERCENT); }));
    SliderKeys(video, {VK_END, VK_RIGHT, VK_NEXT});
    EXPECT_EQ(100, SendMessageA(GetDlgItem(video, IDC_PERCENT), TBM_GETPOS, 0, 0));
    SliderKeys(video, {VK_HOME, VK_LEFT, VK_PRIOR, VK_LEFT});
    ASSERT_TRUE(WaitLabel(video, IDC_RECORDING_SIZE, RecordingLabel(25)));

    HWND file = Page(main, IDC_FILE_NAME);
    Press(file, IDC_AUTOCREATE);  // already chosen: stays chosen
    Type(file, IDC_DIR_NAME, movies);
    HWND general = Page(main, IDC_MIN_AFTER_START);
    Press(general, IDC_START_REC);
    ASSERT_TRUE(WaitColumn(appData_, "startrec", "1"));
    EXPECT_TRUE(Checked(file, IDC_AUTOCREATE));
    EXPECT_FALSE(Checked(file, IDC_FIXED_FILE));
    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(app.Exited(kBoundMs));
  }
  Row row = CurrentRow(appData_);
  EXPECT_EQ(movies, row["dirname"]);
  EXPECT_EQ("1", row["autocreatefile"]);
  EXPECT_EQ("1", row["enablecompression"]);
  EXPECT_EQ("1", row["startrec"]);
  EXPECT_EQ("1", row["usefullcolor"]);
  EXPECT_EQ("0", row["usefullresolution"]);
  EXPECT_EQ("25", row["resolutionvalue"]);
  EXPECT_TRUE(Movies(movies).empty());

  {
    Program app(appData_, "");
    HWND main = app.MainWindow();
    ASSERT_NE(nullptr, main);
    ASSERT_TRUE(WaitRecording(main, true));  // Record after start
    EXPECT_TRUE(WaitUntil([&] { return IsIconic(main) != FALSE; }));  // minimised on Record
    Sleep(1500);
    Press(MainDialog(main), IDC_STOP);
    ASSERT_TRUE(WaitRecording(main, false));
    std::vector<std::string> films = Movies(movies);
    ASSERT_EQ(1u, films.size());
    EXPECT_EQ(14u, films[0].find_first_not_of("0123456789"));  // date and time, then ".sgm"
    EXPECT_EQ(".sgm", films[0].substr(14));
    CheckFilm(movies + "\\" + films[0], {25, false, true, 0, false});

    OpenPanel(main);
    HWND video = Page(main, IDC_PERCENT);
    EXPECT_EQ(25, SendMessageA(GetDlgItem(video, IDC_PERCENT), TBM_GETPOS, 0, 0));
    Press(video, IDC_REDUCE);
    ASSERT_TRUE(WaitUntil([&] { return !Enabled(video, IDC_PERCENT); }));
    RecordAWhile(main);
    films = Movies(movies);
    ASSERT_EQ(2u, films.size());
    CheckFilm(movies + "\\" + films[1], {100, false, true, 0, false});
    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(app.Exited(kBoundMs));
  }
  row = CurrentRow(appData_);
  EXPECT_EQ("1", row["usefullresolution"]);
  EXPECT_EQ("25", row["resolutionvalue"]);
}

// A settings file written by hand with values of the wrong kind and out of range: the pages show
// sensible values, and the closing flush keeps the row's texts and the other rows.
TEST_F(SettingsReachTest, OddValuesWrittenByHand) {
  const std::string sql = std::string(kCreateTable) +
      "INSERT INTO sgparameters VALUES (1, 'old', 'old', 1, 1, 0, 0, 1, 0, 1, 1, 100, 0, 0, 1);"
      "INSERT INTO sgparameters VALUES (3, 'C:\\a''b\\f.sgm', NULL, 0, NULL, 'x', 0, 2.5, 0, "
      "'abc', -7, 250, 5, 2, 9);";
  WriteSettingsFile(appData_, sql.c_str());
  {
    Program app(appData_, "");
    HWND main = app.MainWindow();
    ASSERT_NE(nullptr, main);
    HWND general = Page(main, IDC_MIN_AFTER_START);
    EXPECT_TRUE(Checked(general, IDC_MIN_AFTER_START));  // NULL keeps the default
    EXPECT_FALSE(Checked(general, IDC_START_REC));
    HWND file = Page(main, IDC_FILE_NAME);
    EXPECT_EQ("C:\\a'b\\f.sgm", Text(GetDlgItem(file, IDC_FILE_NAME)));
    EXPECT_EQ("", Text(GetDlgItem(file, IDC_DIR_NAME)));
    EXPECT_TRUE(Checked(file, IDC_FIXED_FILE));
    EXPECT_TRUE(Checked(file, IDC_COMPRESSION));
    HWND video = Page(main, IDC_PERCENT);
    EXPECT_TRUE(Checked(video, IDC_GRAYSCALE));
    EXPECT_FALSE(Checked(video, IDC_REDUCE));
    EXPECT_EQ(100, SendMessageA(GetDlgItem(video, IDC_PERCENT), TBM_GETPOS, 0, 0));
    EXPECT_EQ(RecordingLabel(100), Text(GetDlgItem(video, IDC_RECORDING_SIZE)));
    HWND sound = Page(main, IDC_FREQUENCY);
    EXPECT_TRUE(Checked(sound, IDC_SOUND_OFF));
    EXPECT_TRUE(Checked(sound, IDC_STEREO));
    EXPECT_EQ("Current sound recording frequency is ?? kHz.",
              Text(GetDlgItem(sound, IDC_FREQUENCY_TEXT)));
    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(app.Exited(kBoundMs));
  }
  const std::vector<Row> rows = ReadRows(SettingsPath(appData_));
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ("old", rows[0].at("filename"));
  const Row& row = rows[1];
  EXPECT_EQ("C:\\a'b\\f.sgm", row.at("filename"));
  EXPECT_EQ("1", row.at("minafterstart"));
  EXPECT_EQ("0", row.at("startrec"));
  EXPECT_EQ("1", row.at("enablecompression"));
  EXPECT_EQ("0", row.at("usefullcolor"));
  EXPECT_EQ("1", row.at("usefullresolution"));
  EXPECT_EQ("100", row.at("resolutionvalue"));
  EXPECT_EQ("0", row.at("usesound"));
  EXPECT_EQ("1", row.at("usestereo"));
  EXPECT_EQ("9", row.at("frequency"));
}

// Sound, colour and size from the file, recorded from the command line: the film's header and
// sound blocks say what the file holds, and the file is left as it was.
TEST_F(SettingsReachTest, CommandLineRecordingTakesSoundAndVideoFromTheFile) {
  struct Case {
    int frequency, stereo, fullColour, percent, kHz;
  };
  const Case cases[] = {
      {1, 0, 1, 1, 8}, {3, 1, 0, 7, 22}, {4, 1, 1, 99, 44}, {9, 0, 0, 33, 8}, {2, 0, 0, 100, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE("frequency " + std::to_string(c.frequency) + ", percent " +
                 std::to_string(c.percent));
    const std::string appData = MakeTempFolder("cmdapp");
    const std::string movies = MakeTempFolder("cmd");
    char row[256];
    snprintf(row, sizeof row,
             "INSERT INTO sgparameters VALUES (3, 'x.sgm', 'C:\\', 1, 1, 0, 0, 0, 0, %d, 0, %d, "
             "1, %d, %d);",
             c.fullColour, c.percent, c.stereo, c.frequency);
    WriteSettingsFile(appData, (std::string(kCreateTable) + row).c_str());
    const std::vector<Row> before = ReadRows(SettingsPath(appData));
    {
      Program app(appData, "--nosplash --record --dir \"" + movies + "\"");
      HWND main = app.MainWindow();
      ASSERT_NE(nullptr, main);
      ASSERT_TRUE(WaitRecording(main, true));
      Sleep(1500);
      Program stopper(appData, "--stop");
      ASSERT_TRUE(stopper.Exited(kBoundMs));
      ASSERT_TRUE(app.Exited(kBoundMs));
    }
    const std::vector<std::string> films = Movies(movies);
    ASSERT_EQ(1u, films.size());
    // A command-line recording is compressed whatever the file says.
    CheckFilm(movies + "\\" + films[0], {c.percent, c.fullColour == 0, true, c.kHz, c.stereo == 1});
    EXPECT_EQ(before, ReadRows(SettingsPath(appData)));
  }
}

// Settings files that do not hold what this program writes: those that cannot serve end the start
// with the box and exit code 3 and are left as they were; the others give a working row.
TEST_F(SettingsReachTest, SettingsFilesThatAreNotAsWritten) {
  {
    SCOPED_TRACE("not a database");
    const std::string app = MakeTempFolder("garbage");
    CreateDirectoryA((app + "\\brivola").c_str(), nullptr);
    FILE* f = fopen(SettingsPath(app).c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fputs("[settings]\nfrequency=3\n", f);
    fclose(f);
    Program program(app, "");
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
      box = FindProcessWindow(program.Pid(), "#32770", "Brivola Recorder Error");
      return box || program.Exited(0);
    }));
    ASSERT_NE(nullptr, box);
    EXPECT_TRUE(WaitUntil([&] {
      return Text(GetDlgItem(box, 0xFFFF)) ==
             "Error in configuration file. Please remove rozideva.ini file !";
    }));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(program.Exited(kBoundMs));
    EXPECT_EQ(3u, program.ExitCode());
    f = fopen(SettingsPath(app).c_str(), "rb");
    ASSERT_NE(nullptr, f);
    char text[64] = {};
    fread(text, 1, sizeof text - 1, f);
    fclose(f);
    EXPECT_STREQ("[settings]\nfrequency=3\n", text);
  }
  {
    SCOPED_TRACE("another table only");
    const std::string app = MakeTempFolder("other");
    WriteSettingsFile(app, "CREATE TABLE notes (text varchar(64)); INSERT INTO notes VALUES ('keep');");
    Program program(app, "--nosplash");
    ASSERT_TRUE(program.Exited(kBoundMs));
    EXPECT_EQ(3u, program.ExitCode());
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(SettingsPath(app).c_str(), &db, SQLITE_OPEN_READONLY,
                                         nullptr));
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "SELECT text FROM notes", -1, &st, nullptr));
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(st));
    EXPECT_STREQ("keep", reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  struct Case {
    const char* name;
    const char* sql;
    const char* version;  // the row that the pages then write
  };
  const Case cases[] = {
      {"a table without rows", "", "3"},
      {"a row of a later version",
       "INSERT INTO sgparameters VALUES (4, 'f.sgm', 'C:\\', 1, 1, 0, 0, 1, 0, 1, 1, 100, 0, 0, 1);",
       "4"},
      {"a version 2 row", "INSERT INTO sgparameters VALUES (2, 'f.sgm', 'C:\\m', 0, 1, 0, 0, 0, 0, "
       "0, 0, 40, 1, 1, 4);", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string app = MakeTempFolder("rows");
    WriteSettingsFile(app, (std::string(kCreateTable) + c.sql).c_str());
    {
      Program program(app, "");
      HWND main = program.MainWindow();
      ASSERT_NE(nullptr, main);
      OpenPanel(main);
      HWND general = Page(main, IDC_MIN_AFTER_START);
      Press(general, IDC_START_REC);
      ASSERT_TRUE(WaitUntil([&] {
        for (const Row& row : ReadRows(SettingsPath(app))) {
          if (row.at("version_id") == c.version && row.at("startrec") == "1") return true;
        }
        return false;
      }));
      Press(general, IDC_START_REC);  // off again, so that the restart does not record
      PostMessageA(main, WM_CLOSE, 0, 0);
      ASSERT_TRUE(program.Exited(kBoundMs));
    }
    const std::vector<Row> rows = ReadRows(SettingsPath(app));
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(c.version, rows[0].at("version_id"));
    EXPECT_EQ("0", rows[0].at("startrec"));
    EXPECT_NE("", rows[0].at("dirname"));
  }
}

// Paths typed into the File page: one that names no place for a film, or is longer than a path
// may be, makes Record say so in its box and nothing else; a name with a letter outside ASCII
// and quotes gets its film. Each stays stored as typed.
TEST_F(SettingsReachTest, TypedPathsOutOfTheOrdinary) {
  const std::string missing = MakeTempFolder("missing") + "\\no such folder\\take.sgm";
  Program app(appData_, "");
  HWND main = app.MainWindow();
  ASSERT_NE(nullptr, main);
  OpenPanel(main);
  HWND file = Page(main, IDC_FILE_NAME);
  Press(file, IDC_FIXED_FILE);
  for (const std::string& typed : {missing, std::string("C:\\bad<|>?*name.sgm")}) {
    SCOPED_TRACE(typed);
    Type(file, IDC_FILE_NAME, typed);
    Press(MainDialog(main), IDC_RECORD);
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
      box = FindProcessWindow(app.Pid(), "#32770", "Error !");
      return box != nullptr;
    }));
    EXPECT_TRUE(WaitUntil([&] { return Text(GetDlgItem(box, 0xFFFF)) == "Error creating file !"; }));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    // The failed start ends once its box has gone; the idle view may be seen before it.
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
    ASSERT_TRUE(WaitRecording(main, false));
    EXPECT_EQ(typed, CurrentRow(appData_)["filename"]);
  }
  // A name with a letter outside ASCII and a quote: the film is made under it.
  const std::string accents = MakeTempFolder("accents");
  const std::string named = accents + "\\caf\xe9 'noir'.sgm";
  Type(file, IDC_FILE_NAME, named);
  RecordAWhile(main);
  EXPECT_EQ(named, CurrentRow(appData_)["filename"]);
  ASSERT_EQ(std::vector<std::string>{"caf\xe9 'noir'.sgm"}, Movies(accents));
  CheckFilm(named, FilmExpect());

  // Longer than a path may be: stored and shown as typed, and refused like the others, not cut
  // down to a name that was never typed.
  const std::string folder = MakeTempFolder("long");
  const std::string typed = folder + "\\" + std::string(300 - folder.size() - 5, 'a') + ".sgm";
  Type(file, IDC_FILE_NAME, typed);
  Press(MainDialog(main), IDC_RECORD);
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    box = FindProcessWindow(app.Pid(), "#32770", "Error !");
    return box != nullptr;
  }));
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitRecording(main, false));
  EXPECT_EQ(typed, CurrentRow(appData_)["filename"]);
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
  int entries = 0;
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (data.cFileName[0] != '.') ++entries;
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  EXPECT_EQ(0, entries);
  PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(app.Exited(kBoundMs));

  Program again(appData_, "");
  main = again.MainWindow();
  ASSERT_NE(nullptr, main);
  EXPECT_EQ(typed, Text(GetDlgItem(Page(main, IDC_FILE_NAME), IDC_FILE_NAME)));
  PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(again.Exited(kBoundMs));
}

}  // namespace
