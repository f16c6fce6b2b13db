// Film writer and reader costs, each against the zlib work inside it measured in the same run at
// the same level: the writer and reader should add little to compress2 and uncompress. The
// reader's figure is in estimated cycles under callgrind (bench_cost.h): timed, its reassembly
// copies slowed more under load than uncompress did, close to its goal.
#include "bench.h"
#include "bench_cost.h"
#include "film_io.h"

#include <zlib.h>

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const char* const kBench = "moviefile_bench";
const int kWidth = 640, kHeight = 480;

// Screen-like pixels: flat areas, a few gradients and some text-like noise.
Bytes ScreenPixels(int width, int height, unsigned seed) {
  // Three bytes a pixel, with rows padded to a multiple of four: a width of 5 needs 15 bytes and
  // gets 16. The widths used here, 640 and 160, need no padding.
  const int stride = (width * 3 + 3) & ~3;
  Bytes pixels(size_t(stride) * height, 0);
  // A fixed seed gives the same pixels on every run, which keeps the results comparable.
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[size_t(y) * stride + size_t(x) * 3];
      // Cells of 80 by 60 pixels, of which those whose column, row and seed add up to a multiple
      // of three are flat. In a 160 by 40 rectangle, seed 3 makes the left half flat, seed 2 the
      // right half and seed 4 neither.
      const bool window = (x / 80 + y / 60 + int(seed)) % 3 == 0;
      p[0] = window ? 0xEA : uint8_t(x);
      p[1] = window ? 0xA4 : uint8_t(y);
      p[2] = window ? 0x38 : 0x20;
      // Changes one channel of one pixel in 29 along a row, so that the flat areas do not compress
      // to almost nothing.
      if ((x * 7 + y * 3) % 29 == 0) p[random() % 3] = uint8_t(random());
    }
  }
  return pixels;
}

struct Payload {
  uint32_t kind;
  int width, height;
  Bytes pixels;
};

// For 60 frames and keyEvery 30, frames 1 and 31 are key frames of 921,600 bytes and the other 58
// are rectangles of 19,200 bytes. The key picture is the same both times, while the rectangles
// vary with the frame number.
std::vector<Payload> FilmPayloads(int frames, int keyEvery) {
  std::vector<Payload> payloads;
  const Bytes key = ScreenPixels(kWidth, kHeight, 1);
  for (int f = 1; f <= frames; ++f) {
    if ((f - 1) % keyEvery == 0) {
      payloads.push_back({kFilmKeyFrame, kWidth, kHeight, key});
    } else {
      payloads.push_back({kFilmChangedRect, 160, 40, ScreenPixels(160, 40, unsigned(f))});
    }
  }
  return payloads;
}

void WriteFilm(const std::string& path, const std::vector<Payload>& payloads) {
  FilmIO io;
  brivo::Check(io.Create(path.c_str(), 0, 0, 2), kBench, "Create");
  FilmHeaderRecord header;
  header.right = kWidth;
  header.bottom = kHeight;
  header.frameRate = 5;
  brivo::Check(io.WriteHeader(header), kBench, "WriteHeader");
  uint32_t frame = 0;
  for (const Payload& p : payloads) {
    // Frame numbers start at 1, and the marker and its payload share one.
    ++frame;
    FilmFrameRecord marker;
    marker.kind = kFilmFrameMarker;
    marker.frameNumber = frame;
    brivo::Check(io.WriteFrame(marker), kBench, "WriteFrame (marker)");
    FilmFrameRecord record;
    record.kind = p.kind;
    record.frameNumber = frame;
    record.right = p.width;
    record.bottom = p.height;
    // The record borrows the vector's buffer, so the payload has to outlive the write; the cast is
    // needed because the field is not const.
    record.data = const_cast<uint8_t*>(p.pixels.data());
    record.length = uint32_t(p.pixels.size());
    // Method 1 is zlib, which makes the writer do the compression it is measured against.
    record.compression = 1;
    brivo::Check(io.WriteFrame(record), kBench, "WriteFrame");
  }
  brivo::Check(io.WriteEnd(), kBench, "WriteEnd");
  brivo::Check(io.Close(), kBench, "Close");
}

// Reads every item back; answers the payloads met.
size_t ReadFilm(const std::string& path) {
  FilmIO io;
  brivo::Check(io.Open(path.c_str()), kBench, "Open");
  FilmHeaderRecord header;
  brivo::Check(io.ReadHeader(&header), kBench, "ReadHeader");
  size_t payloads = 0;
  for (;;) {
    // 13 is no FilmBlockType, so an item left unfilled is not mistaken for the end or for a frame.
    FilmReadItem item = {13, nullptr};
    brivo::Check(io.ReadBlock(&item), kBench, "ReadBlock");
    if (item.type == kFilmEndBlock) break;
    if (item.type == kFilmFrameBlock && item.record) {
      FilmFrameRecord* r = static_cast<FilmFrameRecord*>(item.record);
      // Markers were written without data, so only real payloads are counted. The record and its
      // buffers belong to this loop once read, and are released here.
      if (r->data) ++payloads;
      r->ReleaseData();
      r->ReleaseCompressed();
      delete r;
    }
  }
  io.Close();
  return payloads;
}

}  // namespace

int main() {
  const std::vector<Payload> payloads = FilmPayloads(60, 30);
  std::vector<Bytes> packed;
  bool zlibOk = true;
  // The untimed first pass keeps the compressed streams as input for the uncompress side; the
  // measured passes throw theirs away.
  auto compressAll = [&](bool keep) {
    for (const Payload& p : payloads) {
      uLongf size = compressBound(uLong(p.pixels.size()));
      Bytes out(size);
      // compress2 takes the room available in size and leaves the bytes produced there, hence the
      // resize below. One failure stops further calls and is reported at the end of main.
      zlibOk = zlibOk && compress2(out.data(), &size, p.pixels.data(), uLong(p.pixels.size()),
                                   kFilmPayloadLevel) == Z_OK;
      if (keep) {
        out.resize(size);
        packed.push_back(out);
      }
    }
  };
  compressAll(true);

  // The process id keeps simultaneous runs from sharing a film.
  const std::string film = "/tmp/brivo_bench_" + std::to_string(getpid()) + "_rw.sgm";
  brivo::ReportCostRatio("writer_vs_zlib",
                         "writing a film of screen-like frames / compress2 of its payloads at the "
                         "writer's level",
                         [&] { WriteFilm(film, payloads); }, [&] { compressAll(false); }, 7, 1.15);
  // Written once more outside the measurement, so that the reader finds a whole film whatever the
  // measured calls left behind.
  WriteFilm(film, payloads);
  size_t read = 0;
  brivo::ReportCostRatio("reader_vs_zlib", "reading and reassembling it / uncompress of its payloads",
                         [&] { read = ReadFilm(film); },
                         [&] {
                           for (size_t i = 0; i < payloads.size(); ++i) {
                             // Set afresh for each payload, because uncompress overwrites it with
                             // the length it produced.
                             uLongf size = uLongf(payloads[i].pixels.size());
                             Bytes out(size);
                             zlibOk = zlibOk && uncompress(out.data(), &size, packed[i].data(),
                                                           uLong(packed[i].size())) == Z_OK;
                           }
                         },
                         7, 1.15);
  remove(film.c_str());
  brivo::Check(zlibOk, kBench, "zlib");
  brivo::Check(read == payloads.size(), kBench, "every payload read back");
  return 0;
}
