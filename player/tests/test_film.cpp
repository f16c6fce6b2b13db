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

bool Marker(FilmIO& io, int frame) {
  FilmFrameRecord r;
  r.kind = 2;
  r.frameNumber = static_cast<uint32_t>(frame);
  return io.WriteFrame(r);
}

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

bool Cursor(FilmIO& io, int x, int y, bool withShape) {
  uint8_t shape[4] = {0, 0, 0, 0};  // the arrow
  FilmCursorRecord r;
  r.x = static_cast<uint32_t>(x);
  r.y = static_cast<uint32_t>(y);
  r.visible = 1;
  r.shapeChanged = withShape ? 1 : 0;
  r.data = withShape ? shape : nullptr;
  r.length = withShape ? sizeof shape : 0;
  return io.WriteCursor(r);
}

}  // namespace

bool Write(const std::string& path, int frames, int rate) {
  FilmIO io;
  if (!io.Create(path.c_str(), 0, 0, 2)) return false;
  FilmHeaderRecord header;
  header.version = 2;
  header.left = 0;
  header.top = 0;
  header.right = kWidth;
  header.bottom = kHeight;
  header.frameRate = static_cast<uint32_t>(rate);
  header.lastFrame = 0;
  if (!io.WriteHeader(header)) return false;
  for (int f = 1; f <= frames; ++f) {
    bool ok = Marker(io, f);
    if (f == 1) {
      ok = ok && Picture(io, f, 0, RECT{0, 0, kWidth, kHeight}, kBackground);
    } else {
      ok = ok && Picture(io, f, 1, SquareOf(f), SquareColour(f));
    }
    ok = ok && Cursor(io, SquareLeft(f) + 8, 100, f == 1);
    if (!ok) return false;
  }
  return io.WriteEnd() && io.FinishHeader(frames, 1700000100) && io.Close();
}

std::string TempPath(const char* name) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  return std::string(dir) + "brivo_playerapp_" + std::to_string(GetCurrentProcessId()) + "_" +
         name;
}

}  // namespace testfilm
