// film_verify FILE: exit 0 when the film is complete, 1 (and why, on stderr) when it is not.
#include <cstdio>

#include "film_check.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: film_verify FILE\n");
    return 2;
  }
  std::string why;
  if (!FilmIsComplete(argv[1], &why)) {
    fprintf(stderr, "%s: %s\n", argv[1], why.c_str());
    return 1;
  }
  return 0;
}
