// The recorder's entry point: start-up in order (classes and pictures, command line, one
// instance only, engine and settings, splash, main window, driver check), the message loop and
// the order of shutdown; and the small platform helpers the windows use.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "about_box.h"
#include "caller_report.h"
#include "main_window.h"
#include "recorder_app.h"
#include "recorder_cmdline.h"
#include "recorder_engine.h"
#include "recorder_messages.h"
#include "recorder_skin.h"
#include "settings_store.h"
#include "skin_controls.h"
#include "stop_listener.h"
#include "system_library.h"

HINSTANCE g_recorderInstance = nullptr;
HWND g_mainWindow = nullptr;
HWND g_mainDialog = nullptr;
HWND g_settingsPanel = nullptr;
int g_commandLineMode = 0;
int g_uiState = 0;
int g_exitCode = 0;
HFONT g_normalFont = nullptr;
HFONT g_boldFont = nullptr;

namespace {

HMODULE g_richEdit = nullptr;
HANDLE g_instanceMutex = nullptr;

bool RegisterRecorderWindowClass() {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = RECORDER_WindowProc;
  wc.cbWndExtra = 4;
  wc.hInstance = g_recorderInstance;
  wc.hIcon = LoadIconA(g_recorderInstance, MAKEINTRESOURCEA(IDI_RECORDER));
  wc.lpszClassName = RECORDER_WINDOW_CLASS;
  return RegisterClassExA(&wc) != 0;
}

void InitRecorder() {
  g_richEdit = LoadSystemLibrary("Riched20.dll");
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX icc = {sizeof icc, 0xFF};
  InitCommonControlsEx(&icc);
  LoadRecorderSkinImages();
  g_instanceMutex = nullptr;
  RegisterRecorderWindowClass();
  RegisterSkinControls(g_recorderInstance);
}

// The running recorder's window may not be there yet: its splash comes first.
const DWORD kRunningWindowBoundMs = 10000;

// True when another recorder holds the instance mutex; *window gets its main window, or null when
// none came within the bound. Either way this start must not become a second recorder.
bool AnotherRecorderRuns(HWND* window) {
  *window = nullptr;
  g_instanceMutex = CreateMutexA(nullptr, TRUE, RECORDER_MUTEX_NAME);
  if (!g_instanceMutex || GetLastError() != ERROR_ALREADY_EXISTS) return false;
  const DWORD start = GetTickCount();
  while (!(*window = FindWindowA(RECORDER_WINDOW_CLASS, RECORDER_WINDOW_TITLE)) &&
         GetTickCount() - start < kRunningWindowBoundMs) {
    Sleep(100);
  }
  return true;
}

void BringToFront(HWND window) {
  if (!window) return;
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
}

const char kSettingsErrorText[] = "Error in configuration file. Please remove rozideva.ini file !";

// A recorder in command-line mode holds the named event from its start, so only an existing
// event has someone to tell; one made here would vanish with this process, and the stop with it.
bool SignalStopRecording() {
  HANDLE stop = OpenEventA(EVENT_MODIFY_STATE, FALSE, RECORDER_STOP_EVENT_NAME);
  if (!stop) return false;
  const bool posted = SetEvent(stop) != 0;
  CloseHandle(stop);
  return posted;
}

void ShowRecorderUsage(HWND owner) {
  MessageBoxA(owner, kRecorderUsageText, kRecorderUsageCaption, MB_OK);
}

void RunRecorderMessageLoop() {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (g_mainDialog && g_settingsPanel) {
      if (IsDialogMessageA(g_mainDialog, &msg) || IsDialogMessageA(g_settingsPanel, &msg) ||
          IsDialogMessageA(g_mainWindow, &msg)) {
        continue;
      }
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void ShowDriverError(HWND owner, int error) {
  if (error == 1) {
    MessageBoxA(owner, "YGDI Mirror Driver not found !.", "Error !", MB_ICONHAND);
  } else if (error == 3) {
    MessageBoxA(owner, "YGDI Mirror Driver not ready - please reboot machine.", "Error !",
                MB_ICONHAND);
  }
}

// From the window's creation to the end of the message loop.
void RunMainWindow(SGR_Recorder* engine, int parseResult, RecorderOptions& options,
                   int showCommand) {
  GeneralSettings general;
  engine->Settings().GetGeneral(general, 0);

  g_mainWindow = CreateWindowExA(WS_EX_APPWINDOW, RECORDER_WINDOW_CLASS, RECORDER_WINDOW_TITLE,
                                 WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                 g_recorderInstance, engine);
  if (!g_mainWindow) return;
  g_mainDialog = reinterpret_cast<HWND>(SendMessageA(g_mainWindow, SGM_GETMAINDIALOG, 0, 0));
  g_settingsPanel =
      reinterpret_cast<HWND>(SendMessageA(g_mainWindow, SGM_GETSETTINGSPANEL, 0, 0));

  if (!engine->ProbeDriver() && !g_commandLineMode) {
    ShowDriverError(g_mainWindow, engine->GetError());
  }

  if (parseResult == YCmdLineC::NO_ARGUMENT) {
    ShowWindow(g_mainWindow, general.minafterstartapp == 1 ? SW_MINIMIZE : showCommand);
    UpdateWindow(g_mainWindow);
    if (general.startrec == 1 && g_mainDialog) {
      SendMessageA(g_mainDialog, WM_COMMAND, IDC_RECORD, 0);
    }
  } else {
    ShowWindow(g_mainWindow, SW_MINIMIZE);
    UpdateWindow(g_mainWindow);
    SendMessageA(g_mainWindow, SGM_CMDLINEOPTIONS, 0, reinterpret_cast<LPARAM>(&options));
  }
  // After the options: a stop that came during the start then ends the recording it began.
  StopListener* listener = nullptr;
  if (g_commandLineMode) listener = new (std::nothrow) StopListener(g_mainWindow);

  RunRecorderMessageLoop();
  delete listener;
}

}  // namespace

YStringC SettingsFilePath() {
  YStringC folder;
  const YStringC path = SettingsPathFor(std::getenv("APPDATA"), &folder);
  if (!folder.IsEmpty()) CreateDirectoryA(folder.Text(), nullptr);
  return path;
}

bool IsWinXP() {
  OSVERSIONINFOA info = {};
  info.dwOSVersionInfoSize = sizeof info;
  bool xp = false;
  if (GetVersionExA(&info)) {
    xp = info.dwMajorVersion > 5 || (info.dwMajorVersion == 5 && info.dwMinorVersion != 0);
  }
  OutputDebugStringA(xp ? "IsWinXP = TRUE\n" : "IsWinXP = FALSE\n");
  return xp;
}

namespace {

typedef BOOL(WINAPI* RegisterFn)(HWND, DWORD);
typedef BOOL(WINAPI* UnregisterFn)(HWND);

}  // namespace

BOOL RegisterSessionNotification(HWND hwnd, DWORD flags) {
  HMODULE library = LoadSystemLibrary("Wtsapi32.dll");
  if (!library) return 0;
  BOOL result = 0;
  RegisterFn fn = reinterpret_cast<RegisterFn>(
      reinterpret_cast<void*>(GetProcAddress(library, "WTSRegisterSessionNotification")));
  if (fn) result = fn(hwnd, flags);
  FreeLibrary(library);
  return result;
}

BOOL UnregisterSessionNotification(HWND hwnd) {
  HMODULE library = LoadSystemLibrary("Wtsapi32.dll");
  if (!library) return 0;
  BOOL result = 0;
  UnregisterFn fn = reinterpret_cast<UnregisterFn>(
      reinterpret_cast<void*>(GetProcAddress(library, "WTSUnRegisterSessionNotification")));
  if (fn) result = fn(hwnd);
  FreeLibrary(library);
  return result;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  g_recorderInstance = instance;
  InitRecorder();

  RecorderCmdLine* parser = new (std::nothrow) RecorderCmdLine(commandLine ? commandLine : "");
  if (!parser) return 0;
  parser->DeclareOptions();
  const int parseResult = parser->ParseOptions();

  switch (ChooseStartAction(parseResult, parser->options)) {
    case START_SHOW_USAGE:
      ShowRecorderUsage(nullptr);
      delete parser;
      return 0;
    case START_SIGNAL_STOP:
      delete parser;
      if (SignalStopRecording()) return 0;
      TellCaller("No recorder started with options is running: nothing was stopped.");
      return kExitNothingToStop;
    default:
      break;
  }

  HWND running = nullptr;
  if (AnotherRecorderRuns(&running)) {
    BringToFront(running);
    delete parser;
    // A person who starts it again wanted that window; a script's start did not happen.
    if (parseResult == YCmdLineC::NO_ARGUMENT) return 0;
    TellCaller(running ? "A recorder is already running: its window was brought to the front, "
                         "and this start does nothing else."
                       : "A recorder is already running: this start does nothing.");
    return kExitAlreadyRunning;
  }

  // Held from here, so that a --stop that comes while this start is still under way (its
  // splash, the window) is kept until the stop listener takes it.
  std::unique_ptr<YEventC> stopHeld;
  if (parseResult != YCmdLineC::NO_ARGUMENT)
    stopHeld.reset(new (std::nothrow) YEventC(RECORDER_STOP_EVENT_NAME));

  SGR_Recorder* engine = new (std::nothrow) SGR_Recorder;
  if (!engine) {
    delete parser;
    return 0;
  }

  const YStringC path = SettingsFilePath();
  if (!engine->Settings().Open(path.Text())) {
    TellCaller(kSettingsErrorText);
    if (parseResult == YCmdLineC::NO_ARGUMENT) {
      MessageBoxA(nullptr, kSettingsErrorText, "Brivola Recorder Error", MB_ICONHAND);
    }
    g_exitCode = kExitStartFailed;
  } else {
    if (parseResult == YCmdLineC::NO_ARGUMENT) {
      ShowAboutBox(instance, IDD_ABOUT, nullptr, RecorderAboutLook(), ABOUT_MODE_SPLASH);
    } else {
      if (!parser->options.nosplash) {
        ShowAboutBox(instance, IDD_ABOUT, nullptr, RecorderAboutLook(), ABOUT_MODE_SPLASH);
      }
      g_commandLineMode = 1;
    }
    RunMainWindow(engine, parseResult, parser->options, showCommand);
  }

  delete engine;
  delete parser;
  return g_exitCode;
}
