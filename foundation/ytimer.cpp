/*
 * Signals an event after a delay by letting a private thread wait on a wake event with the delay
 * as its time-out. SetTimer and KillTimer change the shared time-out and generation under the lock
 * and then post the wake, which makes the thread read them again. A wait that runs out undisturbed
 * disarms the timer and posts the target.
 */
#include "ytimer.h"

#include <new>

YTimerThreadClass::YTimerThreadClass(YTimerEventC* target)
    : m_timeout(sys::kInfinite), m_generation(0), m_stop(0), m_target(target) {}

YTimerThreadClass::~YTimerThreadClass() {
  Stop();
  m_target = nullptr;
  m_wake.Clear();
}

void YTimerThreadClass::Action() {
  for (;;) {
    unsigned timeout;
    unsigned generation;
    {
      YEnterC g(m_lock);
      if (m_stop) return;
      timeout = m_timeout;
      generation = m_generation;
    }
    if (m_wake.Wait(timeout) == SEM_TIMEOUT) {
      bool fired = false;
      {
        YEnterC g(m_lock);
        // Say SetTimer(100) made generation 1 and SetTimer(500) takes the lock just as the 100 ms
        // run out: the generation is now 2, the test fails and the loop waits the 500 ms.
        if (!m_stop && generation == m_generation && m_timeout != sys::kInfinite) {
          m_timeout = sys::kInfinite;
          m_target->Post();
          fired = true;
        }
      }
      // Called without the lock, so an override may arm the timer again.
      if (fired) m_target->OnTimer();
    } else {
      // Cleared before the time-out is read again, so a wake posted meanwhile is not lost.
      m_wake.Clear();
    }
  }
}

int YTimerThreadClass::Stop() {
  {
    YEnterC g(m_lock);
    m_stop = 1;
  }
  m_wake.Post();
  return Join(sys::kInfinite) ? 1 : 0;
}

int YTimerThreadClass::Rearm(unsigned ms) {
  {
    YEnterC g(m_lock);
    m_target->Clear();
    m_timeout = ms;
    m_generation++;
  }
  return m_wake.Post();
}

int YTimerThreadClass::Arm(unsigned ms) { return Rearm(ms); }
int YTimerThreadClass::Cancel() { return Rearm(sys::kInfinite); }

YTimerEventC::YTimerEventC() { StartThread(); }

YTimerEventC::YTimerEventC(int id) : YEventC(id) { StartThread(); }

void YTimerEventC::StartThread() {
  m_thread = new (std::nothrow) YTimerThreadClass(this);
  if (m_thread && !m_thread->Start()) {
    delete m_thread;
    m_thread = nullptr;
  }
}

YTimerEventC::~YTimerEventC() { StopTimer(); }

void YTimerEventC::StopTimer() {
  // Deleting joins the thread, so this must not be called from OnTimer: the thread would wait for
  // its own end.
  delete m_thread;
  m_thread = nullptr;
}

int YTimerEventC::SetTimer(unsigned ms) {
  if (!m_thread) return Clear();
  return m_thread->Arm(ms);
}

int YTimerEventC::KillTimer() {
  if (!m_thread) return Clear();
  return m_thread->Cancel();
}

void YTimerEventC::OnTimer() {}
