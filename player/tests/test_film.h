// A small movie file for the player's program and dialog tests, written through the movie
// library's writer: a key frame, then one coloured square per frame moving right, and the
// recorded arrow cursor following it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace testfilm {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr COLORREF kBackground = RGB(40, 90, 160);

inline COLORREF SquareColour(int frame) { return RGB(250, (frame * 37) % 200, 40); }
// The square drawn by frame f (f >= 2): 16 x 16 at (12 (f mod 24), 60), inside the picture.
inline int SquareLeft(int frame) { return 12 * (frame % 24); }
inline RECT SquareOf(int frame) { return {SquareLeft(frame), 60, SquareLeft(frame) + 16, 76}; }

// Writes a film of `frames` frames at `rate` frames per second; false when the writer fails.
// compressionMode is the writer's (2: the whole data stream deflated when the file closes).
bool Write(const std::string& path, int frames, int rate, int compressionMode = 0);

// A film in the recorder's order whose cursor changes place, shape and visibility from frame to
// frame: each frame is one colour over the whole picture (a key frame every fourth frame from
// frame 1, else a changed rectangle of the whole picture), and its cursor sample carries the
// shape when it changed and after every key frame.
struct CursorFrame {
  int x, y;
  int visible;
  int32_t shape;
};
constexpr int kCursorFilmFrames = 12;
CursorFrame CursorOf(int frame);
COLORREF CursorFilmColour(int frame);
bool WriteCursorFilm(const std::string& path, int rate);

// A path in the temporary folder, unique to this process.
std::string TempPath(const char* name);

}  // namespace testfilm
