// A message from the engine thread whose wParam or lParam points to data (a rectangle, a time
// record, a cursor position). A send may time out and a post is handled later, so the window
// gets the message wrapped in SGPM_SHARED with a copy of the data that lives until the sender
// and the window are both done with it. The window hands the inner message to itself with
// pointers into the copy, so its handlers read the data as if it had been sent directly.
// Win32 only.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>

#include "player_messages.h"

class SGP_SharedMessage {
public:
  enum Slot { kInWParam, kInLParam };
  static constexpr size_t kMaxData = sizeof(SGP_TimeInfo);

  // A copy of `size` bytes at `data`, which the message carries in `slot`; the other parameter is
  // `other`. `owners` is how many releases free it: 2 for a send (sender and window), 1 for a
  // post. Null when the data is larger than kMaxData or memory is short.
  static SGP_SharedMessage* Make(UINT message, Slot slot, const void* data, size_t size,
                                 LPARAM other, int owners);
  void Release();

  // The window's side of SGPM_SHARED: the inner message to `window`, then the window's release.
  static LRESULT Deliver(HWND window, LPARAM shared);

private:
  SGP_SharedMessage() = default;

  UINT m_message = 0;
  Slot m_slot = kInLParam;
  LPARAM m_other = 0;
  std::atomic<int> m_owners{0};
  alignas(8) unsigned char m_data[kMaxData] = {};
};
