// The mouse and the keyboard as a user moves them (SendInput), for tests that drive windows by
// real input rather than by messages.
#ifndef BRIVO_SKIN_TESTS_REAL_INPUT_H
#define BRIVO_SKIN_TESTS_REAL_INPUT_H

#include <windows.h>

namespace realinput {

inline void Send(INPUT in) { SendInput(1, &in, sizeof in); }

// Moves the pointer to client point (x, y) of a window.
inline void MouseTo(HWND w, int x, int y) {
  POINT p = {x, y};
  ClientToScreen(w, &p);
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  INPUT in = {};
  in.type = INPUT_MOUSE;
  // The middle of the pixel, in the 0..65535 scale of absolute moves.
  in.mi.dx = static_cast<LONG>((2LL * p.x + 1) * 65536 / (2LL * cx));
  in.mi.dy = static_cast<LONG>((2LL * p.y + 1) * 65536 / (2LL * cy));
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  Send(in);
}

inline void Button(bool down) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  Send(in);
}

inline void Key(WORD vk, bool down) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, 0));
  in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  if (vk == VK_HOME || vk == VK_END || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_PRIOR ||
      vk == VK_NEXT || vk == VK_UP || vk == VK_DOWN)
    in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
  Send(in);
}

inline void Tap(WORD vk) {
  Key(vk, true);
  Key(vk, false);
}

}  // namespace realinput

#endif
