/*
 * Turns a view, a mode and a slider position into plain values that the dialog applies, and turns
 * a button press into an ordered run of DialogEngine calls plus a ButtonOutcome. The press
 * functions call the engine first and only name the view to post; ViewWithFilm and then ViewFor
 * later work out what that view enables. Apart from the label SpeedLabel remembers, no state is
 * kept here, so mode, frame and dragged flag must come from the caller.
 */
#include "main_dialog_logic.h"

#include "player_messages.h"
#include "skin_messages.h"

#include <cstdio>
#include <cstring>

namespace {

Switch When(bool condition) { return condition ? kOn : kOff; }

const char kProduct[] = "Brivola Player";
constexpr size_t kTitleNameMax = 260;

}  // namespace

// Starts from a view that changes no control, then a matching case replaces the whole row in the
// column order below. For example, stopped at p 7 of n 7 gives Next off and Previous on.
ViewControls ViewFor(int view, int p, int n, int modeBefore) {
  //                 apply mode          play  next  prev  stop  pause pos   open  about info  40003 texts
  ViewControls v = {true, kModeIdle, kLeave, kLeave, kLeave, kLeave, kLeave, kLeave, kLeave,
                    kLeave, kLeave, kLeave, false};
  switch (view) {
    case SGPS_INITIAL:
      v = {true, kModeIdle, kOff, kOff, kOff, kOff, kOff, kOff, kOn, kOn, kOff, kOff, true};
      break;
    case SGPS_LOADED:
      v = {true, kModeIdle, kOn, When(n != 1), kOff, kOff, kOff, kOn, kOn, kOn, kLeave, kLeave,
           false};
      break;
    case SGPS_SEEKING:
      v = {true, kModeSeeking, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kLeave, false};
      break;
    case SGPS_SEEKDONE:
    case SGPS_PLAYING:
      v = {true, kModePlaying, kOff, kOff, kOff, kOn, kOn, kOff, kOff, kOff, kOff, kLeave, false};
      break;
    case SGPS_STOPPED:
      v = {true, kModeIdle, kOn, When(p != n), kOn, kOn, kOff, kOn, kOn, kOn, kOn, kLeave, false};
      break;
    case SGPS_ERROR:
      v = {true, kModeError, kOff, kOff, kOff, kOff, kOff, kOff, kOn, kOn, kLeave, kLeave, false};
      break;
    case SGPS_PAUSED:
      v = {modeBefore != kModePaused, kModePaused, kOn, When(p != n), When(p != 1), kLeave, kOff,
           kOn, kOn, kOn, kLeave, kLeave, false};
      break;
    default:
      v.apply = false;
      v.mode = modeBefore;
      break;
  }
  return v;
}

// The other views pass through unchanged, so an error still shows as an error when nothing is
// loaded.
int ViewWithFilm(int view, bool filmLoaded) {
  if (filmLoaded) return view;
  switch (view) {
    case SGPS_LOADED:
    case SGPS_STOPPED:
    case SGPS_PAUSED: return SGPS_INITIAL;
    default: return view;
  }
}

std::string TitleFor(int mode, const char* name) {
  const std::string n = name ? name : "";
  switch (mode) {
    case kModePlaying: return std::string(kProduct) + " (play movie) [" + n + "]";
    case kModePaused: return std::string(kProduct) + " (paused) [" + n + "]";
    case kModeSeeking: return std::string(kProduct) + " (seek) [" + n + "]";
    case kModeError: return std::string(kProduct) + " Error";
    default: return kProduct;
  }
}

unsigned LampStyleFor(int mode) {
  switch (mode) {
    case kModePlaying: return SKST_BLINK | SKST_IMAGE2;
    case kModeError: return SKST_BLINK | SKST_IMAGE4;
    default: return SKST_IMAGE0;
  }
}

const char* SpeedLabel(int position) {
  static const char* const kLabels[] = {"25 %", "33 %", "50 %", "100 %", "200 %", "300 %", "400 %"};
  static const char* last = "??";
  if (position >= 0 && position <= 6) last = kLabels[position];
  return last;
}

