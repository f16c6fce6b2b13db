// The player's main window: a small frame around the main dialog. Its creation builds the
// playback engine, the dialog and the separate movie window; its close stops the engine and
// tears everything down. Status messages of the engine pass through it to the dialog.
#include "player_app.h"
#include "player_engine.h"
#include "player_messages.h"
#include "player_windows.h"
#include "shared_message.h"
#include "ylog.h"

#include <new>

namespace {

// Allocated by OnCreate, kept in the window's user data and freed by OnClose.
struct MainState {
  SGP_Player* engine = nullptr;  // owned
  HWND dialog = nullptr;
  HWND movie = nullptr;
};

// Null until OnCreate has finished and again after OnClose; the handlers then do nothing.
MainState* StateOf(HWND hwnd) {
  return reinterpret_cast<MainState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

HINSTANCE InstanceOf(HWND hwnd) {
  return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE));
}

// The window's client area becomes exactly the dialog's size.
void FitToDialog(HWND hwnd, HWND dialog) {
  RECT d, window, client;
  GetWindowRect(dialog, &d);
  GetWindowRect(hwnd, &window);
  GetClientRect(hwnd, &client);
  // Window size minus client size is the frame's thickness. A dialog 400 wide in a window of 316
  // with a client area of 300 gives 416.
  const int w = (d.right - d.left) + (window.right - window.left) - client.right;
  const int h = (d.bottom - d.top) + (window.bottom - window.top) - client.bottom;
  SetWindowPos(hwnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

// The engine comes first because the dialog receives its pointer in WM_INITDIALOG. The windows are
// introduced to each other next, and the engine learns of them only when both have been created.
LRESULT OnCreate(HWND hwnd) {
  MainState* s = new (std::nothrow) MainState;
  if (!s) return 0;
  s->engine = new (std::nothrow) SGP_Player();
  s->dialog = CreateDialogParamA(InstanceOf(hwnd), MAKEINTRESOURCEA(kMainDialogId), hwnd,
                                 MainDialog, reinterpret_cast<LPARAM>(s->engine));
  g_mainDialog = s->dialog;
  if (s->dialog) {
    SendMessageA(s->dialog, SGPM_SETMAIN, 0, reinterpret_cast<LPARAM>(hwnd));
    RECT d;
    GetWindowRect(s->dialog, &d);
    MoveWindow(s->dialog, 0, 0, d.right - d.left, d.bottom - d.top, TRUE);
    FitToDialog(hwnd, s->dialog);
  }
  // Has no parent, so it is a separate top-level window that the main window's end would not
  // remove; OnClose destroys it explicitly.
  s->movie = CreateWindowExA(WS_EX_APPWINDOW, PLAYER_CLASS_PLAY, kPlayerTitle,
                             WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                             InstanceOf(hwnd), nullptr);
  SendMessageA(s->movie, SGPM_SETMAIN, 0, reinterpret_cast<LPARAM>(hwnd));
  if (s->dialog) SendMessageA(s->dialog, SGPM_SETPLAY, 0, reinterpret_cast<LPARAM>(s->movie));
  if (s->engine) s->engine->SetWindows(hwnd, s->movie);
  // Stored last: messages that reach this window during creation find no state and are dropped.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
  return 0;
}

// The order matters: the engine is stopped and loses its windows, and after the pause the windows
// go, then the engine, then the state.
LRESULT OnClose(HWND hwnd) {
  MainState* s = StateOf(hwnd);
  if (!s) return 0;
  LogPrintf(0, 1, "MAIN_WindowProc - WM_CLOSE..begin\n");
  if (s->engine) {
    s->engine->CmdStop();
    s->engine->SetClosing();
    s->engine->SetWindows(nullptr, nullptr);
  }
  LogPrintf(0, 1, "1 !!! ++++ !!!!\n");
  Sleep(300);
  LogPrintf(0, 1, "2 !!! ++++ !!!!\n");
  // The dialog's WM_DESTROY handler still calls the engine, so the engine is deleted further down.
  if (s->dialog) DestroyWindow(s->dialog);
  g_mainDialog = nullptr;
  if (s->movie) DestroyWindow(s->movie);
  delete s->engine;
  delete s;
  // A second WM_CLOSE finds null and returns. The main window itself is not destroyed here;
  // PostQuitMessage ends the message loop.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  PostQuitMessage(0);
  LogPrintf(0, 1, "MAIN_WindowProc - WM_CLOSE..end\n");
  return 0;
}

LRESULT OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  MainState* s = StateOf(hwnd);
  // Only Pause is passed on; the movie window posts it when the user closes that window.
  if (s && LOWORD(wParam) == kPauseButtonId) SendMessageA(s->dialog, WM_COMMAND, wParam, lParam);
  return 0;
}

// Sent, not posted, so that data behind lParam, such as the time info, is read before the sender
// goes on.
LRESULT ToDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (MainState* s = StateOf(hwnd)) SendMessageA(s->dialog, msg, wParam, lParam);
  return 0;
}

