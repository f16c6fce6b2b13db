// POSIX backend of the platform seam. It exists for the native test build, so it favours being
// exactly Win32-like over being fast: every waitable object lives under one process-wide lock, and
// each waiting thread parks on its own condition variable, registered with the objects it waits
// for, so that a post wakes only the threads that care.
#include "sync.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

namespace sys {
namespace {

enum class Kind { Event, Mutex, Thread };

struct Waiter {
  std::condition_variable cv;
};

struct Object {
  Kind kind;
  std::string name;
  int opens = 1;  // open handles; the handle is valid while this is above 0
  int pins = 0;   // waits in progress and a running thread keep the memory alive
  bool signalled = false;  // event set; thread ended
  unsigned long owner = 0;  // mutex owner thread, 0 = none
  int recursion = 0;
  bool abandoned = false;  // its owner thread ended while holding it
  int priority = 0;
  std::vector<Waiter*> waiters;
};

struct State {
  std::mutex lock;
  std::unordered_set<Object*> live;
  std::map<std::string, Object*> names;
};

// Never destroyed: detached threads may still post while the process exits.
State& S() {
  static State* state = new State;
  return *state;
}

Object* Lookup(State& s, Handle h) {
  Object* o = static_cast<Object*>(h);
  if (!o || !s.live.count(o) || o->opens <= 0) return nullptr;
  return o;
}

void DropIfUnused(State& s, Object* o) {
  if (o->opens > 0 || o->pins > 0) return;
  s.live.erase(o);
  delete o;
}

void Unname(State& s, Object* o) {
  if (o->name.empty()) return;
  auto it = s.names.find(o->name);
  if (it != s.names.end() && it->second == o) s.names.erase(it);
  o->name.clear();
}

void WakeWaiters(Object* o) {
  for (Waiter* w : o->waiters) w->cv.notify_one();
}

Handle CreateNamed(Kind kind, const char* name) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  if (name && *name) {
    auto it = s.names.find(name);
    if (it != s.names.end()) {
      // As on Win32: one object per name, and a name of another kind refuses the create.
      if (it->second->kind != kind) return nullptr;
      it->second->opens++;
      return it->second;
    }
  }
  Object* o = new (std::nothrow) Object;
  if (!o) return nullptr;
  o->kind = kind;
  s.live.insert(o);
  if (name && *name) {
    o->name = name;
    s.names[o->name] = o;
  }
  return o;
}

std::atomic<unsigned long> g_nextThreadId{1};
thread_local unsigned long t_threadId = 0;

bool Ready(const Object* o, unsigned long self) {
  switch (o->kind) {
    case Kind::Event:
    case Kind::Thread:
      return o->signalled;
    case Kind::Mutex:
      return o->recursion == 0 || o->owner == self;
  }
  return false;
}

// Answers the wait result for the object in slot i.
unsigned Acquire(Object* o, unsigned long self, unsigned i) {
  if (o->kind != Kind::Mutex) return kWaitObject0 + i;
  o->owner = self;
  o->recursion++;
  if (!o->abandoned) return kWaitObject0 + i;
  o->abandoned = false;
  return kWaitAbandoned0 + i;
}

// As on Win32, mutexes that an ending thread still holds pass to the next waiter as abandoned.
void AbandonMutexesOf(State& s, unsigned long self) {
  for (Object* o : s.live) {
    if (o->kind == Kind::Mutex && o->recursion > 0 && o->owner == self) {
      o->owner = 0;
      o->recursion = 0;
      o->abandoned = true;
      WakeWaiters(o);
    }
  }
}

}  // namespace

unsigned long CurrentThreadId() {
  if (!t_threadId) t_threadId = g_nextThreadId.fetch_add(1);
  return t_threadId;
}

Handle EventCreate(const char* name) { return CreateNamed(Kind::Event, name); }

bool EventSet(Handle event) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  Object* o = Lookup(s, event);
  if (!o || o->kind != Kind::Event) return false;
  if (!o->signalled) {
    o->signalled = true;
    WakeWaiters(o);
  }
  return true;
}

bool EventReset(Handle event) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  Object* o = Lookup(s, event);
  if (!o || o->kind != Kind::Event) return false;
  o->signalled = false;
  return true;
}

Handle MutexCreate(const char* name) { return CreateNamed(Kind::Mutex, name); }

bool MutexRelease(Handle mutex) {
  unsigned long self = CurrentThreadId();
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  Object* o = Lookup(s, mutex);
  if (!o || o->kind != Kind::Mutex || o->recursion == 0 || o->owner != self) return false;
  if (--o->recursion == 0) {
    o->owner = 0;
    WakeWaiters(o);
  }
  return true;
}

bool Close(Handle handle) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  Object* o = Lookup(s, handle);
  if (!o) return false;
  if (--o->opens == 0) {
    Unname(s, o);
    DropIfUnused(s, o);
  }
  return true;
}

