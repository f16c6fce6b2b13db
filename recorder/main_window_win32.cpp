// The recorder's top-level window. It holds the main dialog on top and the settings panel below
// it, and shows or hides the panel by changing its own height. Closing it saves the settings,
// stops a recording (with the box of an incomplete film, as Stop shows it) and ends the message
// loop; the window itself lives on to process exit. The end of the session closes it before the
// handler returns, without a box.
#include "main_window.h"

#include <new>

#include "recorder_app.h"
#include "recorder_engine.h"
#include "recorder_layout.h"
#include "recorder_messages.h"

namespace {

struct MainWindowState {
  SGR_Recorder* engine;
  HWND dialog;
  HWND panel;
  int heightWithoutPanel;
  int heightWithPanel;
  int width;
};

MainWindowState* State(HWND hwnd) {
  return reinterpret_cast<MainWindowState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

LRESULT RECORDER_WindowProc_WM_CREATE(HWND hwnd, const CREATESTRUCTA* create) {
  MainWindowState* s = new (std::nothrow) MainWindowState();
  if (!s) return -1;
  s->engine = static_cast<SGR_Recorder*>(create->lpCreateParams);
  const LPARAM engine = reinterpret_cast<LPARAM>(s->engine);
  s->dialog = CreateDialogParamA(g_recorderInstance, MAKEINTRESOURCEA(IDD_MAIN), hwnd,
                                 RecorderDialog, engine);
  s->panel = CreateDialogParamA(g_recorderInstance, MAKEINTRESOURCEA(IDD_PANEL), hwnd,
                                SettingsPanelDialog, engine);
  SendMessageA(s->dialog, SGM_SETMAINWINDOW, 0, reinterpret_cast<LPARAM>(hwnd));
  SendMessageA(s->panel, SGM_SETMAINWINDOW, 0, reinterpret_cast<LPARAM>(hwnd));

  RECT d = {};
  GetWindowRect(s->dialog, &d);
  const int dw = d.right - d.left;
  const int dh = d.bottom - d.top;
  MoveWindow(s->dialog, 0, 0, dw, dh, TRUE);

  RECT outer, client;
  GetWindowRect(hwnd, &outer);
  GetClientRect(hwnd, &client);
  const int frameW = (outer.right - outer.left) - (client.right - client.left);
  const int frameH = (outer.bottom - outer.top) - (client.bottom - client.top);
  s->width = dw + frameW;
  s->heightWithoutPanel = dh + frameH;
  SetWindowPos(hwnd, nullptr, 0, 0, s->width, s->heightWithoutPanel,
               SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
  // Outside the client area until the window grows.
  SetWindowPos(s->panel, nullptr, 0, dh, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  RECT panelClient = {};
  GetClientRect(s->panel, &panelClient);
  s->heightWithPanel = HeightWithPanel(s->heightWithoutPanel, panelClient.bottom);

  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
  return 0;
}

// boxAllowed: false at the session's end, which no box may hold up.
LRESULT CloseMainWindow(HWND hwnd, bool boxAllowed) {
  MainWindowState* s = State(hwnd);
  if (!s) return 0;
  // A close that comes while the incomplete film's box waits finds nothing left to close.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  FlushSettings();
  SendMessageA(s->dialog, SGM_ENDRECORDING, boxAllowed ? 1 : 0, 0);
  // The dialog's destruction detaches the mirror display.
  DestroyWindow(s->dialog);
  DestroyWindow(s->panel);
  // Start-up's handles would name dead windows in the message loop.
  g_mainDialog = nullptr;
  g_settingsPanel = nullptr;
  PostQuitMessage(0);
  delete s;
  return 0;
}

LRESULT RECORDER_WindowProc_WM_CLOSE(HWND hwnd) { return CloseMainWindow(hwnd, true); }

LRESULT RECORDER_WindowProc_WM_QUERYENDSESSION(HWND hwnd) {
  PostMessageA(hwnd, WM_CLOSE, 0, 0);
  return TRUE;
}

// Once this returns the process may be ended before a posted close runs: the close, and with it
// the end of a recording, happens here.
LRESULT RECORDER_WindowProc_WM_ENDSESSION(HWND hwnd, WPARAM ending) {
  if (ending) CloseMainWindow(hwnd, false);
  return 0;
}

LRESULT RECORDER_WindowProc_SGM_STOPANDCLOSE(HWND hwnd) {
  PostMessageA(hwnd, WM_CLOSE, 0, 0);
  return 0;
}

// A minimised window (Stop after a recording that minimised it) gets the size for when it is
// restored; sizing the icon would let the restore bring back the old height.
void SizeMainWindow(HWND hwnd, int width, int height) {
  if (IsIconic(hwnd)) {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (GetWindowPlacement(hwnd, &placement)) {
      placement.rcNormalPosition.right = placement.rcNormalPosition.left + width;
      placement.rcNormalPosition.bottom = placement.rcNormalPosition.top + height;
      placement.showCmd = SW_SHOWMINNOACTIVE;
      SetWindowPlacement(hwnd, &placement);
      return;
    }
  }
  SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

LRESULT RECORDER_WindowProc_SGM_SHOWSETTINGS(HWND hwnd, WPARAM show) {
  MainWindowState* s = State(hwnd);
  if (!s) return 0;
  if (show == 1) {
    SizeMainWindow(hwnd, s->width, s->heightWithPanel);
    ShowWindow(s->panel, SW_SHOW);
  } else {
    SizeMainWindow(hwnd, s->width, s->heightWithoutPanel);
    ShowWindow(s->panel, SW_HIDE);
  }
  return 0;
}

LRESULT RECORDER_WindowProc_SGM_CMDLINEOPTIONS(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  MainWindowState* s = State(hwnd);
  return s ? SendMessageA(s->dialog, SGM_CMDLINEOPTIONS, wParam, lParam) : 0;
}

LRESULT RECORDER_WindowProc_SGM_GETMAINDIALOG(HWND hwnd) {
  MainWindowState* s = State(hwnd);
  return s ? reinterpret_cast<LRESULT>(s->dialog) : 0;
}

LRESULT RECORDER_WindowProc_SGM_GETSETTINGSPANEL(HWND hwnd) {
  MainWindowState* s = State(hwnd);
  return s ? reinterpret_cast<LRESULT>(s->panel) : 0;
}

}  // namespace

LRESULT CALLBACK RECORDER_WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      return RECORDER_WindowProc_WM_CREATE(hwnd, reinterpret_cast<const CREATESTRUCTA*>(lParam));
    case WM_CLOSE: return RECORDER_WindowProc_WM_CLOSE(hwnd);
    case WM_QUERYENDSESSION: return RECORDER_WindowProc_WM_QUERYENDSESSION(hwnd);
    case WM_ENDSESSION: return RECORDER_WindowProc_WM_ENDSESSION(hwnd, wParam);
    case SGM_CMDLINEOPTIONS: return RECORDER_WindowProc_SGM_CMDLINEOPTIONS(hwnd, wParam, lParam);
    case SGM_STOPANDCLOSE: return RECORDER_WindowProc_SGM_STOPANDCLOSE(hwnd);
    case SGM_GETMAINDIALOG: return RECORDER_WindowProc_SGM_GETMAINDIALOG(hwnd);
    case SGM_GETSETTINGSPANEL: return RECORDER_WindowProc_SGM_GETSETTINGSPANEL(hwnd);
    case SGM_SHOWSETTINGS: return RECORDER_WindowProc_SGM_SHOWSETTINGS(hwnd, wParam);
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}
