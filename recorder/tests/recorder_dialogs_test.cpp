// brivorecorder.exe's dialogs as a user sees them, read from this process: the splash shows its
// whole picture, every label and button text fits its control with the dialog font, and the about
// box lays its lines out on its picture's panel.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "dialog_fonts.h"
#include "recorder_ids.h"
#include "recorder_messages.h"
#include "process_windows.h"
#include "recorder_pictures.h"
#include "shown_picture.h"
#include "text_fit.h"

namespace {

const DWORD kBoundMs = 60000;  // generous: a start under Wine on a busy machine takes seconds

bool WaitUntil(const std::function<bool()>& done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > kBoundMs) return false;
    Sleep(20);
  }
  return true;
}

// The recorder with settings of its own; ended when the test is done with it.
class Recorder {
public:
  explicit Recorder(const char* args) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    m_appData = std::string(temp) + "brivo_dialogs_" + std::to_string(GetCurrentProcessId()) +
                "_" + std::to_string(GetTickCount());
    CreateDirectoryA(m_appData.c_str(), nullptr);
    SetEnvironmentVariableA("APPDATA", m_appData.c_str());
    SetEnvironmentVariableA("BRIVO_MIRROR", "software");
    std::string line = std::string("\"") + BRIVORECORDER_EXE + "\" " + args;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    m_started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &si, &m_pi) != 0;
  }
  ~Recorder() {
    if (!m_started) return;
    // After the splash the main window comes; closing it ends the program.
    if (WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT) {
      if (HWND main = WaitTop(RECORDER_WINDOW_CLASS, RECORDER_WINDOW_TITLE))
        PostMessageA(main, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(m_pi.hProcess, kBoundMs) != WAIT_OBJECT_0)
      TerminateProcess(m_pi.hProcess, 1);
    CloseHandle(m_pi.hThread);
    CloseHandle(m_pi.hProcess);
  }
  bool Started() const { return m_started; }
  HWND Top(const char* cls, const char* title) const {
    return FindProcessWindow(m_pi.dwProcessId, cls, title, true);
  }
  HWND WaitTop(const char* cls, const char* title) const {
    HWND found = nullptr;
    WaitUntil([&] { return (found = Top(cls, title)) != nullptr; });
    return found;
  }

private:
  std::string m_appData;
  PROCESS_INFORMATION m_pi = {};
  bool m_started = false;
};

std::string ClassOf(HWND hwnd) {
  char cls[64] = "";
  GetClassNameA(hwnd, cls, sizeof cls);
  return cls;
}

// The recorder gives every control its normal dialog font, and the settings tabs the bold one.
class DialogFonts {
public:
  DialogFonts() { CreateDialogFonts(&m_normal, &m_bold); }
  ~DialogFonts() {
    DeleteObject(m_normal);
    DeleteObject(m_bold);
  }
  HFONT operator()(HWND control) const {
    return ClassOf(GetParent(control)) == "__yclass_ps__" ? m_bold : m_normal;
  }

private:
  HFONT m_normal = nullptr;
  HFONT m_bold = nullptr;
};

TEST(RecorderDialogs, TheSplashShowsItsWholePicture) {
  const SkinPicture* splash = FindSkinPicture(kRecorderPictures, kRecorderPictureCount, 0);
  ASSERT_NE(nullptr, splash);
  Recorder app("");
  ASSERT_TRUE(app.Started());
  HWND box = app.WaitTop("#32770", "");
  ASSERT_NE(nullptr, box);
  // Until it has painted, within its two seconds.
  int mismatches = -2;
  while (IsWindow(box) && (mismatches = PictureMismatches(box, *splash)) != 0) Sleep(20);
  EXPECT_EQ(0, mismatches);
}

TEST(RecorderDialogs, EveryTextFitsAndTheAboutBoxLinesSitOnItsPanel) {
  DialogFonts fonts;
  Recorder app("--nosplash");
  ASSERT_TRUE(app.Started());
  HWND main = app.WaitTop(RECORDER_WINDOW_CLASS, RECORDER_WINDOW_TITLE);
  ASSERT_NE(nullptr, main);
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    return (dialog = reinterpret_cast<HWND>(SendMessageA(main, SGM_GETMAINDIALOG, 0, 0))) &&
           SendMessageA(main, SGM_GETSETTINGSPANEL, 0, 0);
  }));
  // Folded out, so that the panel and its pages have their places.
  SendMessageA(dialog, WM_COMMAND, IDC_SETTINGS_TOGGLE, 0);
  SendMessageA(dialog, WM_NULL, 0, 0);
  const TextFit window = MeasureTexts(main, fonts);
  EXPECT_EQ("", Describe(window));
  EXPECT_EQ(26, window.measured);  // the main dialog's and every settings page's texts

  PostMessageA(dialog, WM_COMMAND, IDC_INFO, 0);
  HWND about = app.WaitTop("#32770", "");
  ASSERT_NE(nullptr, about);
  ASSERT_TRUE(WaitUntil([&] { return GetWindowTextLengthA(GetDlgItem(about, IDC_ABOUT_LINE2)) > 0; }));
  const TextFit box = MeasureTexts(about, fonts);
  EXPECT_EQ("", Describe(box));
  EXPECT_EQ(2, box.measured);  // the two lines shown
  int shown = 0;
  for (int id : {IDC_ABOUT_LINE1, IDC_ABOUT_LINE2, IDC_ABOUT_LINE3}) {
    HWND line = GetDlgItem(about, id);
    if (!IsWindowVisible(line)) continue;
    ++shown;
    EXPECT_GT(GetWindowTextLengthA(line), 0) << id;
    RECT r;
    GetWindowRect(line, &r);
    MapWindowPoints(nullptr, about, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_NEAR(250, (r.left + r.right) / 2, 1) << id;
    EXPECT_GE(r.top, kRecorderAboutPanel[1]) << id;
    EXPECT_LE(r.bottom, kRecorderAboutPanel[3]) << id;
  }
  EXPECT_EQ(2, shown);  // the version and the maker: no empty third line
  SendMessageA(about, WM_COMMAND, IDC_ABOUT_CLOSE, 0);
}

}  // namespace
