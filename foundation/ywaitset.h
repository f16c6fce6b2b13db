// YWaitSetC: one thread waits for whichever of several sync objects fires first and learns its id.
// Every engine thread runs its loop on one. Members may be added and removed from other threads
// while the owner waits: such a change takes effect with the next Wait, so the changer posts a
// member (a wake or refresh event) afterwards.
#pragma once

#include "sync.h"
#include "ysync.h"
#include "ytree.h"

// The member table: members keyed by a pointer to their id, ordered by id as signed numbers.
class YSyncObjectTreeC : public YTreeC {
public:
  YTreeKey GetKey(void* item) override;
  int Compare(YTreeKey a, YTreeKey b) override;
};

class YWaitSetC : public YObjectC {
public:
  YWaitSetC();
  // Every member forgets the set.
  ~YWaitSetC() override;
  YWaitSetC(const YWaitSetC&) = delete;
  YWaitSetC& operator=(const YWaitSetC&) = delete;

  // SEM_SUCCESS, or SEM_NO_MEMORY with nothing changed. A member with the same id is replaced;
  // adding a member again changes nothing.
  int Add(YSyncObjectC* object);
  int Remove(YSyncObjectC* object);
  // SEM_SUCCESS or SEM_NOT_FOUND; the member itself lives on.
  int RemoveId(YSyncId id);

  // SEM_EVENT, SEM_TIMEOUT, SEM_NO_MEMORY (empty set, or a table could not grow) or
  // SEM_CALL_FAILED (a member without a handle, more than 64 members). Each wait starts the
  // table one member further on, so a member that stays signalled cannot starve the others.
  int Wait(unsigned timeoutMs);
  // The id of the member that ended the last Wait; 0 when none did or it has left the set since.
  YSyncId SignalledId();

  int Count();

  // Fills the tables in id order without rotating: SEM_SUCCESS, SEM_NOT_FOUND when empty,
  // SEM_NO_MEMORY when a table cannot grow. Wait does not use it.
  int FillInOrder();

private:
  bool Grow(int n);
  int FillRotated();

  sys::Handle* m_handles;
  YSyncId* m_ids;
  int m_capacity = 0;
  unsigned m_lastResult = 0;
  YSyncObjectTreeC m_members;
  unsigned m_rotation = 0;
  int m_filled = 0;  // entries in the tables from the last fill
  sys::LockStorage m_lock;  // guards the member table and the fill
};
