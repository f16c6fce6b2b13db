#include "movie_name.h"

#include <cstdio>
#include <cstring>

#include "file_helpers.h"

YStringC MakeMovieFileName(int year, int month, int day, int hour, int minute, int second) {
  char text[64];
  snprintf(text, sizeof text, "%4d%02d%02d%02d%02d%02d.sgm", year, month, day, hour, minute,
           second);
  return YStringC(text);
}

YStringC MovieFilePath(const FileSettings& file, const char* stampName) {
  if (file.autocreatefile != 1) return file.filename;
  YStringC path = file.dirname;
  const int n = path.Length();
  if (n > 0 && path.Text()[n - 1] != '\\') path += '\\';
  path += stampName;
  return path;
}

// The file's status, not an open for reading: a film that another program holds without read
// sharing, or that this user may not read, still has its name.
bool MovieFileExists(const char* path) { return FileExists(path) != 0; }

bool ChooseFreeMoviePath(YStringC* path, FileExistsFn exists) {
  if (!exists(path->Text())) return true;
  static const char kExtension[] = ".sgm";
  const int extLength = int(sizeof kExtension - 1);
  const int n = path->Length();
  const bool hasExtension = n >= extLength && strcmp(path->Text() + n - extLength, kExtension) == 0;
  const YStringC stem = hasExtension ? path->Left(n - extLength) : *path;
  for (int suffix = 2; suffix <= kMovieNameMaxSuffix; ++suffix) {
    char tail[32];
    snprintf(tail, sizeof tail, "_%d%s", suffix, kExtension);
    YStringC candidate = stem;
    candidate += tail;
    if (!exists(candidate.Text())) {
      *path = candidate;
      return true;
    }
  }
  return false;
}
