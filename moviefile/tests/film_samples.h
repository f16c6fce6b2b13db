// Sample films for the FilmIO tests, the robustness test, the fuzzer's seed corpus and the
// benchmarks: a list of items, written through FilmIO and compared with what the reader hands out.
#pragma once

#include "film_io.h"

#include <cstdint>
#include <string>
#include <vector>

namespace film_samples {

using Bytes = std::vector<uint8_t>;

struct Item {
  uint32_t type = 0;  // 2 frame, 4 or 10 cursor (the writer picks by version), 11 sound
  uint32_t kind = 0;
  uint32_t frameNumber = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  uint32_t compression = 0;
  Bytes payload;  // pixels, sound bytes or cursor shape bytes
  uint32_t x = 0, y = 0, visible = 0, shapeChanged = 0;
  uint32_t sequence = 0;
};

struct Film {
  int version = 2;
  FilmHeaderRecord header;
  std::vector<Item> items;
};

// Pixels that compress like a desktop: flat areas, a few window edges and lines of "text".
Bytes ScreenLikePixels(int width, int height, uint32_t seed);

Item Marker(uint32_t frame);
Item Frame(uint32_t kind, uint32_t frame, int32_t l, int32_t t, int32_t r, int32_t b,
           uint32_t compression, Bytes pixels);
Item Cursor(uint32_t x, uint32_t y, uint32_t visible, uint32_t shapeId, bool shapeChanged);
Item Sound(uint32_t sequence, uint32_t compression, Bytes samples);

// A few frames of a 64 x 48 picture with a key frame, rectangles (one of 1 x 1), cursor samples
// and, in format 2, sound: small enough to cut at every byte.
Film SmallFilm(int version);
// frames frames (markers 1..frames), a key frame after every keyEvery-th marker starting with
// frame 1, a small change in every other frame, a cursor sample in each; sound with format 2.
Film LongFilm(int frames, int keyEvery, int width, int height, bool sound);

// Writes the film, ends it, finishes its header and closes it; false on the first failing call.
bool Write(const Film& film, const std::string& path, int compressionMode = 0);

// Reads every item back; false with a message when they differ from the film's.
bool ReadBackMatches(const Film& film, const std::string& path, std::string* message);

Bytes ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace film_samples
