// libFuzzer target of the film reader: the input is a whole movie file. Its last two bytes also
// choose the frames that GoToFrame and SeekKeyFrame are asked for.
#include "film_exercise.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

const std::string& InputPath() {
  static const std::string path = "/tmp/brivo_film_fuzz_" + std::to_string(getpid()) + ".sgm";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = InputPath();
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return 0;
  const bool written = size == 0 || fwrite(data, 1, size, file) == size;
  fclose(file);
  if (!written) return 0;
  const unsigned goTo = size > 0 ? data[size - 1] % 64 : 1;
  const unsigned key = size > 1 ? data[size - 2] % 64 : 1;
  film_samples::ExerciseReader(path.c_str(), {goTo, key});
  remove(path.c_str());
  return 0;
}
