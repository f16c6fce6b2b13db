/*
 * Turns a socket into a waitable event. Three watcher threads, for readable, writable and error,
 * select on the handle and post the event when their bit is in the mask. After a hit a watcher
 * parks until it is woken again, which SetEventMask does and every send or receive does through
 * Transferred. m_lock guards the mask and the signalled bits, and Close and ReplaceHandle stop the
 * watchers before they touch the handle.
 */
#include "ysocket.h"

#include "iperror.h"
#include "ylog.h"
#include "ysocketlib.h"

#include <cerrno>
#include <new>

namespace {

constexpr unsigned kSocketLog = 2;  // the module "socket"
constexpr int kBufferBytes = 32768;
constexpr int kLingerSeconds = 5;
constexpr int kBacklog = 5;
constexpr int kTimeCritical = 6;
const uint32_t kWatchBits[3] = {SOCK_EV_READABLE, SOCK_EV_WRITABLE, SOCK_EV_ERROR};

}  // namespace

// ---- watcher ------------------------------------------------------------------------------

YSocketWatchThreadClass::YSocketWatchThreadClass(YSocketC* socket, uint32_t bit) : m_bit(bit), m_socket(socket) {
  SetPriority(kTimeCritical);
}

YSocketWatchThreadClass::~YSocketWatchThreadClass() { Stop(); }

// RequestStop leaves m_wake posted. Without the Clear a restarted watcher would pass its first
// wait and select although nobody had asked for events.
bool YSocketWatchThreadClass::Start() {
  m_stop = false;
  m_wake.Clear();
  return YThreadClass::Start();
}

// The flag is set before the post, so that a watcher woken by it finds the stop request.
void YSocketWatchThreadClass::RequestStop() {
  m_stop = true;
  m_wake.Post();
}

int YSocketWatchThreadClass::Stop() {
  RequestStop();
  Join(sys::kInfinite);
  return 1;
}

// The outer loop parks on m_wake; the inner one repeats the select until it gives a result or a
// stop is requested.
void YSocketWatchThreadClass::Action() {
  const int id = int(m_socket->Id());
  while (!Stopping()) {
    LogPrintf(3, kSocketLog, "Socket: %d wait\n", id);
    if (m_wake.Wait(sys::kInfinite) != SEM_EVENT) {
      m_socket->Signal(SOCK_EV_ERROR);
      continue;
    }
    if (Stopping()) break;
    LogPrintf(3, kSocketLog, "Socket: %d in\n", id);
    // Cleared before the select, so a Wake that arrives during it stays posted and the next outer
    // wait returns at once.
    m_wake.Clear();
    // The handle changes only while the watchers are stopped.
    const netsys::Socket handle = m_socket->m_handle;
    while (handle != netsys::kInvalid && !Stopping()) {
      LogPrintf(3, kSocketLog, "Socket: %d select\n", id);
      const int ready = netsys::Select(handle, m_bit, 1, 500);
      LogPrintf(3, kSocketLog, "Socket: %d handle %ld bit %u select %d\n", id, long(handle), unsigned(m_bit), ready);
      {
        // SetEventMask holds the same lock, so the mask cannot change between the test and the
        // signal. Signal enters m_lock again, which therefore has to be recursive.
        YEnterC hold(m_socket->m_lock);
        // A wake during the select means the mask was set anew, perhaps after a transfer used up
        // the data, so this result may be stale and is dropped.
        if (WokenAgain()) {
          LogPrintf(3, kSocketLog, "Socket: %d mask reset\n", id);
        } else if (ready > 0) {
          if (m_socket->m_mask & m_bit)
            m_socket->Signal(m_bit);
          else
            LogPrintf(3, kSocketLog, "Socket: %d event masked\n", id);
        } else {
          LogPrintf(3, kSocketLog, "Socket: %d event skipped\n", id);
        }
      }
      // 0 means that nothing happened in time, so the select is repeated. A hit or a failure ends
      // the loop and parks the watcher until the next Wake.
      if (ready != 0) break;
    }
  }
}

// ---- socket -------------------------------------------------------------------------------

YSocketC::YSocketC() { Init(); }

YSocketC::YSocketC(int id) : YEventC(id) { Init(); }

YSocketC::YSocketC(netsys::Socket* handle) {
  Init();
  Wrap(handle);
}

YSocketC::YSocketC(int id, netsys::Socket* handle) : YEventC(id) {
  Init();
  Wrap(handle);
}

YSocketC::~YSocketC() {
  // The watchers use this socket through a plain pointer, so they are stopped here before they are
  // deleted.
  Dispose(1);
  for (YSocketWatchThreadClass*& w : m_watchers) {
    delete w;
    w = nullptr;
  }
}

