// How large the recorder's films of a desktop get with the tile size and zlib level in use,
// against 32-pixel tiles and zlib's default level, on the same minute of the desktop-like
// sequence (1280x800 at 5 frames a second) in the same run. --explore prints the other sizes the
// choice was made among.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include <zlib.h>

#include "bench.h"
#include "desktop_sequence.h"
#include "film_io.h"

namespace {

int64_t FilmBytes(const std::string& path, ScreenTiles tiles, int level) {
  DesktopFilmOptions options;
  options.tiles = tiles;
  options.level = level;
  std::string failure;
  const int64_t bytes = WriteDesktopFilm(path, options, &failure);
  brivo::Check(bytes > 0, "film_size", failure.c_str());
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = "film_size_" + std::to_string(getpid()) + ".sgm";
  const int64_t reference = FilmBytes(path, ScreenTiles{32, 32}, Z_DEFAULT_COMPRESSION);
  if (argc > 1 && strcmp(argv[1], "--explore") == 0) {
    for (int level : {6, 7, 8, 9})
      for (int w : {8, 16, 32, 64})
        for (int h : {8, 16, 32}) {
          const int64_t bytes = FilmBytes(path, ScreenTiles{w, h}, level);
          printf("tiles %2dx%-2d level %d: %9lld bytes, %.3f\n", w, h, level, (long long)bytes,
                 double(bytes) / double(reference));
        }
  }
  const int64_t chosen = FilmBytes(path, kScreenDiffTiles, kFilmPayloadLevel);
  remove(path.c_str());
  char what[160];
  snprintf(what, sizeof what, "a desktop minute with %dx%d tiles and zlib level %d / 32x32 and level 6",
           kScreenDiffTiles.width, kScreenDiffTiles.height, int(kFilmPayloadLevel));
  brivo::PrintFigure("film_vs_tile32", double(chosen) / double(reference), 0.8, what);
  return 0;
}
