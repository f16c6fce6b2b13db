/*
 * Builds small synthetic movies through FilmIO for tests to play back. Both builders create the
 * file, write the header, then give each frame a marker, a picture and a cursor sample, and close
 * with the end record and the finished header. A failing call stops the sequence and the builder
 * returns false. Colours and cursor places follow from the frame number, so a test can work out
 * what a frame should show.
 */
#include "test_film.h"

#include "film_io.h"
#include "player_logic.h"

#include <vector>

namespace testfilm {

namespace {

// 24-bit rows, bottom-up, padded to 4 bytes, as the screen capture stores them.
std::vector<uint8_t> Pixels(int width, int height, COLORREF colour) {
  const int stride = static_cast<int>(SGP_DibStride(width));
  std::vector<uint8_t> bytes(static_cast<size_t>(stride) * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &bytes[static_cast<size_t>(y) * stride + x * 3];
      p[0] = GetBValue(colour);
      p[1] = GetGValue(colour);
      p[2] = GetRValue(colour);
    }
  return bytes;
}

// A kind 2 record carries just the frame number; each frame opens with one.
bool Marker(FilmIO& io, int frame) {
  FilmFrameRecord r;
  r.kind = 2;
  r.frameNumber = static_cast<uint32_t>(frame);
  return io.WriteFrame(r);
}

// Kind 0 is used for a key picture and 1 for a changed rectangle. The record points into the local
// pixel buffer, which has to live until WriteFrame returns.
bool Picture(FilmIO& io, int frame, uint32_t kind, RECT rect, COLORREF colour) {
  std::vector<uint8_t> bytes = Pixels(rect.right - rect.left, rect.bottom - rect.top, colour);
  FilmFrameRecord r;
  r.kind = kind;
  r.left = rect.left;
  r.top = rect.top;
  r.right = rect.right;
  r.bottom = rect.bottom;
  r.frameNumber = static_cast<uint32_t>(frame);
  r.data = bytes.data();
  r.length = static_cast<uint32_t>(bytes.size());
  r.compression = 1;
  return io.WriteFrame(r);
}

bool Cursor(FilmIO& io, int x, int y, bool withShape, int32_t id = 0, int visible = 1) {
  uint8_t shape[4];  // the id, least significant byte first
  // Id 13 becomes the bytes 13, 0, 0, 0; the unsigned cast keeps the sign bit out of the shift.
  for (int i = 0; i < 4; ++i) shape[i] = static_cast<uint8_t>(uint32_t(id) >> (8 * i));
  FilmCursorRecord r;
  r.x = static_cast<uint32_t>(x);
  r.y = static_cast<uint32_t>(y);
  r.visible = static_cast<uint32_t>(visible);
  r.shapeChanged = withShape ? 1 : 0;
  r.data = withShape ? shape : nullptr;
  r.length = withShape ? sizeof shape : 0;
  return io.WriteCursor(r);
}

}  // namespace

bool Write(const std::string& path, int frames, int rate, int compressionMode) {
  FilmIO io;
  if (!io.Create(path.c_str(), compressionMode, 0, 2)) return false;
  FilmHeaderRecord header;
  header.version = 2;
  header.left = 0;
  header.top = 0;
  header.right = kWidth;
  header.bottom = kHeight;
  header.frameRate = static_cast<uint32_t>(rate);
  // The frame count is handed over at the end, through FinishHeader.
  header.lastFrame = 0;
  if (!io.WriteHeader(header)) return false;
  for (int f = 1; f <= frames; ++f) {
    bool ok = Marker(io, f);
    if (f == 1) {
      ok = ok && Picture(io, f, 0, RECT{0, 0, kWidth, kHeight}, kBackground);
    } else {
      ok = ok && Picture(io, f, 1, SquareOf(f), SquareColour(f));
    }
    // The cursor sits at the square's middle column, below it: in frame 2 the square starts at x
    // 24 and the cursor is at 32. Only frame 1 carries the shape.
    ok = ok && Cursor(io, SquareLeft(f) + 8, 100, f == 1);
    if (!ok) return false;
  }
  return io.WriteEnd() && io.FinishHeader(frames, 1700000100) && io.Close();
}

// Frames count from 1 and wrap, so frame 13 repeats the first row; 0 would give index -1.
CursorFrame CursorOf(int frame) {
  static const CursorFrame frames[kCursorFilmFrames] = {
      {40, 30, 1, 0},   {40, 30, 1, 5},  {120, 90, 1, 5},  {121, 90, 1, 3},
      {200, 150, 1, 15}, {60, 170, 0, 15}, {60, 170, 1, 0}, {290, 40, 1, 13},
      {150, 100, 1, 13}, {150, 100, 1, 5}, {20, 20, 0, 3},  {100, 60, 1, 3},
  };
  return frames[(frame - 1) % kCursorFilmFrames];
}

COLORREF CursorFilmColour(int frame) { return RGB(30 + 15 * frame, 200 - 11 * frame, 90); }

bool WriteCursorFilm(const std::string& path, int rate) {
  FilmIO io;
  if (!io.Create(path.c_str(), 0, 0, 2)) return false;
  FilmHeaderRecord header;
  header.version = 2;
  header.left = 0;
  header.top = 0;
  header.right = kWidth;
  header.bottom = kHeight;
  header.frameRate = static_cast<uint32_t>(rate);
  if (!io.WriteHeader(header)) return false;
  for (int f = 1; f <= kCursorFilmFrames; ++f) {
    const bool key = f % 4 == 1;
    const CursorFrame c = CursorOf(f);
    // Testing f == 1 first keeps CursorOf from being asked for frame 0.
    const bool changed = f == 1 || c.shape != CursorOf(f - 1).shape;
    const RECT all = {0, 0, kWidth, kHeight};
    bool ok = Marker(io, f);
    if (key) ok = ok && Picture(io, f, 0, all, CursorFilmColour(f));
    ok = ok && Cursor(io, c.x, c.y, key || changed, c.shape, c.visible);
    // The order differs by frame type: a key picture goes before the cursor sample, a changed
    // rectangle after it.
    if (!key) ok = ok && Picture(io, f, 1, all, CursorFilmColour(f));
    if (!ok) return false;
  }
  return io.WriteEnd() && io.FinishHeader(kCursorFilmFrames, 1700000100) && io.Close();
}

// GetTempPathA ends the folder with a backslash, so none is added.
std::string TempPath(const char* name) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  return std::string(dir) + "brivo_playerapp_" + std::to_string(GetCurrentProcessId()) + "_" +
         name;
}

}  // namespace testfilm
