// Writes the fuzz target's seed corpus: films as the writer produces them, small ones of both
// formats, and larger ones whose key frames span two pieces, with sound, one whose header texts
// are empty, and one whose whole data stream is deflated by the container.
#include "../tests/film_test_support.h"

#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  int n = 0;
  auto write = [&](const filmtest::SampleFilm& film) {
    return !filmtest::WriteSampleFilm(dir + "/film" + std::to_string(++n) + ".sgm", film).empty();
  };
  bool ok = true;
  for (int version : {1, 2}) {
    for (int compression : {0, 1}) {
      filmtest::SampleFilm film;
      film.version = version;
      film.compression = compression;
      film.frames = 6;
      film.keyEvery = 3;
      film.width = 24;
      film.height = 12;
      ok = write(film) && ok;
    }
  }
  // 112 x 98 pixels: 32,928 bytes of key frame, just over one piece raw and compressed alike.
  for (int compression : {0, 1}) {
    filmtest::SampleFilm film;
    film.version = 2;
    film.sound = true;
    film.compression = compression;
    film.frames = 2;
    film.keyEvery = 2;
    film.width = 112;
    film.height = 98;
    ok = write(film) && ok;
  }
  // A header whose texts are both empty: no bytes to copy from.
  ok = filmtest::WriteFilmWithEmptyHeaderTexts(dir + "/film" + std::to_string(++n) + ".sgm") && ok;
  filmtest::SampleFilm deflated;
  deflated.frames = 4;
  deflated.keyEvery = 2;
  deflated.width = 32;
  deflated.height = 16;
  deflated.wholeStream = true;
  ok = write(deflated) && ok;
  return ok ? 0 : 1;
}
