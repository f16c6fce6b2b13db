#include "stop_listener.h"

#include "recorder_messages.h"

StopListener::StopListener(HWND mainWindow)
    : m_stop(0), m_named(RECORDER_STOP_EVENT_NAME), m_mainWindow(mainWindow) {
  m_waitSet.Add(&m_stop);
  m_waitSet.Add(&m_named);
  Start();
}

StopListener::~StopListener() {
  Stop();
  Join(sys::kInfinite);
  m_waitSet.Remove(&m_stop);
  m_waitSet.Remove(&m_named);
}

int StopListener::Stop() { return m_stop.Post() == SEM_SUCCESS ? 1 : 0; }

void StopListener::Action() {
  for (;;) {
    const int result = m_waitSet.Wait(sys::kInfinite);
    // A failing wait would fail again at once: end instead of spinning.
    if (result != SEM_EVENT) return;
    if (m_waitSet.SignalledId() != m_named.Id()) return;
    if (m_mainWindow && !SendStopAndClose()) return;
    m_named.Clear();
  }
}

// Sent in slices: once the message loop has ended the window's thread serves no sent message,
// and a plain send would then keep the thread, and the join in the destructor, waiting for ever.
bool StopListener::SendStopAndClose() {
  for (;;) {
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutA(m_mainWindow, SGM_STOPANDCLOSE, 0, 0, SMTO_NORMAL, 1000, &answer)) {
      return true;
    }
    if (GetLastError() != ERROR_TIMEOUT) return true;  // the window is gone
    if (m_stop.Wait(0) == SEM_EVENT) return false;
  }
}
