// The player program's set-up and tear-down, the usage box and the file-open dialog.
#include "player_app.h"
#include "dialog_fonts.h"
#include "player_cmdline.h"
#include "player_skin.h"
#include "player_windows.h"
#include "skin_controls.h"
#include "system_library.h"

#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>


HWND g_mainDialog = nullptr;
HFONT g_dialogFont = nullptr;
HFONT g_dialogBoldFont = nullptr;

namespace {

HMODULE g_richEdit = nullptr;
// True only after a successful CoInitializeEx, which includes S_FALSE for a thread already
// initialised. Each success needs one CoUninitialize on the same thread; a failure must have none.
bool g_comStarted = false;

}  // namespace

bool RegisterPlayerWindowClasses(HINSTANCE instance) {
  // A failure of the main class ends the chain, so the movie window classes are then not
  // attempted.
  return RegisterPlayerWindowClass(instance, PLAYER_CLASS_MAIN, MAIN_WindowProc, nullptr) &&
         RegisterMovieWindowClasses(instance);
}

void InitPlayer(HINSTANCE instance) {
  SetMainDialogMode(0);
  INITCOMMONCONTROLSEX icc = {};
  icc.dwSize = sizeof icc;
  icc.dwICC = 0xFF;
  InitCommonControlsEx(&icc);
  LoadPlayerSkinImages();
  g_richEdit = LoadSystemLibrary("Riched20.dll");  // the skinned edit control's inner window
  g_comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  RegisterPlayerWindowClasses(instance);
  RegisterSkinControls(instance);
  CreateDialogFonts(&g_dialogFont, &g_dialogBoldFont);
}

// Handles and flag are cleared once released, so a second call releases nothing twice.
void ExitPlayer() {
  if (g_richEdit) FreeLibrary(g_richEdit);
  g_richEdit = nullptr;
  if (g_comStarted) CoUninitialize();
  g_comStarted = false;
  if (g_dialogFont) DeleteObject(g_dialogFont);
  if (g_dialogBoldFont) DeleteObject(g_dialogBoldFont);
  g_dialogFont = g_dialogBoldFont = nullptr;
}

void ShowPlayerUsage() {
  MessageBoxA(nullptr, kPlayerUsageText, kPlayerUsageCaption, MB_OK);
}

bool ChooseMovieToOpen(HWND owner, char* buffer, int size) {
  if (!buffer || size < 2) return false;
  char current[520] = "";
  // Returns 0 on failure, or the size needed when the path does not fit; in both cases there is no
  // path to restore later.
  const DWORD kept = GetCurrentDirectoryA(sizeof current, current);
  // The dialog would take text left in the buffer as its initial file name.
  buffer[0] = '\0';
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  // One label and pattern pair; the literal's implicit terminator supplies the second null that
  // ends the list.
  ofn.lpstrFilter = "Brivola files\0*.sgm\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = static_cast<DWORD>(size - 1);
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_LONGNAMES |
              OFN_ENABLESIZING;
  const bool chosen = GetOpenFileNameA(&ofn) != 0;
  if (kept > 0 && kept < sizeof current) SetCurrentDirectoryA(current);
  return chosen;
}