// A seek message goes on to the dialog, then the view that follows it.
LRESULT OnSeek(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int view) {
  MainState* s = StateOf(hwnd);
  if (!s) return 0;
  // The dialog's seek handler sets the mode first, and the view is then computed from that mode.
  SendMessageA(s->dialog, msg, wParam, lParam);
  SendMessageA(s->dialog, SGPM_STATE, view, 0);
  return 0;
}

LRESULT OnPaused(HWND hwnd, LPARAM lParam) {
  // SGPM_PAUSED becomes a view here; the dialog uses only wParam of SGPM_STATE, so lParam has no
  // effect.
  if (MainState* s = StateOf(hwnd)) SendMessageA(s->dialog, SGPM_STATE, SGPS_PAUSED, lParam);
  return 0;
}

LRESULT OnError(HWND hwnd, LPARAM lParam) {
  MainState* s = StateOf(hwnd);
  if (!s) return 0;
  const int code = static_cast<int>(lParam);
  // Codes outside this range show no box and only lead to the stopped view and the stop.
  if (code >= SGP_INVALID_FORMAT && code <= SGP_INVALID_FRAME) {
    const char* text = SGP_StatusText(code);
    // The error view holds while the box is open. MessageBoxA runs its own message loop, so the
    // dialog keeps handling messages meanwhile; the initial view follows once the box is closed.
    SendMessageA(s->dialog, SGPM_STATE, SGPS_ERROR, 0);
    char caption[64];
    wsprintfA(caption, "%s Error", kPlayerTitle);
    // Owned by the window the user is looking at, or it could come up behind the movie window
    // and leave the player looking stuck.
    HWND owner = s->movie && IsWindowVisible(s->movie) ? s->movie : hwnd;
    MessageBoxA(owner, text, caption, MB_OK | MB_ICONHAND | MB_SETFOREGROUND);
    SendMessageA(s->dialog, SGPM_STATE, SGPS_INITIAL, 0);
  }
  SendMessageA(s->dialog, SGPM_STATE, SGPS_STOPPED, 0);
  if (s->engine) s->engine->CmdStop();
  return 0;
}

}  // namespace

SGP_Player* MainWindowEngine(HWND hwnd) {
  const MainState* s = StateOf(hwnd);
  return s ? s->engine : nullptr;
}

LRESULT CALLBACK MAIN_WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_CLOSE: return OnClose(hwnd);
    case WM_COMMAND: return OnCommand(hwnd, wParam, lParam);
    case SGPM_POSITION:
    case SGPM_END:
    case SGPM_INFO:
    case SGPM_OPTIONS:
    case SGPM_SOUND: return ToDialog(hwnd, msg, wParam, lParam);
    case SGPM_SEEKBEGIN: return OnSeek(hwnd, msg, wParam, lParam, SGPS_SEEKING);
    case SGPM_SEEKEND: return OnSeek(hwnd, msg, wParam, lParam, SGPS_SEEKDONE);
    case SGPM_PAUSED: return OnPaused(hwnd, lParam);
    case SGPM_ERROR: return OnError(hwnd, lParam);
    case SGPM_SHARED: return SGP_SharedMessage::Deliver(hwnd, lParam);
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}
