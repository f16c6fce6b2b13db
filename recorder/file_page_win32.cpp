// The File page: an automatically named movie in a folder, or one fixed file, and compression.
// Every click saves; text typed into the fields is saved with the next save.
#include "main_window.h"

#include <new>
#include <vector>

#include "dialog_background.h"
#include "file_choosers.h"
#include "page_controls.h"

#include <initializer_list>
#include "recorder_app.h"
#include "recorder_engine.h"
#include "recorder_layout.h"
#include "recorder_messages.h"
#include "recorder_skin.h"
#include "settings_store.h"
#include "skin_messages.h"

namespace {

const int kPathRoom = 260;
// What a field can hold: the Rich Edit field's own limit.
const int kFieldRoom = 32767;
// Side of the square browse buttons in pixels, used both for their windows and for their picture
// rectangles, so that the two agree.
const int kBrowseSize = 36;

// Lives from WM_INITDIALOG to WM_DESTROY, with its address in DWLP_USER. The ints mirror the
// checks and are what a save writes; the two path texts have no copy here and are read from their
// fields at each save.
struct FilePageState {
  SGR_Recorder* engine;
  DialogBackground background;
  int autocreate;
  int fixedFile;
  int compression;
};

// Null until WM_INITDIALOG has stored the state and again after WM_DESTROY; the handlers then
// answer 0, which leaves the message to the dialog manager.
FilePageState* State(HWND hwnd) {
  return reinterpret_cast<FilePageState*>(GetWindowLongPtrA(hwnd, DWLP_USER));
}

// Keeps the two options exclusive: one is checked, the other cleared, and autocreate and fixedFile
// are set to opposite values. The fields of the option not chosen are disabled but keep their
// text, so a save still stores both paths.
void ChooseAutocreate(HWND hwnd, FilePageState* s, bool autocreate) {
  EnableControl(hwnd, IDC_BROWSE_FILE, !autocreate);
  EnableControl(hwnd, IDC_FILE_NAME, !autocreate);
  EnableControl(hwnd, IDC_BROWSE_DIR, autocreate);
  EnableControl(hwnd, IDC_DIR_NAME, autocreate);
  SetChecked(hwnd, IDC_AUTOCREATE, autocreate);
  SetChecked(hwnd, IDC_FIXED_FILE, !autocreate);
  s->autocreate = autocreate ? 1 : 0;
  s->fixedFile = autocreate ? 0 : 1;
}

// Works downwards in dependent steps: the option heights come first, then each field's top from
// its own option and the next one, then each browse button from its field's new top. The
// rectangles dir and file are read before the fields move; their heights stay valid, their tops do
// not.
void LayOutPage(HWND hwnd) {
  for (int id : {IDC_AUTOCREATE, IDC_FIXED_FILE, IDC_COMPRESSION}) SetControlHeight(hwnd, id, 28);
  const int autoTop = ControlRect(hwnd, IDC_AUTOCREATE).top;
  const int fixedTop = ControlRect(hwnd, IDC_FIXED_FILE).top;
  const int compressionTop = ControlRect(hwnd, IDC_COMPRESSION).top;
  const RECT dir = ControlRect(hwnd, IDC_DIR_NAME);
  const RECT file = ControlRect(hwnd, IDC_FILE_NAME);
  const int dirHeight = dir.bottom - dir.top;
  const int fileHeight = file.bottom - file.top;
  const int dirTop = CentredEditTop(autoTop, fixedTop, dirHeight);
  const int fileTop = CentredEditTop(fixedTop, compressionTop, fileHeight);
  MoveControlTop(hwnd, IDC_DIR_NAME, dirTop);
  MoveControlTop(hwnd, IDC_FILE_NAME, fileTop);
  // The buttons take their pictures' size: the template's is larger on some systems, and the
  // button would show a bare strip beside the picture.
  const RECT browseDir = ControlRect(hwnd, IDC_BROWSE_DIR);
  const RECT browseFile = ControlRect(hwnd, IDC_BROWSE_FILE);
  MoveWindow(GetDlgItem(hwnd, IDC_BROWSE_DIR), browseDir.left,
             CentredButtonTop(dirTop, dirHeight, kBrowseSize), kBrowseSize, kBrowseSize, TRUE);
  MoveWindow(GetDlgItem(hwnd, IDC_BROWSE_FILE), browseFile.left,
             CentredButtonTop(fileTop, fileHeight, kBrowseSize), kBrowseSize, kBrowseSize, TRUE);
}

void SkinPage(HWND hwnd) {
  for (int id : {IDC_AUTOCREATE, IDC_FIXED_FILE, IDC_COMPRESSION}) {
    SendMessageA(GetDlgItem(hwnd, id), SKM_SETBKCOLOR, 0, kSkinDialogBackground);
  }
  // Picture numbers by slot, in the order that the main dialog's SetButtonImages spells out:
  // disabled, normal, pressed.
  const int browse[3] = {31, 30, 29};
  RECT r = {0, 0, kBrowseSize, kBrowseSize};
  for (int id : {IDC_BROWSE_DIR, IDC_BROWSE_FILE}) {
    HWND button = GetDlgItem(hwnd, id);
    for (int slot = 0; slot < 3; ++slot) {
      SendMessageA(button, SKM_SETIMAGE, slot, SkinImage(browse[slot]));
      SendMessageA(button, SKM_SETIMAGERECT, slot, reinterpret_cast<LPARAM>(&r));
    }
  }
  const int option[2] = {33, 32};
  const int check[2] = {33, 36};
  SetOptionImages(GetDlgItem(hwnd, IDC_AUTOCREATE), option, 2);
  SetOptionImages(GetDlgItem(hwnd, IDC_FIXED_FILE), option, 2);
  SetOptionImages(GetDlgItem(hwnd, IDC_COMPRESSION), check, 2);
}

INT_PTR FilePage_WM_INITDIALOG(HWND hwnd, LPARAM lParam) {
  FilePageState* s = new (std::nothrow) FilePageState();
  // Without a state the page still opens, but its other handlers find null and do nothing.
  if (!s) return 1;
  s->engine = reinterpret_cast<SGR_Recorder*>(lParam);
  // These defaults stand when there is no engine; otherwise the stored settings replace both.
  s->autocreate = 1;
  s->compression = 1;
  for (int id : {IDC_AUTOCREATE, IDC_FIXED_FILE, IDC_COMPRESSION, IDC_FILE_NAME, IDC_DIR_NAME}) {
    SetNormalFont(hwnd, id);
  }
  if (s->engine) {
    FileSettings file;
    s->engine->Settings().GetFile(file, 0);
    SetDlgItemTextA(hwnd, IDC_FILE_NAME, file.filename.Text());
    SetDlgItemTextA(hwnd, IDC_DIR_NAME, file.dirname.Text());
    SetChecked(hwnd, IDC_COMPRESSION, file.enablecompression == 1);
    s->compression = file.enablecompression == 1 ? 1 : 0;
    // A stored value other than 1 selects the fixed file, just as it leaves compression unchecked
    // above.
    ChooseAutocreate(hwnd, s, file.autocreatefile == 1);
  }
  MakeTiledBackground(hwnd, RecorderSkinImages[7], &s->background);
  LayOutPage(hwnd);
  SkinPage(hwnd);
  // Stored last, so a WM_COMMAND that arrives while the controls are being filled finds no state
  // and saves nothing.
  SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
  return 1;
}

// A change by hand is always stored.
void Save(HWND hwnd) {
  // The save handler skips the store while this is set, so it has to be cleared before the message
  // is sent.
  g_commandLineMode = 0;
  SendMessageA(hwnd, SGM_SAVESETTINGS, 0, 0);
}

INT_PTR FilePage_WM_COMMAND(HWND hwnd, WPARAM wParam) {
  FilePageState* s = State(hwnd);
  if (!s) return 0;
  char path[kPathRoom];
  switch (LOWORD(wParam)) {
    case IDC_BROWSE_FILE:
      // A cancel counts as handled but leaves the field and the stored settings alone.
      if (!ChooseMovieFile(hwnd, path, kPathRoom)) return 1;
      SetDlgItemTextA(hwnd, IDC_FILE_NAME, path);
      break;
    case IDC_BROWSE_DIR:
      path[0] = '\0';
      if (!ChooseFolder(hwnd, path) || path[0] == '\0') return 1;
      SetDlgItemTextA(hwnd, IDC_DIR_NAME, path);
      break;
    // Takes the control's own state, where the General page flips its copy instead.
    case IDC_COMPRESSION: s->compression = IsChecked(hwnd, IDC_COMPRESSION) ? 1 : 0; break;
    case IDC_AUTOCREATE: ChooseAutocreate(hwnd, s, true); break;
    case IDC_FIXED_FILE: ChooseAutocreate(hwnd, s, false); break;
    // The fields' own notifications end here too, which is why typing alone does not reach Save.
    default: return 0;
  }
  Save(hwnd);
  return 1;
}

// The whole text: a path cut to a buffer's size would name a file that nobody typed, and the
// recording would go there instead of failing with its box.
YStringC FieldText(HWND hwnd, int id) {
  HWND field = GetDlgItem(hwnd, id);
  const int length = GetWindowTextLengthA(field);
  // A text of 32768 characters or more is treated like an empty field, not shortened.
  if (length <= 0 || length > kFieldRoom) return YStringC();
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  // The size passed counts the terminator: 10 characters need 11 bytes.
  GetWindowTextA(field, text.data(), length + 1);
  return YStringC(text.data());
}

// Builds the whole record anew from the fields and the state. In command-line mode nothing is
// written, yet the answer is still 1.
INT_PTR FilePage_SGM_SAVESETTINGS(HWND hwnd) {
  FilePageState* s = State(hwnd);
  if (!s || !s->engine) return 0;
  FileSettings file;
  file.filename = FieldText(hwnd, IDC_FILE_NAME);
  file.dirname = FieldText(hwnd, IDC_DIR_NAME);
  file.autocreatefile = s->autocreate;
  file.enablecompression = s->compression;
  file.enableenc = 0;
  if (!g_commandLineMode) s->engine->Settings().SetFile(file, 0);
  return 1;
}

INT_PTR FilePage_WM_PAINT(HWND hwnd) {
  FilePageState* s = State(hwnd);
  if (!s) return 0;
  PaintFromBackground(hwnd, s->background);
  return 1;
}

INT_PTR FilePage_WM_DESTROY(HWND hwnd) {
  FilePageState* s = State(hwnd);
  if (!s) return 0;
  FreeBackground(&s->background);
  // Cleared before the delete, so that a message arriving later finds null and not a freed state.
  SetWindowLongPtrA(hwnd, DWLP_USER, 0);
  delete s;
  return 1;
}

}  // namespace

// The handlers' 1 means handled and 0 asks for default processing; for WM_INITDIALOG, 1 lets the
// system set the first focus.
INT_PTR CALLBACK FilePageDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: return FilePage_WM_INITDIALOG(hwnd, lParam);
    case WM_PAINT: return FilePage_WM_PAINT(hwnd);
    case WM_DESTROY: return FilePage_WM_DESTROY(hwnd);
    case WM_COMMAND: return FilePage_WM_COMMAND(hwnd, wParam);
    case SGM_SAVESETTINGS: return FilePage_SGM_SAVESETTINGS(hwnd);
    default: return 0;
  }
}
