#include "settings_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

// POSIX names no documents folder, so the store falls back to the current directory.
YStringC SettingsDocumentsFolder() {
  char path[PATH_MAX];
  if (!getcwd(path, sizeof path)) return YStringC();
  return YStringC(path);
}

char SettingsPathSeparator() { return '/'; }

bool SettingsCreateFolder(const char* path) { return mkdir(path, 0777) == 0; }

bool SettingsFileSize(const char* path, int64_t* size) {
  struct stat st;
  if (stat(path, &st) != 0) return false;
  *size = static_cast<int64_t>(st.st_size);
  return true;
}

YStringC SettingsDatabaseName(const char* path) { return YStringC(path); }
