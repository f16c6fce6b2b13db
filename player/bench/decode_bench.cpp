// The player's reading path through a dense 1920x1080 film: every block read through FilmIO,
// payloads reassembled, checked and uncompressed, each rectangle checked against the picture and
// its rows converted into a frame buffer (the native stand-in for the engine's conversion into its
// frame bitmap). decode_vs_zlib sets that against bare uncompress of the same payloads in
// estimated cycles under callgrind (bench_cost.h: the row conversion is memory-bound and
// uncompress is not, so a timed ratio moved with the machine's load). The frame buffer (8.3 MB)
// outgrows a small simulated last level, whose misses the machine's larger cache never pays: the
// simulated one is sized as the machine's (tools/bench). Outside callgrind the timed ratio and
// decode_vs_realtime, the film's length over the time it takes, are printed for information
// (below 1 the player could not keep up).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "bench.h"
#include "bench_cost.h"
#include "film_io.h"
#include "frame_paint.h"
#include "player_logic.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrameRate = 5;
constexpr int kFrames = 50;  // 10 s of film
constexpr int kKeyEvery = 10;

// Screen-like content: flat areas with some detail, so compression works as on a desktop.
std::vector<uint8_t> Pixels(int width, int height, unsigned seed) {
  const int64_t stride = SGP_DibStride(width);
  std::vector<uint8_t> bytes(static_cast<size_t>(stride * height), 0);
  uint32_t x = seed * 2654435761u + 1;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = &bytes[static_cast<size_t>(y * stride)];
    for (int i = 0; i < width * 3; ++i) {
      if (i % 96 == 0) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
      }
      row[i] = static_cast<uint8_t>((y / 16 + i / 48) % 7 == 0 ? x : 0xE0 + (i % 3) * 8);
    }
  }
  return bytes;
}

// The payloads as the writer stores them, for the reference side.
struct Stored {
  std::vector<uint8_t> bytes;
  uLongf rawLength;
};

bool WriteFilm(const std::string& path, std::vector<Stored>* stored) {
  FilmIO io;
  if (!io.Create(path.c_str(), 0, 0, 2)) return false;
  FilmHeaderRecord header;
  header.right = kWidth;
  header.bottom = kHeight;
  header.frameRate = kFrameRate;
  if (!io.WriteHeader(header)) return false;
  for (int f = 1; f <= kFrames; ++f) {
    FilmFrameRecord marker;
    marker.kind = 2;
    marker.frameNumber = static_cast<uint32_t>(f);
    if (!io.WriteFrame(marker)) return false;
    const bool key = (f - 1) % kKeyEvery == 0;
    // A key frame of the whole screen, or a dense frame of changed windows.
    const int count = key ? 1 : 12;
    for (int r = 0; r < count; ++r) {
      const int w = key ? kWidth : 320;
      const int h = key ? kHeight : 180;
      const int left = key ? 0 : (r % 6) * 320;
      const int top = key ? 0 : (r / 6) * 180 + (f % 4) * 180;
      std::vector<uint8_t> pixels = Pixels(w, h, static_cast<unsigned>(f * 31 + r));
      FilmFrameRecord frame;
      frame.kind = key ? 0 : 1;
      frame.left = left;
      frame.top = top;
      frame.right = left + w;
      frame.bottom = top + h;
      frame.frameNumber = static_cast<uint32_t>(f);
      frame.data = pixels.data();
      frame.length = static_cast<uint32_t>(pixels.size());
      frame.compression = 1;
      if (!io.WriteFrame(frame)) return false;
      Stored packed{std::vector<uint8_t>(compressBound(uLong(pixels.size()))), uLongf(pixels.size())};
      uLongf size = uLongf(packed.bytes.size());
      if (compress2(packed.bytes.data(), &size, pixels.data(), uLong(pixels.size()),
                    kFilmPayloadLevel) != Z_OK)
        return false;
      packed.bytes.resize(size);
      stored->push_back(std::move(packed));
    }
  }
  return io.WriteEnd() && io.FinishHeader(kFrames, 0) && io.Close();
}

// Reads the whole film as the engine's ticks do; answers the frames reached, -1 when a read or
// a rectangle fails.
int PlayAsFastAsPossible(const std::string& path, std::vector<uint32_t>& picture) {
  FilmIO io;
  FilmHeaderRecord header;
  if (!io.Open(path.c_str()) || !io.ReadHeader(&header)) return -1;
  const SGP_Rect area = {header.left, header.top, header.right, header.bottom};
  int frames = 0;
  for (;;) {
    FilmReadItem item = {13, nullptr};
    if (!io.ReadBlock(&item)) return -1;
    if (item.type == 8) break;
    if (item.type == 2) {
      FilmFrameRecord* r = static_cast<FilmFrameRecord*>(item.record);
      if (r->kind == 2) ++frames;
      const bool drawn = r->kind == 2 || PaintFrameRecord(*r, area, kWidth, &picture);
      r->ReleaseData();
      r->ReleaseCompressed();
      delete r;
      if (!drawn) return -1;
    } else if (item.type == 4 || item.type == 10) {
      FilmCursorRecord* r = static_cast<FilmCursorRecord*>(item.record);
      r->ReleaseData();
      delete r;
    } else if (item.type == 11) {
      FilmSoundRecord* r = static_cast<FilmSoundRecord*>(item.record);
      r->ReleaseData();
      r->ReleaseCompressed();
      delete r;
    }
  }
  io.Close();
  return frames;
}

}  // namespace

int main() {
  const std::string path = "decode_vs_zlib.sgm";
  std::vector<Stored> stored;
  brivo::Check(WriteFilm(path, &stored), "decode_vs_zlib", "writing the film");
  std::vector<uint32_t> picture(static_cast<size_t>(kWidth) * kHeight, 0);
  std::vector<uint8_t> plain(static_cast<size_t>(SGP_DibStride(kWidth)) * kHeight);
  const auto reading = [&] {
    brivo::Check(PlayAsFastAsPossible(path, picture) == kFrames, "decode_vs_zlib",
                 "reading the film back");
  };
  const auto bare = [&] {
    bool ok = true;
    for (const Stored& s : stored) {
      uLongf size = s.rawLength;
      ok = ok && uncompress(plain.data(), &size, s.bytes.data(), uLong(s.bytes.size())) == Z_OK;
    }
    brivo::Check(ok, "decode_vs_zlib", "uncompress");
  };
  brivo::ReportCostRatio("decode_vs_zlib",
                         "reading, checking and converting a dense 1920x1080 film / uncompress of "
                         "its payloads",
                         reading, bare, 15, 1.3);
  if (!brivo::UnderCallgrind()) {
    const double seconds = brivo::MedianSeconds(reading, 7);
    brivo::PrintInfo("decode_vs_realtime", double(kFrames) / kFrameRate / seconds,
                     "the film's real-time length / the time to read and convert it (higher is "
                     "better; no goal: an absolute figure)");
  }
  remove(path.c_str());
  return 0;
}
