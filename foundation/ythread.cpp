/*
 * Runs a virtual method of an object on a thread of its own, under an exception handler shared by
 * the whole process. An open handle marks the object as started; Join or the base Stop closes it,
 * which makes a new Start possible. The handle and the priority level have no lock, only the
 * handler pointer is atomic.
 */
#include "ythread.h"

#include <atomic>

#include "ylog.h"

namespace {
std::atomic<void*> g_exceptionHandler{nullptr};

unsigned HandleWord(sys::Handle h) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(h)); }
}  // namespace

YThreadClass::YThreadClass() : m_thread(nullptr), m_spare(nullptr), m_priority(5) { (void)m_spare; }

YThreadClass::~YThreadClass() {
  // The derived part is already destroyed here, so only the base version, which closes the handle,
  // can run.
  if (m_thread) YThreadClass::Stop();
}

void YThreadClass::Action() {
  for (;;) sys::Sleep(100);
}

void YThreadClass::RunAction(void* self) { static_cast<YThreadClass*>(self)->Action(); }

unsigned YThreadClass::ThreadEntry(void* self) {
  sys::RunWithExceptionHandler(g_exceptionHandler.load(), RunAction, self);
  return 0;
}

bool YThreadClass::Start() {
  if (m_thread) return false;
  sys::Handle h = sys::ThreadCreate(ThreadEntry, this);
  if (!h) return false;
  m_thread = h;
  sys::ThreadSetPriority(h, PlatformPriority(m_priority));
  LogPrintf(7, 0u, "Create thread %x\n", HandleWord(h));
  return true;
}

int YThreadClass::Stop() {
  if (!m_thread) {
    LogPrintf(7, 0u, "Thread already stopped\n");
    return 1;
  }
  LogPrintf(7, 0u, "Thread stopped %x\n", HandleWord(m_thread));
  if (!sys::Close(m_thread)) {
    LogPrintf(7, 0u, "Thread already stopped\n");
    return 0;
  }
  m_thread = nullptr;
  return 1;
}

bool YThreadClass::Join(unsigned timeoutMs) {
  if (!m_thread) return true;
  // A failed wait counts like a time-out: the handle stays open and Join can be called again.
  if (sys::WaitOne(m_thread, timeoutMs) != sys::kWaitObject0) return false;
  sys::Close(m_thread);
  m_thread = nullptr;
  return true;
}

void YThreadClass::SetPriority(int level) {
  m_priority = level;
  if (m_thread) sys::ThreadSetPriority(m_thread, PlatformPriority(level));
}

int YThreadClass::PlatformPriority(int level) {
  // Indexed by level: 5, the constructor's default, gives 0, and 3 gives -15.
  static const int table[] = {1, -1, 2, -15, -2, 0, 15};
  if (level < 0 || level > 6) return 0;
  return table[level];
}

void YThreadClass::SetThreadExceptionHandler(void* handler) { g_exceptionHandler.store(handler); }
