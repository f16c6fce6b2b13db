/*
 * Turns a frame rate, a queued command or a film rectangle into a timer interval, an action or a
 * yes-or-no answer. Each function works from its arguments alone and keeps nothing between calls.
 * The rectangle check measures its payload with SGP_DibStride, so both must agree on the row
 * padding.
 */
#include "player_logic.h"

#include "player_messages.h"

int SGP_FrameInterval(int frameRate, int speedIndex) {
  const int base = 1000 / (frameRate > 0 ? frameRate : 1);
  int interval = base;
  switch (speedIndex) {
    case 0: interval = base * 4; break;
    case 1: interval = base * 3; break;
    case 2: interval = base * 2; break;
    case 4: interval = base / 2; break;
    case 5: interval = base / 3; break;
    case 6: interval = base / 4; break;
    default: break;
  }
  // Integer division can reach 0: rate 300 gives base 3, and step 6 makes that 3 / 4 = 0, raised
  // here to 1.
  return interval > 0 ? interval : 1;
}

SGP_Action SGP_CommandAction(int command, int state) {
  const bool stopped = state == SGP_STATE_STOPPED;
  const bool playing = state == SGP_STATE_PLAYING;
  const bool paused = state == SGP_STATE_PAUSED;
  switch (command) {
    case SGP_CMD_PLAY: return stopped ? SGP_Action::OpenAndPlay : SGP_Action::Ignore;
    case SGP_CMD_OPENPAUSED: return stopped ? SGP_Action::OpenPaused : SGP_Action::Ignore;
    case SGP_CMD_STEPTO:
      return stopped ? SGP_Action::OpenAndGoToFirst : paused ? SGP_Action::GoTo : SGP_Action::Ignore;
    case SGP_CMD_STEPBACKTO:
      return stopped ? SGP_Action::OpenAndGoTo : paused ? SGP_Action::GoTo : SGP_Action::Ignore;
    case SGP_CMD_STOP: return SGP_Action::Stop;
    case SGP_CMD_PAUSE: return playing ? SGP_Action::Pause : SGP_Action::Ignore;
    case SGP_CMD_RESUME: return paused ? SGP_Action::Resume : SGP_Action::Ignore;
    case SGP_CMD_SEEK: return SGP_Action::Seek;
    case SGP_CMD_OPENUNLESSOPEN: return SGP_Action::OpenPausedUnlessOpen;
    case SGP_CMD_LOAD: return SGP_Action::Load;
    default: return SGP_Action::Ignore;
  }
}

bool SGP_PictureSizeValid(const SGP_Rect& picture) {
  // Widened before subtracting, because the corners are 32-bit values whose difference may not fit
  // in 32 bits.
  const int64_t width = int64_t(picture.right) - picture.left;
  const int64_t height = int64_t(picture.bottom) - picture.top;
  return width >= 1 && width <= SGP_MAX_PICTURE_SIDE && height >= 1 && height <= SGP_MAX_PICTURE_SIDE;
}

// Adding 3 and clearing the low two bits rounds up: width 5 gives 15 + 3 = 18, then 16.
int64_t SGP_DibStride(int64_t width) { return (width * 3 + 3) & ~int64_t(3); }

bool SGP_RectangleDrawable(const SGP_Rect& picture, const SGP_Rect& rect, uint64_t payloadLength) {
  if (rect.left < picture.left || rect.top < picture.top) return false;
  if (rect.right > picture.right || rect.bottom > picture.bottom) return false;
  if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
  const int64_t width = int64_t(rect.right) - rect.left;
  const int64_t height = int64_t(rect.bottom) - rect.top;
  // The earlier checks make both factors positive, so the unsigned cast keeps the value. A 5 x 2
  // rectangle needs 16 * 2 = 32 bytes.
  return payloadLength >= uint64_t(SGP_DibStride(width) * height);
}
