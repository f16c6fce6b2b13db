// The foundation's platform seam: the few system calls the library makes (events, wait-any,
// mutexes, locks, threads, sleep, ticks, debugger output, process id), implemented by
// sync_win32.cpp and sync_posix.cpp. Everything above this header is shared code.
//
// The POSIX backend keeps Win32's semantics, because one test source runs on both targets:
// events are manual-reset and start clear, a post on a set event changes nothing and a wait never
// resets one; a wait of 0 polls and kInfinite waits for ever; WaitAny answers the lowest signalled
// slot and fails for more than kMaxWaitObjects handles or a null one; a mutex is recursive and
// owned, and its release by another thread fails; a named event or mutex is one shared object per
// name (within the process on POSIX).
#pragma once

#include <cstdint>
#include <cstring>

namespace sys {

using Handle = void*;

constexpr unsigned kInfinite = 0xFFFFFFFFu;
constexpr unsigned kWaitObject0 = 0;
constexpr unsigned kWaitAbandoned0 = 0x80;
constexpr unsigned kWaitTimeout = 0x102;
constexpr unsigned kWaitFailed = 0xFFFFFFFFu;
constexpr unsigned kMaxWaitObjects = 64;

// Manual-reset event, not signalled. A name that exists joins that event. Null on failure.
Handle EventCreate(const char* name);
bool EventSet(Handle event);
bool EventReset(Handle event);

// Recursive mutex, not owned. A name that exists joins that mutex. Null on failure.
Handle MutexCreate(const char* name);
// Fails when the calling thread does not own the mutex.
bool MutexRelease(Handle mutex);

// Closes any handle of this seam; the object lives on while other handles (or a running thread)
// still refer to it.
bool Close(Handle handle);

// kWaitObject0 (a mutex is then acquired, kWaitAbandoned0 when its owner ended), kWaitTimeout or
// kWaitFailed. A thread handle is signalled once its thread has ended.
unsigned WaitOne(Handle handle, unsigned timeoutMs);
// kWaitObject0 + the lowest signalled slot, kWaitAbandoned0 + slot, kWaitTimeout or kWaitFailed.
unsigned WaitAny(unsigned count, const Handle* handles, unsigned timeoutMs);

// Threads. The handle is waitable and may be closed while the thread runs.
using ThreadProc = unsigned (*)(void* arg);
Handle ThreadCreate(ThreadProc proc, void* arg);
// Platform priorities as Win32 numbers them (-15 idle .. 15 time critical).
bool ThreadSetPriority(Handle thread, int priority);
constexpr int kPriorityError = 0x7FFFFFFF;
int ThreadGetPriority(Handle thread);
unsigned long CurrentThreadId();

// Runs fn(arg) with handler linked as the innermost structured-exception frame (Win32); the
// handler is ignored where the platform has no such frames. A null handler just runs fn.
void RunWithExceptionHandler(void* handler, void (*fn)(void*), void* arg);

// In-process recursive lock in caller-provided storage, so that using one needs no heap.
struct LockStorage {
  alignas(8) unsigned char raw[64];  // 8: what every heap here guarantees
};
void LockInit(LockStorage* lock);
void LockEnter(LockStorage* lock);
void LockLeave(LockStorage* lock);
void LockDelete(LockStorage* lock);

void Sleep(unsigned ms);
// Milliseconds since some fixed moment, wrapping at 2^32.
unsigned TickCount();
int ProcessId();
// One text to the debugger (stderr natively).
void DebugOutput(const char* text);
// The current UTC time of day.
void UtcTimeOfDay(int* hour, int* minute, int* second, int* millisecond);

// Byte order. Both targets are little-endian today, but nothing here depends on it: the
// values are assembled byte by byte.
inline uint32_t GetBE32(const void* p) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}
inline uint16_t GetBE16(const void* p) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  return uint16_t((b[0] << 8) | b[1]);
}
inline uint32_t GetLE32(const void* p) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  return (uint32_t(b[3]) << 24) | (uint32_t(b[2]) << 16) | (uint32_t(b[1]) << 8) | uint32_t(b[0]);
}
inline uint16_t GetLE16(const void* p) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  return uint16_t((b[1] << 8) | b[0]);
}
inline void PutBE32(void* p, uint32_t v) {
  unsigned char* b = static_cast<unsigned char*>(p);
  b[0] = uint8_t(v >> 24);
  b[1] = uint8_t(v >> 16);
  b[2] = uint8_t(v >> 8);
  b[3] = uint8_t(v);
}
inline void PutBE16(void* p, uint16_t v) {
  unsigned char* b = static_cast<unsigned char*>(p);
  b[0] = uint8_t(v >> 8);
  b[1] = uint8_t(v);
}
inline void PutLE32(void* p, uint32_t v) {
  unsigned char* b = static_cast<unsigned char*>(p);
  b[0] = uint8_t(v);
  b[1] = uint8_t(v >> 8);
  b[2] = uint8_t(v >> 16);
  b[3] = uint8_t(v >> 24);
}
inline void PutLE16(void* p, uint16_t v) {
  unsigned char* b = static_cast<unsigned char*>(p);
  b[0] = uint8_t(v);
  b[1] = uint8_t(v >> 8);
}
// htonl and friends: a value in host order to network order and back (the same swap both ways).
inline uint32_t HostToNet32(uint32_t v) {
  uint32_t r;
  PutBE32(&r, v);
  return r;
}
inline uint16_t HostToNet16(uint16_t v) {
  uint16_t r;
  PutBE16(&r, v);
  return r;
}
inline uint32_t NetToHost32(uint32_t v) { return GetBE32(&v); }
inline uint16_t NetToHost16(uint16_t v) { return GetBE16(&v); }

}  // namespace sys
