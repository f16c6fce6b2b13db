/*
 * Does the container's file operations with the C runtime and Win32 calls, comparing file
 * identities to tell whether a name still leads to the open file.
 */
#include "film_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>

#include "win32_handles.h"

// The ANSI file calls take at most MAX_PATH - 1 characters.
bool FilmPathFits(const char* path) { return strlen(path) < MAX_PATH; }

FILE* FilmCreateExclusive(const char* path) {
  const int fd = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  FILE* file = _fdopen(fd, "wb");
  if (!file) _close(fd);
  return file;
}

bool FilmReplaceFile(const char* source, const char* target) {
  return MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool FilmCutFile(FILE* file, int64_t length) {
  // long has 32 bits on Windows, so a length above 2,147,483,647 is refused here instead of being
  // cut short by the casts below.
  if (length < 0 || length > LONG_MAX || fflush(file) != 0) return false;
  return _chsize(_fileno(file), long(length)) == 0 && fseek(file, long(length), SEEK_SET) == 0;
}

bool FilmStillNamed(FILE* file, const char* path) {
  const HANDLE open = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  BY_HANDLE_FILE_INFORMATION openInfo, namedInfo;
  if (open == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(open, &openInfo)) return true;
  if (openInfo.nNumberOfLinks == 0) return false;
  // Access 0 asks for the file's attributes only, and full sharing lets the open succeed beside a
  // handle that is writing.
  brivo::ScopedHandle named(CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
  if (!named.Valid()) {
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
  }
  if (!GetFileInformationByHandle(named.Get(), &namedInfo)) return true;
  // The volume serial number and the two halves of the file index together identify a file,
  // whatever path led to it.
  return openInfo.dwVolumeSerialNumber == namedInfo.dwVolumeSerialNumber &&
         openInfo.nFileIndexHigh == namedInfo.nFileIndexHigh &&
         openInfo.nFileIndexLow == namedInfo.nFileIndexLow;
}
