#include "caller_report.h"

#include <windows.h>

#include <cstring>

#include "ylog.h"

void TellCaller(const char* text) {
  if (!text) return;
  LogNotice("%s\n", text);
  // A GUI program has no console, but it keeps the handles of the shell that started it.
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (!err || err == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(err, text, DWORD(strlen(text)), &written, nullptr);
  WriteFile(err, "\n", 1, &written, nullptr);
}
