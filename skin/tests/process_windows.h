// For the tests that start a program and drive it from outside: its top-level windows, found by
// class and title. Win32 only.
#pragma once

#include <windows.h>

// The first top-level window of process pid with class cls and title title (null: any title);
// visibleOnly passes over hidden ones. Null when there is none.
HWND FindProcessWindow(DWORD pid, const char* cls, const char* title, bool visibleOnly = false);
