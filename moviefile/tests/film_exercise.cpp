#include "film_exercise.h"

#include "film_io.h"

#include <cstddef>

namespace film_samples {

namespace {

void FreeItem(FilmReadItem& item) {
  if (!item.record) return;
  switch (item.type) {
    case kFilmFrameBlock: {
      auto* r = static_cast<FilmFrameRecord*>(item.record);
      r->ReleaseData();
      delete r;
      break;
    }
    case kFilmSoundBlock: {
      auto* r = static_cast<FilmSoundRecord*>(item.record);
      r->ReleaseData();
      delete r;
      break;
    }
    case kFilmCursorBlock:
    case kFilmCursorBlock2: {
      auto* r = static_cast<FilmCursorRecord*>(item.record);
      r->ReleaseData();
      delete r;
      break;
    }
    default:
      break;
  }
  item.record = nullptr;
}

// Reads up to limit items or to the first failure or end item.
void ReadSome(FilmIO& reader, int limit) {
  for (int i = 0; i < limit; ++i) {
    FilmReadItem item{13, nullptr};
    const bool read = reader.ReadBlock(&item);
    // A failed read leaves no record behind; free one all the same if it did.
    FreeItem(item);
    if (!read || item.type == kFilmEndBlock) return;
  }
}

}  // namespace

FilmStatus ExerciseReader(const char* path, const std::vector<unsigned>& seeks) {
  FilmIO reader;
  if (!reader.Open(path)) return reader.Status();
  FilmHeaderRecord header;
  reader.ReadHeader(&header);
  ReadSome(reader, 100000);
  for (size_t i = 0; i < seeks.size(); ++i) {
    if (i % 2 == 0) {
      reader.GoToFrame(seeks[i]);
    } else {
      reader.SeekKeyFrame(int(seeks[i]));
    }
    ReadSome(reader, 8);
  }
  const FilmStatus last = reader.Status();
  reader.Close();
  return last;
}

}  // namespace film_samples
