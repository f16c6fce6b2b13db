// A DLL of a system DLL's name in the current folder is never what LoadSystemLibrary loads.
#include "system_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string SystemFolder() {
  char path[MAX_PATH];
  GetSystemDirectoryA(path, MAX_PATH);
  return path;
}

std::string ModulePath(HMODULE module) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(module, path, MAX_PATH);
  return path;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Puts a copy of DECOY_DLL under each system name into the current folder, then checks by module
// path that the system folder's file was loaded.
TEST(SystemLibrary, ADecoyInTheCurrentFolderIsNotLoaded) {
  const std::string folder = testing::TempDir() + "system_library_decoys";
  CreateDirectoryA(folder.c_str(), nullptr);
  char current[MAX_PATH];
  // The current folder belongs to the whole process, so it is kept here and put back at the end.
  ASSERT_NE(0u, GetCurrentDirectoryA(MAX_PATH, current));
  ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
  for (const char* name : {"Riched20.dll", "Wtsapi32.dll"}) {
    const std::string decoy = folder + "\\" + name;
    // A marker left by an earlier run would make the check for it below fail.
    DeleteFileA((decoy + ".loaded").c_str());
    ASSERT_TRUE(CopyFileA(DECOY_DLL, decoy.c_str(), FALSE)) << name;
    HMODULE module = LoadSystemLibrary(name);
    ASSERT_NE(nullptr, module) << name;
    // Compared without regard to case, as Windows paths may differ in case and still name one
    // file.
    EXPECT_EQ(0, _stricmp((SystemFolder() + "\\" + name).c_str(), ModulePath(module).c_str()))
        << ModulePath(module);
    EXPECT_FALSE(Exists(decoy + ".loaded")) << name;
    FreeLibrary(module);
  }
  EXPECT_EQ(nullptr, LoadSystemLibrary("no_such_library_here.dll"));
  SetCurrentDirectoryA(current);
}

}  // namespace
