// The Sound Quality page: shows sound recording switched off with every control greyed, the
// stored stereo mode and rate; it always stores sound as off.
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

// State owned by the page's window and deleted in WM_DESTROY; the engine is borrowed. The stereo
// and rate values carry what was loaded through to the save.
struct SoundPageState {
  SGR_Recorder* engine;
  DialogBackground background;
  int soundOn;
  int stereo;
  int rateIndex;
};

SoundPageState* State(HWND hwnd) {
  return reinterpret_cast<SoundPageState*>(GetWindowLongPtrA(hwnd, DWLP_USER));
}

INT_PTR SoundPage_WM_INITDIALOG(HWND hwnd, LPARAM lParam) {
  SoundPageState* s = new (std::nothrow) SoundPageState();
  if (!s) return 0;
  s->engine = reinterpret_cast<SGR_Recorder*>(lParam);
  // The record starts with its defaults, stereo 0 and rate index 1, which stay when there is no
  // engine or the read fails. The 0 reads the database row and not the cache.
  SoundSettings sound;
  if (s->engine) s->engine->Settings().GetSound(sound, 0);
  s->soundOn = 0;
  s->stereo = sound.usestereo;
  s->rateIndex = sound.frequency;

  EnableControl(hwnd, IDC_SOUND_OFF, false);
  EnableControl(hwnd, IDC_SOUND_ON, false);
  MakeSolidBackground(hwnd, kSkinDialogBackground, &s->background);

  // Not set for slots 0 and 3 (enabled, disabled), set for slots 1 and 2.
  const int option[4] = {33, 32, 32, 33};
  for (int id : {IDC_SOUND_ON, IDC_SOUND_OFF, IDC_STEREO}) {
    SkinPageOption(hwnd, id);
    SetOptionImages(GetDlgItem(hwnd, id), option, 4);
  }
  for (int id : {IDC_SOUND_OPTIONS_LABEL, IDC_SOUND_LABEL, IDC_FREQUENCY_LABEL,
                 IDC_FREQUENCY_TEXT}) {
    SkinPageStatic(hwnd, id);
  }
  SetDlgItemTextA(hwnd, IDC_FREQUENCY_TEXT, SoundFrequencyLabel(s->rateIndex).Text());

  HWND slider = GetDlgItem(hwnd, IDC_FREQUENCY);
  // The positions are the rate indexes themselves: a stored 3 puts the slider at its third
  // position, 22 kHz.
  SendMessageA(slider, TBM_SETRANGEMAX, TRUE, 4);
  SendMessageA(slider, TBM_SETRANGEMIN, TRUE, 1);
  SendMessageA(slider, TBM_SETPOS, TRUE, s->rateIndex);
  SkinSlider(slider);

  // Any value other than 0 counts as stereo, so the check box and the later save work with exactly
  // 0 or 1.
  s->stereo = s->stereo != 0 ? 1 : 0;
  SetChecked(hwnd, IDC_STEREO, s->stereo == 1);

  SetChecked(hwnd, IDC_SOUND_ON, false);
  SetChecked(hwnd, IDC_SOUND_OFF, true);
  EnableControl(hwnd, IDC_STEREO, false);
  EnableControl(hwnd, IDC_FREQUENCY, false);
  // Stored last, so a save that arrives during the set-up finds no state and writes nothing.
  SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
  // For WM_INITDIALOG, 0 tells the dialog manager not to set the default focus.
  return 0;
}

// Writes back the loaded values without reading the controls, which are disabled. A row with sound
// 1, stereo 1, rate 3 thus becomes 0, 1, 3.
INT_PTR SoundPage_SGM_SAVESETTINGS(HWND hwnd) {
  SoundPageState* s = State(hwnd);
  if (!s || !s->engine) return 0;
  SoundSettings sound;
  sound.usesound = 0;
  sound.usestereo = s->stereo;
  sound.frequency = s->rateIndex;
  // In command-line mode the user's stored settings stay as they are. Otherwise the 0 updates
  // cache and database together, and also clears the store's cache-only mark, which decides where
  // the one-argument GetFile reads.
  if (!g_commandLineMode) s->engine->Settings().SetSound(sound, 0);
  return 0;
}

INT_PTR SoundPage_WM_PAINT(HWND hwnd) {
  SoundPageState* s = State(hwnd);
  if (s) PaintFromBackground(hwnd, s->background);
  // Answering 0 lets the dialog manager go on with its default handling of the message.
  return 0;
}

INT_PTR SoundPage_WM_DESTROY(HWND hwnd) {
  SoundPageState* s = State(hwnd);
  if (!s) return 0;
  FreeBackground(&s->background);
  // The window must let go of the pointer before the state is freed.
  SetWindowLongPtrA(hwnd, DWLP_USER, 0);
  delete s;
  return 0;
}

}  // namespace

INT_PTR CALLBACK SoundPageDialog(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: return SoundPage_WM_INITDIALOG(hwnd, lParam);
    case WM_PAINT: return SoundPage_WM_PAINT(hwnd);
    case WM_DESTROY: return SoundPage_WM_DESTROY(hwnd);
    case SGM_SAVESETTINGS: return SoundPage_SGM_SAVESETTINGS(hwnd);
    default: return 0;
  }
}
