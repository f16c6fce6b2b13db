// A film that another program holds open without read sharing, as a copy or an editor may, still
// has its name: the free-name rule passes over it, and a create under that name that is given up
// again leaves it in place. Win32: sharing modes are what make a file unreadable to anyone.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "movie_name.h"
#include "veld_film.h"

namespace {

// The file opened for writing only, letting others write and delete but not read.
class HeldFile {
public:
  explicit HeldFile(const std::string& path)
      : handle_(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldFile() { Release(); }
  bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (Held()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

private:
  HANDLE handle_;
};

bool NameExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(HeldFilm, KeepsItsNameWhileNobodyCanReadIt) {
  const std::string dir = testing::TempDir() + "held_film_test";
  CreateDirectoryA(dir.c_str(), nullptr);
  const std::string film = dir + "\\film.sgm";
  DeleteFileA((dir + "\\film_2.sgm").c_str());
  FILE* f = fopen(film.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  fputs("an earlier film", f);
  fclose(f);

  HeldFile held(film);
  ASSERT_TRUE(held.Held());
  FILE* reader = fopen(film.c_str(), "rb");
  ASSERT_EQ(nullptr, reader) << "the fixture is readable";

  EXPECT_TRUE(MovieFileExists(film.c_str()));
  YStringC path(film.c_str());
  ASSERT_TRUE(ChooseFreeMoviePath(&path, MovieFileExists));
  EXPECT_EQ(dir + "\\film_2.sgm", path.Text());

  {
    // Create takes the name it was given (its callers choose a free one first); giving the new
    // film up must not remove a file that it did not make.
    VELDFilmC created(film.c_str(), VELDFilmC::kModeCreate, nullptr, 0, 0, nullptr, 0, nullptr);
    created.Discard();
  }
  held.Release();
  EXPECT_TRUE(NameExists(film));
  DeleteFileA(film.c_str());
}

}  // namespace
