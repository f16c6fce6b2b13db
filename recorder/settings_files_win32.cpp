#include "settings_files.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

namespace {

// A current directory of up to 519 characters must fit.
const DWORD kFolderRoom = 520;

}  // namespace

YStringC SettingsDocumentsFolder() {
  char path[MAX_PATH];
  if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path))) {
    return YStringC(path);
  }
  char current[kFolderRoom];
  const DWORD n = GetCurrentDirectoryA(kFolderRoom, current);
  if (n == 0 || n >= kFolderRoom) return YStringC();
  return YStringC(current);
}

char SettingsPathSeparator() { return '\\'; }

bool SettingsCreateFolder(const char* path) { return CreateDirectoryA(path, nullptr) != 0; }

bool SettingsFileSize(const char* path, int64_t* size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
  *size = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

// The program's paths are in the ANSI code page; SQLite reads file names as UTF-8, so a path with
// characters outside ASCII would otherwise name a different file.
YStringC SettingsDatabaseName(const char* path) {
  const int wide = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (wide <= 0) return YStringC();
  std::vector<wchar_t> w(static_cast<size_t>(wide));
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, w.data(), wide) != wide) return YStringC();
  const int utf8 = WideCharToMultiByte(CP_UTF8, 0, w.data(), -1, nullptr, 0, nullptr, nullptr);
  if (utf8 <= 0) return YStringC();
  std::vector<char> u(static_cast<size_t>(utf8));
  if (WideCharToMultiByte(CP_UTF8, 0, w.data(), -1, u.data(), utf8, nullptr, nullptr) != utf8) {
    return YStringC();
  }
  return YStringC(u.data());
}
