/*
 * Checks how a new film gets its path: a name is made from date and time, joined to the directory
 * from the settings, then moved on to a free one. The free-name search receives its existence
 * check as a function, so most cases run against a set of names instead of the disk.
 */
#include "movie_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(MovieName, DateAndTimeDigitsThenExtension) {
  EXPECT_STREQ("20060307090502.sgm", MakeMovieFileName(2006, 3, 7, 9, 5, 2).Text());
  EXPECT_STREQ("19991231235959.sgm", MakeMovieFileName(1999, 12, 31, 23, 59, 59).Text());
}

// With autocreatefile set, the filename is ignored and a backslash is added only when the
// directory is not empty and lacks one. Otherwise the filename is used as it stands, even when
// empty.
TEST(MovieName, PathFromFileSettings) {
  struct Case {
    int autocreate;
    const char* dirname;
    const char* filename;
    const char* expected;
  } cases[] = {
      {1, "C:\\films", "ignored.sgm", "C:\\films\\20060307090502.sgm"},
      {1, "C:\\films\\", "", "C:\\films\\20060307090502.sgm"},
      {1, "", "", "20060307090502.sgm"},
      {1, "C:\\a 'quoted' dir", "", "C:\\a 'quoted' dir\\20060307090502.sgm"},
      {0, "C:\\films", "D:\\one.sgm", "D:\\one.sgm"},
      {0, "C:\\films", "", ""},
  };
  for (const Case& c : cases) {
    FileSettings file;
    file.autocreatefile = c.autocreate;
    file.dirname = c.dirname;
    file.filename = c.filename;
    EXPECT_STREQ(c.expected, MovieFilePath(file, "20060307090502.sgm").Text())
        << c.dirname << " / " << c.filename;
  }
}

// Points at a set local to the test, so it must be set before Taken runs.
std::set<std::string>* g_taken;
bool Taken(const char* path) { return g_taken->count(path) != 0; }

TEST(MovieName, FreePathNeverReplacesAFilm) {
  std::set<std::string> taken;
  g_taken = &taken;
  YStringC path("C:\\f\\20060307090502.sgm");
  ASSERT_TRUE(ChooseFreeMoviePath(&path, Taken));
  EXPECT_STREQ("C:\\f\\20060307090502.sgm", path.Text());

  taken.insert("C:\\f\\20060307090502.sgm");
  taken.insert("C:\\f\\20060307090502_2.sgm");
  ASSERT_TRUE(ChooseFreeMoviePath(&path, Taken));
  EXPECT_STREQ("C:\\f\\20060307090502_3.sgm", path.Text());

  // The last search left the _3 name in path, so the plain name is restored before every suffix is
  // used up.
  path = "C:\\f\\20060307090502.sgm";
  for (int i = 3; i <= kMovieNameMaxSuffix; ++i) {
    taken.insert("C:\\f\\20060307090502_" + std::to_string(i) + ".sgm");
  }
  EXPECT_FALSE(ChooseFreeMoviePath(&path, Taken));
  EXPECT_STREQ("C:\\f\\20060307090502.sgm", path.Text());
}

TEST(MovieName, ExistsSeesARealFile) {
  const std::string path = testing::TempDir() + "movie_name_exists.sgm";
  remove(path.c_str());
  EXPECT_FALSE(MovieFileExists(path.c_str()));
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  fclose(f);
  EXPECT_TRUE(MovieFileExists(path.c_str()));
  remove(path.c_str());
}

}  // namespace
