#include "memlib_sys.h"

#include <windows.h>

#include "win32_handles.h"

namespace {

CRITICAL_SECTION g_lock;
LONG g_lockPrepared = 0;

}  // namespace

void MemlibLockPrepare() {
  if (InterlockedCompareExchange(&g_lockPrepared, 1, 0) == 0) InitializeCriticalSection(&g_lock);
}

void MemlibLockEnter() { EnterCriticalSection(&g_lock); }
void MemlibLockLeave() { LeaveCriticalSection(&g_lock); }

void MemlibDebugOutput(const char* text) { OutputDebugStringA(text); }

void MemlibSignalMemoryAlert() {
  brivo::ScopedHandle event(CreateEventA(nullptr, TRUE, FALSE, "YORVANE_MEMALERT_SEMAPHORE_NAME"));
  if (event.Valid()) SetEvent(event.Get());
}
