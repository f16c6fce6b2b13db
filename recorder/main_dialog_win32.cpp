// The main dialog: Record and Stop, the status lamp, the Info button and the wide button that
// folds the settings panel out and in. It starts and stops recordings through the engine, shows
// the state with its buttons and lamp, reports a failed start, stops a recording on log-off or
// lock, and carries out the options of a command-line start.
#include "main_window.h"

#include <new>

#include "about_box.h"
#include "caller_report.h"
#include "dialog_background.h"
#include "dialog_fonts.h"
#include "recorder_app.h"
#include "recorder_cmdline.h"
#include "recorder_engine.h"
#include "recorder_layout.h"
#include "recorder_messages.h"
#include "recorder_skin.h"
#include "settings_store.h"
#include "skin_messages.h"
#include "ylog.h"

#ifndef WM_WTSSESSION_CHANGE
// Windows headers define this only when the build targets Windows XP or later.
#define WM_WTSSESSION_CHANGE 0x02B1
#endif
#ifndef NOTIFY_FOR_THIS_SESSION
#define NOTIFY_FOR_THIS_SESSION 0
#endif

namespace {

// The values of WTS_SESSION_LOGOFF and WTS_SESSION_LOCK, which arrive as the wParam of
// WM_WTSSESSION_CHANGE.
const int kSessionLogoff = 6;
const int kSessionLock = 7;
const char kOpenSettingsText[] = "Click here to open Movie Recording Settings";
const char kCloseSettingsText[] = "Click here to close Movie Recording Settings";

// Created in WM_INITDIALOG and freed in WM_DESTROY. The engine is borrowed; mainWindow stays null
// until SGM_SETMAINWINDOW brings it. When panelClosedByRecord is set, Record folded the panel away
// and Stop has to bring it back.
struct MainDialogState {
  SGR_Recorder* engine;
  HWND mainWindow;
  DialogBackground background;
  RecorderOptions options;
  int panelClosedByRecord;
  int panelOpen;
  // Set while the Record that the command line's --record posted is on its way.
  int commandLineStart;
};

MainDialogState* State(HWND hwnd) {
  return reinterpret_cast<MainDialogState*>(GetWindowLongPtrA(hwnd, DWLP_USER));
}

// The slot numbers are the button's states: 0 disabled, 1 normal, 2 pressed. One square rectangle
// of the given size serves all three pictures.
void SetButtonImages(HWND button, int disabled, int normal, int pressed, int size) {
  const int slots[3] = {disabled, normal, pressed};
  RECT r = {0, 0, size, size};
  for (int slot = 0; slot < 3; ++slot) {
    SendMessageA(button, SKM_SETIMAGE, slot, SkinImage(slots[slot]));
    SendMessageA(button, SKM_SETIMAGERECT, slot, reinterpret_cast<LPARAM>(&r));
  }
}

// Each control's top relative to the dialog's window.
int TemplateTop(HWND hwnd, int id) {
  // Both rectangles are in screen coordinates, so the difference no longer depends on where the
  // dialog stands: a dialog at 300 and a control at 340 give 40.
  RECT dialog, control;
  GetWindowRect(hwnd, &dialog);
  GetWindowRect(GetDlgItem(hwnd, id), &control);
  return control.top - dialog.top;
}

int TemplateLeft(HWND hwnd, int id) {
  RECT dialog, control;
  GetWindowRect(hwnd, &dialog);
  GetWindowRect(GetDlgItem(hwnd, id), &control);
  return control.left - dialog.left;
}

// Reads the template positions before moving anything. Record and Stop share the template's Record
// row, Info keeps its template left edge and the lamp its top; LayOutMainDialog supplies the other
// coordinates from the client width and that row.
void LayOutControls(HWND hwnd) {
  RECT c;
  GetClientRect(hwnd, &c);
  const int recordY = TemplateTop(hwnd, IDC_RECORD);
  const int lampY = TemplateTop(hwnd, IDC_LAMP);
  const int infoX = TemplateLeft(hwnd, IDC_INFO);
  const MainDialogLayout l = LayOutMainDialog(c.right, recordY);
  MoveWindow(GetDlgItem(hwnd, IDC_RECORD), l.recordX, recordY, 56, 56, TRUE);
  MoveWindow(GetDlgItem(hwnd, IDC_STOP), l.stopX, recordY, 56, 56, TRUE);
  MoveWindow(GetDlgItem(hwnd, IDC_INFO), infoX, l.infoY, 28, 28, TRUE);
  MoveWindow(GetDlgItem(hwnd, IDC_LAMP), l.lampX, lampY, 28, 28, TRUE);
}

void SkinControls(HWND hwnd) {
  HWND record = GetDlgItem(hwnd, IDC_RECORD);
  SetButtonImages(record, 14, 13, 12, 56);
  SendMessageA(record, SKM_SETTOOLTIP, 0, reinterpret_cast<LPARAM>("Record Brivola movie"));
  HWND stop = GetDlgItem(hwnd, IDC_STOP);
  SetButtonImages(stop, 11, 10, 9, 56);
  SendMessageA(stop, SKM_SETTOOLTIP, 0, reinterpret_cast<LPARAM>("Stop recording the movie"));
  HWND info = GetDlgItem(hwnd, IDC_INFO);
  SetButtonImages(info, 17, 16, 15, 28);
  SendMessageA(info, SKM_SETTOOLTIP, 0, reinterpret_cast<LPARAM>("About Brivola recorder"));

  HWND lamp = GetDlgItem(hwnd, IDC_LAMP);
  RECT r = {0, 0, 28, 28};
  SendMessageA(lamp, SKM_SETIMAGE, 0, SkinImage(18));
  SendMessageA(lamp, SKM_SETIMAGERECT, 0, reinterpret_cast<LPARAM>(&r));
  SendMessageA(lamp, SKM_SETIMAGE, 1, SkinImage(19));
  SendMessageA(lamp, SKM_SETIMAGERECT, 1, reinterpret_cast<LPARAM>(&r));
  // A steady first picture until the posted SGM_SETUISTATE arrives and turns blinking on.
  SendMessageA(lamp, SKM_SETSTYLE, 0, SKST_IMAGE0);

  HWND toggle = GetDlgItem(hwnd, IDC_SETTINGS_TOGGLE);
  SendMessageA(toggle, WM_SETFONT, reinterpret_cast<WPARAM>(g_normalFont), 1);
  SendMessageA(toggle, SKM_SETSTYLE, 0, SKBS_TEXT);
  SendMessageA(toggle, SKM_SETBKCOLOR, 0, kSkinDialogBackground);
  SetWindowTextA(toggle, kOpenSettingsText);
}

// The lamp blinks in both states; only the picture tells them apart, with image 1 for recording
// and image 0 for idle.
void RecorderDialog_SetStatusLamp(HWND hwnd) {
  const LPARAM style = g_uiState ? (SKST_BLINK | SKST_IMAGE1) : (SKST_BLINK | SKST_IMAGE0);
  SendMessageA(GetDlgItem(hwnd, IDC_LAMP), SKM_SETSTYLE, 0, style);
}

// Flips panelOpen and has the main window resize itself and show or hide the panel. The message is
// sent, so the window has its new size before the caption changes. Record and Stop use this as
// well as the button.
void RecorderDialog_ToggleSettings(HWND hwnd, MainDialogState* s) {
  HWND toggle = GetDlgItem(hwnd, IDC_SETTINGS_TOGGLE);
  if (s->panelOpen) {
    s->panelOpen = 0;
    SendMessageA(s->mainWindow, SGM_SHOWSETTINGS, 0, 0);
    SetWindowTextA(toggle, kOpenSettingsText);
  } else {
    s->panelOpen = 1;
    SendMessageA(s->mainWindow, SGM_SHOWSETTINGS, 1, 0);
    SetWindowTextA(toggle, kCloseSettingsText);
  }
}

// The failed start's box text; null for an error that has no box.
const char* StartErrorText(int error) {
  switch (error) {
    case 1: return "YGDI Mirror Driver not found !.";
    case 2: return "Error starting sound recording !";
    case 3: return "YGDI Mirror Driver not ready - please reboot machine.";
    case 4: return "Error creating file !";
    default: return nullptr;
  }
}

void ShowStartError(HWND hwnd, int error) {
  const char* text = StartErrorText(error);
  if (text) MessageBoxA(hwnd, text, "Error !", MB_ICONHAND);
}

// A --record start that failed has nobody at a box: its caller gets the text and an exit code,
// and the program ends at once instead of idling until a --stop that would report success.
void EndFailedCommandLineStart(MainDialogState* s) {
  // An error without a box text still gets a general line, because the caller sees nothing else on
  // the screen.
  const char* text = StartErrorText(s->engine->GetError());
  TellCaller(text ? text : "Error starting recording !");
  g_exitCode = kExitStartFailed;
  // Posted because closing destroys this dialog and frees s, which the handlers now running still
  // use.
  PostMessageA(s->mainWindow, WM_CLOSE, 0, 0);
}

// A stop that left its film incomplete: the box names the film. The caller's output and the exit
// code say it too, and alone where nobody can click a box (a command-line session, the session's
// end).
void ReportIncompleteFilm(HWND hwnd, SGR_Recorder* engine, bool boxAllowed) {
  YStringC path;
  if (!engine || !engine->TakeIncompleteFilm(&path)) return;
  const YStringC text = IncompleteFilmText(path.Text());
  TellCaller(text.Text());
  g_exitCode = kExitFilmIncomplete;
  if (boxAllowed && !g_commandLineMode) MessageBoxA(hwnd, text.Text(), "Error !", MB_ICONHAND);
}

// Switches the view, folds the panel, refreshes the settings and only then starts the engine. When
// the start fails, the posted view change, the session registration and the window's placement are
// undone; a folded panel stays folded.
void RecorderDialog_OnRecord(HWND hwnd, MainDialogState* s) {
  // Read and cleared at once, so that a later press by hand is not taken for the command line's
  // start.
  const bool fromCommandLine = s->commandLineStart != 0;
  s->commandLineStart = 0;
  // A second press can come before the first one's posted view change has disabled the button.
  if (s->engine && s->engine->IsRecording()) return;
  // Posted before the outcome is known. A failure posts state 0 afterwards, and since posted
  // messages keep their order, the idle view wins.
  PostMessageA(hwnd, SGM_SETUISTATE, 1, 0);
  s->panelClosedByRecord = 0;
  if (s->panelOpen) {
    RecorderDialog_ToggleSettings(hwnd, s);
    s->panelClosedByRecord = 1;
  }
  if (!s->engine) return;
  FlushSettings();
  SettingsStore& store = s->engine->Settings();
  // The command line's file settings were put into this store by SGM_CMDLINEOPTIONS; that mode
  // neither reopens it nor applies the minimise setting.
  if (!g_commandLineMode) {
    const YStringC path = SettingsFilePath();
    store.Reopen(path.Text());
  }
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  // Taken before any minimising, so that a failed start can put the window back with the same
  // record.
  GetWindowPlacement(s->mainWindow, &placement);
  if (!g_commandLineMode) {
    GeneralSettings general;
    store.GetGeneral(general, 0);
    if (general.minafterstart == 1) {
      placement.showCmd = SW_MINIMIZE;
      SetWindowPlacement(s->mainWindow, &placement);
    }
  }
  const bool xp = IsWinXP();
  // Brings the lock and log-off messages that stop a recording. Each path that ends the recording,
  // and a failed start, unregisters again.
  if (xp) RegisterSessionNotification(hwnd, NOTIFY_FOR_THIS_SESSION);
  if (s->engine->StartRecording()) return;

  PostMessageA(hwnd, SGM_SETUISTATE, 0, 0);
  if (xp) UnregisterSessionNotification(hwnd);
  // A script's start must not wait at a message box, so it leaves before the restore and the box.
  if (fromCommandLine) {
    EndFailedCommandLineStart(s);
    return;
  }
  placement.showCmd = SW_RESTORE;
  SetWindowPlacement(s->mainWindow, &placement);
  ShowStartError(hwnd, s->engine->GetError());
}

// Leaves the report for the end: its box blocks until it is clicked, and by then the recording has
// been stopped and the panel is back. The box's own message loop also delivers the posted idle
// state, so the buttons change while it waits.
void RecorderDialog_OnStop(HWND hwnd, MainDialogState* s) {
  if (IsWinXP()) UnregisterSessionNotification(hwnd);
  PostMessageA(hwnd, SGM_SETUISTATE, 0, 0);
  if (s->engine) s->engine->RequestStopRecording();
  if (s->panelClosedByRecord) {
    // Forces the opening branch of the toggle, whatever the flag said before.
    s->panelOpen = 0;
    RecorderDialog_ToggleSettings(hwnd, s);
    s->panelClosedByRecord = 0;
  }
  ReportIncompleteFilm(hwnd, s->engine, true);
}

INT_PTR RecorderDialog_WM_INITDIALOG(HWND hwnd, LPARAM lParam) {
  MainDialogState* s = new (std::nothrow) MainDialogState();
  if (!s) return 1;
  s->engine = reinterpret_cast<SGR_Recorder*>(lParam);
  // The fonts must exist before SkinControls hands g_normalFont to the wide button.
  CreateDialogFonts(&g_normalFont, &g_boldFont);
  // It has to be posted: the state is not stored until further down, and SGM_SETUISTATE ignores a
  // call that finds none.
  PostMessageA(hwnd, SGM_SETUISTATE, 0, 0);
  MakeTiledBackground(hwnd, RecorderSkinImages[5], &s->background);
  LayOutControls(hwnd);
  SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
  SkinControls(hwnd);
  return 1;
}

INT_PTR RecorderDialog_WM_PAINT(HWND hwnd) {
  MainDialogState* s = State(hwnd);
  if (!s) return 0;
  PaintFromBackground(hwnd, s->background);
  return 1;
}

// Last chance to end a recording if the close has not done so. The recording stops before the
// driver is released, and the report goes out without a box because the window is already going.
INT_PTR RecorderDialog_WM_DESTROY(HWND hwnd) {
  MainDialogState* s = State(hwnd);
  if (!s) return 0;
  if (s->engine) {
    s->engine->RequestStopRecording();
    ReportIncompleteFilm(hwnd, s->engine, false);
    s->engine->ReleaseDriver();
  }
  FreeBackground(&s->background);
  SetWindowLongPtrA(hwnd, DWLP_USER, 0);
  delete s;
  return 1;
}

INT_PTR RecorderDialog_WM_COMMAND(HWND hwnd, WPARAM wParam) {
  MainDialogState* s = State(hwnd);
  if (!s) return 0;
  switch (LOWORD(wParam)) {
    case IDC_STOP: RecorderDialog_OnStop(hwnd, s); break;
    case IDC_RECORD: RecorderDialog_OnRecord(hwnd, s); break;
    case IDC_SETTINGS_TOGGLE: RecorderDialog_ToggleSettings(hwnd, s); break;
    case IDC_INFO:
      ShowAboutBox(g_recorderInstance, IDD_ABOUT, hwnd, RecorderAboutLook(), ABOUT_MODE_ABOUT);
      break;
    default: return 0;
  }
  return 1;
}

// Posts the Stop button's own command, so a lock or log-off takes the same path as a click,
// including the panel and the report. Other session events are accepted and ignored.
INT_PTR RecorderDialog_WM_WTSSESSION_CHANGE(HWND hwnd, WPARAM event) {
  if (!State(hwnd)) return 0;
  if (event == kSessionLogoff || event == kSessionLock) {
    PostMessageA(hwnd, WM_COMMAND, IDC_STOP, 0);
  }
  return 1;
}

// Keeps the options and, for a command-line start with record set, puts the target into the
// settings and queues a press of Record. Other calls just store the copy and answer 1.
INT_PTR RecorderDialog_SGM_CMDLINEOPTIONS(HWND hwnd, LPARAM lParam) {
  MainDialogState* s = State(hwnd);
  const RecorderOptions* options = reinterpret_cast<const RecorderOptions*>(lParam);
  if (!s || !options) return 0;
  // Copied because the sender's pointer is only relied on during this message, while the state
  // lives on.
  s->options = *options;
  if (!g_commandLineMode || !s->options.record) return 1;
  if (s->engine) {
    FileSettings file;
    // A fixed file switches automatic naming off; anything else names the film automatically in
    // the given folder.
    if (s->options.useFile == 1) {
      file.autocreatefile = 0;
      file.filename = s->options.file;
    } else {
      file.autocreatefile = 1;
      file.dirname = s->options.dir;
    }
    file.enablecompression = 1;
    s->engine->Settings().SetFile(file, 1);
  }
  // Set before the post, so OnRecord can tell this press from one by hand and report a failure to
  // the caller.
  s->commandLineStart = 1;
  PostMessageA(hwnd, WM_COMMAND, IDC_RECORD, 0);
  return 1;
}

// The main window is closing: a recording ends here, while its box can still be shown.
INT_PTR RecorderDialog_SGM_ENDRECORDING(HWND hwnd, WPARAM boxAllowed) {
  // With no recording running this answers 0 and reports nothing. It leaves out the view change
  // and the panel that OnStop handles, since the window is about to go.
  MainDialogState* s = State(hwnd);
  if (!s || !s->engine || !s->engine->IsRecording()) return 0;
  if (IsWinXP()) UnregisterSessionNotification(hwnd);
  s->engine->RequestStopRecording();
  ReportIncompleteFilm(hwnd, s->engine, boxAllowed != 0);
  return 1;
}

INT_PTR RecorderDialog_SGM_SETUISTATE(HWND hwnd, WPARAM state) {
  if (!State(hwnd)) return 0;
  // Any value but 1 counts as idle. Record and Stop are then enabled in opposition, and Info and
  // the settings button go with Record, so the panel cannot be unfolded by hand during a
  // recording.
  g_uiState = state == 1 ? 1 : 0;
  const BOOL idle = g_uiState == 0;
  EnableWindow(GetDlgItem(hwnd, IDC_RECORD), idle);
  EnableWindow(GetDlgItem(hwnd, IDC_STOP), !idle);
  EnableWindow(GetDlgItem(hwnd, IDC_INFO), idle);
  EnableWindow(GetDlgItem(hwnd, IDC_SETTINGS_TOGGLE), idle);
  RecorderDialog_SetStatusLamp(hwnd);
  return 1;
}

INT_PTR RecorderDialog_SGM_SETMAINWINDOW(HWND hwnd, LPARAM mainWindow) {
  MainDialogState* s = State(hwnd);
  // The main window sends this once both dialogs exist; folding the panel, the placement calls and
  // the close after a failed start depend on it.
  if (s) s->mainWindow = reinterpret_cast<HWND>(mainWindow);
  return 1;
}

}  // namespace

// SGM_CMDLINEOPTIONS and SGM_ENDRECORDING come by way of the main window, while SGM_SETUISTATE is
// posted by the dialog to itself.
INT_PTR CALLBACK RecorderDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: return RecorderDialog_WM_INITDIALOG(hwnd, lParam);
    case WM_PAINT: return RecorderDialog_WM_PAINT(hwnd);
    case WM_DESTROY: return RecorderDialog_WM_DESTROY(hwnd);
    case WM_COMMAND: return RecorderDialog_WM_COMMAND(hwnd, wParam);
    case WM_WTSSESSION_CHANGE: return RecorderDialog_WM_WTSSESSION_CHANGE(hwnd, wParam);
    case SGM_CMDLINEOPTIONS: return RecorderDialog_SGM_CMDLINEOPTIONS(hwnd, lParam);
    case SGM_SETUISTATE: return RecorderDialog_SGM_SETUISTATE(hwnd, wParam);
    case SGM_ENDRECORDING: return RecorderDialog_SGM_ENDRECORDING(hwnd, wParam);
    case SGM_SETMAINWINDOW: return RecorderDialog_SGM_SETMAINWINDOW(hwnd, lParam);
    default: return 0;
  }
}
