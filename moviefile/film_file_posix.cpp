#include "film_file.h"

#include <fcntl.h>
#include <unistd.h>

FILE* FilmCreateExclusive(const char* path) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "wb");
  if (!file) close(fd);
  return file;
}

bool FilmReplaceFile(const char* source, const char* target) {
  return rename(source, target) == 0;
}