void YSocketC::Init() {
  // A failed allocation leaves a null entry. The loops over m_watchers test for it, and
  // StartWatchers then reports failure.
  for (int i = 0; i < 3; ++i) m_watchers[i] = new (std::nothrow) YSocketWatchThreadClass(this, kWatchBits[i]);
}

void YSocketC::Wrap(netsys::Socket* handle) {
  m_error = IP_ERR_NONE;
  if (!handle || *handle == netsys::kInvalid) {
    m_error = IP_ERR_INVAL;
    return;
  }
  // From here on the socket owns the handle: even if a query below fails, Dispose closes it. The
  // blocking mode and options stay as the caller set them.
  m_handle = *handle;
  int type = 0;
  if (!netsys::GetOption(m_handle, netsys::Option::Type, &type)) {
    m_error = LastSocketError();
    return;
  }
  m_type = type;
  if (!netsys::LocalName(m_handle, nullptr, &m_localPort)) {
    m_error = LastSocketError();
    return;
  }
  if (!StartWatchers()) m_error = IP_ERR_FATAL;
}

// Goes on after a failure, so some watchers may be running when this answers false; Create then
// stops them through Close.
bool YSocketC::StartWatchers() {
  bool all = true;
  for (YSocketWatchThreadClass* w : m_watchers)
    if (!w || !w->Start()) all = false;
  return all;
}

void YSocketC::RequestStopWatchers(bool graceful) {
  for (YSocketWatchThreadClass* w : m_watchers)
    if (w) w->RequestStop();
  if (m_handle == netsys::kInvalid) return;
  // A watcher may sit in a select on the handle for up to a second; shutting the receive side
  // wakes it where the platform allows, before the handle goes away under it.
  // A stream closed without grace is reset instead, so it is left alone here.
  if (m_type != netsys::kStream)
    netsys::ShutdownReceive(m_handle);
  else if (graceful)
    netsys::ShutdownBoth(m_handle);
}

void YSocketC::StopWatchers() {
  // All are told to stop before the first join, so they wind down side by side instead of one
  // after another.
  for (YSocketWatchThreadClass* w : m_watchers)
    if (w) w->RequestStop();
  for (YSocketWatchThreadClass* w : m_watchers)
    if (w) w->Stop();
}

void YSocketC::Signal(uint32_t bits) {
  YEnterC hold(m_lock);
  // The new bits replace the old ones. If readable is followed by writable before the mask is set
  // again, WaitEvent reports writable only.
  m_signalled = bits;
  Post();
}

int YSocketC::CreateFailed(const char* step) {
  // Saved first, because Close resets m_error; the code is put back afterwards.
  const int code = m_error = LastSocketError();
  if (step) LogPrintf(3, kSocketLog, "%s%d\n", step, code);
  LogPrintf(3, kSocketLog, "Socket not created!\n");
  Close(1);
  m_error = code;
  return 0;
}

int YSocketC::Create(int type, uint16_t port, uint32_t address) {
  m_error = IP_ERR_NONE;
  if (m_handle != netsys::kInvalid) {
    // A live socket is closed and destroyed, never created again over its handle.
    m_error = IP_ERR_INVAL;
    return 0;
  }
  m_handle = netsys::Open(type);
  if (m_handle == netsys::kInvalid) {
    m_error = LastSocketError();
    LogPrintf(3, kSocketLog, "socket failed: %d\n", m_error.load());
    LogPrintf(3, kSocketLog, "Socket not created!\n");
    return 0;
  }
  m_type = type;
  // This is the requested port. For port 0 the system picks one at bind, which LocalPort reports
  // and this field does not.
  m_localPort = port;
  if (!netsys::SetBlocking(m_handle, false)) return CreateFailed("IOCTRL failed: ");
  const bool stream = type == netsys::kStream;
  if (stream && !netsys::SetLinger(m_handle, true, kLingerSeconds))
    return CreateFailed("setsockopt failed (SO_LINGER): ");
  // Address reuse has to be set before the bind to have any effect on it.
  if (!netsys::SetOption(m_handle, netsys::Option::ReuseAddress, m_reuseAddress ? 1 : 0))
    return CreateFailed("setsockopt failed (SO_REUSEADDR): ");
  if (stream && !netsys::SetOption(m_handle, netsys::Option::OobInline, 1))
    return CreateFailed("setsockopt failed (SO_OOBINLINE): ");
  if (!netsys::SetOption(m_handle, netsys::Option::SendBuffer, kBufferBytes))
    return CreateFailed("setsockopt failed (SO_SNDBUF): ");
  if (!netsys::SetOption(m_handle, netsys::Option::ReceiveBuffer, kBufferBytes))
    return CreateFailed("setsockopt failed (SO_RCVBUF): ");
  if (!netsys::Bind(m_handle, address, port)) return CreateFailed("bind failed: ");
  LogPrintf(3, kSocketLog, "bind OK\n");
  if (!StartWatchers()) {
    LogPrintf(3, kSocketLog, "Socket not created!\n");
    // Close clears m_error, so the code is set after it.
    Close(1);
    m_error = IP_ERR_FATAL;
    return 0;
  }
  return 1;
}

