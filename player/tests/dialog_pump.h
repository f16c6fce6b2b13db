// The dialog tests run the player's windows on the test thread: every wait runs its messages.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace dialogtest {

// Runs the thread's messages until the condition holds, within a generous bound; false when it
// never did. A quit posted by a window the test closes does not end the wait.
inline bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 30000) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (done()) return true;
    if (GetTickCount() - start > limitMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

inline std::string Text(HWND hwnd) {
  char text[512] = "";
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

}  // namespace dialogtest
