// Win32 backend of the platform seam: thin calls into the kernel.
#include "sync.h"

#include <windows.h>

#include <new>

namespace sys {

// Passes nearly every seam call straight to one kernel call, so handles, timeouts and wait results
// keep the kernel's own values. Two functions do more: ThreadCreate carries proc and arg to the
// new thread in a heap record, and RunWithExceptionHandler links a handler by hand on 32-bit x86.
// Locks are built as a CRITICAL_SECTION inside the caller's bytes, hence the size check here.
static_assert(sizeof(CRITICAL_SECTION) <= sizeof(LockStorage), "lock storage too small");

Handle EventCreate(const char* name) {
  HANDLE h = CreateEventA(nullptr, TRUE, FALSE, name);
  // Another process may hold the name with rights that refuse a create; open it then.
  if (!h && name && GetLastError() == ERROR_ALREADY_EXISTS) h = OpenEventA(EVENT_ALL_ACCESS, TRUE, name);
  return h;
}

bool EventSet(Handle event) { return event && SetEvent(event); }
bool EventReset(Handle event) { return event && ResetEvent(event); }

Handle MutexCreate(const char* name) { return CreateMutexA(nullptr, FALSE, name); }
bool MutexRelease(Handle mutex) { return mutex && ReleaseMutex(mutex); }

bool Close(Handle handle) { return handle && CloseHandle(handle); }

unsigned WaitOne(Handle handle, unsigned timeoutMs) {
  if (!handle) return kWaitFailed;
  // No translation is needed: kInfinite equals INFINITE, and the seam's wait results equal the
  // WAIT_ values.
  return WaitForSingleObject(handle, timeoutMs);
}

unsigned WaitAny(unsigned count, const Handle* handles, unsigned timeoutMs) {
  // FALSE waits for any one handle, not for all; the kernel itself fails a count of 0 or above 64.
  return WaitForMultipleObjects(count, handles, FALSE, timeoutMs);
}

namespace {
struct ThreadStart {
  ThreadProc proc;
  void* arg;
};

DWORD WINAPI ThreadEntry(LPVOID p) {
  ThreadStart start = *static_cast<ThreadStart*>(p);
  // Freed before proc runs, from the copy on, so the record does not leak even if proc ends the
  // thread without returning.
  delete static_cast<ThreadStart*>(p);
  return start.proc(start.arg);
}
}  // namespace

Handle ThreadCreate(ThreadProc proc, void* arg) {
  ThreadStart* start = new (std::nothrow) ThreadStart{proc, arg};
  if (!start) return nullptr;
  HANDLE h = CreateThread(nullptr, 0, ThreadEntry, start, 0, nullptr);
  // Only a thread that never started leaves the record to us; a started one owns it and may have
  // freed it already.
  if (!h) delete start;
  return h;
}

bool ThreadSetPriority(Handle thread, int priority) { return thread && SetThreadPriority(thread, priority); }

int ThreadGetPriority(Handle thread) {
  if (!thread) return kPriorityError;
  return GetThreadPriority(thread);
}

unsigned long CurrentThreadId() { return GetCurrentThreadId(); }

void RunWithExceptionHandler(void* handler, void (*fn)(void*), void* arg) {
  if (!handler) {
    fn(arg);
    return;
  }
#if defined(__i386__)
  // A registration record on this stack frame, linked at the head of the thread's chain (fs:0),
  // makes the handler the first one asked about an exception raised inside fn.
  struct Registration {
    Registration* prev;
    void* handler;
  };
  // Nothing in C++ reads this record back, the system does, so volatile keeps the stores from
  // being dropped.
  volatile Registration reg;
  reg.handler = handler;
  Registration* prev;
  __asm__ __volatile__("movl %%fs:0, %0" : "=r"(prev));
  // Filled before the record is linked, or an exception in between would walk a broken chain.
  reg.prev = prev;
  __asm__ __volatile__("movl %0, %%fs:0" : : "r"(&reg) : "memory");
  fn(arg);
  // Unlinked before returning, or fs:0 would point into a dead stack frame.
  __asm__ __volatile__("movl %0, %%fs:0" : : "r"(prev) : "memory");
#else
  fn(arg);
#endif
}

void LockInit(LockStorage* lock) { InitializeCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(lock->raw)); }
void LockEnter(LockStorage* lock) { EnterCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(lock->raw)); }
void LockLeave(LockStorage* lock) { LeaveCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(lock->raw)); }
void LockDelete(LockStorage* lock) { DeleteCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(lock->raw)); }

void Sleep(unsigned ms) { ::Sleep(ms); }
unsigned TickCount() { return GetTickCount(); }
int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }
void DebugOutput(const char* text) { OutputDebugStringA(text); }

void UtcTimeOfDay(int* hour, int* minute, int* second, int* millisecond) {
  SYSTEMTIME t;
  GetSystemTime(&t);
  *hour = t.wHour;
  *minute = t.wMinute;
  *second = t.wSecond;
  *millisecond = t.wMilliseconds;
}

}  // namespace sys
