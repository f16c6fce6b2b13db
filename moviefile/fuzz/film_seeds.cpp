// Writes the fuzz target's seed corpus: films of both formats as the writer produces them.
#include "../tests/film_test_support.h"

#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  int n = 0;
  for (int version : {1, 2}) {
    for (int compression : {0, 1}) {
      filmtest::SampleFilm film;
      film.version = version;
      film.compression = compression;
      film.frames = 6;
      film.keyEvery = 3;
      film.width = 24;
      film.height = 12;
      filmtest::WriteSampleFilm(dir + "/film" + std::to_string(++n) + ".sgm", film);
    }
  }
  return 0;
}
