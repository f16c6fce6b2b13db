// libFuzzer target: the film reader over any bytes, as a film someone sent. Runs Open, ReadHeader,
// a bounded loop of ReadBlock, then GoToFrame, SeekKeyFrame and SeekKeyFrameUpTo with frame
// numbers taken from the input, then Close; once with the key-frame index and once scanning, which must agree. On a film
// that reads whole and is laid out as the writer lays films out, a reader brought into a state
// the input picks must then seek as a fresh reader does.
#include "../tests/film_seek_answer.h"
#include "film_io.h"
#include "veld_film.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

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

// What a read answered, block by block: the trace two readers of one film must share.
struct Step {
  bool ok;
  uint32_t type;
  int status;
  int frame;
  bool operator!=(const Step& o) const {
    return ok != o.ok || type != o.type || status != o.status || frame != o.frame;
  }
};

void ReadSome(FilmIO& io, int limit, std::vector<Step>* trace) {
  for (int i = 0; i < limit; ++i) {
    FilmReadItem item = {13, nullptr};
    const bool ok = io.ReadBlock(&item);
    const uint32_t type = item.type;
    filmtest::TakeItem(item);
    trace->push_back({ok, type, int(io.Status()), io.CurrentFrame()});
    if (!ok || type == kFilmEndBlock) break;
  }
}

void Note(FilmIO& io, bool ok, std::vector<Step>* trace) {
  trace->push_back({ok, 0, int(io.Status()), io.CurrentFrame()});
}

// Reads, moves to a frame, seeks a key frame and reads on; the trace of every answer.
std::vector<Step> Exercise(const char* path, bool indexing, unsigned first, int second) {
  std::vector<Step> trace;
  FilmIO io;
  io.SetSeekIndexing(indexing);
  if (io.Open(path)) {
    FilmHeaderRecord header;
    Note(io, io.ReadHeader(&header), &trace);
    ReadSome(io, 1000, &trace);
    Note(io, io.GoToFrame(first), &trace);
    Note(io, io.SeekKeyFrame(second), &trace);
    ReadSome(io, 50, &trace);
    Note(io, io.SeekKeyFrameUpTo(int(first) + second), &trace);
    ReadSome(io, 50, &trace);
  }
  io.Close();
  return trace;
}

uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

// Films on which a seek from anywhere must land as a fresh reader's: read whole from the start to
// the end item, which ends the stream; every block names the one before it; frame markers are
// numbered upwards, every other frame event as the marker before it; every piece's blockLength
// is its own. Elsewhere a step back may rightly meet what a step forward never does.
bool SeeksAlikeFromAnywhere(const char* path) {
  const size_t kMaxStream = 1 << 22;
  std::vector<uint8_t> stream;
  {
    VELDFilmC container(path, VELDFilmC::kModeOpen, nullptr, 0, 3, nullptr, 0, nullptr);
    if (container.LastError() != VELDFilmC::kOk) return false;
    uint8_t chunk[4096];
    for (int n; (n = container.Read(chunk, int(sizeof chunk))) > 0;) {
      stream.insert(stream.end(), chunk, chunk + n);
      if (stream.size() > kMaxStream) return false;
    }
  }
  size_t at = 0, previous = 0;
  uint32_t marker = 0;
  bool ended = false;
  while (!ended) {
    const size_t left = stream.size() - at;
    if (left < 9) return false;
    const uint8_t* b = &stream[at];
    if (Be32(b + 5) != previous) return false;
    size_t length = 0;
    switch (b[0]) {
      case kFilmFrameBlock: {
        length = 43;
        if (left < length) return false;
        const uint32_t number = Be32(b + 9);
        if (b[13] == kFilmFrameMarker) {
          if (number <= marker) return false;
          marker = number;
        } else if (b[13] > kFilmFrameMarker || marker == 0 || number != marker) {
          return false;
        }
        break;
      }
      case kFilmDataBlock:
      case kFilmSoundDataBlock:
        if (left < 15) return false;
        length = 15 + Be16(b + 13);
        if (Be32(b + 1) != length) return false;
        break;
      case kFilmCursorBlock:
        if (left < 17) return false;
        length = 17 + Be16(b + 15);
        break;
      case kFilmCursorBlock2:
        if (left < 21) return false;
        length = 21 + Be16(b + 19);
        break;
      case kFilmSoundBlock:
        length = 26;
        break;
      case kFilmEndBlock:
        length = 9;
        ended = true;
        break;
      default:
        return false;
    }
    if (length > left) return false;
    previous = at;
    at += length;
  }
  if (at != stream.size()) return false;

  FilmIO io;
  FilmHeaderRecord header;
  if (!io.Open(path) || !io.ReadHeader(&header)) return false;
  const std::vector<filmtest::Item> items = filmtest::ReadItems(io);
  return !items.empty() && items.back().type == kFilmEndBlock;
}

