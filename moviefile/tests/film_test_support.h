// Shared by the film tests, the robustness test and the benchmarks: sample films written through
// FilmIO and a reader loop that frees what it is handed.
#pragma once

#include "film_io.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace filmtest {

using Bytes = std::vector<uint8_t>;

inline Bytes Pattern(size_t n, unsigned seed) {
  Bytes bytes(n);
  uint32_t x = seed * 2654435761u + 7;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bytes[i] = uint8_t(x >> (i % 3 == 0 ? 0 : 24));  // some runs, some noise
  }
  return bytes;
}

// One logical item as the reader hands it out, reduced to what a test compares.
struct Item {
  uint32_t type = 0;
  uint32_t kind = 0;    // frames
  uint32_t number = 0;  // frame number or sound sequence
  uint32_t x = 0, y = 0;
  Bytes payload;

  bool operator==(const Item& o) const {
    return type == o.type && kind == o.kind && number == o.number && x == o.x && y == o.y &&
           payload == o.payload;
  }
};

struct SampleFilm {
  int version = 2;
  int frames = 12;
  int keyEvery = 5;
  int width = 64, height = 48;
  bool sound = true;
  int compression = 1;
  bool wholeStream = false;  // the container deflates the whole data stream when it closes
  bool lastMarkerAlone = false;  // the end block follows the last marker, as a full disk leaves it
  // The markers' numbers in turn, when not 1..frames: a capture that fell behind skips numbers.
  std::vector<uint32_t> numbers;
};

inline FilmHeaderRecord SampleHeader(const SampleFilm& film) {
  FilmHeaderRecord header;
  header.right = film.width;
  header.bottom = film.height;
  header.frameRate = 5;
  header.startTime = 1700000000;
  header.soundKind = film.sound ? 2 : 0;
  header.soundMode = 1;
  header.soundKHz = 11;
  return header;
}

// Writes the film and answers the items a reader must hand out, in order.
// A film of frame markers 1..frames and nothing else: no key frame to seek to.
inline bool WriteMarkersOnly(const std::string& path, int compressionMode, uint32_t frames) {
  FilmIO writer;
  if (!writer.Create(path.c_str(), compressionMode, 0, 2)) return false;
  bool ok = writer.WriteHeader(SampleHeader(SampleFilm()));
  for (uint32_t f = 1; f <= frames; ++f) {
    FilmFrameRecord marker;
    marker.kind = kFilmFrameMarker;
    marker.frameNumber = f;
    ok = writer.WriteFrame(marker) && ok;
  }
  ok = writer.WriteEnd() && ok;
  return writer.Close() && ok;
}

inline std::vector<Item> WriteSampleFilm(const std::string& path, const SampleFilm& film) {
  std::vector<Item> expected;
  FilmIO io;
  if (!io.Create(path.c_str(), film.wholeStream ? 2 : 0, 0, film.version)) return expected;
  io.WriteHeader(SampleHeader(film));
  const int keyBytes = ((film.width * 3 + 3) & ~3) * film.height;
  const int frames = film.numbers.empty() ? film.frames : int(film.numbers.size());
  for (int f = 1; f <= frames; ++f) {
    const uint32_t number = film.numbers.empty() ? uint32_t(f) : film.numbers[size_t(f) - 1];
    FilmFrameRecord marker;
    marker.kind = kFilmFrameMarker;
    marker.frameNumber = number;
    io.WriteFrame(marker);
    expected.push_back({kFilmFrameBlock, kFilmFrameMarker, number, 0, 0, {}});
    if (film.lastMarkerAlone && f == frames) break;

    const bool key = (f - 1) % film.keyEvery == 0;
    Bytes pixels = Pattern(key ? size_t(keyBytes) : size_t(48 + f * 7), unsigned(f));
    FilmFrameRecord frame;
    frame.kind = key ? kFilmKeyFrame : kFilmChangedRect;
    frame.frameNumber = number;
    frame.right = key ? film.width : 4;
    frame.bottom = key ? film.height : 4;
    frame.data = pixels.data();
    frame.length = uint32_t(pixels.size());
    frame.compression = uint32_t(film.compression);
    io.WriteFrame(frame);
    expected.push_back({kFilmFrameBlock, frame.kind, number, 0, 0, pixels});

    FilmCursorRecord cursor;
    cursor.x = uint32_t(f * 3);
    cursor.y = uint32_t(f * 2);
    cursor.visible = 1;
    uint8_t shape[4] = {uint8_t(f % 16), 0, 0, 0};
    cursor.shapeChanged = f % 4 == 1 ? 1 : 0;
    if (cursor.shapeChanged) {
      cursor.data = shape;
      cursor.length = 4;
    }
    io.WriteCursor(cursor);
    expected.push_back({uint32_t(film.version == 1 ? kFilmCursorBlock : kFilmCursorBlock2), 0, 0,
                        cursor.x, cursor.y,
                        cursor.shapeChanged ? Bytes(shape, shape + 4) : Bytes()});

    if (film.sound && film.version == 2) {
      Bytes samples = Pattern(300 + size_t(f), unsigned(100 + f));
      FilmSoundRecord packet;
      packet.data = samples.data();
      packet.length = uint32_t(samples.size());
      packet.sequence = uint32_t(f - 1);
      packet.compression = uint32_t(film.compression);
      io.WriteSound(packet);
      expected.push_back({kFilmSoundBlock, 0, uint32_t(f - 1), 0, 0, samples});
    }
  }
  io.WriteEnd();
  io.FinishHeader(film.numbers.empty() ? film.frames : int(film.numbers.back()), 1700000100);
  io.Close();
  expected.push_back({kFilmEndBlock, 0, 0, 0, 0, {}});
  return expected;
}

