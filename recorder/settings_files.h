// The few file-system calls the settings store makes, one backend per platform
// (settings_files_win32.cpp, settings_files_posix.cpp).
#pragma once

#include "ystring.h"

#include <cstdint>

// The user's documents folder; the current directory when the system names none; empty when
// neither can be read.
YStringC SettingsDocumentsFolder();

// The separator that closes a folder in the paths the store writes.
char SettingsPathSeparator();

// Creates one folder; false when it could not (an existing folder included).
bool SettingsCreateFolder(const char* path);

// The size of an existing file; false when it cannot be read.
bool SettingsFileSize(const char* path, int64_t* size);

// The path in the encoding that sqlite3_open_v2 expects (UTF-8); empty when it cannot be
// converted.
YStringC SettingsDatabaseName(const char* path);
