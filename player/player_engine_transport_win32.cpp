// The engine's messages to the window side: sends that never wait without end and never reach
// a window once the engine is closing, and the copies (SGPM_SHARED) that carry a message's data
// so that it outlives a send that timed out.
#include "player_engine.h"

bool SGP_Player::Reachable(HWND window) const { return !Closing() && window && IsWindow(window); }

LRESULT SGP_Player::Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Reachable(window)) return 0;
  DWORD_PTR result = 0;
  SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, m_sendTimeout, &result);
  return static_cast<LRESULT>(result);
}

void SGP_Player::PostTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Reachable(window)) PostMessageA(window, message, wParam, lParam);
}

// The copy has two owners. A window that has begun to handle the message when the send times
// out releases it when done; a message that the system drops unhandled leaves its few bytes
// behind, which is the price of never reading freed memory.
LRESULT SGP_Player::SendCopy(HWND window, UINT message, SGP_SharedMessage::Slot slot,
                             const void* data, size_t size, LPARAM other) {
  if (!Reachable(window)) return 0;
  SGP_SharedMessage* shared = SGP_SharedMessage::Make(message, slot, data, size, other, 2);
  if (!shared) return 0;
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutA(window, SGPM_SHARED, 0, reinterpret_cast<LPARAM>(shared), SMTO_NORMAL,
                           m_sendTimeout, &result) &&
      GetLastError() == ERROR_INVALID_WINDOW_HANDLE) {
    shared->Release();  // never queued: the window's share too
  }
  shared->Release();
  return static_cast<LRESULT>(result);
}

void SGP_Player::PostCopy(HWND window, UINT message, const void* data, size_t size) {
  if (!Reachable(window)) return;
  SGP_SharedMessage* shared =
      SGP_SharedMessage::Make(message, SGP_SharedMessage::kInLParam, data, size, 0, 1);
  if (shared && !PostMessageA(window, SGPM_SHARED, 0, reinterpret_cast<LPARAM>(shared)))
    shared->Release();
}
