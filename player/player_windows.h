// The player's window classes: the main window, the movie window, the frame-buffer window inside
// it and the cursor window inside that. Win32 only.
#pragma once

#include <windows.h>

#define PLAYER_CLASS_MAIN "RIzadarEzuzoziPlayer"
#define PLAYER_CLASS_PLAY "RIzadarEzuzoziPlayerPlay"
#define PLAYER_CLASS_DESKTOP "RIzadarEzuzoziPlayerDesktop"
#define PLAYER_CLASS_CURSOR "RIzadarEzuzoziCursorWindow"

extern const char kPlayerTitle[];  // "Brivola Player"

// Control id of the main dialog's Pause button; the movie window's close box presses it.
constexpr int kPauseButtonId = 1019;

LRESULT CALLBACK MAIN_WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
class SGP_Player;
// The engine that the main window hwnd owns; null before its creation and after its close. The
// dialog's view of a pause comes before the engine has taken it: whoever must know that it has
// (the tests) reads the engine's state here.
SGP_Player* MainWindowEngine(HWND hwnd);
LRESULT CALLBACK PLAY_WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DESKTOP_WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK CURSOR_WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// One class in the shape all four share: CS_HREDRAW | CS_VREDRAW, 4 extra window bytes, no class
// cursor, the program icon.
bool RegisterPlayerWindowClass(HINSTANCE instance, const char* name, WNDPROC proc,
                               HBRUSH background);
// The three classes of the movie window family, in the order of the class table.
bool RegisterMovieWindowClasses(HINSTANCE instance);
