// The main dialog (dialog 101), the whole face of the main window: file name, times, position
// slider, the picture buttons, lamp, speed and volume. It turns presses into engine commands,
// shows what the engine reports, and applies the command line.
#include "about_box.h"
#include "engine_calls.h"
#include "main_dialog_logic.h"
#include "player_app.h"
#include "player_cmdline.h"
#include "player_engine.h"
#include "player_messages.h"
#include "player_skin.h"
#include "skin_controls.h"
#include "win32_handles.h"
#include "ylog.h"

#include <commctrl.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// Control ids of the dialog's resource template. They must match it: for an id the template lacks,
// GetDlgItem gives null and the control is never updated.
enum : int {
  kFileLabel = 1033,
  kFileName = 1005,
  kOpenButton = 40002,
  kInfoButton = 1028,
  kCurrentTime = 1022,
  kCurrentFrame = 1023,
  kTotalTime = 1024,
  kTotalFrames = 1025,
  kPositionSlider = 1018,
  kBeginMark = 1039,
  kEndMark = 1040,
  kPreviousButton = 1049,
  kPlayButton = 1013,
  kNextButton = 1048,
  kPauseButton = 1019,
  kStopButton = 1014,
  kMuteButton = 1051,
  kAboutButton = 40001,
  kUnusedButton = 40003,
  kLamp = 1042,
  kSpeedSlider = 1052,
  kVolumeSlider = 1053,
  kSpeedLabel = 1056,
  kVolumeLabel = 1057,
};

const COLORREF kValueBackground = RGB(208, 241, 253);
const int kBackgroundTile = 4;

// Kept outside DialogState, so MainDialogMode can answer when no dialog exists. OnState sets it
// from the view, the seek messages set it directly, and SetMainDialogMode overrides it.
int g_mode = kModeIdle;

// One per dialog, created in OnInitDialog, reached through DWLP_USER and deleted in OnDestroy.
// Handlers find null before and after that span and must return early.
struct DialogState {
  SGP_Player* engine = nullptr;  // not owned
  // A member, not a local, because OnHScroll posts its address and the message is handled after
  // that handler has returned.
  SGP_TimeInfo dragTime;
  HCURSOR busyCursor = nullptr;
  brivo::ScopedBitmap backgroundBitmap;  // outlives the DC it is selected into
  std::unique_ptr<brivo::ScopedMemDC> backgroundDC;
  PlayerOptions options;
  // Set when OnOptions takes the command line, cleared by Apply after a Pause that acts or a Stop.
  // The options themselves stay stored, which lets OnEnd still read exit afterwards.
  int optionsInForce = 0;
  int lastFrame = 0;  // the frame the last position report named
  bool filmLoaded = false;  // the last file given to the engine loaded
  // Set when the user moves the position slider or a begin frame is given; it makes the next Play,
  // Next or Previous go to the slider's frame.
  int dragged = 0;
  int speed = 3;
  unsigned char volume = 50;
  HWND movie = nullptr;
  HWND main = nullptr;
  std::string titleName;
};

DialogState* StateOf(HWND hwnd) {
  return reinterpret_cast<DialogState*>(GetWindowLongPtrA(hwnd, DWLP_USER));
}

const YSkinBitmapC& Skin(int slot) { return PlayerSkinImages()[slot]; }
LPARAM SkinDC(int slot) { return reinterpret_cast<LPARAM>(Skin(slot).GetMemDC()); }

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// kLeave has to skip the call: s == kOn would be false for it and disable the control.
void Enable(HWND dialog, int id, Switch s) {
  if (s != kLeave) EnableWindow(Item(dialog, id), s == kOn);
}

int SliderPosition(HWND dialog) {
  return static_cast<int>(SendMessageA(Item(dialog, kPositionSlider), TBM_GETPOS, 0, 0));
}

