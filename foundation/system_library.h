// Loads a DLL from the system folder only. A bare name would also find a file of that name in
// the program's or the current folder first, and run whatever it holds. Win32 build only.
#pragma once

#include <windows.h>

// The module, or null when the system folder has no such DLL.
HMODULE LoadSystemLibrary(const char* name);