int YSocketC::Close(int graceful) {
  if (m_handle == netsys::kInvalid) return 1;
  m_error = IP_ERR_NONE;
  // The watchers go first: none may select on a handle that is being closed.
  RequestStopWatchers(graceful != 0);
  StopWatchers();
  if (m_type == netsys::kStream && !graceful) netsys::SetLinger(m_handle, true, 0);  // reset on close
  // Back in blocking mode, the close can wait out the linger time; on Winsock a non-blocking one
  // may answer would-block instead.
  if (!netsys::SetBlocking(m_handle, true) || !netsys::Close(m_handle)) {
    const int code = LastSocketError();
    // The handle stays, so its watchers must run again: stopped, it could never signal.
    StartWatchers();
    {
      // Start cleared each wake event, so the watchers in the mask need a new Wake. Unlike
      // SetEventMask, this keeps a signal that is already pending.
      YEnterC hold(m_lock);
      for (YSocketWatchThreadClass* w : m_watchers)
        if (w && (w->Bit() & m_mask)) w->Wake();
    }
    m_error = code;
    return 0;
  }
  m_handle = netsys::kInvalid;
  return 1;
}

void YSocketC::Dispose(int graceful) {
  Close(graceful);
  // A failed Close has restarted the watchers, so they are stopped again before the handle is
  // given up for good.
  StopWatchers();
  if (m_handle != netsys::kInvalid) {
    netsys::Close(m_handle);
    m_handle = netsys::kInvalid;
  }
}

// m_type is kept, so the new handle must be of the same type. A failed close of the old handle is
// recorded in m_error, but the new one is still taken over.
void YSocketC::ReplaceHandle(netsys::Socket handle) {
  RequestStopWatchers(true);
  StopWatchers();
  if (m_handle != netsys::kInvalid && !netsys::Close(m_handle)) m_error = LastSocketError();
  m_handle = handle;
  netsys::LocalName(m_handle, nullptr, &m_localPort);
  if (!StartWatchers()) m_error = IP_ERR_FATAL;
  // Setting the unchanged mask drops a signal left from the old handle and wakes the fresh
  // watchers, which start out parked.
  SetEventMask(EventMask());
}

// An answer of 0 with IP_ERR_WOULDBLOCK means the connection is under way, not that it failed;
// other codes are failures.
int YSocketC::Connect(uint32_t address, uint16_t port) {
  m_error = IP_ERR_NONE;
  if (netsys::Connect(m_handle, address, port)) return 1;
  m_error = LastSocketError();
  // Win32 answers would-block for a connection under way, BSD sockets in-progress.
  if (m_error == IP_ERR_INPROGRESS || m_error == IP_ERR_WOULDBLOCK) {
    LogPrintf(3, kSocketLog, "connect OK\n");
    m_error = IP_ERR_WOULDBLOCK;
  } else {
    LogPrintf(3, kSocketLog, "connect failed\n");
  }
  return 0;
}

int YSocketC::Listen() {
  m_error = IP_ERR_NONE;
  if (netsys::Listen(m_handle, kBacklog)) {
    LogPrintf(2, kSocketLog, "listen OK\n");
    return 1;
  }
  m_error = LastSocketError();
  if (m_error == IP_ERR_INPROGRESS) {
    LogPrintf(2, kSocketLog, "listen OK\n");
    m_error = IP_ERR_WOULDBLOCK;
    return 1;
  }
  LogPrintf(2, kSocketLog, "listen failed\n");
  return 0;
}

// The new handle belongs to the caller, who may pass it to a constructor that wraps it. Accept
// does not wake the watchers, so SetEventMask must be called before the next connection can be
// signalled.
int YSocketC::Accept(uint32_t* address, uint16_t* port, netsys::Socket* handle) {
  m_error = IP_ERR_NONE;
  if (!handle) {
    m_error = IP_ERR_INVAL;
    return 0;
  }
  const netsys::Socket accepted = netsys::Accept(m_handle, address, port);
  if (accepted == netsys::kInvalid) {
    m_error = LastSocketError();
    return 0;
  }
  *handle = accepted;
  return 1;
}

