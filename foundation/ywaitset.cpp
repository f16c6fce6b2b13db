/*
 * Lets a thread wait on several sync objects at once, keeping each membership on both sides: in
 * the set's member table and in the object's own table of sets. Wait copies handles and ids under
 * the lock into two parallel tables, then blocks on the handles without it; the index it gets back
 * leads SignalledId to the id in the same slot. Where both locks are held, the set's is taken
 * before the object's, and new code has to keep that order or two threads can deadlock.
 */
#include "ywaitset.h"

#include <cstdlib>

YTreeKey YSyncObjectTreeC::GetKey(void* item) {
  // The key is the address of the id inside the object, not the id itself, so it is good only
  // while the object lives.
  return reinterpret_cast<YTreeKey>(&static_cast<YSyncObjectC*>(item)->m_id);
}

int YSyncObjectTreeC::Compare(YTreeKey a, YTreeKey b) {
  YSyncId x = *reinterpret_cast<const YSyncId*>(a);
  YSyncId y = *reinterpret_cast<const YSyncId*>(b);
  return x > y ? 1 : (x == y ? 0 : -1);
}

namespace {
class Guard {
public:
  explicit Guard(sys::LockStorage* lock) : m_lock(lock) { sys::LockEnter(m_lock); }
  ~Guard() { sys::LockLeave(m_lock); }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

private:
  sys::LockStorage* m_lock;
};

YTreeKey IdKey(const YSyncId& id) { return reinterpret_cast<YTreeKey>(&id); }
}  // namespace

// The one-byte blocks only give realloc a start: m_capacity is 0, so Grow runs before the first
// slot is written.
YWaitSetC::YWaitSetC()
    : m_handles(static_cast<sys::Handle*>(malloc(1))), m_ids(static_cast<YSyncId*>(malloc(1))) {
  sys::LockInit(&m_lock);
}

YWaitSetC::~YWaitSetC() {
  {
    Guard g(&m_lock);
    YTreeKey self = reinterpret_cast<YTreeKey>(this);
    for (bool more = m_members.First(); more; more = m_members.Next()) {
      YSyncObjectC* member = static_cast<YSyncObjectC*>(m_members.Current());
      Guard mg(&member->m_setsLock);
      member->m_waitSets.Remove(self, false);
    }
    m_members.Clear(false);
  }
  free(m_handles);
  free(m_ids);
  sys::LockDelete(&m_lock);
}

int YWaitSetC::Add(YSyncObjectC* object) {
  if (!object) return SEM_NOT_FOUND;
  Guard g(&m_lock);
  YTreeKey self = reinterpret_cast<YTreeKey>(this);
  bool knewUs;
  {
    // The object's side first: if the member table then fails, taking this back is a removal,
    // which cannot fail, so the object never believes in a set that does not hold it.
    Guard og(&object->m_setsLock);
    // Noted before the insert, so that undoing a failed repeat Add does not cut the link an
    // earlier Add made.
    knewUs = object->m_waitSets.Find(self);
    if (!object->m_waitSets.Insert(this)) return SEM_NO_MEMORY;
  }
  if (!m_members.Insert(object)) {
    if (!knewUs) {
      Guard og(&object->m_setsLock);
      object->m_waitSets.Remove(self, false);
    }
    return SEM_NO_MEMORY;
  }
  return SEM_SUCCESS;
}

int YWaitSetC::Remove(YSyncObjectC* object) {
  if (!object) return SEM_NOT_FOUND;
  return RemoveId(object->Id());
}

int YWaitSetC::RemoveId(YSyncId id) {
  Guard g(&m_lock);
  if (!m_members.Find(IdKey(id))) return SEM_NOT_FOUND;
  YSyncObjectC* member = static_cast<YSyncObjectC*>(m_members.Current());
  {
    Guard mg(&member->m_setsLock);
    member->m_waitSets.Remove(reinterpret_cast<YTreeKey>(this), false);
  }
  return m_members.Remove(IdKey(id), false) ? SEM_SUCCESS : SEM_NOT_FOUND;
}

int YWaitSetC::Count() {
  Guard g(&m_lock);
  return m_members.Count();
}

bool YWaitSetC::Grow(int n) {
  if (n <= m_capacity) return true;
  // A successful realloc may free the old block, so each pointer is stored at once; m_capacity
  // rises only when both tables have grown, and a half-done growth is simply repeated.
  sys::Handle* handles = static_cast<sys::Handle*>(realloc(m_handles, sizeof(sys::Handle) * size_t(n)));
  if (!handles) return false;
  m_handles = handles;
  YSyncId* ids = static_cast<YSyncId*>(realloc(m_ids, sizeof(YSyncId) * size_t(n)));
  if (!ids) return false;
  m_ids = ids;
  m_capacity = n;
  return true;
}

int YWaitSetC::FillRotated() {
  Guard g(&m_lock);
  int n = m_members.Count();
  m_filled = 0;
  if (n < 1 || !Grow(n)) return SEM_NO_MEMORY;
  int k = 0;
  for (bool more = m_members.First(); more; more = m_members.Next(), k++) {
    YSyncObjectC* member = static_cast<YSyncObjectC*>(m_members.Current());
    // With three members and m_rotation 1, they go to slots 1, 2 and 0, so the last by id leads
    // the table; with m_rotation 2 the middle one does.
    int slot = int((m_rotation + unsigned(k)) % unsigned(n));
    m_handles[slot] = member->GetHandle();
    m_ids[slot] = member->Id();
  }
  // Kept to 31 bits so that adding k above cannot wrap around.
  m_rotation = (m_rotation + 1) & 0x7FFFFFFFu;
  m_filled = n;
  return SEM_SUCCESS;
}

// Writes the same tables as Wait, so a call between Wait and SignalledId changes the id found at
// the signalled index.
int YWaitSetC::FillInOrder() {
  Guard g(&m_lock);
  int n = m_members.Count();
  m_filled = 0;
  if (n < 1) return SEM_NOT_FOUND;
  if (!Grow(n)) return SEM_NO_MEMORY;
  int k = 0;
  for (bool more = m_members.First(); more; more = m_members.Next(), k++) {
    YSyncObjectC* member = static_cast<YSyncObjectC*>(m_members.Current());
    m_handles[k] = member->GetHandle();
    m_ids[k] = member->Id();
  }
  m_filled = n;
  return SEM_SUCCESS;
}

int YWaitSetC::Wait(unsigned timeoutMs) {
  int r = FillRotated();
  if (r != SEM_SUCCESS) {
    m_lastResult = sys::kWaitFailed;
    return r;
  }
  // The platform wait runs without the lock: others may change the membership meanwhile, and the
  // tables are only rewritten by the next fill on this thread.
  m_lastResult = sys::WaitAny(unsigned(m_filled), m_handles, timeoutMs);
  if (m_lastResult == sys::kWaitFailed) return SEM_CALL_FAILED;
  if (m_lastResult == sys::kWaitTimeout) return SEM_TIMEOUT;
  return SEM_EVENT;
}

YSyncId YWaitSetC::SignalledId() {
  if (m_lastResult >= unsigned(m_filled)) return 0;
  YSyncId id = m_ids[m_lastResult];
  Guard g(&m_lock);
  return m_members.Find(IdKey(id)) ? id : 0;
}
