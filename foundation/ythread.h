// YThreadClass: base of every worker thread. A derived class overrides Action, which runs on the
// object's own thread, and overrides Stop to make Action return (a stop event or flag) and Join.
// One controlling thread starts, stops and joins an object; a joined object may start again.
#pragma once

#include "sync.h"

class YThreadClass {
public:
  YThreadClass();
  // Only forgets a thread still open: a derived class must have ended its Action before this.
  virtual ~YThreadClass();
  YThreadClass(const YThreadClass&) = delete;
  YThreadClass& operator=(const YThreadClass&) = delete;

  // The thread's body; the base sleeps 100 ms at a time for ever.
  virtual void Action();
  // False when the thread cannot be created, or when this object's thread is still open.
  virtual bool Start();
  // The base ends nothing: it closes the handle and so forgets the thread. 1, or 0 when closing
  // failed.
  virtual int Stop();

  // True when the thread has ended (the handle is then closed) or none is open; false on time-out.
  bool Join(unsigned timeoutMs);
  // Levels 0..6 (see PlatformPriority); applied now if a thread is open, and again by Start.
  void SetPriority(int level);
  int Priority() const { return m_priority; }
  sys::Handle ThreadHandle() const { return m_thread; }

  // The platform priority of a level: 0 above normal, 1 below normal, 2 highest, 3 idle,
  // 4 lowest, 5 normal, 6 time critical; any other level normal.
  static int PlatformPriority(int level);
  // A structured-exception handler that threads started afterwards install around Action.
  static void SetThreadExceptionHandler(void* handler);

private:
  static unsigned ThreadEntry(void* self);
  static void RunAction(void* self);

  sys::Handle m_thread;
  void* m_spare;
  int m_priority;
};
