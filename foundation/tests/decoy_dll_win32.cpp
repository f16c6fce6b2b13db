// A stand-in for a system DLL, built under a system DLL's name: whoever loads it finds a file
// "<its path>.loaded" beside it afterwards, so that a test can tell that a search found it.
#include <windows.h>

#include <cstring>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
  if (n == 0 || n + sizeof ".loaded" > MAX_PATH) return TRUE;
  strcat(path, ".loaded");
  HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  return TRUE;
}