unsigned WaitAny(unsigned count, const Handle* handles, unsigned timeoutMs) {
  if (count == 0 || count > kMaxWaitObjects || !handles) return kWaitFailed;
  unsigned long self = CurrentThreadId();
  State& s = S();
  std::unique_lock<std::mutex> g(s.lock);
  Object* objects[kMaxWaitObjects];
  for (unsigned i = 0; i < count; i++) {
    objects[i] = Lookup(s, handles[i]);
    if (!objects[i]) return kWaitFailed;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  Waiter waiter;
  bool registered = false;
  unsigned result = kWaitTimeout;
  for (;;) {
    bool found = false;
    for (unsigned i = 0; i < count; i++) {
      if (Ready(objects[i], self)) {
        result = Acquire(objects[i], self, i);
        found = true;
        break;
      }
    }
    if (found || timeoutMs == 0) break;
    if (!registered) {
      // Pinned while we wait, so that a handle closed meanwhile leaves the object in place.
      for (unsigned i = 0; i < count; i++) {
        objects[i]->pins++;
        objects[i]->waiters.push_back(&waiter);
      }
      registered = true;
    }
    if (timeoutMs == kInfinite) {
      waiter.cv.wait(g);
    } else if (waiter.cv.wait_until(g, deadline) == std::cv_status::timeout) {
      for (unsigned i = 0; i < count && !found; i++) {
        if (Ready(objects[i], self)) {
          result = Acquire(objects[i], self, i);
          found = true;
        }
      }
      break;
    }
  }
  if (registered) {
    for (unsigned i = 0; i < count; i++) {
      Object* o = objects[i];
      auto& w = o->waiters;
      auto it = std::find(w.begin(), w.end(), &waiter);
      if (it != w.end()) w.erase(it);
      o->pins--;
    }
    // The same object may sit in several slots: drop each one only once, after all unpins.
    for (unsigned i = 0; i < count; i++) {
      Object* o = objects[i];
      bool seen = false;
      for (unsigned j = 0; j < i; j++) seen = seen || objects[j] == o;
      if (!seen && s.live.count(o)) DropIfUnused(s, o);
    }
  }
  return result;
}

unsigned WaitOne(Handle handle, unsigned timeoutMs) { return WaitAny(1, &handle, timeoutMs); }

namespace {
struct ThreadStart {
  ThreadProc proc;
  void* arg;
  Object* object;
};

void* ThreadEntry(void* p) {
  ThreadStart start = *static_cast<ThreadStart*>(p);
  delete static_cast<ThreadStart*>(p);
  start.proc(start.arg);
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  AbandonMutexesOf(s, CurrentThreadId());
  start.object->signalled = true;
  WakeWaiters(start.object);
  start.object->pins--;
  DropIfUnused(s, start.object);
  return nullptr;
}
}  // namespace

Handle ThreadCreate(ThreadProc proc, void* arg) {
  Object* o = static_cast<Object*>(CreateNamed(Kind::Thread, nullptr));
  if (!o) return nullptr;
  ThreadStart* start = new (std::nothrow) ThreadStart{proc, arg, o};
  {
    std::lock_guard<std::mutex> g(S().lock);
    o->pins++;  // the running thread's own reference
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t tid;
  bool ok = start && pthread_create(&tid, &attr, ThreadEntry, start) == 0;
  pthread_attr_destroy(&attr);
  if (!ok) {
    delete start;
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    o->pins--;
    o->opens = 0;
    DropIfUnused(s, o);
    return nullptr;
  }
  return o;
}

bool ThreadSetPriority(Handle thread, int priority) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  Object* o = Lookup(s, thread);
  if (!o || o->kind != Kind::Thread) return false;
  // Recorded only: the native build runs tests, and ordinary users may not raise priorities.
  o->priority = priority;
  return true;
}

int ThreadGetPriority(Handle thread) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  Object* o = Lookup(s, thread);
  if (!o || o->kind != Kind::Thread) return kPriorityError;
  return o->priority;
}

void RunWithExceptionHandler(void*, void (*fn)(void*), void* arg) { fn(arg); }

static_assert(sizeof(std::recursive_mutex) <= sizeof(LockStorage), "lock storage too small");
static_assert(alignof(std::recursive_mutex) <= alignof(LockStorage), "lock storage misaligned");

void LockInit(LockStorage* lock) { new (lock->raw) std::recursive_mutex; }
void LockEnter(LockStorage* lock) { reinterpret_cast<std::recursive_mutex*>(lock->raw)->lock(); }
void LockLeave(LockStorage* lock) { reinterpret_cast<std::recursive_mutex*>(lock->raw)->unlock(); }
void LockDelete(LockStorage* lock) {
  reinterpret_cast<std::recursive_mutex*>(lock->raw)->~recursive_mutex();
}

void Sleep(unsigned ms) {
  struct timespec ts;
  ts.tv_sec = ms / 1000;
  ts.tv_nsec = long(ms % 1000) * 1000000L;
  while (nanosleep(&ts, &ts) != 0) {
  }
}

unsigned TickCount() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<unsigned>(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

int ProcessId() { return static_cast<int>(getpid()); }

void DebugOutput(const char* text) {
  if (text) fputs(text, stderr);
}

void UtcTimeOfDay(int* hour, int* minute, int* second, int* millisecond) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm t;
  gmtime_r(&ts.tv_sec, &t);
  *hour = t.tm_hour;
  *minute = t.tm_min;
  *second = t.tm_sec;
  *millisecond = int(ts.tv_nsec / 1000000);
}

}  // namespace sys
