// The test sound configuration's files (tools/lib/winenv.sh): wave-in records the bytes of
// capture.raw in BRIVO_SOUND_DIR, and what wave-out plays lands in played.raw there.
#pragma once

#include <cstdlib>
#include <string>

namespace soundtest {

// Empty when BRIVO_SOUND_DIR is not set.
inline std::string SoundFile(const char* name) {
  const char* dir = getenv("BRIVO_SOUND_DIR");
  if (!dir) return std::string();
  std::string path = dir;
  if (!path.empty() && path[0] == '/') path = "Z:" + path;  // Wine's drive for the Unix root
  return path + "/" + name;
}

}  // namespace soundtest
