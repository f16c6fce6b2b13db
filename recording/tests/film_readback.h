// Reads a movie back through FilmIO for the engine's tests: every logical item reduced to what a
// test compares, with the reader's records freed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "film_io.h"

namespace enginetest {

// The reader's item types.
enum : uint32_t { kItemFrame = 2, kItemCursor1 = 4, kItemEnd = 8, kItemCursor2 = 10, kItemSound = 11 };
// Frame kinds.
enum : uint32_t { kKeyFrame = 0, kChangedRect = 1, kMarker = 2 };

struct FilmItem {
  uint32_t type = 0;
  uint32_t kind = 0;    // frames
  uint32_t number = 0;  // frame number or sound sequence
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  uint32_t x = 0, y = 0, visible = 0, shapeChanged = 0;
  std::vector<uint8_t> payload;
};

struct Film {
  bool opened = false;
  bool headerOk = false;
  FilmHeaderRecord header;
  std::vector<FilmItem> items;
  bool endedCleanly = false;  // the last item is the end block and nothing failed before it
};

inline FilmItem TakeItem(FilmReadItem& read) {
  FilmItem item;
  item.type = read.type;
  if (read.type == kItemFrame && read.record) {
    FilmFrameRecord* r = static_cast<FilmFrameRecord*>(read.record);
    item.kind = r->kind;
    item.number = r->frameNumber;
    item.left = r->left;
    item.top = r->top;
    item.right = r->right;
    item.bottom = r->bottom;
    if (r->data) item.payload.assign(r->data, r->data + r->length);
    r->ReleaseData();
    r->ReleaseCompressed();
    delete r;
  } else if ((read.type == kItemCursor1 || read.type == kItemCursor2) && read.record) {
    FilmCursorRecord* r = static_cast<FilmCursorRecord*>(read.record);
    item.x = r->x;
    item.y = r->y;
    item.visible = r->visible;
    item.shapeChanged = r->shapeChanged;
    if (r->data) item.payload.assign(r->data, r->data + r->length);
    r->ReleaseData();
    delete r;
  } else if (read.type == kItemSound && read.record) {
    FilmSoundRecord* r = static_cast<FilmSoundRecord*>(read.record);
    item.number = r->sequence;
    if (r->data) item.payload.assign(r->data, r->data + r->length);
    r->ReleaseData();
    r->ReleaseCompressed();
    delete r;
  }
  read.record = nullptr;
  return item;
}

inline Film ReadFilm(const std::string& path) {
  Film film;
  FilmIO io;
  film.opened = io.Open(path.c_str());
  if (!film.opened) return film;
  film.headerOk = io.ReadHeader(&film.header);
  if (!film.headerOk) return film;
  for (int i = 0; i < 1000000; ++i) {
    FilmReadItem read = {13, nullptr};
    const bool ok = io.ReadBlock(&read);
    FilmItem item = TakeItem(read);
    if (!ok) break;
    film.items.push_back(item);
    if (item.type == kItemEnd) {
      film.endedCleanly = true;
      break;
    }
  }
  return film;
}

}  // namespace enginetest
