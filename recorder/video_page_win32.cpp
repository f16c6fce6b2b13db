// The Video Quality page: full colour or 256 grey levels, and the recorded size reduced to
// 25..100 % of the desktop. It saves only when the panel's flush asks.
#include "main_window.h"

#include <commctrl.h>

#include <new>

#include "dialog_background.h"
#include "page_controls.h"

#include <initializer_list>
#include "recorder_app.h"
#include "recorder_engine.h"
#include "recorder_layout.h"
#include "recorder_messages.h"
#include "settings_store.h"
#include "skin_messages.h"

namespace {

// State of one page window, created in WM_INITDIALOG and deleted in WM_DESTROY. The engine is
// borrowed and may be null. The two flags hold 0 or 1; grey is the inverse of the stored
// usefullcolor, while fullSize matches usefullresolution.
struct VideoPageState {
  SGR_Recorder* engine;
  DialogBackground background;
  int grey;
  int fullSize;
  int percent;
};

// Null until WM_INITDIALOG has stored the pointer and again after WM_DESTROY, so every handler
// that calls this checks the result.
VideoPageState* State(HWND hwnd) {
  return reinterpret_cast<VideoPageState*>(GetWindowLongPtrA(hwnd, DWLP_USER));
}

void DesktopSize(int* width, int* height) {
  RECT r = {};
  // A client rectangle starts at 0, 0, so its right and bottom edges are the width and height.
  GetClientRect(GetDesktopWindow(), &r);
  *width = r.right;
  *height = r.bottom;
}

void ShowRecordingSize(HWND hwnd, int percent) {
  int w = 0, h = 0;
  DesktopSize(&w, &h);
  SetDlgItemTextA(hwnd, IDC_RECORDING_SIZE, RecordingResolutionText(w, h, percent).Text());
}

// Sets both buttons each time, so exactly one of the pair is checked and the state agrees with
// them.
void ChooseColour(HWND hwnd, VideoPageState* s, bool full) {
  SetChecked(hwnd, IDC_FULL_COLOR, full);
  SetChecked(hwnd, IDC_GRAYSCALE, !full);
  s->grey = full ? 0 : 1;
}

// Only the slider is switched on or off; the percentage stays, so it is there again when reduction
// is turned back on.
void ChooseReduce(HWND hwnd, VideoPageState* s, bool reduce) {
  EnableControl(hwnd, IDC_PERCENT, reduce);
  s->fullSize = reduce ? 0 : 1;
}

INT_PTR VideoPage_WM_INITDIALOG(HWND hwnd, LPARAM lParam) {
  VideoPageState* s = new (std::nothrow) VideoPageState();
  if (!s) return 0;
  s->engine = reinterpret_cast<SGR_Recorder*>(lParam);
  // Without an engine the record's own defaults fill the page.
  VideoSettings video;
  if (s->engine) s->engine->Settings().GetVideo(video, 0);
  s->percent = video.resolutionvalue;
  EnableControl(hwnd, IDC_PERCENT, true);
  ChooseColour(hwnd, s, video.usefullcolor != 0);
  MakeSolidBackground(hwnd, kSkinDialogBackground, &s->background);

  for (int id : {IDC_FULL_COLOR, IDC_GRAYSCALE, IDC_REDUCE}) SkinPageOption(hwnd, id);
  const int option[2] = {33, 32};
  const int check[2] = {33, 36};
  SetOptionImages(GetDlgItem(hwnd, IDC_FULL_COLOR), option, 2);
  SetOptionImages(GetDlgItem(hwnd, IDC_GRAYSCALE), option, 2);
  SetOptionImages(GetDlgItem(hwnd, IDC_REDUCE), check, 2);
  for (int id : {IDC_COLOR_LABEL, IDC_RESOLUTION_LABEL, IDC_RECORDING_SIZE, IDC_DESKTOP_SIZE}) {
    SkinPageStatic(hwnd, id);
  }

  int w = 0, h = 0;
  DesktopSize(&w, &h);
  SetDlgItemTextA(hwnd, IDC_DESKTOP_SIZE, CurrentResolutionText(w, h).Text());
  ShowRecordingSize(hwnd, s->percent);

  HWND slider = GetDlgItem(hwnd, IDC_PERCENT);
  // The range has to be in place before the saved position is set, because a trackbar forces
  // positions into its current range.
  SendMessageA(slider, TBM_SETRANGEMAX, TRUE, 100);
  SendMessageA(slider, TBM_SETRANGEMIN, TRUE, 25);
  SendMessageA(slider, TBM_SETPOS, TRUE, 25);
  SkinSlider(slider);

  // The box asks the opposite of the stored flag: usefullresolution 0 means reduced, so the box is
  // checked.
  const bool reduce = video.usefullresolution == 0;
  SetChecked(hwnd, IDC_REDUCE, reduce);
  ChooseReduce(hwnd, s, reduce);
  SendMessageA(slider, TBM_SETPOS, TRUE, s->percent);
  // Stored last, so messages that arrive during the setup above find no state and are ignored.
  // Returning 0 from WM_INITDIALOG tells Windows not to set the default focus.
  SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
  return 0;
}

INT_PTR VideoPage_WM_COMMAND(HWND hwnd, WPARAM wParam) {
  VideoPageState* s = State(hwnd);
  if (!s) return 0;
  // The low word is the control's id. The notification code is not looked at, which does no harm
  // as each choice can be repeated with the same result.
  switch (LOWORD(wParam)) {
    case IDC_FULL_COLOR: ChooseColour(hwnd, s, true); break;
    case IDC_GRAYSCALE: ChooseColour(hwnd, s, false); break;
    case IDC_REDUCE: ChooseReduce(hwnd, s, IsChecked(hwnd, IDC_REDUCE)); break;
    default: break;
  }
  return 0;
}

INT_PTR VideoPage_WM_HSCROLL(HWND hwnd) {
  VideoPageState* s = State(hwnd);
  if (!s) return 0;
  // The position is asked from the slider because WM_HSCROLL carries it only for thumb movements,
  // not for keys or clicks on the track.
  const int position =
      static_cast<int>(SendMessageA(GetDlgItem(hwnd, IDC_PERCENT), TBM_GETPOS, 0, 0));
  s->percent = position;
  if (position >= 1 && position <= 100) ShowRecordingSize(hwnd, position);
  return 0;
}

INT_PTR VideoPage_SGM_SAVESETTINGS(HWND hwnd) {
  VideoPageState* s = State(hwnd);
  if (!s || !s->engine) return 0;
  VideoSettings video;
  // Translates the page state back to the record: grey on and reduced to 40 % gives 0, 0, 40. The
  // 0 passed to SetVideo() sends it to the database, which is skipped in command line mode.
  video.usefullcolor = s->grey == 0 ? 1 : 0;
  video.usefullresolution = s->fullSize;
  video.resolutionvalue = s->percent;
  if (!g_commandLineMode) s->engine->Settings().SetVideo(video, 0);
  return 0;
}

INT_PTR VideoPage_WM_PAINT(HWND hwnd) {
  VideoPageState* s = State(hwnd);
  if (s) PaintFromBackground(hwnd, s->background);
  return 0;
}

INT_PTR VideoPage_WM_DESTROY(HWND hwnd) {
  VideoPageState* s = State(hwnd);
  if (!s) return 0;
  FreeBackground(&s->background);
  // Clear the pointer before deleting the state, so that a later message finds null and not freed
  // memory.
  SetWindowLongPtrA(hwnd, DWLP_USER, 0);
  delete s;
  return 0;
}

}  // namespace

// Returning 0 for a message leaves it to the default dialog handling.
INT_PTR CALLBACK VideoPageDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: return VideoPage_WM_INITDIALOG(hwnd, lParam);
    case WM_PAINT: return VideoPage_WM_PAINT(hwnd);
    case WM_DESTROY: return VideoPage_WM_DESTROY(hwnd);
    case WM_COMMAND: return VideoPage_WM_COMMAND(hwnd, wParam);
    case WM_HSCROLL: return VideoPage_WM_HSCROLL(hwnd);
    case SGM_SAVESETTINGS: return VideoPage_SGM_SAVESETTINGS(hwnd);
    default: return 0;
  }
}
