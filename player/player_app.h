// The player program's frame: start-up and shutdown, the usage box, the file-open dialog, and
// the few values that its windows share. Win32 only.
#pragma once

#include <windows.h>

class SGP_Player;

// Loads and registers what the windows need; results are ignored.
void InitPlayer(HINSTANCE instance);
void ExitPlayer();

// The four classes in the order of the class table; false at the first failure.
bool RegisterPlayerWindowClasses(HINSTANCE instance);

void ShowPlayerUsage();

// The open-file dialog for movies; true when a file was chosen (its full path is then in
// buffer). The current directory is the same afterwards.
bool ChooseMovieToOpen(HWND owner, char* buffer, int size);

// The main dialog, which the message loop gives its keyboard messages first; set by the main
// window's creation.
extern HWND g_mainDialog;

// The dialog fonts, regular and bold; null until there are dialog fonts to use.
extern HFONT g_dialogFont;
extern HFONT g_dialogBoldFont;

// The main dialog and its procedure; dialog 101.
constexpr int kMainDialogId = 101;
INT_PTR CALLBACK MainDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The dialog's mode (idle, playing, paused, seeking, error), one per process.
int MainDialogMode();
void SetMainDialogMode(int mode);