// Takes the item's record into an Item and frees it.
inline Item TakeItem(FilmReadItem& read) {
  Item item;
  item.type = read.type;
  if (read.type == kFilmFrameBlock && read.record) {
    FilmFrameRecord* r = static_cast<FilmFrameRecord*>(read.record);
    item.kind = r->kind;
    item.number = r->frameNumber;
    if (r->data) item.payload.assign(r->data, r->data + r->length);
    r->ReleaseData();
    r->ReleaseCompressed();
    delete r;
  } else if ((read.type == kFilmCursorBlock || read.type == kFilmCursorBlock2) && read.record) {
    FilmCursorRecord* r = static_cast<FilmCursorRecord*>(read.record);
    item.x = r->x;
    item.y = r->y;
    if (r->data) item.payload.assign(r->data, r->data + r->length);
    r->ReleaseData();
    delete r;
  } else if (read.type == kFilmSoundBlock && read.record) {
    FilmSoundRecord* r = static_cast<FilmSoundRecord*>(read.record);
    item.number = r->sequence;
    if (r->data) item.payload.assign(r->data, r->data + r->length);
    r->ReleaseData();
    r->ReleaseCompressed();
    delete r;
  }
  read.type = 13;
  read.record = nullptr;
  return item;
}

// Reads up to `limit` items; the last ReadBlock's outcome is in io.Status().
inline std::vector<Item> ReadItems(FilmIO& io, size_t limit = 100000) {
  std::vector<Item> items;
  for (size_t i = 0; i < limit; ++i) {
    FilmReadItem read = {13, nullptr};
    const bool ok = io.ReadBlock(&read);
    Item item = TakeItem(read);
    if (!ok) break;
    items.push_back(item);
    if (item.type == kFilmEndBlock) break;
  }
  return items;
}

inline Bytes ReadFileBytes(const std::string& path) {
  Bytes bytes;
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return bytes;
  int c;
  while ((c = fgetc(file)) != EOF) bytes.push_back(uint8_t(c));
  fclose(file);
  return bytes;
}

inline bool WriteFileBytes(const std::string& path, const Bytes& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && ok;
}

// Puts a header block, its digest set, into the user-header slot of a film written before.
inline bool ReplaceHeaderBlock(const std::string& path, FilmHeaderBlock& block) {
  const size_t slotAt = 44, slotSize = 512;
  block.SetDigest();
  block.blockLength.Set(block.GetLength());
  const uint8_t* encoding = block.Message();
  Bytes film = ReadFileBytes(path);
  if (!encoding || film.size() < slotAt + slotSize || block.GetLength() > slotSize) return false;
  std::fill(film.begin() + long(slotAt), film.begin() + long(slotAt + slotSize), 0);
  std::copy(encoding, encoding + block.GetLength(), film.begin() + long(slotAt));
  return WriteFileBytes(path, film);
}

// A version 2 film whose header holds both texts empty, as another writer may leave them.
inline bool WriteFilmWithEmptyHeaderTexts(const std::string& path) {
  SampleFilm film;
  film.frames = 3;
  film.width = 16;
  film.height = 8;
  if (WriteSampleFilm(path, film).empty()) return false;
  FilmHeaderBlock2 block;
  const FilmHeaderRecord header = SampleHeader(film);
  block.rect.Set(header.left, header.top, header.right, header.bottom);
  block.frameRate.Set(uint8_t(header.frameRate));
  block.lastFrame.Set(uint32_t(film.frames));
  block.startTime.Set(header.startTime);
  return ReplaceHeaderBlock(path, block);
}

}  // namespace filmtest
