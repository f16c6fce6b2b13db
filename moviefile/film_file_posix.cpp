/*
 * Does the container's file operations with POSIX calls, working on the descriptor beneath the
 * stdio stream where needed.
 */
#include "film_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// The system refuses a name that is too long itself.
bool FilmPathFits(const char*) { return true; }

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

bool FilmCutFile(FILE* file, int64_t length) {
  // Flushed first, or bytes still buffered could be written after the cut and lengthen the file
  // again.
  return fflush(file) == 0 && ftruncate(fileno(file), off_t(length)) == 0 &&
         fseeko(file, off_t(length), SEEK_SET) == 0;
}

bool FilmStillNamed(FILE* file, const char* path) {
  struct stat open, named;
  if (fstat(fileno(file), &open) != 0) return true;  // nothing to tell from
  if (open.st_nlink == 0) return false;
  // Only a missing name or folder counts as gone; another error, such as a denied permission,
  // proves nothing.
  if (stat(path, &named) != 0) return errno != ENOENT && errno != ENOTDIR;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}
