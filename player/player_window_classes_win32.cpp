// Registration of the player's window classes.
#include "player_windows.h"

#include "skin_pictures.h"

// A namespace-scope const is local to its source file by default; the extern declaration in the
// header makes this one visible to others.
const char kPlayerTitle[] = "Brivola Player";

bool RegisterPlayerWindowClass(HINSTANCE instance, const char* name, WNDPROC proc,
                               HBRUSH background) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kPlayerIconId));
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  // RegisterClassExA returns 0 on failure, which includes a class name this instance has already
  // registered.
  return RegisterClassExA(&wc) != 0;
}

bool RegisterMovieWindowClasses(HINSTANCE instance) {
  // The && chain stops at the first failure, and classes registered before it stay registered.
  return RegisterPlayerWindowClass(instance, PLAYER_CLASS_PLAY, PLAY_WindowProc,
                                   static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))) &&
         RegisterPlayerWindowClass(instance, PLAYER_CLASS_DESKTOP, DESKTOP_WindowProc,
                                   reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1)) &&
         RegisterPlayerWindowClass(instance, PLAYER_CLASS_CURSOR, CURSOR_WindowProc,
                                   reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1));
}
