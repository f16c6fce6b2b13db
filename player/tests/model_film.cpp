#include "model_film.h"

#include "film_io.h"

#include <algorithm>

namespace modelfilm {

namespace {

struct Random {
  uint32_t state;
  uint32_t Next() {
    state = state * 1103515245u + 12345u;
    // The low bits of a generator modulo a power of two repeat quickly, so they are dropped.
    return state >> 8;
  }
  // Gives 0 to n - 1; for n of zero or less it gives 0 and leaves the state alone.
  int Below(int n) { return n > 0 ? static_cast<int>(Next() % static_cast<uint32_t>(n)) : 0; }
};

// Different in every pixel and every frame, so that a picture moved, flipped or read with the
// wrong row length shows.
uint32_t Pattern(int x, int y, int frame, bool grey) {
  const uint32_t r = (x * 7 + frame * 13) & 255;
  const uint32_t g = (y * 5 + frame * 29) & 255;
  const uint32_t b = (x * y + frame * 3 + 17) & 255;
  if (grey) {
    const uint32_t m = (r + g + b) / 3;
    return m << 16 | m << 8 | m;
  }
  return r << 16 | g << 8 | b;
}

// Right and bottom are exclusive and nothing is clipped, so the rectangle must lie inside the
// picture. Overlaps are harmless: a pixel gets the same colour whichever rectangle paints it.
void Paint(Film& f, int frame, const Rect& r) {
  std::vector<uint32_t>& p = f.pictures[frame];
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) p[y * f.width + x] = Pattern(x, y, frame, f.grey);
}

// For sizes of at least 1 x 1 the result is never empty and stays inside the picture. Reordering
// the draws changes the film a seed gives.
Rect SomeRect(Random& rnd, int width, int height) {
  Rect r;
  switch (rnd.Below(4)) {
    case 0:  // a corner at the bottom right
      r.right = width;
      r.bottom = height;
      // With width 64 the draw is 0 to 20, so left is 43 to 63.
      r.left = width - 1 - rnd.Below(width / 3);
      r.top = height - 1 - rnd.Below(height / 3);
      return r;
    case 1:  // one pixel wide
      r.left = rnd.Below(width);
      r.right = r.left + 1;
      r.top = rnd.Below(height / 2);
      r.bottom = r.top + 1 + rnd.Below(height / 2);
      return r;
    default:
      r.left = rnd.Below(width - 1);
      r.top = rnd.Below(height - 1);
      r.right = std::min(width, r.left + 1 + rnd.Below(width / 2));
      r.bottom = std::min(height, r.top + 1 + rnd.Below(height / 2));
      return r;
  }
}

std::vector<uint8_t> Payload(const Film& f, int frame, const Rect& r) {
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, stored as 16.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
  std::vector<uint8_t> bytes(stride * height, 0xA5);  // the padding holds something
  for (int row = 0; row < height; ++row) {  // bottom-up
    const int y = r.bottom - 1 - row;
    for (int x = r.left; x < r.right; ++x) {
      const uint32_t c = f.pictures[frame][y * f.width + x];
      uint8_t* p = &bytes[row * stride + (x - r.left) * 3];
      // Blue goes first: 0x142716 becomes 16, 27, 14 in hex.
      p[0] = c & 255;
      p[1] = (c >> 8) & 255;
      p[2] = (c >> 16) & 255;
    }
  }
  return bytes;
}

}  // namespace

Film Make(int width, int height, bool grey, int frames, int keyEvery, uint32_t seed) {
  Film f;
  f.width = width;
  f.height = height;
  f.grey = grey;
  // One extra entry lets frame numbers index directly; entry 0 stays unused.
  f.pictures.resize(frames + 1);
  f.changes.resize(frames + 1);
  f.cursors.resize(frames + 1);
  f.shapeChanged.resize(frames + 1);
  Random rnd{seed};
  static const int kShapes[] = {0, 5, 3, 15, 13, 1};
  int shape = 0;
  for (int frame = 1; frame <= frames; ++frame) {
    f.pictures[frame] = frame == 1 ? std::vector<uint32_t>(width * height) : f.pictures[frame - 1];
    // keyEvery must not be zero once there is a second frame. With 10, the key frames are 1, 11,
    // 21.
    if (frame == 1 || (frame - 1) % keyEvery == 0) {
      f.keyFrames.push_back(frame);
      f.changes[frame].push_back({0, 0, width, height});
    } else {
      const int n = 1 + rnd.Below(3);
      for (int i = 0; i < n; ++i) f.changes[frame].push_back(SomeRect(rnd, width, height));
    }
    for (const Rect& r : f.changes[frame]) Paint(f, frame, r);
    // The shape moves on at every fourth frame and holds between: 5 at frame 4, 3 at frame 8, back
    // to 0 at frame 24.
    const int newShape = frame == 1 ? 0 : frame % 4 == 0 ? kShapes[(frame / 4) % 6] : shape;
    f.shapeChanged[frame] = frame == 1 || newShape != shape;  // as the recorder writes it
    shape = newShape;
    CursorAt& c = f.cursors[frame];
    c.x = frame % 5 == 2 ? 2 : rnd.Below(width);  // near the left edge now and then
    c.y = frame % 5 == 3 ? height - 2 : rnd.Below(height);
    c.visible = frame % 6 == 5 ? 0 : 1;
    c.shape = shape;
  }
  return f;
}

bool Write(const Film& f, const std::string& path, int compressionMode) {
  FilmIO io;
  if (!io.Create(path.c_str(), compressionMode, 0, 2)) return false;
  FilmHeaderRecord header;
  header.version = 2;
  header.right = f.width;
  header.bottom = f.height;
  header.frameRate = static_cast<uint32_t>(f.rate);
  if (!io.WriteHeader(header)) return false;
  const int keyKind = 0, changedKind = 1, markerKind = 2;
  for (int frame = 1; frame <= f.Frames(); ++frame) {
    FilmFrameRecord marker;
    marker.kind = markerKind;
    marker.frameNumber = static_cast<uint32_t>(f.Number(frame));
    if (!io.WriteFrame(marker)) return false;
    const bool key = std::find(f.keyFrames.begin(), f.keyFrames.end(), frame) != f.keyFrames.end();
    for (const Rect& rect : f.changes[frame]) {
      std::vector<uint8_t> bytes = Payload(f, frame, rect);
      FilmFrameRecord r;
      r.kind = key ? keyKind : changedKind;
      r.left = rect.left;
      r.top = rect.top;
      r.right = rect.right;
      r.bottom = rect.bottom;
      r.frameNumber = static_cast<uint32_t>(f.Number(frame));
      r.data = bytes.data();
      r.length = static_cast<uint32_t>(bytes.size());
      r.compression = 1;
      if (!io.WriteFrame(r)) return false;
    }
    const CursorAt& c = f.cursors[frame];
    uint8_t shape[4] = {static_cast<uint8_t>(c.shape), 0, 0, 0};
    FilmCursorRecord cursor;
    cursor.x = static_cast<uint32_t>(c.x);
    cursor.y = static_cast<uint32_t>(c.y);
    cursor.visible = static_cast<uint32_t>(c.visible);
    cursor.shapeChanged = f.shapeChanged[frame] ? 1 : 0;
    cursor.data = f.shapeChanged[frame] ? shape : nullptr;
    cursor.length = f.shapeChanged[frame] ? 4 : 0;
    if (!io.WriteCursor(cursor)) return false;
  }
  return io.WriteEnd() && io.FinishHeader(f.LastNumber(), 1700000100) && io.Close();
}

}  // namespace modelfilm
