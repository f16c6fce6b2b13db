// Writes the fuzz target's seed corpus: films as the writer produces them, small ones of both
// formats, and larger ones whose key frames span two pieces, with sound, one that ends right after
// its last marker, one whose marker numbers skip, one whose header texts are empty, and one whose
// whole data stream is deflated by the container.
#include "../tests/film_test_support.h"

#include <string>

namespace {

filmtest::SampleFilm Film(int frames, int keyEvery, int width, int height) {
  filmtest::SampleFilm film;
  film.frames = frames;
  film.keyEvery = keyEvery;
  film.width = width;
  film.height = height;
  return film;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  int n = 0;
  auto next = [&] { return dir + "/film" + std::to_string(++n) + ".sgm"; };
  auto write = [&](const filmtest::SampleFilm& film) {
    return !filmtest::WriteSampleFilm(next(), film).empty();
  };
  bool ok = true;
  for (int version : {1, 2}) {
    for (int compression : {0, 1}) {
      filmtest::SampleFilm film = Film(6, 3, 24, 12);
      film.version = version;
      film.compression = compression;
      ok = write(film) && ok;
    }
  }
  // 112 x 98 pixels: 32,928 bytes of key frame, just over one piece raw and compressed alike.
  for (int compression : {0, 1}) {
    filmtest::SampleFilm film = Film(2, 2, 112, 98);
    film.version = 2;
    film.sound = true;
    film.compression = compression;
    ok = write(film) && ok;
  }
  // The end block right after the last marker, as a full disk leaves a film.
  filmtest::SampleFilm markerLast = Film(5, 2, 16, 8);
  markerLast.lastMarkerAlone = true;
  ok = write(markerLast) && ok;
  // Marker numbers that skip, from frame 3 on.
  filmtest::SampleFilm skips = Film(6, 3, 16, 8);
  skips.numbers = {3, 4, 7, 8, 9, 12};
  ok = write(skips) && ok;
  // A header whose texts are both empty: no bytes to copy from.
  ok = filmtest::WriteFilmWithEmptyHeaderTexts(next()) && ok;
  filmtest::SampleFilm deflated = Film(4, 2, 32, 16);
  deflated.wholeStream = true;
  ok = write(deflated) && ok;
  return ok ? 0 : 1;
}
