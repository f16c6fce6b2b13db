// A small message layer over UDP. A node owns one UDP socket and a receive thread; channels
// register with a node and receive, as numbered messages in a queue, the payloads of the
// datagrams that arrive; any channel can send a payload to a host and port. The node drops
// repeated or old datagrams per sender (ipc_datagram.h has the layout).
//
// A node binds to the loop-back address unless its caller names another: the layer is for
// processes of one machine, and a wider bind would take datagrams from anyone on the network.
#pragma once

#include <atomic>
#include <cstdint>

#include "ipaddress.h"
#include "ipc_datagram.h"
#include "ycriticalsection.h"
#include "ysocket.h"
#include "ysync.h"
#include "ythread.h"
#include "ytree.h"

class IPCNodeClass;
class YSocketLibC;

struct IPCDestination {
  uint16_t port;
  uint32_t address;  // host order
};

class IPCMessageClass : public YObjectC {
public:
  IPCMessageClass(uint8_t* payload, int size) : payload(payload), size(size) {}
  ~IPCMessageClass() override;

  uint8_t* payload;  // owned, C heap
  int size;
  int number = 0;
};

class IPCSenderEntryClass : public YObjectC {
public:
  uint16_t port = 0;
  uint32_t address = 0;
  uint32_t session = 0;
  uint32_t sequence = 0;
  uint64_t lastUse = 0;  // for choosing whom to forget when the table is full
};

// What the receive thread makes of one datagram.
enum class IpcVerdict { kBadLength, kReplayed, kAccepted };

// Per sender {port, address}: the last session and the highest sequence accepted. At most
// kIpcMaxSenders are kept; a new sender then replaces the one heard from least recently.
class IPCSenderTableClass : public YTreeC {
public:
  ~IPCSenderTableClass() override;
  YTreeKey GetKey(void* item) override;
  int Compare(YTreeKey a, YTreeKey b) override;

  // The replay filter: true when the datagram is to be delivered.
  bool Accept(uint16_t port, uint32_t address, uint32_t session, uint32_t sequence);
  // One received datagram of n bytes from a sender: the length checks, then the filter. The
  // header's fields are read only when the lengths hold; the payload starts at datagram + 12.
  IpcVerdict Screen(const uint8_t* datagram, uint32_t n, uint16_t port, uint32_t address,
                    IpcHeader* header);

private:
  void ForgetLeastRecent();
  uint64_t m_clock = 0;
};

class IPCMessageTreeC : public YTreeC {
public:
  YTreeKey GetKey(void* item) override;
  int Compare(YTreeKey a, YTreeKey b) override;  // numbers, signed
};

// What a channel's queue holds at most. A channel that nobody reads must not take the node's
// memory with it: beyond either bound it turns arrivals away and counts them. The bytes hold 256
// of the largest datagrams (each message is at most one datagram's payload), the messages far
// more than a socket's own receive buffer keeps of small ones: a reader this far behind has
// stopped reading.
constexpr int kIpcQueueMessages = 8192;
constexpr uint32_t kIpcQueueBytes = 16u << 20;

class IPCChannelClass : public YEventC {
public:
  IPCChannelClass(int id, IPCNodeClass* node);
  ~IPCChannelClass() override;

  int Send(uint32_t address, uint16_t port, const uint8_t* payload, uint32_t length);
  // The oldest message into buffer (capacity bytes) and its size; 1, or 0 with IP_ERR_NO_DATA
  // when none waits, IP_ERR_MSGSIZE when it does not fit: it then stays queued and size tells
  // the capacity it needs.
  int Receive(uint8_t* buffer, uint32_t capacity, uint32_t* size);
  int GetError();

  // Lowers the queue's bounds for a channel read seldom (values above the defaults keep them).
  void LimitQueue(int messages, uint32_t bytes);
  // Arrivals turned away because the queue was full; the node offered each to the channels
  // after this one.
  uint64_t Dropped();

  // The node's side: queue a copy of a payload (false when the queue is full or memory runs
  // out), forget the node.
  bool Take(const uint8_t* payload, uint32_t length);
  void Detach() { m_node = nullptr; }
  IPCNodeClass* Node() const { return m_node; }

private:
  int m_next = 0;
  std::atomic<IPCNodeClass*> m_node;
  IPCMessageTreeC m_queue;
  YCriticalSectionC m_lock;
  std::atomic<int> m_error{0};
  // Under m_lock.
  uint32_t m_queuedBytes = 0;
  int m_messageLimit = kIpcQueueMessages;
  uint32_t m_byteLimit = kIpcQueueBytes;
  uint64_t m_dropped = 0;
};

class IPCThreadClass final : public YThreadClass {
public:
  // Starts the thread.
  explicit IPCThreadClass(IPCNodeClass* node);
  ~IPCThreadClass() override;
  void Action() override;
  int Stop() override;

private:
  IPCNodeClass* m_node;
  std::atomic<bool> m_stop{false};
};

class IPCNodeClass : public YTreeC {
public:
  // Port 0 takes a free port (Port() tells which).
  IPCNodeClass(YSocketLibC* library, uint16_t port, uint32_t address = kIpLoopback);
  IPCNodeClass(YSocketLibC* library, const char* service, uint32_t address = kIpLoopback);
  // Stops the receive thread first, so a class derived from this one must not override Deliver
  // unless it stops the node itself.
  ~IPCNodeClass() override;

  int AddChannel(IPCChannelClass* channel);
  int RemoveChannel(IPCChannelClass* channel, int destroy);
  // 1 when the socket sent the datagram; 0 with IP_ERR_MSGSIZE when the payload and its 16 bytes
  // of framing exceed the largest datagram, IP_ERR_NO_MEMORY, or the socket's code.
  int SendPacket(const IPCDestination& destination, const uint8_t* payload, uint32_t length);
  // Offers a payload to the channels in table order until one takes it.
  virtual int Deliver(const uint8_t* payload, uint32_t length, uint16_t port, uint32_t address);

  int GetError() const { return m_error; }
  int Port() const { return m_port; }
  YUdpSocketC* Socket() const { return m_socket; }
  int SenderCount();

private:
  friend class IPCThreadClass;
  void Start(uint16_t port, uint32_t address);
  // One pass of the receive thread, under the receive lock.
  void ReceiveOne(uint8_t* buffer, int capacity);

  int m_port = 0;
  YUdpSocketC* m_socket = nullptr;
  IPCThreadClass* m_thread = nullptr;
  std::atomic<int> m_error{0};
  YSocketLibC* m_library;
  YCriticalSectionC m_receiveLock;
  IPCSenderTableClass m_senders;
};
