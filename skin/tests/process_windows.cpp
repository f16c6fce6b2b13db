/*
 * Walks the top-level windows with EnumWindows, carrying the wanted process, class and title to
 * the callback in a Search on the caller's stack, and hands back what the callback stored there.
 */
#include "process_windows.h"

#include <cstring>

namespace {

struct Search {
  DWORD pid;
  const char* cls;
  const char* title;
  bool visibleOnly;
  HWND found;
};

BOOL CALLBACK Visit(HWND hwnd, LPARAM lParam) {
  Search* s = reinterpret_cast<Search*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != s->pid || (s->visibleOnly && !IsWindowVisible(hwnd))) return TRUE;
  char cls[64] = "", title[128] = "";
  GetClassNameA(hwnd, cls, sizeof cls);
  GetWindowTextA(hwnd, title, sizeof title);
  if (strcmp(cls, s->cls) != 0 || (s->title && strcmp(title, s->title) != 0)) return TRUE;
  s->found = hwnd;
  // FALSE ends the enumeration, so the first match is kept.
  return FALSE;
}

}  // namespace

HWND FindProcessWindow(DWORD pid, const char* cls, const char* title, bool visibleOnly) {
  Search s = {pid, cls, title, visibleOnly, nullptr};
  EnumWindows(Visit, reinterpret_cast<LPARAM>(&s));
  return s.found;
}