// Failure is turned into 0, so callers tell it from a true zero, such as the end of a stream, by
// m_error.
int YSocketC::Transferred(int n) {
  if (n < 0) {
    m_error = LastSocketError();  // before anything else can touch the platform's error
    n = 0;
  }
  // Re-arms the watchers after each transfer, failed or not. If 100 of 300 waiting bytes were
  // read, the old signal is cleared and a new select finds the other 200.
  SetEventMask(EventMask());
  return n;
}

int YSocketC::Receive(void* buffer, int length, int oob) {
  m_error = IP_ERR_NONE;
  return Transferred(netsys::Receive(m_handle, buffer, length, oob != 0));
}

int YSocketC::Send(const void* buffer, int length, int oob) {
  m_error = IP_ERR_NONE;
  return Transferred(netsys::Send(m_handle, buffer, length, oob != 0));
}

int YSocketC::ReceiveFrom(void* buffer, int length, uint32_t* address, uint16_t* port) {
  m_error = IP_ERR_NONE;
  return Transferred(netsys::ReceiveFrom(m_handle, buffer, length, address, port));
}

int YSocketC::SendTo(const void* buffer, int length, uint32_t address, uint16_t port) {
  m_error = IP_ERR_NONE;
  return Transferred(netsys::SendTo(m_handle, buffer, length, address, port));
}

uint32_t YSocketC::EventMask() {
  YEnterC hold(m_lock);
  return m_mask;
}

// The old signal is cleared before the watchers are woken, all under m_lock, so a new signal
// cannot be wiped out by this Clear. Watchers outside the mask are not woken, and one still in a
// select finds its bit gone and stays silent.
void YSocketC::SetEventMask(uint32_t mask) {
  YEnterC hold(m_lock);
  if (m_signalled) {
    m_signalled = 0;
    Clear();
  }
  m_mask = mask;
  for (YSocketWatchThreadClass* w : m_watchers)
    if (w && (w->Bit() & mask)) w->Wake();
}

uint32_t YSocketC::WaitEvent(int timeoutMs) {
  if (Wait(unsigned(timeoutMs)) == SEM_TIMEOUT) return 0;
  YEnterC hold(m_lock);
  // The bits are read, not reset; they stay until SetEventMask runs, directly or through a
  // transfer.
  return m_signalled;
}

int YSocketC::SetBroadcast(int on) {
  m_error = IP_ERR_NONE;
  if (netsys::SetOption(m_handle, netsys::Option::Broadcast, on ? 1 : 0)) return 1;
  m_error = LastSocketError();
  return 0;
}

void YSocketC::SetNoDelay(int on) {
  if (m_handle == netsys::kInvalid) return;
  m_error = IP_ERR_NONE;
  if (!netsys::SetOption(m_handle, netsys::Option::NoDelay, on ? 1 : 0)) {
    m_error = LastSocketError();
    LogPrintf(1, 1, "NO DELAY failed\n");
  }
}

// Gives the outcome of a connect that was under way. Reading the pending error also clears it in
// the system, so a second call may show none; m_error is not touched.
int YSocketC::GetSocketError() {
  int pending = 0;
  if (netsys::GetOption(m_handle, netsys::Option::Error, &pending)) return SocketErrorCode(pending);
  return SocketErrorCode(errno);
}

int YSocketC::GetSendBufferSize() {
  m_error = IP_ERR_NONE;
  int bytes = 0;
  if (!netsys::GetOption(m_handle, netsys::Option::SendBuffer, &bytes)) m_error = LastSocketError();
  return bytes;
}

int YSocketC::GetReceiveBufferSize() {
  m_error = IP_ERR_NONE;
  int bytes = 0;
  if (!netsys::GetOption(m_handle, netsys::Option::ReceiveBuffer, &bytes)) m_error = LastSocketError();
  return bytes;
}

uint32_t YSocketC::LocalAddress() {
  m_error = IP_ERR_NONE;
  uint32_t address = 0;
  if (netsys::LocalName(m_handle, &address, nullptr)) return address;
  m_error = LastSocketError();
  // All ones marks failure, because 0 is a valid answer for a socket bound to any address.
  return 0xFFFFFFFFu;
}

uint16_t YSocketC::LocalPort() {
  m_error = IP_ERR_NONE;
  uint16_t port = 0;
  if (netsys::LocalName(m_handle, nullptr, &port)) return port;
  m_error = LastSocketError();
  return 0;
}
