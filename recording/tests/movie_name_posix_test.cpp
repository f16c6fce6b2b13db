// The free-name rule asks whether a file has the name, not whether this process can open it: here
// the process has no file descriptor left, which no permission can show a root user.
#include "movie_name.h"

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(MovieNamePosix, AFileThatCannotBeOpenedStillHasItsName) {
  const std::string path = testing::TempDir() + "movie_name_unopenable.sgm";
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  fclose(f);

  rlimit old = {};
  ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &old));
  // Every descriptor below the lowest free one is taken: a limit there refuses any new one.
  const int lowestFree = dup(0);
  ASSERT_GE(lowestFree, 0);
  close(lowestFree);
  rlimit tight = old;
  tight.rlim_cur = rlim_t(lowestFree);
  ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &tight));
  FILE* reader = fopen(path.c_str(), "rb");
  const bool exists = MovieFileExists(path.c_str());
  YStringC candidate(path.c_str());
  const bool chosen = ChooseFreeMoviePath(&candidate, MovieFileExists);
  ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &old));

  if (reader) fclose(reader);
  EXPECT_EQ(nullptr, reader) << "the fixture could still open the file";
  EXPECT_TRUE(exists);
  EXPECT_TRUE(chosen);
  const std::string stem = path.substr(0, path.size() - 4);
  EXPECT_EQ(stem + "_2.sgm", candidate.Text());
  remove(path.c_str());
}

}  // namespace
