// The film tests' files live in a folder of each test's own, so that tests never see each other's
// leftovers.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

// An empty folder under the temporary folder, removed with everything in it when the test ends.
class ScratchFolder {
public:
  explicit ScratchFolder(const char* prefix) {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() / (prefix + std::to_string(++counter));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

private:
  std::filesystem::path path_;
};
