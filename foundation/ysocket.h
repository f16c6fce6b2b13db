// IPv4 sockets. YSocketC is an event: three watcher threads, one each for readable, writable
// and exceptional, select on the socket for the bits of the event mask and signal the event when
// theirs comes up. Sockets are non-blocking; a thread that wants to block arms the mask and waits
// on the socket (alone, or in a wait set where it answers with its id). Every failing platform
// call leaves an IP_ERR_ code in the object.
#pragma once

#include <atomic>
#include <cstdint>

#include "netsys.h"
#include "ycriticalsection.h"
#include "ysync.h"
#include "ythread.h"

class YSocketC;
class YSocketLibC;

class YSocketWatchThreadClass : public YThreadClass {
public:
  YSocketWatchThreadClass(YSocketC* socket, uint32_t bit);
  ~YSocketWatchThreadClass() override;

  void Action() override;
  bool Start() override;
  // Makes Action return and joins the thread.
  int Stop() override;

  // The two halves of Stop, so that a socket can ask all its watchers at once.
  void RequestStop();
  void Wake() { m_wake.Post(); }
  bool WokenAgain() { return m_wake.Wait(0) == SEM_EVENT; }
  uint32_t Bit() const { return m_bit; }

private:
  bool Stopping() const { return m_stop.load(); }

  uint32_t m_bit;
  YEventC m_wake;
  YSocketC* m_socket;
  std::atomic<bool> m_stop{false};
};

class YSocketC : public YEventC {
public:
  YSocketC();
  explicit YSocketC(int id);
  // Wrap an existing handle (an accepted connection, say); the object owns it from now on.
  explicit YSocketC(netsys::Socket* handle);
  YSocketC(int id, netsys::Socket* handle);
  ~YSocketC() override;

  virtual void Signal(uint32_t bits);

  // type 1 stream, 2 datagram; host-order port and address. 1, or 0 with the error kept.
  int Create(int type, uint16_t port, uint32_t address);
  int Close(int graceful);
  int Connect(uint32_t address, uint16_t port);
  int Listen();
  int Accept(uint32_t* address, uint16_t* port, netsys::Socket* handle);
  // Bytes moved, 0 on failure; each re-arms the event mask.
  int Receive(void* buffer, int length, int oob);
  int Send(const void* buffer, int length, int oob);
  int ReceiveFrom(void* buffer, int length, uint32_t* address, uint16_t* port);
  int SendTo(const void* buffer, int length, uint32_t address, uint16_t port);

  void SetEventMask(uint32_t mask);
  // The signalled bits, or 0 when the time ran out.
  uint32_t WaitEvent(int timeoutMs);

  int SetBroadcast(int on);
  void SetReuseAddress(int on) { m_reuseAddress = on; }
  void SetNoDelay(int on);
  int GetSocketError();
  int GetSendBufferSize();
  int GetReceiveBufferSize();
  uint32_t LocalAddress();
  uint16_t LocalPort();

  int GetError() const { return m_error; }
  netsys::Socket Handle() const { return m_handle; }
  int SocketType() const { return m_type; }
  uint32_t EventMask();

protected:
  // The accepted handle takes the place of the current one, which is shut down and closed; the
  // watchers carry on with the new one.
  void ReplaceHandle(netsys::Socket handle);
  // For destructors: Close, and in any case end the watchers and let go of the handle, so that
  // no watcher thread outlives the object or calls into a part of it already destroyed.
  void Dispose(int graceful);
  void SetError(int code) { m_error = code; }

private:
  friend class YSocketWatchThreadClass;

  void Init();
  void Wrap(netsys::Socket* handle);
  int CreateFailed(const char* step);
  int Transferred(int n);
  // Asks every watcher to end and wakes those in a select on the handle.
  void RequestStopWatchers(bool graceful);
  // Joins the watchers (each is asked to end first).
  void StopWatchers();
  bool StartWatchers();

  netsys::Socket m_handle = netsys::kInvalid;
  uint16_t m_localPort = 0;
  int m_type = 0;
  YSocketWatchThreadClass* m_watchers[3] = {nullptr, nullptr, nullptr};
  YCriticalSectionC m_lock;
  uint32_t m_signalled = 0;
  uint32_t m_mask = 0;
  std::atomic<int> m_error{0};  // a datagram socket may send on one thread and receive on another
  int m_reuseAddress = 0;
};

class YUdpSocketC : public YSocketC {
public:
  YUdpSocketC(int id, YSocketLibC* library, uint16_t port);
  // Bound to the given address instead of the library's.
  YUdpSocketC(int id, YSocketLibC* library, uint16_t port, uint32_t address);
  YUdpSocketC(int id, YSocketLibC* library, const char* service);
  ~YUdpSocketC() override;

  uint16_t MaxDatagramSize() const;

private:
  YSocketLibC* m_library;
};

class YTcpSocketC : public YSocketC {
public:
  YTcpSocketC(int id, YSocketLibC* library, uint16_t remotePort, uint32_t remoteAddress, uint16_t localPort);
  YTcpSocketC(int id, YSocketLibC* library, const char* service, const char* host, uint16_t localPort);
  // Listening sockets.
  YTcpSocketC(int id, YSocketLibC* library, uint16_t port);
  YTcpSocketC(int id, YSocketLibC* library, const char* service);
  // An accepted connection.
  YTcpSocketC(int id, YSocketLibC* library, netsys::Socket* handle);
  ~YTcpSocketC() override;

  // A new socket for a pending connection (null when none, or when it cannot be made); this
  // socket's event mask is 0 afterwards either way.
  YTcpSocketC* Accept(int id, uint32_t* address, uint16_t* port);
  YTcpSocketC* Accept(int id) { return Accept(id, nullptr, nullptr); }
  // The pending connection becomes this object's socket; the listening one is shut down and
  // closed, the watchers carry on with the new one. 1, or 0 when nothing was accepted.
  int AcceptInto(uint32_t* address, uint16_t* port);
  int AcceptInto() { return AcceptInto(nullptr, nullptr); }

private:
  YSocketLibC* m_library;
  int m_graceful = 1;
};
