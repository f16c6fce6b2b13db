// The fold-out settings panel: a skinned property sheet with the General, File, Video Quality and
// Sound Quality pages, and the flush that makes every page save.
#include "main_window.h"

#include <new>

#include "dialog_background.h"
#include "recorder_app.h"
#include "recorder_layout.h"
#include "recorder_messages.h"
#include "recorder_skin.h"
#include "skin_controls.h"

namespace {

// One panel's state, owned by its window through DWLP_USER from WM_INITDIALOG to WM_DESTROY. The
// engine is only borrowed, and a page handle stays null when its dialog could not be created.
struct PanelState {
  SGR_Recorder* engine;
  DialogBackground background;
  HWND general;
  HWND file;
  HWND video;
  HWND sound;
};

PanelState* State(HWND hwnd) {
  return reinterpret_cast<PanelState*>(GetWindowLongPtrA(hwnd, DWLP_USER));
}

void SkinPropertySheet(HWND ps) {
  SendMessageA(ps, SKM_SETBKCOLOR, 0, kSkinDialogBackground);
  SendMessageA(ps, WM_SETFONT, reinterpret_cast<WPARAM>(g_boldFont), 0);
  // The strip has no width of its own, only the picture's height; the SKPS_TILEDSTRIP style goes
  // with it.
  RECT strip = {0, 0, 0, RecorderSkinImages[8].GetHeight()};
  SendMessageA(ps, SKM_SETIMAGE, 0, SkinImage(8));
  SendMessageA(ps, SKM_SETIMAGERECT, 0, reinterpret_cast<LPARAM>(&strip));
  // Image index 0 is the strip, so the pieces take 1 to 6 in this order: picture 26 becomes index
  // 1 and picture 25 becomes index 6.
  const int pieces[6] = {26, 27, 28, 23, 24, 25};
  for (int i = 0; i < 6; ++i) {
    const YSkinBitmapC& b = RecorderSkinImages[pieces[i]];
    RECT r = {0, 0, b.GetWidth(), b.GetHeight()};
    SendMessageA(ps, SKM_SETIMAGE, i + 1, SkinImage(pieces[i]));
    SendMessageA(ps, SKM_SETIMAGERECT, i + 1, reinterpret_cast<LPARAM>(&r));
  }
  SendMessageA(ps, SKM_SETSTYLE, 0, SKPS_CENTERTABS | SKPS_TILEDSTRIP);
}

// Creates one page as a dialog under the sheet and registers it there. The engine travels as the
// creation parameter, which the page receives as lParam of WM_INITDIALOG. A page that fails is not
// registered and gives null.
HWND AddPage(HWND ps, int templateId, DLGPROC proc, LPARAM engine, int index, int title) {
  HWND page = CreateDialogParamA(g_recorderInstance, MAKEINTRESOURCEA(templateId), ps, proc,
                                 engine);
  if (!page) return nullptr;
  // Only page 0 passes 1 in the last field. The record lives on this stack frame, which is enough
  // for the send because it returns after the sheet has handled it.
  SkinPageInfo info = {page, index, SettingsPageTitle(title), index == 0 ? 1 : 0};
  SendMessageA(ps, SKM_ADDPAGE, 0, reinterpret_cast<LPARAM>(&info));
  return page;
}

void SettingsPanelDialog_BuildPages(HWND hwnd, PanelState* s) {
  HWND ps = GetDlgItem(hwnd, IDC_PS);
  SkinPropertySheet(ps);
  const LPARAM engine = reinterpret_cast<LPARAM>(s->engine);
  s->general = AddPage(ps, IDD_PAGE_GENERAL, GeneralPageDialog, engine, 0, 2000);
  s->file = AddPage(ps, IDD_PAGE_FILE, FilePageDialog, engine, 1, 2001);
  s->video = AddPage(ps, IDD_PAGE_VIDEO, VideoPageDialog, engine, 2, 2002);
  s->sound = AddPage(ps, IDD_PAGE_SOUND, SoundPageDialog, engine, 3, 2003);
}

INT_PTR SettingsPanelDialog_WM_INITDIALOG(HWND hwnd, LPARAM lParam) {
  PanelState* s = new (std::nothrow) PanelState();
  // Without a state the dialog still opens, but without background or pages, and the other
  // handlers find null and do nothing.
  if (!s) return 1;
  s->engine = reinterpret_cast<SGR_Recorder*>(lParam);
  MakeTiledBackground(hwnd, RecorderSkinImages[7], &s->background);
  SettingsPanelDialog_BuildPages(hwnd, s);
  // Stored only after the pages are built, so a paint or save message that arrives during the
  // build finds no state instead of a half-filled one.
  SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
  return 1;
}

INT_PTR SettingsPanelDialog_WM_PAINT(HWND hwnd) {
  PanelState* s = State(hwnd);
  if (!s) return 0;
  PaintFromBackground(hwnd, s->background);
  return 1;
}

INT_PTR SettingsPanelDialog_WM_DESTROY(HWND hwnd) {
  PanelState* s = State(hwnd);
  if (!s) return 0;
  FreeBackground(&s->background);
  if (s->file) DestroyWindow(s->file);
  if (s->general) DestroyWindow(s->general);
  // Cleared before the delete, so a later message finds null and not a freed state.
  SetWindowLongPtrA(hwnd, DWLP_USER, 0);
  delete s;
  return 1;
}

// Passes the save on to the pages in tab order. Each send waits for its page, so the pages have
// handled the message when this returns. The answer of a page is ignored, so 1 does not prove that
// its values were stored.
INT_PTR SettingsPanelDialog_SGM_SAVESETTINGS(HWND hwnd) {
  PanelState* s = State(hwnd);
  if (!s) return 0;
  HWND pages[4] = {s->general, s->file, s->video, s->sound};
  for (HWND page : pages) {
    if (page) SendMessageA(page, SGM_SAVESETTINGS, 0, 0);
  }
  return 1;
}

}  // namespace

INT_PTR CALLBACK SettingsPanelDialog(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: return SettingsPanelDialog_WM_INITDIALOG(hwnd, lParam);
    case WM_PAINT: return SettingsPanelDialog_WM_PAINT(hwnd);
    case WM_DESTROY: return SettingsPanelDialog_WM_DESTROY(hwnd);
    case SGM_SAVESETTINGS: return SettingsPanelDialog_SGM_SAVESETTINGS(hwnd);
    default: return 0;
  }
}

// Sends the save to the panel, which passes it to its pages. With no panel there is nothing to
// flush, and the answer is 1 as well.
int FlushSettings() {
  if (g_settingsPanel) SendMessageA(g_settingsPanel, SGM_SAVESETTINGS, 0, 0);
  return 1;
}
