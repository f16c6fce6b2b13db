/*
 * Builds sample films in memory as item lists, writes them through FilmIO and compares what a
 * reader returns with the same list. The builders use fixed arithmetic rather than system
 * randomness, so equal arguments give equal items. Item order matters throughout: it is the order
 * in which blocks are written and in which the comparison expects them back. An Item holds the
 * fields of several record types, and its type decides which of them are used.
 */
#include "film_samples.h"

#include <cstdio>
#include <cstring>

namespace film_samples {

namespace {

// Advances the caller's state in place, wrapping modulo 2^32. The low eight bits are dropped
// because they repeat with short periods in this kind of generator; callers mask the remaining 24
// bits.
uint32_t Next(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

std::string Describe(size_t index, const char* what) {
  return "item " + std::to_string(index) + ": " + what;
}

}  // namespace

// Pixels are three bytes each with no row padding, so 64 x 48 gives 9216 bytes. Random numbers are
// drawn only inside text areas, so changing the order of the tests below changes the pixels that
// follow.
Bytes ScreenLikePixels(int width, int height, uint32_t seed) {
  Bytes pixels(size_t(width) * size_t(height) * 3);
  uint32_t state = seed * 2654435761u + 1;
  const uint8_t background[3] = {0xEA, 0xA4, 0x38};
  for (int y = 0; y < height; ++y) {
    // Text sits in rows 3 to 9 of each 12-row band, and one band in three stays blank. With seed
    // 1, bands 0 and 1 carry text and band 2 (rows 24 to 35) is blank, since (2 + 1) % 3 is 0.
    const bool textRow = (y % 12) >= 3 && (y % 12) < 10 && ((y / 12 + seed) % 3) != 0;
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
      // Edges win over text. A 64 x 48 picture gets them only in column 0 and row 0.
      const bool edge = x % 97 == 0 || y % 61 == 0;
      if (edge) {
        p[0] = p[1] = p[2] = 0x40;
      } else if (textRow && x % 80 < 60 && (Next(state) & 7) < 2) {
        // A second draw picks a dark grey from 0 to 31; about a quarter of the pixels in a text
        // area get here.
        p[0] = p[1] = p[2] = uint8_t(Next(state) & 0x1F);
      } else {
        memcpy(p, background, 3);
      }
    }
  }
  return pixels;
}

Item Marker(uint32_t frame) {
  Item item;
  item.type = kFilmFrameBlock;
  item.kind = kFilmFrameMarker;
  item.frameNumber = frame;
  return item;
}

// Right and bottom are exclusive. Nothing checks that the pixels fill the rectangle, so the caller
// must pass width * height * 3 bytes.
Item Frame(uint32_t kind, uint32_t frame, int32_t l, int32_t t, int32_t r, int32_t b,
           uint32_t compression, Bytes pixels) {
  Item item;
  item.type = kFilmFrameBlock;
  item.kind = kind;
  item.frameNumber = frame;
  item.left = l;
  item.top = t;
  item.right = r;
  item.bottom = b;
  item.compression = compression;
  item.payload = std::move(pixels);
  return item;
}

// The shape id is stored as four bytes, lowest first, so 3 becomes 03 00 00 00. Without a shape
// change the payload stays empty and shapeId is ignored.
Item Cursor(uint32_t x, uint32_t y, uint32_t visible, uint32_t shapeId, bool shapeChanged) {
  Item item;
  item.type = kFilmCursorBlock2;
  item.x = x;
  item.y = y;
  item.visible = visible;
  item.shapeChanged = shapeChanged ? 1 : 0;
  if (shapeChanged) {
    item.payload = {uint8_t(shapeId), uint8_t(shapeId >> 8), uint8_t(shapeId >> 16),
                    uint8_t(shapeId >> 24)};
  }
  return item;
}

Item Sound(uint32_t sequence, uint32_t compression, Bytes samples) {
  Item item;
  item.type = kFilmSoundBlock;
  item.sequence = sequence;
  item.compression = compression;
  item.payload = std::move(samples);
  return item;
}

// A sawtooth from 112 to 143 that climbs by seed + 3 modulo 32: seed 0 gives 112, 115, 118 and so
// on.
static Bytes Tone(size_t n, uint32_t seed) {
  Bytes samples(n);
  for (size_t i = 0; i < n; ++i) samples[i] = uint8_t(128 + ((i * (seed + 3)) % 32) - 16);
  return samples;
}

static FilmHeaderRecord HeaderFor(int version, int width, int height, bool sound) {
  FilmHeaderRecord header;
  header.version = uint8_t(version);
  header.right = width;
  header.bottom = height;
  header.frameRate = 5;
  header.startTime = 1700000000;
  if (sound) {
    header.soundKind = 2;
    header.soundMode = 0;
    header.soundKHz = 11;
  }
  return header;
}

// Version 2 yields 11 items, any other version 9, because the two sound items are left out.
Film SmallFilm(int version) {
  Film film;
  film.version = version;
  const bool sound = version == 2;
  film.header = HeaderFor(version, 64, 48, sound);
  auto& items = film.items;
  items.push_back(Marker(1));
  items.push_back(Frame(kFilmKeyFrame, 1, 0, 0, 64, 48, 1, ScreenLikePixels(64, 48, 1)));
  items.push_back(Cursor(10, 20, 1, 3, true));
  if (sound) items.push_back(Sound(0, 1, Tone(300, 0)));
  items.push_back(Marker(2));
  // The smallest rectangle: one pixel, hence exactly three bytes.
  items.push_back(Frame(kFilmChangedRect, 2, 5, 5, 6, 6, 1, Bytes{1, 2, 3}));
  items.push_back(Cursor(11, 21, 1, 0, false));
  if (sound) items.push_back(Sound(1, 0, Tone(40, 1)));
  items.push_back(Marker(3));
  items.push_back(Frame(kFilmChangedRect, 3, 8, 8, 16, 12, 0, ScreenLikePixels(8, 4, 3)));
  // A marker with no picture or cursor after it; Write passes its number, 4, to FinishHeader.
  items.push_back(Marker(4));
  return film;
}

// keyEvery must not be zero, as it is a divisor. The change rectangle has a fixed size, so the
// picture should be at least 32 x 16.
Film LongFilm(int frames, int keyEvery, int width, int height, bool sound) {
  Film film;
  film.version = sound ? 2 : 1;
  film.header = HeaderFor(film.version, width, height, sound);
  const Bytes key = ScreenLikePixels(width, height, 7);
  const Bytes change = ScreenLikePixels(32, 16, 9);
  for (int f = 1; f <= frames; ++f) {
    film.items.push_back(Marker(uint32_t(f)));
    // The key frame takes precedence over the change: with keyEvery 5, frames 1, 6 and 11 are key
    // frames, and even frame 6 gets no change rectangle.
    if ((f - 1) % keyEvery == 0) {
      film.items.push_back(Frame(kFilmKeyFrame, uint32_t(f), 0, 0, width, height, 1, key));
    } else if (f % 2 == 0) {
      film.items.push_back(Frame(kFilmChangedRect, uint32_t(f), 0, 0, 32, 16, 1, change));
    }
    // The position wraps to stay inside the picture, and only the first sample carries a shape.
    film.items.push_back(Cursor(uint32_t(f % width), uint32_t(f % height), 1, 0, f == 1));
    if (sound) film.items.push_back(Sound(uint32_t(f - 1), 1, Tone(441, uint32_t(f))));
  }
  return film;
}

bool Write(const Film& film, const std::string& path, int compressionMode) {
  FilmIO writer;
  if (!writer.Create(path.c_str(), compressionMode, 0, film.version)) return false;
  if (!writer.WriteHeader(film.header)) return false;
  uint32_t lastFrame = 0;
  for (const Item& item : film.items) {
    Bytes payload = item.payload;  // the writer never changes the caller's bytes
    bool written = false;
    if (item.type == kFilmFrameBlock) {
      FilmFrameRecord record;
      record.kind = item.kind;
      record.frameNumber = item.frameNumber;
      record.left = item.left;
      record.top = item.top;
      record.right = item.right;
      record.bottom = item.bottom;
      record.compression = item.compression;
      record.data = payload.empty() ? nullptr : payload.data();
      record.length = uint32_t(payload.size());
      written = writer.WriteFrame(record);
      if (record.compressedData) return false;  // the writer frees its compressed copy
      // Remembers the last marker, whose number is known only once the items have been walked.
      if (item.kind == kFilmFrameMarker) lastFrame = item.frameNumber;
    } else if (item.type == kFilmSoundBlock) {
      FilmSoundRecord record;
      record.sequence = item.sequence;
      record.compression = item.compression;
      record.data = payload.data();
      record.length = uint32_t(payload.size());
      written = writer.WriteSound(record);
      if (record.compressedData) return false;
    } else {
      FilmCursorRecord record;
      record.x = item.x;
      record.y = item.y;
      record.visible = item.visible;
      record.shapeChanged = item.shapeChanged;
      record.data = payload.empty() ? nullptr : payload.data();
      record.length = uint32_t(payload.size());
      written = writer.WriteCursor(record);
    }
    if (!written) return false;
  }
  // The order counts: the end block follows the last item, then the header is completed with the
  // last frame number, then the file is closed. A failure skips the remaining steps.
  return writer.WriteEnd() && writer.FinishHeader(int(lastFrame), 1700000100) && writer.Close();
}

// Sets the message only on failure. The compression field is not compared, so a film matches on
// its unpacked bytes whichever setting it was written with.
bool ReadBackMatches(const Film& film, const std::string& path, std::string* message) {
  FilmIO reader;
  FilmHeaderRecord header;
  if (!reader.Open(path.c_str()) || !reader.ReadHeader(&header)) {
    *message = "open or header failed: status " + std::to_string(reader.Status());
    return false;
  }
  if (header.version != film.version || header.right != film.header.right ||
      header.bottom != film.header.bottom || header.frameRate != film.header.frameRate) {
    *message = "header differs";
    return false;
  }
  // Runs one turn past the last item, so that the end block is checked too.
  for (size_t i = 0; i <= film.items.size(); ++i) {
    FilmReadItem got{13, nullptr};
    if (!reader.ReadBlock(&got)) {
      *message = Describe(i, "ReadBlock failed, status ") + std::to_string(reader.Status());
      return false;
    }
    if (i == film.items.size()) {
      if (got.type != kFilmEndBlock) {
        *message = Describe(i, "no end item");
        return false;
      }
      break;
    }
    const Item& want = film.items[i];
    bool same = false;
    // The block type tells which record the pointer refers to, so it is tested before the cast.
    // Lengths are compared before memcmp, which keeps it from running past the expected payload.
    // The record belongs to this function: its data is released first, then the record deleted.
    if (want.type == kFilmFrameBlock && got.type == kFilmFrameBlock) {
      auto* r = static_cast<FilmFrameRecord*>(got.record);
      same = r->kind == want.kind && r->frameNumber == want.frameNumber &&
             r->left == want.left && r->top == want.top && r->right == want.right &&
             r->bottom == want.bottom && r->length == want.payload.size() &&
             (want.payload.empty() ? r->data == nullptr
                                   : memcmp(r->data, want.payload.data(), r->length) == 0);
      r->ReleaseData();
      delete r;
    } else if (want.type == kFilmSoundBlock && got.type == kFilmSoundBlock) {
      auto* r = static_cast<FilmSoundRecord*>(got.record);
      same = r->sequence == want.sequence && r->length == want.payload.size() &&
             memcmp(r->data, want.payload.data(), r->length) == 0;
      r->ReleaseData();
      delete r;
    } else if (want.type == kFilmCursorBlock2 &&
               got.type == (film.version == 1 ? kFilmCursorBlock : kFilmCursorBlock2)) {
      // Samples always carry the newer cursor type, while a version 1 film returns the older one;
      // both arrive in the same record.
      auto* r = static_cast<FilmCursorRecord*>(got.record);
      same = r->x == want.x && r->y == want.y && r->visible == want.visible &&
             r->shapeChanged == want.shapeChanged && r->reserved == 0 &&
             r->length == want.payload.size() &&
             (want.payload.empty() || memcmp(r->data, want.payload.data(), r->length) == 0);
      r->ReleaseData();
      delete r;
    }
    if (!same) {
      *message = Describe(i, "differs, read type ") + std::to_string(got.type);
      return false;
    }
  }
  // Reading past the end block must fail with this status, not repeat the end or return another
  // item.
  FilmReadItem after{13, nullptr};
  if (reader.ReadBlock(&after) || reader.Status() != kFilmCorrupted) {
    *message = "a read after the end item did not fail with 6";
    return false;
  }
  return true;
}

// A file that cannot be opened gives the same empty result as an empty file.
Bytes ReadFile(const std::string& path) {
  Bytes bytes;
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return bytes;
  uint8_t chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  fclose(file);
  return bytes;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first so that the file is closed even after a short write; its result counts
  // because buffered bytes may fail only when flushed.
  return fclose(file) == 0 && ok;
}

}  // namespace film_samples
