// Sync objects: the result codes of the whole sync layer, the waitable base YSyncObjectC, the
// manual-reset event YEventC and the mutex YMutexC. Every signal that crosses threads is a
// YEventC or derives from one.
#pragma once

#include <cstdint>

#include "sync.h"
#include "yobject.h"
#include "ytree.h"

constexpr int SEM_SUCCESS = 0;
constexpr int SEM_NO_MEMORY = 1;  // also: a wait set with nothing to wait on
constexpr int SEM_TIMEOUT = 2;
constexpr int SEM_EVENT = 3;
constexpr int SEM_NOT_FOUND = 4;
constexpr int SEM_FATAL_ERROR = 5;
// No name of its own: a platform call failed.
constexpr int SEM_CALL_FAILED = 6;

// The name of a result code; "SEM_UNKNOWN_RESULT" for 6 and up and for negative values.
const char* SemResultText(int code);

// A wait set member's id; without one given it is the object's address, so it is pointer-wide.
using YSyncId = intptr_t;

class YWaitSetC;
class YSyncObjectTreeC;

class YSyncObjectC : public YObjectC {
public:
  YSyncObjectC();
  explicit YSyncObjectC(YSyncId id);
  // Leaves every wait set that holds the object.
  ~YSyncObjectC() override;
  YSyncObjectC(const YSyncObjectC&) = delete;
  YSyncObjectC& operator=(const YSyncObjectC&) = delete;

  // The platform handle to wait on; null in the base.
  virtual sys::Handle GetHandle();

  YSyncId Id() const { return m_id; }

protected:
  // Takes the object out of every wait set now; derived destructors call it before they close
  // their handle, so that no set waits on a closed handle.
  void LeaveWaitSets();

private:
  friend class YWaitSetC;
  friend class YSyncObjectTreeC;

  YTreeC m_waitSets;  // the sets that hold this object, keyed by their address
  sys::LockStorage m_setsLock;  // guards m_waitSets; taken after a set's own lock, never before
  YSyncId m_id;
};

class YEventC : public YSyncObjectC {
public:
  YEventC();
  explicit YEventC(int id);
  // A named event is created, or joined when the name exists.
  explicit YEventC(const char* name);
  YEventC(int id, const char* name);
  // A foreign handle: waited on, posted and cleared, but never closed.
  YEventC(int id, sys::Handle handle);
  ~YEventC() override;

  // SEM_SUCCESS, or SEM_CALL_FAILED.
  int Post();
  int Clear();
  // SEM_TIMEOUT when the time ran out, SEM_EVENT otherwise (a failed wait included). A wait never
  // resets the event. 0 only tests; sys::kInfinite waits without limit.
  int Wait(unsigned timeoutMs);
  sys::Handle GetHandle() override;

private:
  int m_ownsHandle;
  sys::Handle m_handle;
};

// A recursive platform mutex, not owned when created; its release by another thread fails.
class YMutexC : public YSyncObjectC {
public:
  YMutexC();
  explicit YMutexC(int id);
  explicit YMutexC(const char* name);
  YMutexC(int id, const char* name);
  ~YMutexC() override;

  // SEM_SUCCESS when acquired (also when abandoned by its former owner), SEM_TIMEOUT, or
  // SEM_CALL_FAILED when the wait failed.
  int Wait(unsigned timeoutMs);
  int Release();
  sys::Handle GetHandle() override;

private:
  sys::Handle m_handle;
};
