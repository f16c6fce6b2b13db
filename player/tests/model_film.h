// A film made from pictures the test keeps: every frame's whole picture and recorded cursor are
// known before the film is written, so what the player shows can be compared with them, not
// with anything the player computes. Full colour or grey, any picture size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace modelfilm {

struct CursorAt {
  int x, y;
  int visible;
  int shape;  // the shape in force at this frame
};

struct Rect {
  int left, top, right, bottom;
};

struct Film {
  int width = 0, height = 0;
  bool grey = false;
  int rate = 25;
  // Index 1..frames: the picture after that frame, top-down, 0x00RRGGBB per pixel.
  std::vector<std::vector<uint32_t>> pictures;
  std::vector<CursorAt> cursors;
  std::vector<int> keyFrames;
  // Index 1..frames: the rectangles that frame redraws (a key frame's is the whole picture).
  std::vector<std::vector<Rect>> changes;
  std::vector<bool> shapeChanged;  // index 1..frames: the cursor sample carries its shape
  // Index 0..frames - 1: the number each frame's marker carries, when not 1..frames (a capture
  // that fell behind skips numbers, and a film may start late).
  std::vector<int> numbers;
  int Frames() const { return static_cast<int>(pictures.size()) - 1; }
  int Number(int frame) const { return numbers.empty() ? frame : numbers[frame - 1]; }
  int LastNumber() const { return Number(Frames()); }
  // The frame whose picture and cursor playing shows at a number: the last one numbered at or
  // below it; 0 (nothing yet) before the first.
  int FrameAt(int number) const {
    int frame = 0;
    while (frame < Frames() && Number(frame + 1) <= number) ++frame;
    return frame;
  }
};

// Draws the film's pictures: a key frame at frame 1 and every `keyEvery` frames, a few
// changed rectangles in the frames between (touching the edges too), the cursor moving,
// hiding now and then and changing its shape.
Film Make(int width, int height, bool grey, int frames, int keyEvery, uint32_t seed);

// Writes the film through the movie library's writer; false when the writer fails. A
// compressionMode of 2 makes the writer deflate the whole data stream when it closes the file.
bool Write(const Film& film, const std::string& path, int compressionMode = 0);

}  // namespace modelfilm