void SetFont(HWND control, HFONT font) {
  if (font) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

// ---- looks

void SetImage(HWND control, int slot, int skinSlot) {
  RECT r = {0, 0, Skin(skinSlot).GetWidth(), Skin(skinSlot).GetHeight()};
  SendMessageA(control, SKM_SETIMAGE, slot, SkinDC(skinSlot));
  SendMessageA(control, SKM_SETIMAGERECT, slot, reinterpret_cast<LPARAM>(&r));
}

void TileBackground(HWND control) {
  RECT one = {0, 0, 1, 1};
  SendMessageA(control, SKM_TILEBKIMAGE, reinterpret_cast<WPARAM>(&one), SkinDC(kBackgroundTile));
}

// Image slots 0, 1 and 2 hold the disabled, normal and pressed pictures; the three numbers passed
// in are skin slots. A null tip sets no tooltip.
void LookOfButton(HWND dialog, int id, int disabled, int normal, int pressed, const char* tip) {
  HWND b = Item(dialog, id);
  SetImage(b, 0, disabled);
  SetImage(b, 1, normal);
  SetImage(b, 2, pressed);
  if (tip) SendMessageA(b, SKM_SETTOOLTIP, 0, reinterpret_cast<LPARAM>(tip));
}

void LookOfSlider(HWND dialog, int id, int disabledThumb, int enabledThumb) {
  HWND s = Item(dialog, id);
  TileBackground(s);
  SendMessageA(s, TBM_SETTHUMBLENGTH, 48, 0);
  SetImage(s, 0, disabledThumb);
  SetImage(s, 1, enabledThumb);
  SetImage(s, 2, 39);
  SetImage(s, 3, 38);
  SetImage(s, 4, 40);
}

void SetVolumeLabel(HWND dialog, int volume) {
  char text[16];
  wsprintfA(text, "%d %%", volume);
  SetDlgItemTextA(dialog, kVolumeLabel, text);
}

void SetLooks(HWND dialog) {
  for (int id : {1033, 1034, 1035, 1036, 1037}) {
    HWND label = Item(dialog, id);
    TileBackground(label);
    SetFont(label, id == kFileLabel ? g_dialogBoldFont : g_dialogFont);
    SendMessageA(label, SKM_SETSTYLE, 0, SKSS_SINGLELINE | SKSS_RIGHT | SKSS_VCENTER);
  }
  for (int id : {kCurrentTime, kCurrentFrame, kTotalTime, kTotalFrames, kSpeedLabel,
                 kVolumeLabel}) {
    HWND value = Item(dialog, id);
    SetFont(value, g_dialogFont);
    SendMessageA(value, SKM_SETSTYLE, 0, SKSS_FRAME | SKSS_SINGLELINE | SKSS_INDENT | SKSS_VCENTER);
    SendMessageA(value, SKM_SETBKCOLOR, 0, kValueBackground);
  }
  SetFont(Item(dialog, kFileName), g_dialogFont);
  SendMessageA(Item(dialog, kFileName), SKM_SETSTYLE, 0, SKES_READONLY | SKES_FRAME);

  HWND lamp = Item(dialog, kLamp);
  SendMessageA(lamp, SKM_SETSTYLE, 0, SKST_IMAGE0);
  SendMessageA(lamp, SKM_SETIMAGE, 0, SkinDC(44));
  SendMessageA(lamp, SKM_SETIMAGE, 2, SkinDC(45));
  SendMessageA(lamp, SKM_SETIMAGE, 4, SkinDC(46));

  LookOfButton(dialog, kPlayButton, 8, 6, 7, "Play Brivola movie");
  LookOfButton(dialog, kNextButton, 9, 10, 11, "Goto next frame");
  LookOfButton(dialog, kPreviousButton, 12, 13, 14, "Goto previous frame");
  LookOfButton(dialog, kMuteButton, 20, 18, 19, "Mute");
  EnableWindow(Item(dialog, kMuteButton), FALSE);
  LookOfButton(dialog, kPauseButton, 17, 15, 16, "Pause playing movie");
  LookOfButton(dialog, kStopButton, 23, 21, 22, "Stop playing movie");
  LookOfButton(dialog, kUnusedButton, 35, 33, 34, nullptr);
  LookOfButton(dialog, kAboutButton, 26, 24, 25, "About Brivola Player");
  LookOfButton(dialog, kInfoButton, 32, 32, 32, "Shows information about movie");
  LookOfButton(dialog, kOpenButton, 29, 27, 28, "Open new movie");

  LookOfSlider(dialog, kVolumeSlider, 50, 49);
  HWND volume = Item(dialog, kVolumeSlider);
  SendMessageA(volume, TBM_SETRANGEMIN, TRUE, 0);
  SendMessageA(volume, TBM_SETRANGEMAX, TRUE, 100);
  SendMessageA(volume, TBM_SETPOS, TRUE, 50);
  SetVolumeLabel(dialog, 50);
  EnableWindow(volume, FALSE);

  LookOfSlider(dialog, kPositionSlider, 37, 36);

  LookOfSlider(dialog, kSpeedSlider, 48, 47);
  HWND speed = Item(dialog, kSpeedSlider);
  SendMessageA(speed, TBM_SETRANGEMIN, TRUE, 0);
  SendMessageA(speed, TBM_SETRANGEMAX, TRUE, 6);
  SendMessageA(speed, TBM_SETPOS, TRUE, 3);
  SetDlgItemTextA(dialog, kSpeedLabel, SpeedLabel(3));
  EnableWindow(speed, TRUE);
}

// ---- layout

// A control's rectangle in the dialog's client coordinates.
RECT PlaceOf(HWND dialog, int id) {
  RECT r;
  GetWindowRect(Item(dialog, id), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void Put(HWND dialog, int id, int x, int y, int w, int h) {
  SetWindowPos(Item(dialog, id), nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Lays out the picture buttons in one row and the small ones as a 2 by 2 block. The row keeps
// Play's top, and the block hangs from the info button's top right corner: with right 400 and top
// 10, Open goes to 328,10, Info to 364,10, About to 364,46 and 40003 to 328,46.
void ArrangeButtons(HWND dialog, int clientWidth) {
  const int y = PlaceOf(dialog, kPlayButton).top;
  int lefts[6];
  ButtonRowLefts(clientWidth, lefts);
  const int row[6] = {kPreviousButton, kPlayButton, kNextButton, kPauseButton, kStopButton,
                      kMuteButton};
  for (int i = 0; i < 6; ++i) Put(dialog, row[i], lefts[i], y, 56, 56);

  const RECT info = PlaceOf(dialog, kInfoButton);
  const int r = info.right, t = info.top;
  Put(dialog, kOpenButton, r - 72, t, 36, 36);
  Put(dialog, kInfoButton, r - 36, t, 36, 36);
  Put(dialog, kAboutButton, r - 36, t + 36, 36, 36);
  Put(dialog, kUnusedButton, r - 72, t + 36, 36, 36);

  Put(dialog, kLamp, clientWidth / 2 - 14, PlaceOf(dialog, kLamp).top, 28, 28);
}

// Draws the tiled backdrop once into a memory bitmap, so that OnPaint only copies from it. When
// the DC or the bitmap cannot be made, both members end empty and OnPaint copies no background.
void PaintBackground(DialogState* s, HDC dc, int width, int height) {
  // The DC goes first, here and in the failure branch: a bitmap still selected into a live DC
  // cannot be deleted.
  s->backgroundDC.reset(new (std::nothrow) brivo::ScopedMemDC(dc));
  s->backgroundBitmap.Reset(CreateCompatibleBitmap(dc, width, height));
  if (!s->backgroundDC || !*s->backgroundDC || !s->backgroundBitmap) {
    s->backgroundDC.reset();
    s->backgroundBitmap.Reset();
    return;
  }
  SelectObject(s->backgroundDC->Get(), s->backgroundBitmap.Get());
  HDC tile = Skin(kBackgroundTile).GetMemDC();
  if (!tile) return;
  // The <= adds one tile beyond the division, so a remainder is covered: width 10 gives columns at
  // 0, 4 and 8. Whatever passes the edge is clipped.
  for (int col = 0; col <= width / 4; ++col)
    for (int row = 0; row <= height / 4; ++row)
      BitBlt(s->backgroundDC->Get(), col * 4, row * 4, 4, 4, tile, 0, 0, SRCCOPY);
}

void ShowMarks(HWND dialog, const DialogState& s) {
  ShowWindow(Item(dialog, kBeginMark),
             s.options.beginGiven && s.optionsInForce ? SW_SHOWNA : SW_HIDE);
  ShowWindow(Item(dialog, kEndMark), s.options.endGiven && s.optionsInForce ? SW_SHOWNA : SW_HIDE);
}

// ---- handlers

INT_PTR OnInitDialog(HWND dialog, LPARAM lParam) {
  DialogState* s = new (std::nothrow) DialogState;
  if (!s) return 0;
  s->engine = reinterpret_cast<SGP_Player*>(lParam);
  // Stored before the DC is asked for, so that OnDestroy finds and frees the state even after the
  // early return below.
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
  brivo::ScopedGetDC dc(dialog);
  if (!dc) return 0;
  RECT client;
  GetClientRect(dialog, &client);
  PaintBackground(s, dc.Get(), client.right, client.bottom);
  ArrangeButtons(dialog, client.right);
  SetLooks(dialog);
  PostMessageA(dialog, SGPM_STATE, SGPS_INITIAL, 0);
  return TRUE;
}

// The engine is stopped and told of the closing while the state still exists; the pointer is
// cleared after the delete, so later messages find no state.
INT_PTR OnDestroy(HWND dialog) {
  DialogState* s = StateOf(dialog);
  if (!s) return 0;
  LogPrintf(0, 1, "MainDialog - WM_DESTROY\n");
  if (s->engine) {
    s->engine->CmdStop();
    s->engine->SetClosing();
  }
  delete s;
  SetWindowLongPtrA(dialog, DWLP_USER, 0);
  return 0;
}

INT_PTR OnPaint(HWND dialog) {
  DialogState* s = StateOf(dialog);
  if (!s) return 0;
  ShowMarks(dialog, *s);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  if (dc && s->backgroundDC) {
    const RECT& r = ps.rcPaint;
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, s->backgroundDC->Get(), r.left,
           r.top, SRCCOPY);
  }
  EndPaint(dialog, &ps);
  return 0;
}

// Apply ends the options without touching the marks, so a control's notification is used to bring
// them up to date.
INT_PTR OnNotify(HWND dialog) {
  if (DialogState* s = StateOf(dialog)) ShowMarks(dialog, *s);
  return 0;
}

// A dialog procedure hands WM_SETCURSOR's result back through DWLP_MSGRESULT. Returning TRUE with
// it stops the default handling, which would put the normal cursor back during a seek.
INT_PTR OnSetCursor(HWND dialog) {
  DialogState* s = StateOf(dialog);
  if (!s || g_mode != kModeSeeking) return 0;
  SetCursor(s->busyCursor);
  SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
  return TRUE;
}

void ShowMovie(const DialogState& s) {
  ShowWindow(s.movie, s.optionsInForce && s.options.full ? SW_SHOWMAXIMIZED : SW_SHOW);
}

// Carries out what a press left to do after its engine calls. The view is posted, so it is applied
// after the current handler; optionsInForce is cleared last, after ShowMovie has read it.
void Apply(HWND dialog, DialogState* s, const ButtonOutcome& o) {
  if (o.postView >= 0) PostMessageA(dialog, SGPM_STATE, o.postView, 0);
  if (o.showMovie) ShowMovie(*s);
  if (o.clearDragged) s->dragged = 0;
  if (o.endOptions) s->optionsInForce = 0;
}

// Loads a film into the engine. A film that does not load leaves nothing to play: its error box
// has been shown, and the dialog goes back to the view without a film.
bool LoadFilm(HWND dialog, DialogState* s, const char* path) {
  // Cleared first: the error box's views arrive while the engine is still loading.
  s->filmLoaded = false;
  s->filmLoaded = s->engine && s->engine->LoadFile(path);
  if (!s->filmLoaded) {
    ShowWindow(s->movie, SW_HIDE);  // it showed a film that is gone
    for (int id : {kFileName, kTotalTime, kTotalFrames}) SetDlgItemTextA(dialog, id, "");
    PostMessageA(dialog, SGPM_STATE, SGPS_INITIAL, 0);
  }
  return s->filmLoaded;
}

void OnOpen(HWND dialog, DialogState* s) {
  char path[261];
  if (!ChooseMovieToOpen(s->main, path, sizeof path)) return;
  ShowWindow(s->movie, SW_HIDE);
  // The name is sent, not posted: path is a local buffer and must be read before this function
  // returns.
  if (LoadFilm(dialog, s, path))
    SendMessageA(dialog, SGPM_FILENAME, strlen(path), reinterpret_cast<LPARAM>(path));
}

// Buttons reach the engine through here, as do the Play and Pause commands that OnOptions and
// OnPosition post. Those work even while the button is disabled, because only the id in the low
// word is looked at. The slider is read once, so a press acts on the frame it held then.
INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
  DialogState* s = StateOf(dialog);
  if (!s) return 0;
  EngineCalls engine(s->engine);
  const int p = SliderPosition(dialog);
  switch (LOWORD(wParam)) {
    case kPlayButton: Apply(dialog, s, PressPlay(engine, g_mode, p, s->dragged)); break;
    case kNextButton: Apply(dialog, s, PressNext(engine, g_mode, p, s->dragged)); break;
    case kPreviousButton: Apply(dialog, s, PressPrevious(engine, g_mode, p, s->dragged)); break;
    case kPauseButton: Apply(dialog, s, PressPause(engine, g_mode)); break;
    case kStopButton: Apply(dialog, s, PressStop(engine)); break;
    case kOpenButton: OnOpen(dialog, s); break;
    case kAboutButton:
      ShowAboutBox(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE)),
                   kPlayerAboutDialogId, dialog, PlayerAboutLook(), ABOUT_MODE_ABOUT);
      break;
    default: break;  // movie information, Mute and 40003 have no action
  }
  return 0;
}

// The sliders are told apart by window handle. Moving the position slider does not seek: it
// records dragged and previews the time through SGPM_POSITION, and the next Play, Next or Previous
// uses the frame.
INT_PTR OnHScroll(HWND dialog, LPARAM lParam) {
  DialogState* s = StateOf(dialog);
  if (!s) return 0;
  HWND slider = reinterpret_cast<HWND>(lParam);
  const int position = static_cast<int>(SendMessageA(slider, TBM_GETPOS, 0, 0));
  if (slider == Item(dialog, kPositionSlider)) {
    s->dragged = 1;
    s->dragTime.frame = position;
    s->dragTime.rate = 5;  // the position shows at the recorder's rate, not the film's
    s->dragTime.UpdatePosition();
    s->dragTime.frameCount = s->engine ? s->engine->FrameCount() : 0;
    PostMessageA(dialog, SGPM_POSITION, 0, reinterpret_cast<LPARAM>(&s->dragTime));
  } else if (slider == Item(dialog, kSpeedSlider)) {
    s->speed = position;
    SetDlgItemTextA(dialog, kSpeedLabel, SpeedLabel(position));
    if (s->engine) s->engine->SetSpeed(position);
  } else if (slider == Item(dialog, kVolumeSlider)) {
    s->volume = static_cast<unsigned char>(position);
    if (s->engine) s->engine->SetVolume(s->volume);
    SetVolumeLabel(dialog, s->volume);
  }
  return 0;
}

// wParam is the text's length and lParam its address; copying stops at that length or at a
// terminator, whichever comes first. A name too long for the title keeps the earlier title name,
// but the full path is still shown.
INT_PTR OnFileName(HWND dialog, WPARAM wParam, LPARAM lParam) {
  DialogState* s = StateOf(dialog);
  const char* text = reinterpret_cast<const char*>(lParam);
  if (!s || !text) return 0;
  const std::string path(text, strnlen(text, wParam));
  TitleNameOf(path.c_str(), &s->titleName);
  SetDlgItemTextA(dialog, kFileName, path.c_str());
  PostMessageA(dialog, SGPM_STATE, SGPS_LOADED, 0);
  return 0;
}

INT_PTR OnPosition(HWND dialog, LPARAM lParam) {
  DialogState* s = StateOf(dialog);
  const SGP_TimeInfo* t = reinterpret_cast<const SGP_TimeInfo*>(lParam);
  if (!s || !t) return 0;
  SetDlgItemTextA(dialog, kCurrentTime, TimeText(t->hours, t->minutes, t->seconds, t->tenths).c_str());
  if (t->frame == 0) {
    SetDlgItemTextA(dialog, kCurrentFrame, "-");
  } else {
    SetDlgItemInt(dialog, kCurrentFrame, t->frame, TRUE);
  }
  // Setting the position by message raises no WM_HSCROLL, so a playing film does not mark the
  // slider as dragged.
  SendMessageA(Item(dialog, kPositionSlider), TBM_SETPOS, TRUE, t->frame);
  // The stop after a film that did not load reports a position too; it offers nothing.
  const bool browsing = s->filmLoaded && (g_mode == kModeIdle || g_mode == kModePaused);
  // Reaching either end switches a button off in any mode, but only browsing switches it back on:
  // while a film plays, its view has turned both off. Frame 1 of 1 leaves both off.
  if (t->frame == t->frameCount) {
    EnableWindow(Item(dialog, kNextButton), FALSE);
  } else if (browsing) {
    EnableWindow(Item(dialog, kNextButton), TRUE);
  }
  if (t->frame <= 1) {
    EnableWindow(Item(dialog, kPreviousButton), FALSE);
  } else if (browsing) {
    EnableWindow(Item(dialog, kPreviousButton), TRUE);
  }
  const int previous = s->lastFrame;
  s->lastFrame = t->frame;
  if (s->optionsInForce && s->options.endGiven &&
      ReachesEndFrame(s->options.end, previous, t->frame)) {
    // Order matters. The pause is handled first, and the paused view it posts lands behind
    // SGPM_END, whose handler then posts the stopped view after it, so the dialog settles on
    // stopped. The 1 tells OnEnd that this end came from the option.
    PostMessageA(dialog, WM_COMMAND, kPauseButton, 0);
    PostMessageA(dialog, SGPM_END, 1, 0);
  }
  return 0;
}

INT_PTR OnEnd(HWND dialog, WPARAM wParam) {
  DialogState* s = StateOf(dialog);
  if (!s) return 0;
  // --loop: the end of the film starts it again from frame 1, until the user stops or pauses.
  if (wParam == 0 && s->optionsInForce && s->options.loop) {
    EngineCalls engine(s->engine);
    // Passing kModeIdle and no drag makes PressPlay stop and reopen the film, whatever g_mode is.
    // An end from the option, wParam 1, does not loop.
    Apply(dialog, s, PressPlay(engine, kModeIdle, SliderPosition(dialog), false));
    return 0;
  }
  PostMessageA(dialog, SGPM_STATE, SGPS_STOPPED, 0);
  // For wParam 1 the pause may already have cleared optionsInForce, so that value alone lets exit
  // take effect.
  if ((s->optionsInForce || wParam == 1) && s->options.exit) PostMessageA(s->main, WM_CLOSE, 0, 0);
  return 0;
}

// Switches the mode at once, without posting a view, so that OnSetCursor keeps the busy cursor on
// later mouse moves; SetCursor shows it before the first of them.
INT_PTR OnSeekBegin(HWND dialog) {
  DialogState* s = StateOf(dialog);
  if (!s) return 0;
  g_mode = kModeSeeking;
  s->busyCursor = LoadCursorA(nullptr, IDC_APPSTARTING);
  SetCursor(s->busyCursor);
  return 0;
}

INT_PTR OnSeekEnd(HWND dialog) {
  DialogState* s = StateOf(dialog);
  if (!s) return 0;
  g_mode = kModePlaying;
  s->busyCursor = LoadCursorA(nullptr, IDC_ARROW);
  SetCursor(s->busyCursor);
  return 0;
}

// Sets the slider to frames 1 to frameCount and shows the totals. The tick spacing is an integer
// division: 1000 frames give one every 50.
INT_PTR OnInfo(HWND dialog, LPARAM lParam) {
  const SGP_TimeInfo* t = reinterpret_cast<const SGP_TimeInfo*>(lParam);
  if (!StateOf(dialog) || !t) return 0;
  HWND slider = Item(dialog, kPositionSlider);
  SendMessageA(slider, TBM_SETRANGEMAX, TRUE, t->frameCount);
  SendMessageA(slider, TBM_SETRANGEMIN, TRUE, 1);
  SendMessageA(slider, TBM_SETTICFREQ, t->frameCount / 20, 0);
  SetDlgItemInt(dialog, kTotalFrames, static_cast<UINT>(t->frameCount), FALSE);
  SetDlgItemTextA(dialog, kTotalTime,
                  TimeText(t->totalHours, t->totalMinutes, t->totalSeconds, t->totalTenths).c_str());
  return 0;
}

// Takes over the command line. The options are copied because the file name is posted from the
// copy: its text has to outlive this handler.
INT_PTR OnOptions(HWND dialog, LPARAM lParam) {
  DialogState* s = StateOf(dialog);
  const PlayerOptions* o = reinterpret_cast<const PlayerOptions*>(lParam);
  if (!s || !o) return 0;
  s->options = *o;
  s->optionsInForce = 1;
  // An old value beyond the new end would hide a skip over it: with 500 kept and end 10, a first
  // report of 12 would not count.
  s->lastFrame = 0;
  if (s->engine && s->options.fileGiven) {
    if (!LoadFilm(dialog, s, s->options.file.Text())) return 0;
    PostMessageA(dialog, SGPM_FILENAME, s->options.file.Length(),
                 reinterpret_cast<LPARAM>(s->options.file.Text()));
    if (!s->options.noplay) {
      if (s->options.beginGiven) {
        // Moving the slider by message sets no flag, so dragged is set by hand; the posted Play
        // then seeks to begin instead of reopening from the start.
        s->dragged = 1;
        SendMessageA(Item(dialog, kPositionSlider), TBM_SETPOS, TRUE, s->options.begin);
      }
      // Posted after the file name, so the loaded view that the name brings is queued ahead of the
      // playing view.
      PostMessageA(dialog, WM_COMMAND, kPlayButton, 0);
    }
    ShowMarks(dialog, *s);
  }
  return 0;
}

// Applies a view that other handlers posted. ViewFor needs the mode from before, so it is called
// before g_mode changes; title and lamp then use the new mode.
INT_PTR OnState(HWND dialog, WPARAM wParam) {
  DialogState* s = StateOf(dialog);
  if (!s) return 0;
  const int n = s->engine ? s->engine->FrameCount() : 0;
  const int view = ViewWithFilm(static_cast<int>(wParam), s->filmLoaded);
  const ViewControls v = ViewFor(view, SliderPosition(dialog), n, g_mode);
  if (v.apply) {
    g_mode = v.mode;
    Enable(dialog, kPlayButton, v.play);
    Enable(dialog, kNextButton, v.next);
    Enable(dialog, kPreviousButton, v.previous);
    Enable(dialog, kStopButton, v.stop);
    Enable(dialog, kPauseButton, v.pause);
    Enable(dialog, kPositionSlider, v.position);
    Enable(dialog, kOpenButton, v.open);
    Enable(dialog, kAboutButton, v.about);
    Enable(dialog, kInfoButton, v.info);
    Enable(dialog, kUnusedButton, v.unused40003);
    if (v.initialTexts) {
      SetDlgItemTextA(dialog, kCurrentTime, "000:00:00:0");
      SetDlgItemTextA(dialog, kCurrentFrame, "-");
    }
    if (s->movie) SetWindowTextA(s->movie, TitleFor(g_mode, s->titleName.c_str()).c_str());
  } else if (view != SGPS_PAUSED) {
    // An unknown view ends here with nothing changed; paused while already paused goes on to the
    // lamp.
    return 0;
  }
  SendMessageA(Item(dialog, kLamp), SKM_SETSTYLE, 0, LampStyleFor(g_mode));
  return 0;
}

// Only wParam 1 enables Mute and volume; any other value disables both.
INT_PTR OnSound(HWND dialog, WPARAM wParam) {
  if (!StateOf(dialog)) return 0;
  EnableWindow(Item(dialog, kMuteButton), wParam == 1);
  EnableWindow(Item(dialog, kVolumeSlider), wParam == 1);
  return 0;
}

INT_PTR OnSetWindow(HWND dialog, UINT msg, LPARAM lParam) {
  if (DialogState* s = StateOf(dialog))
    (msg == SGPM_SETMAIN ? s->main : s->movie) = reinterpret_cast<HWND>(lParam);
  return 0;
}

}  // namespace

