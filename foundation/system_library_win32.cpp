#include "system_library.h"

#include <cstring>

HMODULE LoadSystemLibrary(const char* name) {
  char path[MAX_PATH];
  const UINT n = GetSystemDirectoryA(path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH || n + 1 + strlen(name) >= MAX_PATH) return nullptr;
  strcat(path, "\\");
  strcat(path, name);
  // With a full path, the DLLs it needs in turn are looked for beside it first.
  return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
