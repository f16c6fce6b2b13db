// The engine tests' windows paint on the test thread, so every wait there runs its messages.
#pragma once

#include <windows.h>

#include <functional>

namespace enginetest {

// Runs the test thread's messages for a while.
inline void PumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  } while (GetTickCount() - start < ms);
}

// Runs them until the condition holds, within a generous bound; false when it never did.
inline bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 20000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > limitMs) return false;
    PumpFor(10);
  }
  return true;
}

}  // namespace enginetest
