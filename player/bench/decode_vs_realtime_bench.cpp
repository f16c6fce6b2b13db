// How much faster than real time the player's reading path gets through a dense 1920x1080 film:
// every block read through FilmIO, payloads uncompressed, each rectangle checked against the
// picture and its rows converted into a frame buffer (the native stand-in for the engine's
// conversion into its frame bitmap). The figure is the film's real-time length over the time this
// takes; higher is better, and below 1 the player could not keep up.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench.h"
#include "film_io.h"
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

bool WriteFilm(const std::string& path) {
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
    }
  }
  return io.WriteEnd() && io.FinishHeader(kFrames, 0) && io.Close();
}

// Reads the whole film as the engine's ticks do; answers the frames reached.
int PlayAsFastAsPossible(const std::string& path, std::vector<uint32_t>& picture) {
  FilmIO io;
  FilmHeaderRecord header;
  if (!io.Open(path.c_str()) || !io.ReadHeader(&header)) return -1;
  const SGP_Rect area = {header.left, header.top, header.right, header.bottom};
  int frames = 0;
  for (;;) {
    FilmReadItem item = {13, nullptr};
    if (!io.ReadBlock(&item)) break;
    if (item.type == 8) break;
    if (item.type == 2) {
      FilmFrameRecord* r = static_cast<FilmFrameRecord*>(item.record);
      if (r->kind == 2) ++frames;
      const SGP_Rect rect = {r->left, r->top, r->right, r->bottom};
      if ((r->kind == 0 || r->kind == 1) && SGP_RectangleDrawable(area, rect, r->length)) {
        const int w = rect.right - rect.left;
        const int h = rect.bottom - rect.top;
        const int64_t stride = SGP_DibStride(w);
        for (int y = 0; y < h; ++y) {
          const uint8_t* src = r->data + (h - 1 - y) * stride;  // bottom-up rows
          uint32_t* dst = &picture[static_cast<size_t>(rect.top + y) * kWidth + rect.left];
          for (int x = 0; x < w; ++x) dst[x] = src[3 * x] | src[3 * x + 1] << 8 | src[3 * x + 2] << 16;
        }
      }
      r->ReleaseData();
      r->ReleaseCompressed();
      delete r;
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
  const std::string path = "decode_vs_realtime.sgm";
  if (!WriteFilm(path)) {
    fprintf(stderr, "decode_vs_realtime: could not write the film\n");
    return 1;
  }
  std::vector<uint32_t> picture(static_cast<size_t>(kWidth) * kHeight, 0);
  int frames = 0;
  const double seconds = brivo::MedianSeconds([&] { frames = PlayAsFastAsPossible(path, picture); }, 5);
  remove(path.c_str());
  if (frames != kFrames || seconds <= 0) {
    fprintf(stderr, "decode_vs_realtime: read %d of %d frames\n", frames, kFrames);
    return 1;
  }
  const double realTime = double(kFrames) / kFrameRate;
  printf("decode_vs_realtime: %.3f  real-time length of a dense 1920x1080 film / time to read and "
         "convert it (higher is better)\n",
         realTime / seconds);
  return 0;
}
