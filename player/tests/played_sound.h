// The test sound device's side of a test: wave-out plays into $BRIVO_SOUND_DIR/played.raw
// (tools/lib/winenv.sh), which each opening of the device starts afresh.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace playedsound {

// Empty when BRIVO_SOUND_DIR is not set.
inline std::string PlayedPath() {
  const char* dir = getenv("BRIVO_SOUND_DIR");
  if (!dir) return std::string();
  std::string path = dir;
  if (!path.empty() && path[0] == '/') path = "Z:" + path;  // Wine's drive for the Unix root
  return path + "/played.raw";
}

inline std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return bytes;
  uint8_t buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  fclose(f);
  return bytes;
}

}  // namespace playedsound
