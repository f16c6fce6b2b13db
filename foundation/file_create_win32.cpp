/*
 * Lets CREATE_NEW do the existence test and the creation as one step.
 */
#include "file_create.h"

#include <windows.h>

#include "win32_handles.h"

CreateNewResult CreateNewFile(const char* path) {
  brivo::ScopedHandle file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  // GetLastError is read before the handle object is destroyed, so cleanup cannot change the code.
  if (!file.Valid())
    return GetLastError() == ERROR_FILE_EXISTS ? CREATE_NEW_EXISTS : CREATE_NEW_FAILED;
  return CREATE_NEW_MADE;
}

// The root folder of drive C.
const char* DefaultTempFolder() { return "c:\\"; }

char PathSeparator() { return '\\'; }
