// Film writer, reader and seek costs, each against the zlib work inside it measured in the same
// run: the writer and reader should add little to compress and uncompress, and a seek should cost
// about as much as decoding one key frame.
#include "bench.h"
#include "film_io.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const int kWidth = 640, kHeight = 480;

// Screen-like pixels: flat areas, a few gradients and some text-like noise.
Bytes ScreenPixels(int width, int height, unsigned seed) {
  const int stride = (width * 3 + 3) & ~3;
  Bytes pixels(size_t(stride) * height, 0);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[size_t(y) * stride + size_t(x) * 3];
      const bool window = (x / 80 + y / 60 + int(seed)) % 3 == 0;
      p[0] = window ? 0xEA : uint8_t(x);
      p[1] = window ? 0xA4 : uint8_t(y);
      p[2] = window ? 0x38 : 0x20;
      if ((x * 7 + y * 3) % 29 == 0) p[random() % 3] = uint8_t(random());
    }
  }
  return pixels;
}

struct Payload {
  uint32_t kind;
  uint32_t frame;
  int width, height;
  Bytes pixels;
};

std::vector<Payload> FilmPayloads(int frames, int keyEvery) {
  std::vector<Payload> payloads;
  const Bytes key = ScreenPixels(kWidth, kHeight, 1);
  for (int f = 1; f <= frames; ++f) {
    if ((f - 1) % keyEvery == 0) {
      payloads.push_back({kFilmKeyFrame, uint32_t(f), kWidth, kHeight, key});
    } else {
      payloads.push_back({kFilmChangedRect, uint32_t(f), 160, 40, ScreenPixels(160, 40, unsigned(f))});
    }
  }
  return payloads;
}

std::string TempPath(const char* name) {
  return "/tmp/brivo_bench_" + std::to_string(getpid()) + "_" + name + ".sgm";
}

void WriteFilm(const std::string& path, const std::vector<Payload>& payloads, int repeat = 1) {
  FilmIO io;
  io.Create(path.c_str(), 0, 0, 2);
  FilmHeaderRecord header;
  header.right = kWidth;
  header.bottom = kHeight;
  header.frameRate = 5;
  io.WriteHeader(header);
  uint32_t frame = 0;
  for (int r = 0; r < repeat; ++r) {
    for (const Payload& p : payloads) {
      ++frame;
      FilmFrameRecord marker;
      marker.kind = kFilmFrameMarker;
      marker.frameNumber = frame;
      io.WriteFrame(marker);
      FilmFrameRecord record;
      record.kind = p.kind;
      record.frameNumber = frame;
      record.right = p.width;
      record.bottom = p.height;
      record.data = const_cast<uint8_t*>(p.pixels.data());
      record.length = uint32_t(p.pixels.size());
      record.compression = 1;
      io.WriteFrame(record);
    }
  }
  io.WriteEnd();
  io.Close();
}

void ReadFilm(const std::string& path) {
  FilmIO io;
  io.Open(path.c_str());
  FilmHeaderRecord header;
  io.ReadHeader(&header);
  for (;;) {
    FilmReadItem item = {13, nullptr};
    const bool ok = io.ReadBlock(&item);
    if (item.type == kFilmFrameBlock && item.record) {
      FilmFrameRecord* r = static_cast<FilmFrameRecord*>(item.record);
      r->ReleaseData();
      r->ReleaseCompressed();
      delete r;
    }
    if (!ok || item.type == kFilmEndBlock) break;
  }
  io.Close();
}

}  // namespace

int main() {
  const std::vector<Payload> payloads = FilmPayloads(60, 30);
  std::vector<Bytes> packed;
  for (const Payload& p : payloads) {
    uLongf size = uLongf(p.pixels.size() * 2);
    Bytes out(size);
    compress(out.data(), &size, p.pixels.data(), uLong(p.pixels.size()));
    out.resize(size);
    packed.push_back(out);
  }

  const std::string film = TempPath("rw");
  brivo::ReportRatio("writer_vs_zlib", "writing a film of screen-like frames / compress of its payloads",
                     [&] { WriteFilm(film, payloads); },
                     [&] {
                       for (const Payload& p : payloads) {
                         uLongf size = uLongf(p.pixels.size() * 2);
                         Bytes out(size);
                         compress(out.data(), &size, p.pixels.data(), uLong(p.pixels.size()));
                       }
                     });
  WriteFilm(film, payloads);
  brivo::ReportRatio("reader_vs_zlib", "reading and reassembling it / uncompress of its payloads",
                     [&] { ReadFilm(film); },
                     [&] {
                       for (size_t i = 0; i < payloads.size(); ++i) {
                         uLongf size = uLongf(payloads[i].pixels.size());
                         Bytes out(size);
                         uncompress(out.data(), &size, packed[i].data(), uLong(packed[i].size()));
                       }
                     });
  remove(film.c_str());

  // One hour at 5 frames a second, key frames every 301.
  const std::string hour = TempPath("hour");
  {
    std::vector<Payload> frames;
    const Bytes key = ScreenPixels(kWidth, kHeight, 1);
    const Bytes rect = ScreenPixels(32, 16, 2);
    for (int f = 1; f <= 18000; ++f) {
      if ((f - 1) % 301 == 0) {
        frames.push_back({kFilmKeyFrame, uint32_t(f), kWidth, kHeight, key});
      } else {
        frames.push_back({kFilmChangedRect, uint32_t(f), 32, 16, rect});
      }
    }
    WriteFilm(hour, frames);
  }
  FilmIO reader;
  reader.Open(hour.c_str());
  FilmHeaderRecord header;
  reader.ReadHeader(&header);
  std::mt19937 random(7);
  const Bytes& keyPacked = packed[0];
  brivo::ReportRatio("seek_vs_keyframe", "a seek to a random frame of a one-hour film / decoding one key frame",
                     [&] {
                       const int target = 1 + int(random() % 18000);
                       reader.SeekKeyFrame(target);
                       FilmReadItem item = {13, nullptr};
                       reader.ReadBlock(&item);
                       if (item.type == kFilmFrameBlock && item.record) {
                         FilmFrameRecord* r = static_cast<FilmFrameRecord*>(item.record);
                         r->ReleaseData();
                         r->ReleaseCompressed();
                         delete r;
                       }
                     },
                     [&] {
                       uLongf size = uLongf(payloads[0].pixels.size());
                       Bytes out(size);
                       uncompress(out.data(), &size, keyPacked.data(), uLong(keyPacked.size()));
                     },
                     15);
  reader.Close();
  remove(hour.c_str());
  return 0;
}
