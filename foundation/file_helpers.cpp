#include "file_helpers.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "file_create.h"

namespace {

const char* TempFolder() {
  const char* folder = getenv("TMPDIR");
  if (!folder || !*folder) folder = getenv("TMP");
  if (!folder || !*folder) folder = DefaultTempFolder();
  return folder;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Distinct for each call in this process and hard to foresee across processes. Guessing it gains
// nothing anyway: the file is created exclusively.
uint32_t NextTag() {
  static uint32_t counter = 0;
  const uint32_t stack = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&counter) >> 4);
  uint32_t x = static_cast<uint32_t>(time(nullptr)) ^ (stack * 2654435761u) ^
               static_cast<uint32_t>(clock()) ^ (++counter * 0x9E3779B9u);
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  return x;
}

}  // namespace

YStringC TempFileName(const char* prefix) {
  if (!prefix) prefix = "";
  YStringC folder(TempFolder());
  if (!folder.IsEmpty() && !IsSeparator(folder.Text()[folder.Length() - 1]))
    folder += PathSeparator();
  // A file of that name may exist already: try a few others before giving up.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tag[16];
    snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(NextTag()));
    YStringC name = folder + prefix + tag;
    switch (CreateNewFile(name.Text())) {
      case CREATE_NEW_MADE: return name;
      case CREATE_NEW_EXISTS: continue;
      case CREATE_NEW_FAILED: return YStringC();
    }
  }
  return YStringC();
}

YStringC FileNamePart(const char* path) {
  if (!path) return YStringC();
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (IsSeparator(*p)) name = p + 1;
  return YStringC(name);
}

int FileExists(const char* path) {
  struct stat status;
  return path && stat(path, &status) == 0 ? 1 : 0;
}

void ReverseBytes(unsigned char* bytes, int n) {
  if (!bytes || n < 2) return;
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    const unsigned char t = bytes[i];
    bytes[i] = bytes[j];
    bytes[j] = t;
  }
}