int MainDialogMode() { return g_mode; }
// Changes the number alone; controls, title and lamp wait for the next SGPM_STATE.
void SetMainDialogMode(int mode) { g_mode = mode; }

INT_PTR CALLBACK MainDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(hwnd, lParam);
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_PAINT: return OnPaint(hwnd);
    case WM_NOTIFY: return OnNotify(hwnd);
    case WM_SETCURSOR: return OnSetCursor(hwnd);
    case WM_COMMAND: return OnCommand(hwnd, wParam);
    case WM_HSCROLL: return OnHScroll(hwnd, lParam);
    case SGPM_FILENAME: return OnFileName(hwnd, wParam, lParam);
    case SGPM_POSITION: return OnPosition(hwnd, lParam);
    case SGPM_END: return OnEnd(hwnd, wParam);
    case SGPM_SEEKBEGIN: return OnSeekBegin(hwnd);
    case SGPM_SEEKEND: return OnSeekEnd(hwnd);
    case SGPM_INFO: return OnInfo(hwnd, lParam);
    case SGPM_SETMAIN:
    case SGPM_SETPLAY: return OnSetWindow(hwnd, msg, lParam);
    case SGPM_OPTIONS: return OnOptions(hwnd, lParam);
    case SGPM_STATE: return OnState(hwnd, wParam);
    case SGPM_SOUND: return OnSound(hwnd, wParam);
    // FALSE means not handled, and the dialog manager then does its default work.
    default: return FALSE;
  }
}
