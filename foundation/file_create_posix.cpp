/*
 * Opens with O_CREAT and O_EXCL together, so the test for an earlier file and the creation are one
 * atomic step.
 */
#include "file_create.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

CreateNewResult CreateNewFile(const char* path) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return errno == EEXIST ? CREATE_NEW_EXISTS : CREATE_NEW_FAILED;
  close(fd);
  return CREATE_NEW_MADE;
}

const char* DefaultTempFolder() { return "/tmp"; }

char PathSeparator() { return '/'; }
