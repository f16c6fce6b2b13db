// The disk of a Win32 test run under tools/lib/disk_limit_run.sh: a file-size limit that the
// test moves, for itself and the programs it starts. Writes past it fail as on a full disk.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace disktest {

// The request file in Wine's drive for the Unix root; empty when not run under the script.
inline std::string RequestPath() {
  const char* path = getenv("BRIVO_DISK_LIMIT");
  return path && path[0] == '/' ? std::string("Z:") + path : std::string();
}

inline bool Available() { return !RequestPath().empty(); }

// Answers once the limit holds ("unlimited", or a number of bytes).
inline bool SetLimit(const std::string& limit) {
  const std::string path = RequestPath();
  if (path.empty()) return false;
  const std::string part = path + ".part";
  FILE* f = fopen(part.c_str(), "wb");
  if (!f) return false;
  const bool written = fputs(limit.c_str(), f) >= 0;
  if (fclose(f) != 0 || !written) return false;
  // Whole or not at all: the script must never read half a number.
  if (!MoveFileExA(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return false;
  const DWORD start = GetTickCount();
  while (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    if (GetTickCount() - start > 30000) return false;
    Sleep(20);
  }
  return true;
}

inline bool FillAt(uint64_t bytes) { return SetLimit(std::to_string(bytes)); }
inline bool Free() { return SetLimit("unlimited"); }

inline uint64_t FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Frees the disk again however the test ends.
class FreeOnExit {
public:
  FreeOnExit() = default;
  ~FreeOnExit() { Free(); }
  FreeOnExit(const FreeOnExit&) = delete;
  FreeOnExit& operator=(const FreeOnExit&) = delete;
};

}  // namespace disktest
