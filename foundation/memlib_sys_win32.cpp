#include "memlib_sys.h"

#include <windows.h>

#include "win32_handles.h"

namespace {

CRITICAL_SECTION g_lock;
// 0 not prepared, 1 being prepared, 2 ready. Neither program calls MemlibInit, and a block check
// or report may come first from any thread, so every entry prepares the lock on demand.
LONG volatile g_lockState = 0;

void EnsureLock() {
  if (g_lockState == 2) return;
  if (InterlockedCompareExchange(&g_lockState, 1, 0) == 0) {
    InitializeCriticalSection(&g_lock);
    InterlockedExchange(&g_lockState, 2);
    return;
  }
  while (InterlockedCompareExchange(&g_lockState, 2, 2) != 2) Sleep(0);
}

}  // namespace

void MemlibLockPrepare() { EnsureLock(); }

void MemlibLockEnter() {
  EnsureLock();
  EnterCriticalSection(&g_lock);
}

void MemlibLockLeave() { LeaveCriticalSection(&g_lock); }

void MemlibDebugOutput(const char* text) { OutputDebugStringA(text); }

void MemlibSignalMemoryAlert() {
  brivo::ScopedHandle event(CreateEventA(nullptr, TRUE, FALSE, "YORVANE_MEMALERT_SEMAPHORE_NAME"));
  if (event.Valid()) SetEvent(event.Get());
}
