/*
 * Supplies status texts, maps film reader errors to engine codes, and splits frame numbers into
 * clock fields. Both time updates fall back to zero when the rate or frame number is not positive,
 * then share ClockOf for the split.
 */
#include "player_messages.h"

#include <atomic>

namespace {

// Indexed by status code, so the order must follow SGP_StatusT.
const char* const kStatusTexts[] = {
    "Success",
    "Invalid file format.",
    "File open error.",
    "File corrupted.",
    "Invalid file version.",
    "Invalid frame number.",
};

std::atomic<const char*> g_lastStatusText{""};

struct Clock {
  int32_t hours, minutes, seconds;
};

// Hours do not wrap at 24: 3725 seconds become 1, 2 and 5.
Clock ClockOf(int64_t s) {
  return Clock{static_cast<int32_t>(s / 3600), static_cast<int32_t>(s / 60 % 60),
               static_cast<int32_t>(s % 60)};
}

}  // namespace

const char* SGP_StatusText(int code) {
  if (code >= 0 && code <= 5) g_lastStatusText = kStatusTexts[code];
  return g_lastStatusText;
}

SGP_StatusT StatusFromFilmError(int filmStatus) {
  switch (filmStatus) {
    case 6: return SGP_CORRUPTED;
    case 7: return SGP_INVALID_FORMAT;
    case 10: return SGP_INVALID_FRAME;
    default: return SGP_OPEN_ERROR;
  }
}

// 64-bit arithmetic: frame numbers come from the file, and ten times a large one overflows an int.
void SGP_TimeInfo::UpdatePosition() {
  int64_t s = 0;
  tenths = 0;
  if (frame > 0 && rate > 0) {
    s = (int64_t(frame) - 1) / rate;
    // Tenths come from the whole scaled time: frame 38 at rate 15 gives 370 / 15 = 24, hence 2
    // seconds and 4 tenths.
    tenths = static_cast<int32_t>((10 * int64_t(frame) - 10) / rate % 10);
  }
  const Clock c = ClockOf(s);
  hours = c.hours;
  minutes = c.minutes;
  seconds = c.seconds;
}

void SGP_TimeInfo::UpdateTotals() {
  int64_t s = 0;
  totalTenths = 0;
  if (frameCount > 0 && rate > 0) {
    s = int64_t(frameCount) / rate;
    totalTenths = static_cast<int32_t>(10 * int64_t(frameCount) / rate % 10);
  }
  const Clock c = ClockOf(s);
  totalHours = c.hours;
  totalMinutes = c.minutes;
  totalSeconds = c.seconds;
}
