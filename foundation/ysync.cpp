/*
 * Gives threads waitable events and mutexes over platform handles, turning platform results into
 * the layer's own codes. Each object also keeps a table of the wait sets that hold it, guarded by
 * its own lock. On destruction a derived object first leaves those sets and then closes its
 * handle. The base destructor leaves them too, which finds nothing to do after a derived class has
 * done it, and then deletes the lock.
 */
#include "ysync.h"

#include "ywaitset.h"

const char* SemResultText(int code) {
  // The order must follow the numeric values of the codes, since the code is the index: 2 gives
  // SEM_TIMEOUT.
  static const char* const names[] = {"SEM_SUCCESS",   "SEM_NO_MEMORY", "SEM_TIMEOUT",
                                      "SEM_EVENT",     "SEM_NOT_FOUND", "SEM_FATAL_ERROR"};
  if (code < 0 || code > SEM_FATAL_ERROR) return "SEM_UNKNOWN_RESULT";
  return names[code];
}

YSyncObjectC::YSyncObjectC() : m_id(reinterpret_cast<YSyncId>(this)) { sys::LockInit(&m_setsLock); }

YSyncObjectC::YSyncObjectC(YSyncId id) : m_id(id) { sys::LockInit(&m_setsLock); }

YSyncObjectC::~YSyncObjectC() {
  LeaveWaitSets();
  sys::LockDelete(&m_setsLock);
}

sys::Handle YSyncObjectC::GetHandle() { return nullptr; }

void YSyncObjectC::LeaveWaitSets() {
  for (;;) {
    // Drop the set from our table before calling it: a set's lock is never taken while ours is
    // held, and a set that no longer knows us by our id is dropped all the same.
    sys::LockEnter(&m_setsLock);
    YWaitSetC* set = m_waitSets.First() ? static_cast<YWaitSetC*>(m_waitSets.Current()) : nullptr;
    // One set is taken per round, so no position in the table has to survive the unlocked call
    // below.
    if (set) m_waitSets.Remove(reinterpret_cast<YTreeKey>(set), false);
    sys::LockLeave(&m_setsLock);
    if (!set) return;
    set->RemoveId(m_id);
  }
}

YEventC::YEventC() : m_ownsHandle(1), m_handle(sys::EventCreate(nullptr)) {}

YEventC::YEventC(int id) : YSyncObjectC(id), m_ownsHandle(1), m_handle(sys::EventCreate(nullptr)) {}

YEventC::YEventC(const char* name) : m_ownsHandle(1), m_handle(sys::EventCreate(name)) {}

YEventC::YEventC(int id, const char* name)
    : YSyncObjectC(id), m_ownsHandle(1), m_handle(sys::EventCreate(name)) {}

YEventC::YEventC(int id, sys::Handle handle) : YSyncObjectC(id), m_ownsHandle(0), m_handle(handle) {}

YEventC::~YEventC() {
  // Cannot be left to the base destructor: by then the handle is closed and GetHandle resolves to
  // the base version, which answers null.
  LeaveWaitSets();
  if (m_ownsHandle && m_handle) sys::Close(m_handle);
}

int YEventC::Post() { return sys::EventSet(m_handle) ? SEM_SUCCESS : SEM_CALL_FAILED; }

int YEventC::Clear() { return sys::EventReset(m_handle) ? SEM_SUCCESS : SEM_CALL_FAILED; }

int YEventC::Wait(unsigned timeoutMs) {
  return sys::WaitOne(m_handle, timeoutMs) == sys::kWaitTimeout ? SEM_TIMEOUT : SEM_EVENT;
}

sys::Handle YEventC::GetHandle() { return m_handle; }

YMutexC::YMutexC() : m_handle(sys::MutexCreate(nullptr)) {}

YMutexC::YMutexC(int id) : YSyncObjectC(id), m_handle(sys::MutexCreate(nullptr)) {}

YMutexC::YMutexC(const char* name) : m_handle(sys::MutexCreate(name)) {}

YMutexC::YMutexC(int id, const char* name) : YSyncObjectC(id), m_handle(sys::MutexCreate(name)) {}

YMutexC::~YMutexC() {
  LeaveWaitSets();
  if (m_handle) sys::Close(m_handle);
}

int YMutexC::Wait(unsigned timeoutMs) {
  unsigned r = sys::WaitOne(m_handle, timeoutMs);
  if (r == sys::kWaitTimeout) return SEM_TIMEOUT;
  // An abandoned mutex is acquired all the same, so the caller owes a Release after either result.
  if (r == sys::kWaitObject0 || r == sys::kWaitAbandoned0) return SEM_SUCCESS;
  return SEM_CALL_FAILED;
}

int YMutexC::Release() { return sys::MutexRelease(m_handle) ? SEM_SUCCESS : SEM_CALL_FAILED; }

sys::Handle YMutexC::GetHandle() { return m_handle; }
