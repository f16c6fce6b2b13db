// The player's shared vocabulary: its private window messages, the commands the window thread
// queues for the playback engine, the engine's status codes with their texts, the time record of
// a film's position and length, and the views of the main dialog. Plain values, so the engine's
// logic and its tests build on every target.
#pragma once

#include <cstdint>

// Private window messages: WM_USER + 0x800 + n. The engine sends them (the window has handled one
// when the send returns) except SGPM_PAUSED, which it posts.
constexpr unsigned SGPM_FILENAME = 0x0C00;
constexpr unsigned SGPM_POSITION = 0x0C01;
constexpr unsigned SGPM_GEOMETRY = 0x0C02;
constexpr unsigned SGPM_END = 0x0C04;
constexpr unsigned SGPM_ERROR = 0x0C05;
constexpr unsigned SGPM_DRAWRECT = 0x0C06;
constexpr unsigned SGPM_SEEKBEGIN = 0x0C07;
constexpr unsigned SGPM_SEEKEND = 0x0C08;
constexpr unsigned SGPM_CLEAR = 0x0C09;
constexpr unsigned SGPM_INFO = 0x0C0A;
constexpr unsigned SGPM_CURSORPOS = 0x0C0B;
constexpr unsigned SGPM_CURSORSHOW = 0x0C0C;
constexpr unsigned SGPM_CURSORSHAPE = 0x0C0D;
constexpr unsigned SGPM_CURSORHIDE = 0x0C0E;
constexpr unsigned SGPM_CURSORDC = 0x0C0F;
constexpr unsigned SGPM_SETMAIN = 0x0C10;
constexpr unsigned SGPM_SETPLAY = 0x0C11;
constexpr unsigned SGPM_OPTIONS = 0x0C12;
constexpr unsigned SGPM_SCROLLX = 0x0C13;
constexpr unsigned SGPM_SCROLLY = 0x0C14;
constexpr unsigned SGPM_STATE = 0x0C15;
constexpr unsigned SGPM_PAUSED = 0x0C16;
constexpr unsigned SGPM_SOUND = 0x0C17;
// Engine -> main window or movie window: lParam an SGP_SharedMessage (shared_message.h) that
// carries one of the messages above with a copy of the data it points to.
constexpr unsigned SGPM_SHARED = 0x0C18;

// Commands of the engine's queue: {command, argument}.
enum SGP_Command : int32_t {
  SGP_CMD_PLAY = 0,        // argument 0
  SGP_CMD_OPENPAUSED = 1,  // argument 1
  SGP_CMD_STEPTO = 2,      // frame number
  SGP_CMD_STEPBACKTO = 3,  // frame number
  SGP_CMD_STOP = 4,
  SGP_CMD_PAUSE = 5,
  SGP_CMD_RESUME = 6,
  SGP_CMD_SEEK = 7,  // frame number
  SGP_CMD_OPENUNLESSOPEN = 8,  // argument 1: open paused, unless the film is open already
  SGP_CMD_LOAD = 9,            // read the header of the film LoadFile names
};

// Views of the main dialog (wParam of SGPM_STATE).
enum SGP_View : int {
  SGPS_INITIAL = 0,
  SGPS_LOADED = 1,
  SGPS_SEEKING = 2,
  SGPS_SEEKDONE = 3,
  SGPS_PLAYING = 4,
  SGPS_STOPPED = 5,
  SGPS_ERROR = 6,
  SGPS_PAUSED = 7,
};

enum SGP_StatusT : int {
  SGP_OK = 0,
  SGP_INVALID_FORMAT = 1,
  SGP_OPEN_ERROR = 2,
  SGP_CORRUPTED = 3,
  SGP_INVALID_VERSION = 4,
  SGP_INVALID_FRAME = 5,
};

// The text of a status code; for a code outside 0..5 the text it answered last (empty before the
// first valid call).
const char* SGP_StatusText(int code);

// The film reader's status as the engine reports it: corrupted 6 -> 3, invalid format 7 -> 1,
// invalid frame number 10 -> 5, anything else -> 2.
SGP_StatusT StatusFromFilmError(int filmStatus);

// Position and length of a film, handed by pointer with SGPM_POSITION and SGPM_INFO. Eleven 32-bit
// fields in this order; the windows read them while they handle the message.
struct SGP_TimeInfo {
  int32_t rate = 0;  // frames per second
  int32_t hours = 0;
  int32_t minutes = 0;
  int32_t seconds = 0;
  int32_t tenths = 0;
  int32_t totalHours = 0;
  int32_t totalMinutes = 0;
  int32_t totalSeconds = 0;
  int32_t totalTenths = 0;
  int32_t frame = 0;       // last complete frame, 0 before the first
  int32_t frameCount = 0;  // the header's last frame number

  // Time of `frame`: frame 1 is at 0. A rate of 0 or less gives 0 instead of dividing by it.
  void UpdatePosition();
  // Length of `frameCount` frames; all 0 for a rate of 0 or less.
  void UpdateTotals();
  void Clear() { *this = SGP_TimeInfo(); }
};
static_assert(sizeof(SGP_TimeInfo) == 11 * 4, "SGP_TimeInfo is eleven 32-bit words");