bool TitleNameOf(const char* path, std::string* name) {
  if (!path) return false;
  const char* tail = path;
  for (const char* c = path; *c; ++c)
    if (*c == '\\' || *c == '/' || *c == ':') tail = c + 1;
  if (strlen(tail) > kTitleNameMax) return false;
  *name = tail;
  return true;
}

// Six 56-pixel buttons make 336, so the row starts 168 left of the middle: width 400 gives 32, 88,
// 144, 200, 256, 312.
void ButtonRowLefts(int clientWidth, int lefts[6]) {
  const int x = clientWidth / 2;
  for (int i = 0; i < 6; ++i) lefts[i] = x - 168 + 56 * i;
}

std::string TimeText(int hours, int minutes, int seconds, int tenths) {
  char text[64];
  snprintf(text, sizeof text, "%03d:%02d:%02d:%1d", hours, minutes, seconds, tenths);
  return text;
}

// With end 10, a step from 8 to 12 counts, while 12 to 15 does not, as the end was passed before;
// end 0 never matches.
bool ReachesEndFrame(int end, int previousFrame, int frame) {
  return end >= 1 && (frame == end || (previousFrame < end && frame > end));
}

// ---- buttons

namespace {

// A seek that the engine took goes on playing from there.
void SeekAndResume(DialogEngine& e, int frame) {
  if (e.CmdSeek(frame)) e.CmdResume();
}

}  // namespace

ButtonOutcome PressPlay(DialogEngine& e, int mode, int p, bool dragged) {
  if (mode == kModePaused) {
    // A Pause that arrived just after the end leaves the paused view over a closed film.
    e.CmdOpenUnlessOpen();
    if (dragged) {
      SeekAndResume(e, p);
    } else {
      e.CmdResume();
    }
  } else if (!dragged) {
    e.CmdStop();
    e.CmdOpen(0);
  } else {
    e.CmdOpenUnlessOpen();
    SeekAndResume(e, p);
  }
  return {SGPS_PLAYING, true, true, false};
}

ButtonOutcome PressNext(DialogEngine& e, int mode, int p, bool dragged) {
  if (mode == kModePaused) {
    int frame = dragged ? p : p + 1;
    // Stepping wraps past the last frame: 101 of 100 becomes 1. PressPrevious stops at 1 instead.
    if (frame > e.FrameCount()) frame = 1;
    e.CmdOpenUnlessOpen();
    e.CmdStepTo(frame);
    return {-1, true, true, false};
  }
  // Outside the paused mode an untouched slider does not count: the film is reopened and stepped
  // to frame 1, whatever p is.
  if (!dragged) {
    e.CmdStop();
    e.CmdOpen(1);
    e.CmdStepTo(1);
  } else {
    e.CmdOpenUnlessOpen();
    e.CmdStepTo(p);
  }
  return {SGPS_PLAYING, true, true, false};
}

ButtonOutcome PressPrevious(DialogEngine& e, int mode, int p, bool dragged) {
  if (mode == kModePaused) {
    int frame = dragged ? p : p - 1;
    if (frame < 1) frame = 1;
    e.CmdOpenUnlessOpen();
    e.CmdStepBackTo(frame);
    return {-1, true, true, false};
  }
  if (!dragged) {
    e.CmdStop();
    e.CmdOpenUnlessOpen();
    // At p 5 it steps to 4; at 0 or 1 it keeps p.
    e.CmdStepTo(p > 1 ? p - 1 : p);
  } else {
    e.CmdOpenUnlessOpen();
    e.CmdStepTo(p);
  }
  return {SGPS_PLAYING, true, true, false};
}

ButtonOutcome PressPause(DialogEngine& e, int mode) {
  if (mode != kModePlaying && mode != kModeSeeking) return {-1, false, false, false};
  e.CmdPause();
  return {SGPS_PAUSED, false, false, true};
}

ButtonOutcome PressStop(DialogEngine& e) {
  e.CmdStop();
  return {SGPS_LOADED, false, false, true};
}
