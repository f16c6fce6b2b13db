// The General page: three checks for the window and start behaviour; every click saves.
#include "main_window.h"

#include <new>

#include "dialog_background.h"
#include "page_controls.h"
#include "recorder_app.h"
#include "recorder_engine.h"
#include "recorder_messages.h"
#include "recorder_skin.h"
#include "settings_store.h"
#include "skin_messages.h"

namespace {

// The page's working copy of the settings, reached through DWLP_USER until WM_DESTROY frees it. A
// save writes these ints and does not look at the checks.
struct GeneralPageState {
  SGR_Recorder* engine;
  DialogBackground background;
  int startrec;
  int minafterstartapp;
  int minafterstart;
};

GeneralPageState* State(HWND hwnd) {
  return reinterpret_cast<GeneralPageState*>(GetWindowLongPtrA(hwnd, DWLP_USER));
}

// Lets the initialisation give the three checks the same height, font, pictures and colour in one
// loop.
const int kChecks[3] = {IDC_MIN_AFTER_START_APP, IDC_MIN_AFTER_START, IDC_START_REC};

INT_PTR GeneralPage_WM_INITDIALOG(HWND hwnd, LPARAM lParam) {
  GeneralPageState* s = new (std::nothrow) GeneralPageState();
  if (!s) return 1;
  s->engine = reinterpret_cast<SGR_Recorder*>(lParam);
  // With no engine, the values that a fresh GeneralSettings holds go into the state as they are.
  GeneralSettings general;
  if (s->engine) {
    s->engine->Settings().GetGeneral(general, 0);
    SetChecked(hwnd, IDC_MIN_AFTER_START_APP, general.minafterstartapp == 1);
    SetChecked(hwnd, IDC_MIN_AFTER_START, general.minafterstart == 1);
    SetChecked(hwnd, IDC_START_REC, general.startrec == 1);
  }
  s->minafterstartapp = general.minafterstartapp;
  s->minafterstart = general.minafterstart;
  s->startrec = general.startrec;
  SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
  MakeTiledBackground(hwnd, RecorderSkinImages[7], &s->background);
  const int images[2] = {33, 36};
  for (int id : kChecks) {
    SetControlHeight(hwnd, id, 28);
    SetNormalFont(hwnd, id);
    HWND check = GetDlgItem(hwnd, id);
    SetOptionImages(check, images, 2);
    SendMessageA(check, SKM_SETBKCOLOR, 0, kSkinDialogBackground);
  }
  return 1;
}

// Flips the page's copy of the clicked setting and saves at once. The copy is not read back from
// the control, so the two agree only if they started equal and each click changes both: a stored 1
// becomes 0 as its check clears.
INT_PTR GeneralPage_WM_COMMAND(HWND hwnd, WPARAM wParam) {
  GeneralPageState* s = State(hwnd);
  if (!s) return 0;
  switch (LOWORD(wParam)) {
    case IDC_MIN_AFTER_START_APP: s->minafterstartapp = !s->minafterstartapp; break;
    case IDC_MIN_AFTER_START: s->minafterstart = !s->minafterstart; break;
    case IDC_START_REC: s->startrec = !s->startrec; break;
    default: return 0;
  }
  // A change by hand is always stored.
  g_commandLineMode = 0;
  // Sent, not posted, so the settings have gone to the store before the click's handler returns.
  SendMessageA(hwnd, SGM_SAVESETTINGS, 0, 0);
  return 1;
}

// Writes all three values together, so the two that were not clicked are stored again from the
// state. Command-line mode leaves the store untouched.
INT_PTR GeneralPage_SGM_SAVESETTINGS(HWND hwnd) {
  GeneralPageState* s = State(hwnd);
  if (!s || !s->engine) return 0;
  GeneralSettings general;
  general.minafterstart = s->minafterstart;
  general.minafterstartapp = s->minafterstartapp;
  general.startrec = s->startrec;
  if (!g_commandLineMode) s->engine->Settings().SetGeneral(general, 0);
  return 1;
}

INT_PTR GeneralPage_WM_PAINT(HWND hwnd) {
  GeneralPageState* s = State(hwnd);
  if (!s) return 0;
  PaintFromBackground(hwnd, s->background);
  return 1;
}

INT_PTR GeneralPage_WM_DESTROY(HWND hwnd) {
  GeneralPageState* s = State(hwnd);
  if (!s) return 0;
  // The picture's GDI objects need their own release; deleting the state would only drop their
  // handles.
  FreeBackground(&s->background);
  SetWindowLongPtrA(hwnd, DWLP_USER, 0);
  delete s;
  return 1;
}

}  // namespace

// Messages not listed get 0, which hands them to the dialog manager's default handling.
INT_PTR CALLBACK GeneralPageDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: return GeneralPage_WM_INITDIALOG(hwnd, lParam);
    case WM_PAINT: return GeneralPage_WM_PAINT(hwnd);
    case WM_DESTROY: return GeneralPage_WM_DESTROY(hwnd);
    case WM_COMMAND: return GeneralPage_WM_COMMAND(hwnd, wParam);
    case SGM_SAVESETTINGS: return GeneralPage_SGM_SAVESETTINGS(hwnd);
    default: return 0;
  }
}
