// Writes the seed corpus of the film reader's fuzz target: the sample films of the FilmIO tests,
// small enough for the fuzzer to mutate quickly.
#include "film_samples.h"

#include <cstdio>
#include <string>

using namespace film_samples;

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: film_fuzz_seeds FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = Write(SmallFilm(1), dir + "/small_v1.sgm");
  ok = Write(SmallFilm(2), dir + "/small_v2.sgm") && ok;
  ok = Write(LongFilm(12, 5, 16, 12, true), dir + "/long_sound.sgm") && ok;
  ok = Write(LongFilm(12, 4, 16, 12, false), dir + "/long_silent.sgm") && ok;
  return ok ? 0 : 1;
}
