// A small film with sound, cut at every byte offset and with every byte flipped: every read must
// end with a status. Crashes, hangs and leaks show as failures of the sanitizer build, a time-out,
// or a crashed process under Wine.
#include "film_exercise.h"
#include "film_samples.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace film_samples;

namespace {

TEST(FilmRobustness, EveryCutAndEveryFlippedByteEndsWithAStatus) {
  const fs::path dir = fs::temp_directory_path() / ("brivo_robust_" + std::to_string(uintptr_t(&dir) & 0xFFFF));
  fs::create_directories(dir);
  const std::string original = (dir / "film.sgm").string();
  const std::string damaged = (dir / "damaged.sgm").string();
  ASSERT_TRUE(Write(SmallFilm(2), original));
  const Bytes film = ReadFile(original);
  ASSERT_GT(film.size(), 1100u);
  std::string message;
  ASSERT_TRUE(ReadBackMatches(SmallFilm(2), original, &message)) << message;
  const std::vector<unsigned> seeks = {4, 3, 1, 1, 2, 4};
  EXPECT_EQ(kFilmOk, ExerciseReader(original.c_str(), seeks));

  for (size_t cut = 0; cut < film.size(); ++cut) {
    ASSERT_TRUE(WriteFile(damaged, Bytes(film.begin(), film.begin() + long(cut))));
    const FilmStatus status = ExerciseReader(damaged.c_str(), seeks);
    ASSERT_LE(int(status), int(kFilmInvalidFrame)) << "cut at " << cut;
  }
  for (size_t i = 0; i < film.size(); ++i) {
    Bytes flipped = film;
    flipped[i] ^= 0xFF;
    ASSERT_TRUE(WriteFile(damaged, flipped));
    const FilmStatus status = ExerciseReader(damaged.c_str(), seeks);
    ASSERT_LE(int(status), int(kFilmInvalidFrame)) << "byte " << i;
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
