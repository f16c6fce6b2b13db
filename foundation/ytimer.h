// YTimerEventC: an event that becomes signalled a given time after it is armed; one-shot and
// re-armable, served by a private timer thread. Because it is an event it can sit in a wait set.
#pragma once

#include "ycriticalsection.h"
#include "ysync.h"
#include "ythread.h"

class YTimerEventC;

// The thread behind one timer event. The time-out carries a generation number, both under a
// small lock: the thread posts only for the arming it waited on, so a re-arm or a kill that meets
// the deadline is never undone by the expiry of the arming it replaced.
class YTimerThreadClass : public YThreadClass {
public:
  explicit YTimerThreadClass(YTimerEventC* target);
  ~YTimerThreadClass() override;

  void Action() override;
  // Stop flag, wake, join without limit; answers Join's result.
  int Stop() override;

  // Both clear the target event under the lock, so that no expiry of an older arming shows
  // after they return.
  int Arm(unsigned ms);
  int Cancel();

private:
  int Rearm(unsigned ms);

  YCriticalSectionC m_lock;
  unsigned m_timeout;  // sys::kInfinite when not armed
  unsigned m_generation;
  int m_stop;
  YEventC m_wake;
  YTimerEventC* m_target;
};

class YTimerEventC : public YEventC {
public:
  YTimerEventC();
  explicit YTimerEventC(int id);
  // Ends the timer thread first, so OnTimer never runs after this has begun.
  ~YTimerEventC() override;

  // Clears the event and arms the timer: the event is signalled ms milliseconds from now and
  // stays so until cleared or re-armed. sys::kInfinite arms nothing. SEM_SUCCESS or
  // SEM_CALL_FAILED.
  int SetTimer(unsigned ms);
  // Clears the event and disarms the timer.
  int KillTimer();

  // Called on the timer thread right after the event was posted; empty here. An override must be
  // thread-safe, and the overriding class's destructor must call StopTimer first, so that
  // OnTimer never runs while the derived object is being destroyed.
  virtual void OnTimer();

  // Ends the timer thread for good (idempotent); afterwards the event is never signalled by time.
  void StopTimer();

private:
  void StartThread();

  YTimerThreadClass* m_thread;
};