// A reader's state as the input's last bytes pick it (they fall in the film's trailing digest,
// which nothing reads): up to six steps, each some reads, the reads up to the one that fails, a
// GoToFrame or a SeekKeyFrame.
struct Plan {
  bool indexing = true;
  std::vector<uint8_t> steps;
};

void Reach(FilmIO& io, const char* path, const Plan& plan) {
  io.SetSeekIndexing(plan.indexing);
  FilmHeaderRecord header;
  if (!io.Open(path) || !io.ReadHeader(&header)) return;
  bool ok = false;
  for (uint8_t step : plan.steps) {
    const unsigned arg = step >> 2;
    switch (step % 4) {
      case 0:
        for (unsigned i = 0; i < arg % 8 + 1; ++i) filmtest::Next(io, &ok);
        break;
      case 1:
        do filmtest::Next(io, &ok);
        while (ok);
        break;
      case 2:
        io.GoToFrame(arg);
        break;
      default:
        io.SeekKeyFrame(int(arg));
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static InputFile input;
  const char* path = input.Hold(data, size);
  if (!path) return 0;

  const unsigned first = size >= 1 ? data[size - 1] % 64 : 1;
  const int second = size >= 2 ? data[size - 2] % 64 : 1;
  // Seeks through the key-frame index must answer exactly as seeks that scan the file: any
  // difference ends the run with the input saved.
  const std::vector<Step> indexed = Exercise(path, true, first, second);
  const std::vector<Step> scanned = Exercise(path, false, first, second);
  if (indexed.size() != scanned.size()) __builtin_trap();
  for (size_t i = 0; i < indexed.size(); ++i)
    if (indexed[i] != scanned[i]) __builtin_trap();

  if (size < 16 || !SeeksAlikeFromAnywhere(path)) return 0;
  Plan plan;
  plan.indexing = (data[size - 3] & 0x80) != 0;
  for (size_t i = 0; i < size_t(data[size - 3] % 7); ++i) plan.steps.push_back(data[size - 4 - i]);
  const bool keyFrame = (data[size - 2] & 0x80) != 0;
  const bool upTo = (data[size - 2] & 0x40) != 0;  // a number that no marker carries, as well
  FilmIO io, twin, fresh;
  Reach(io, path, plan);
  Reach(twin, path, plan);
  Reach(fresh, path, Plan{plan.indexing, {}});
  if (upTo) {
    if (!filmtest::SeekUpTo(io, first).Matches(filmtest::SeekUpTo(fresh, first)))
      __builtin_trap();
    return 0;
  }
  const bool keepsPlace = !keyFrame && first == unsigned(twin.CurrentFrame()) && first > 0;
  const filmtest::Answer expected =
      keepsPlace ? filmtest::KeptPlace(twin) : filmtest::Seek(fresh, keyFrame, first);
  if (!filmtest::Seek(io, keyFrame, first).Matches(expected)) __builtin_trap();
  return 0;
}
