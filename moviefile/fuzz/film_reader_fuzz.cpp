// libFuzzer target: the film reader over any bytes, as a film someone sent. Runs Open, ReadHeader,
// a bounded loop of ReadBlock, then GoToFrame and SeekKeyFrame with frame numbers taken from the
// input, then Close.
#include "film_io.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

const std::string& InputPath() {
  static const std::string path = "/tmp/brivo_film_fuzz_" + std::to_string(getpid()) + ".sgm";
  return path;
}

void Free(FilmReadItem& item) {
  if (!item.record) return;
  switch (item.type) {
    case kFilmFrameBlock: {
      FilmFrameRecord* r = static_cast<FilmFrameRecord*>(item.record);
      r->ReleaseData();
      r->ReleaseCompressed();
      delete r;
      break;
    }
    case kFilmCursorBlock:
    case kFilmCursorBlock2: {
      FilmCursorRecord* r = static_cast<FilmCursorRecord*>(item.record);
      r->ReleaseData();
      delete r;
      break;
    }
    case kFilmSoundBlock: {
      FilmSoundRecord* r = static_cast<FilmSoundRecord*>(item.record);
      r->ReleaseData();
      r->ReleaseCompressed();
      delete r;
      break;
    }
    default:
      break;
  }
  item.record = nullptr;
}

void ReadSome(FilmIO& io, int limit) {
  for (int i = 0; i < limit; ++i) {
    FilmReadItem item = {13, nullptr};
    const bool ok = io.ReadBlock(&item);
    const uint32_t type = item.type;
    Free(item);
    if (!ok || type == kFilmEndBlock) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = fopen(InputPath().c_str(), "wb");
  if (!file) return 0;
  if (size) fwrite(data, 1, size, file);
  fclose(file);

  const unsigned first = size >= 1 ? data[size - 1] % 64 : 1;
  const int second = size >= 2 ? data[size - 2] % 64 : 1;
  FilmIO io;
  if (io.Open(InputPath().c_str())) {
    FilmHeaderRecord header;
    io.ReadHeader(&header);
    ReadSome(io, 1000);
    io.GoToFrame(first);
    io.SeekKeyFrame(second);
    ReadSome(io, 50);
  }
  io.Close();
  return 0;
}
