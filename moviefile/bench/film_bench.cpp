// Film writer and reader against zlib alone on the same screen-like payloads, and a seek in a
// one-hour film against decoding one key frame.
#include "bench.h"
#include "film_io.h"
#include "film_samples.h"

#include <zlib.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace film_samples;

namespace {

const int kWidth = 640;
const int kHeight = 480;

std::string TempPath(const char* name) {
  return "/tmp/brivo_bench_" + std::to_string(getpid()) + "_" + name;
}

// Key frames and changed rectangles of a desktop at work.
std::vector<Item> ScreenFrames() {
  std::vector<Item> frames;
  for (int f = 1; f <= 24; ++f) {
    if (f % 8 == 1) {
      frames.push_back(Frame(kFilmKeyFrame, f, 0, 0, kWidth, kHeight, 1,
                             ScreenLikePixels(kWidth, kHeight, uint32_t(f))));
    } else {
      frames.push_back(Frame(kFilmChangedRect, f, 0, 0, 320, 120, 1,
                             ScreenLikePixels(320, 120, uint32_t(f))));
    }
  }
  return frames;
}

void WriteFilm(const std::string& path, const std::vector<Item>& frames) {
  FilmIO writer;
  FilmHeaderRecord header;
  header.right = kWidth;
  header.bottom = kHeight;
  header.frameRate = 5;
  writer.Create(path.c_str(), 0, 0, 2);
  writer.WriteHeader(header);
  for (const Item& item : frames) {
    FilmFrameRecord marker;
    marker.kind = kFilmFrameMarker;
    marker.frameNumber = item.frameNumber;
    writer.WriteFrame(marker);
    FilmFrameRecord record;
    record.kind = item.kind;
    record.frameNumber = item.frameNumber;
    record.right = item.right;
    record.bottom = item.bottom;
    record.compression = 1;
    record.data = const_cast<uint8_t*>(item.payload.data());
    record.length = uint32_t(item.payload.size());
    writer.WriteFrame(record);
  }
  writer.WriteEnd();
  writer.Close();
}

// Reads every item; answers the count of frame payload bytes handed out.
size_t ReadFilm(const std::string& path) {
  FilmIO reader;
  FilmHeaderRecord header;
  reader.Open(path.c_str());
  reader.ReadHeader(&header);
  size_t bytes = 0;
  for (;;) {
    FilmReadItem item{13, nullptr};
    if (!reader.ReadBlock(&item) || item.type == kFilmEndBlock) break;
    if (item.type == kFilmFrameBlock) {
      auto* r = static_cast<FilmFrameRecord*>(item.record);
      bytes += r->length;
      r->ReleaseData();
      delete r;
    }
  }
  return bytes;
}

void WriterAndReader() {
  const std::vector<Item> frames = ScreenFrames();
  std::vector<Bytes> compressed;
  for (const Item& item : frames) {
    uLongf n = uLongf(item.payload.size() * 2);
    Bytes out(n);
    compress(out.data(), &n, item.payload.data(), uLong(item.payload.size()));
    out.resize(n);
    compressed.push_back(out);
  }
  const std::string path = TempPath("screen.sgm");
  brivo::ReportRatio(
      "writer_vs_zlib", "writing a film of screen-like frames / zlib compress of the payloads",
      [&] { WriteFilm(path, frames); },
      [&] {
        for (const Item& item : frames) {
          uLongf n = uLongf(item.payload.size() * 2);
          Bytes out(n);
          compress(out.data(), &n, item.payload.data(), uLong(item.payload.size()));
        }
      });
  WriteFilm(path, frames);
  size_t total = 0;
  brivo::ReportRatio(
      "reader_vs_zlib", "reading and reassembling that film / zlib uncompress of the payloads",
      [&] { total = ReadFilm(path); },
      [&] {
        for (size_t i = 0; i < frames.size(); ++i) {
          uLongf n = uLongf(frames[i].payload.size());
          Bytes out(n);
          uncompress(out.data(), &n, compressed[i].data(), uLong(compressed[i].size()));
        }
      });
  if (total == 0) fprintf(stderr, "film_bench: the film read back empty\n");
  remove(path.c_str());
}

void Seeks() {
  // One hour at 5 frames per second, a key frame every 301 frames.
  const int frames = 18000;
  const int width = 320, height = 240;
  const std::string path = TempPath("hour.sgm");
  const Film film = LongFilm(frames, 301, width, height, false);
  if (!Write(film, path)) {
    fprintf(stderr, "film_bench: the one-hour film could not be written\n");
    return;
  }
  const Bytes key = ScreenLikePixels(width, height, 7);
  uLongf packedLength = uLongf(key.size() * 2);
  Bytes packed(packedLength);
  compress(packed.data(), &packedLength, key.data(), uLong(key.size()));

  FilmIO reader;
  FilmHeaderRecord header;
  reader.Open(path.c_str());
  reader.ReadHeader(&header);
  uint32_t state = 12345;
  int failures = 0;
  brivo::ReportRatio(
      "seek_vs_keyframe",
      "a seek to a random frame of a one-hour film (key frame every 301) and decoding up to it / "
      "uncompressing one key frame",
      [&] {
        state = state * 1664525u + 1013904223u;
        const unsigned target = 1 + (state >> 8) % frames;
        if (!reader.SeekKeyFrame(int(target))) {
          ++failures;
          return;
        }
        for (;;) {
          FilmReadItem item{13, nullptr};
          if (!reader.ReadBlock(&item) || item.type == kFilmEndBlock) break;
          bool reached = false;
          if (item.type == kFilmFrameBlock) {
            auto* r = static_cast<FilmFrameRecord*>(item.record);
            reached = r->kind == kFilmFrameMarker && r->frameNumber == target;
            r->ReleaseData();
            delete r;
          } else if (item.record) {
            auto* r = static_cast<FilmCursorRecord*>(item.record);
            r->ReleaseData();
            delete r;
          }
          if (reached) break;
        }
      },
      [&] {
        uLongf n = uLongf(key.size());
        Bytes out(n);
        uncompress(out.data(), &n, packed.data(), uLong(packedLength));
      },
      21);
  if (failures) fprintf(stderr, "film_bench: %d seeks failed\n", failures);
  reader.Close();
  remove(path.c_str());
}

}  // namespace

// An argument runs only the group whose name it names ("writer", "seek"), for profiling.
int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  if (only.empty() || only == "writer") WriterAndReader();
  if (only.empty() || only == "seek") Seeks();
  return 0;
}
