// The playback engine's platform-free rules: the frame interval of a speed step, what a command
// does in each engine state, and the bounds a film must keep before its pictures are allocated or
// its pixels converted. The Win32 engine applies them; the tests check them on every target.
#pragma once

#include <cstdint>

enum SGP_EngineState : int {
  SGP_STATE_STOPPED = 0,
  SGP_STATE_PLAYING = 1,
  SGP_STATE_PAUSED = 2,
};

// Slider steps 0..6 (25 % .. 400 %); 3 is normal speed.
constexpr int SGP_SPEED_NORMAL = 3;

// Milliseconds from one frame to the next: 1000 / rate, times 4, 3, 2, 1 for steps 0..3, divided
// by 2, 3 and 4 for steps 4..6; any other step is normal speed. A rate of 0 or less counts as 1
// (nothing divides by it), and the answer is at least 1 ms, so a very high rate never makes the
// engine re-arm a timer that has already fired.
int SGP_FrameInterval(int frameRate, int speedIndex);

// What the engine does with a popped command in a given state.
enum class SGP_Action {
  Ignore,
  OpenAndPlay,        // open the film; play on success
  OpenPaused,         // open the film; paused on success, nothing read
  OpenAndGoToFirst,   // open the film; go to frame 1 whatever the argument
  OpenAndGoTo,        // open the film; go to the argument
  GoTo,               // go to the argument (paused)
  Stop,
  Pause,
  Resume,
  Seek,               // seek to the argument; the state stays
  OpenPausedUnlessOpen,  // the engine, which alone knows, opens the film paused when it is closed
  Load,               // stop, and read the header of the film to load
};
SGP_Action SGP_CommandAction(int command, int state);

// Largest picture side the player accepts from a header; bitmaps are sized from it.
constexpr int SGP_MAX_PICTURE_SIDE = 16384;

struct SGP_Rect {
  int32_t left, top, right, bottom;
};

// Width and height both in 1..SGP_MAX_PICTURE_SIDE.
bool SGP_PictureSizeValid(const SGP_Rect& picture);

// Bytes in one row of 24-bit pixels padded to a multiple of 4.
int64_t SGP_DibStride(int64_t width);

// A frame rectangle may be converted only when it lies inside the film's picture, is not empty,
// and its payload holds at least stride x height bytes.
bool SGP_RectangleDrawable(const SGP_Rect& picture, const SGP_Rect& rect, uint64_t payloadLength);
