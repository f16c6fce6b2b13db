// libFuzzer target: the film reader over any bytes, as a film someone sent. Runs Open, ReadHeader,
// a bounded loop of ReadBlock, then GoToFrame and SeekKeyFrame with frame numbers taken from the
// input, then Close.
#include "film_io.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The reader opens films by path. The input goes into one file in the environment's temporary
// folder, unlinked as soon as it is made: no run leaves it behind, not even one that ends in a
// crash. The reader reaches it through the descriptor's name.
class InputFile {
public:
  InputFile() {
    const char* dir = getenv("TMPDIR");
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/brivo_film_fuzz_XXXXXX";
    fd_ = mkstemp(&name[0]);
    if (fd_ < 0) return;
    unlink(name.c_str());
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~InputFile() {
    if (fd_ >= 0) close(fd_);
  }

  // The path of a file that holds exactly the given bytes, or null.
  const char* Hold(const uint8_t* data, size_t size) {
    if (fd_ < 0 || ftruncate(fd_, 0) != 0) return nullptr;
    size_t done = 0;
    while (done < size) {
      const ssize_t n = pwrite(fd_, data + done, size - done, off_t(done));
      if (n <= 0) return nullptr;
      done += size_t(n);
    }
    return path_.c_str();
  }

private:
  int fd_ = -1;
  std::string path_;
};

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
  static InputFile input;
  const char* path = input.Hold(data, size);
  if (!path) return 0;

  const unsigned first = size >= 1 ? data[size - 1] % 64 : 1;
  const int second = size >= 2 ? data[size - 2] % 64 : 1;
  FilmIO io;
  if (io.Open(path)) {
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
