// The File page's two choosers: the shell's folder browser and the save-as dialog. Win32 only.
#pragma once

#include <windows.h>

// buffer: MAX_PATH (260) bytes; answers 1 when a file-system path came back.
int ChooseFolder(HWND owner, char* buffer);
// Answers 1 when the user chose a file; the current directory is kept.
int ChooseMovieFile(HWND owner, char* buffer, int size);
