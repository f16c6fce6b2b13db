/*
 * Carries payloads between UDP datagrams and per-channel queues. Going out, a channel's Send
 * passes to its node, which frames the payload with a session and a sequence and hands it to the
 * socket. Coming in, the node's thread waits on the socket and reads one datagram per pass under
 * the node's receive lock; the sender table screens it, and the first channel whose Take accepts
 * it queues a copy. A reader later empties that queue through Receive. Where both locks are held,
 * the node's is taken before the channel's.
 */
#include "ipc.h"

#include "ipc_datagram.h"
#include "iperror.h"
#include "ylog.h"
#include "ysocketlib.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int kTimeCritical = 6;
constexpr unsigned kErrorLog = 1;  // the module "error"
// The longest wait before the receive loop looks at its stop flag again.
constexpr int kReceiveWaitMs = 500;

// Items must go in through AsItem and come back through YObjectC*, the type the void* was made
// from; a direct cast to the derived class would skip any base offset.
IPCMessageClass* AsMessage(void* item) { return static_cast<IPCMessageClass*>(static_cast<YObjectC*>(item)); }
IPCSenderEntryClass* AsSender(void* item) {
  return static_cast<IPCSenderEntryClass*>(static_cast<YObjectC*>(item));
}
void* AsItem(YObjectC* object) { return object; }

}  // namespace

IPCMessageClass::~IPCMessageClass() { free(payload); }

// ---- sender table -------------------------------------------------------------------------

IPCSenderTableClass::~IPCSenderTableClass() { Clear(true); }

// The key is the entry itself: {port, address} does not fit one word on every build.
YTreeKey IPCSenderTableClass::GetKey(void* item) { return YTreeKey(AsSender(item)); }

// Only port and address take part, so a probe with just those two set finds the full entry. The
// values are compared, not subtracted, because a difference of two 32-bit addresses need not fit
// an int.
int IPCSenderTableClass::Compare(YTreeKey a, YTreeKey b) {
  const IPCSenderEntryClass* x = reinterpret_cast<const IPCSenderEntryClass*>(a);
  const IPCSenderEntryClass* y = reinterpret_cast<const IPCSenderEntryClass*>(b);
  if (x->port != y->port) return x->port > y->port ? 1 : -1;
  if (x->address != y->address) return x->address > y->address ? 1 : -1;
  return 0;
}

// The clock ticks once per call and stamps at most one entry, so no two entries share a lastUse.
bool IPCSenderTableClass::Accept(uint16_t port, uint32_t address, uint32_t session, uint32_t sequence) {
  ++m_clock;
  IPCSenderEntryClass probe;
  probe.port = port;
  probe.address = address;
  if (Find(YTreeKey(&probe))) {
    IPCSenderEntryClass* known = AsSender(Current());
    // A different session is taken whatever its sequence, so a sender that starts counting afresh
    // is heard. With session 7, sequence 10 stored, a repeat of (7, 10) is refused, while (8, 1)
    // is accepted and sets the stored sequence to 1. A refusal leaves lastUse alone: repeats do
    // not keep an entry recent.
    if (known->session == session && !IpcSequenceIsNewer(known->sequence, sequence)) return false;
    known->session = session;
    known->sequence = sequence;
    known->lastUse = m_clock;
    return true;
  }
  if (Count() >= kIpcMaxSenders) ForgetLeastRecent();
  // The probe lives on the stack, so the table gets a heap copy, which already carries the key
  // fields.
  IPCSenderEntryClass* entry = new (std::nothrow) IPCSenderEntryClass(probe);
  if (!entry) return true;  // delivered, just not remembered
  entry->session = session;
  entry->sequence = sequence;
  entry->lastUse = m_clock;
  if (!Insert(AsItem(entry))) delete entry;
  return true;
}

IpcVerdict IPCSenderTableClass::Screen(const uint8_t* datagram, uint32_t n, uint16_t port, uint32_t address,
                                       IpcHeader* header) {
  // A datagram with bad lengths returns before Accept, so it neither creates an entry nor moves
  // the clock.
  if (!IpcReadDatagram(datagram, n, header)) return IpcVerdict::kBadLength;
  const bool fresh = Accept(port, address, header->session, header->sequence);
  return fresh ? IpcVerdict::kAccepted : IpcVerdict::kReplayed;
}

// Scans the whole table and removes only after the walk, because a removal would change the tree
// that First and Next are stepping through.
void IPCSenderTableClass::ForgetLeastRecent() {
  IPCSenderEntryClass* oldest = nullptr;
  for (bool more = First(); more; more = Next()) {
    IPCSenderEntryClass* e = AsSender(Current());
    if (!oldest || e->lastUse < oldest->lastUse) oldest = e;
  }
  if (oldest) Remove(YTreeKey(oldest), true);
}

// ---- message queue ------------------------------------------------------------------------

YTreeKey IPCMessageTreeC::GetKey(void* item) { return YTreeKey(uint32_t(AsMessage(item)->number)); }

// The key holds the number's 32 bits unsigned; casting back restores the sign, so -1, stored as
// 4294967295, sorts below 0.
int IPCMessageTreeC::Compare(YTreeKey a, YTreeKey b) {
  const int32_t x = int32_t(uint32_t(a));
  const int32_t y = int32_t(uint32_t(b));
  return x > y ? 1 : x < y ? -1 : 0;
}

// ---- channel ------------------------------------------------------------------------------

IPCChannelClass::IPCChannelClass(int id, IPCNodeClass* node) : YEventC(id), m_node(node) {
  // A channel that could not register forgets the node, so its destructor does not try to remove
  // it.
  if (node && !node->AddChannel(this)) {
    m_node = nullptr;
    m_error = IP_ERR_NO_MEMORY;
  }
}

// RemoveChannel takes the receive lock and so waits for a delivery in progress. After it the node
// can no longer call Take, and the queue is cleared without the channel's lock.
IPCChannelClass::~IPCChannelClass() {
  IPCNodeClass* node = m_node;
  if (node && !node->RemoveChannel(this, 0)) LogPrintf(0, kErrorLog, "Error channel removing!\n");
  m_queue.Clear(true);
}

int IPCChannelClass::Send(uint32_t address, uint16_t port, const uint8_t* payload, uint32_t length) {
  IPCNodeClass* node = m_node;
  if (!node) {
    m_error = IP_ERR_FATAL;
    return 0;
  }
  m_error = IP_ERR_NONE;
  return node->SendPacket(IPCDestination{port, address}, payload, length);
}

// Checks run in a fixed order: an empty queue is reported before a null size, and a null buffer
// last. A null buffer with capacity 0 therefore asks for the size: a waiting message of 10 bytes
// gives IP_ERR_MSGSIZE and size 10. An empty message fits capacity 0, so there the null buffer
// gives IP_ERR_INVAL.
int IPCChannelClass::Receive(uint8_t* buffer, uint32_t capacity, uint32_t* size) {
  YEnterC hold(m_lock);
  m_error = IP_ERR_NONE;
  if (!m_queue.First()) {
    // Done under the lock, so that no Take can post between the look and the reset and lose its
    // signal. Numbering may restart because no queued message holds a number.
    Clear();
    m_next = 0;
    m_error = IP_ERR_NO_DATA;
    return 0;
  }
  IPCMessageClass* message = AsMessage(m_queue.Current());
  if (!size) {
    m_error = IP_ERR_INVAL;
    return 0;
  }
  // The message stays at the head: a reader must learn what it needs, or it would wait, find
  // the same message and fail on it for ever.
  if (uint32_t(message->size) > capacity) {
    *size = uint32_t(message->size);
    m_error = IP_ERR_MSGSIZE;
    return 0;
  }
  if (!buffer) {
    m_error = IP_ERR_INVAL;
    return 0;
  }
  memcpy(buffer, message->payload, size_t(message->size));
  *size = uint32_t(message->size);
  // The size is read before Remove, which destroys the message.
  m_queuedBytes -= uint32_t(message->size);
  m_queue.Remove(m_queue.GetKey(AsItem(message)), true);
  if (m_queue.Count() == 0) Clear();
  return 1;
}

// Messages already waiting stay; Take refuses new ones until the queue is below the bounds. A
// message limit of 0 or less refuses every arrival.
void IPCChannelClass::LimitQueue(int messages, uint32_t bytes) {
  YEnterC hold(m_lock);
  m_messageLimit = messages < kIpcQueueMessages ? messages : kIpcQueueMessages;
  m_byteLimit = bytes < kIpcQueueBytes ? bytes : kIpcQueueBytes;
}

uint64_t IPCChannelClass::Dropped() {
  YEnterC hold(m_lock);
  return m_dropped;
}

// The channel's own code hides the others: IP_ERR_NO_DATA from a Receive stays until the next Send
// or Receive. Send failures found by the node or socket show only when the channel's code is
// clear.
int IPCChannelClass::GetError() {
  if (m_error) return m_error;
  IPCNodeClass* node = m_node;
  if (!node) return IP_ERR_FATAL;
  if (node->GetError()) return node->GetError();
  return node->Socket() ? node->Socket()->GetError() : IP_ERR_FATAL;
}

// False makes Deliver try the next channel. With 90 bytes waiting and the limit lowered to 50, the
// second test refuses before 50 - 90 could wrap. Only refusals by these bounds count as dropped,
// not failed allocations.
bool IPCChannelClass::Take(const uint8_t* payload, uint32_t length) {
  YEnterC hold(m_lock);
  // Written so that neither side can wrap, also after LimitQueue went below what waits.
  if (m_queue.Count() >= m_messageLimit || m_queuedBytes > m_byteLimit ||
      length > m_byteLimit - m_queuedBytes) {
    ++m_dropped;
    return false;
  }
  // malloc(0) may return null, which would pass for lack of memory, so an empty payload gets one
  // byte.
  uint8_t* copy = static_cast<uint8_t*>(malloc(length ? length : 1));
  if (!copy) return false;
  if (length) memcpy(copy, payload, length);
  // From here the message owns the copy, and deleting it frees both.
  IPCMessageClass* message = new (std::nothrow) IPCMessageClass(copy, int(length));
  if (!message) {
    free(copy);
    return false;
  }
  message->number = m_next;
  // Incremented as unsigned, since signed overflow is undefined.
  m_next = int(uint32_t(m_next) + 1);
  if (!m_queue.Insert(AsItem(message))) {
    delete message;
    return false;
  }
  m_queuedBytes += length;
  Post();
  return true;
}

// ---- receive thread -----------------------------------------------------------------------

IPCThreadClass::IPCThreadClass(IPCNodeClass* node) : m_node(node) {
  // The thread may run before this constructor returns; m_stop is initialised before the body, and
  // the final class has its Action in place.
  SetPriority(kTimeCritical);
  Start();
}

IPCThreadClass::~IPCThreadClass() { Stop(); }

int IPCThreadClass::Stop() {
  // Set before the Post, so that the woken loop finds it.
  m_stop = true;
  if (m_node->m_socket) m_node->m_socket->Post();  // ends the wait at once
  Join(sys::kInfinite);
  return 1;
}

void IPCThreadClass::Action() {
  YUdpSocketC* socket = m_node->m_socket;
  const int capacity = m_node->m_library->MaxUdpDatagram();
  uint8_t* buffer = static_cast<uint8_t*>(malloc(size_t(capacity)));
  if (!buffer) return;
  socket->SetEventMask(SOCK_EV_READABLE);
  while (!m_stop) {
    if (socket->WaitEvent(kReceiveWaitMs) & SOCK_EV_READABLE) m_node->ReceiveOne(buffer, capacity);
  }
  free(buffer);
}

// ---- node ---------------------------------------------------------------------------------

IPCNodeClass::IPCNodeClass(YSocketLibC* library, uint16_t port, uint32_t address) : m_library(library) {
  Start(port, address);
}

IPCNodeClass::IPCNodeClass(YSocketLibC* library, const char* service, uint32_t address) : m_library(library) {
  const uint16_t port = library->PortOfService(service, "udp");
  if (port)
    Start(port, address);
  else
    m_error = library->GetError() ? library->GetError() : IP_ERR_NO_DATA;  // never port 0 by accident
}

void IPCNodeClass::Start(uint16_t port, uint32_t address) {
  m_port = port;
  m_socket = new (std::nothrow) YUdpSocketC(int(reinterpret_cast<uintptr_t>(this)), m_library, port, address);
  if (!m_socket) {
    m_error = IP_ERR_NO_MEMORY;
    return;
  }
  if (m_socket->Handle() == netsys::kInvalid) return;  // the socket's error tells why
  m_socket->SetBroadcast(1);
  if (port == 0) m_port = m_socket->LocalPort();
  // Created last, because Action reads the node's socket and library at once.
  m_thread = new (std::nothrow) IPCThreadClass(this);
  if (!m_thread) m_error = IP_ERR_NO_MEMORY;
}

IPCNodeClass::~IPCNodeClass() {
  // The thread goes first, so nothing is delivered to a channel while it is detached.
  delete m_thread;
  m_thread = nullptr;
  {
    YEnterC hold(m_receiveLock);
    // Starts again from First each time, as Remove changes the tree. Channels are detached, not
    // deleted: they may outlive the node and then find a null node.
    while (First()) {
      IPCChannelClass* channel = static_cast<IPCChannelClass*>(Current());
      channel->Detach();
      Remove(GetKey(channel), false);
    }
  }
  // Comes after the thread, which waits on the socket and is woken through it.
  delete m_socket;
  m_socket = nullptr;
}

int IPCNodeClass::AddChannel(IPCChannelClass* channel) {
  YEnterC hold(m_receiveLock);
  return Insert(channel) ? 1 : 0;
}

int IPCNodeClass::RemoveChannel(IPCChannelClass* channel, int destroy) {
  // The channel's destructor calls back with destroy 0 and does the removal there, under the lock.
  if (destroy) {
    delete channel;
    return 1;
  }
  YEnterC hold(m_receiveLock);
  return Remove(GetKey(channel), false) ? 1 : 0;
}

int IPCNodeClass::SendPacket(const IPCDestination& destination, const uint8_t* payload, uint32_t length) {
  if (!m_socket) {
    m_error = IP_ERR_FATAL;
    return 0;
  }
  // Checked before the total is formed, so adding the framing cannot wrap.
  if (!IpcPayloadFits(length, m_library->MaxUdpDatagram())) {
    m_error = IP_ERR_MSGSIZE;
    return 0;
  }
  if (length && !payload) {
    m_error = IP_ERR_INVAL;
    return 0;
  }
  const uint32_t total = length + kIpcOverheadBytes;
  uint8_t* datagram = static_cast<uint8_t*>(malloc(total));
  if (!datagram) {
    m_error = IP_ERR_NO_MEMORY;
    return 0;
  }
  m_error = IP_ERR_NONE;
  IpcWriteDatagram(datagram, IpcHeader{SessionStamp(), NextSequence(), length}, payload);
  const int sent = m_socket->SendTo(datagram, int(total), destination.address, destination.port);
  free(datagram);
  return sent > 0 ? 1 : 0;
}

// ReceiveOne calls this with the receive lock held, which keeps channels from joining or leaving
// during the walk. When every channel refuses, the payload is lost.
int IPCNodeClass::Deliver(const uint8_t* payload, uint32_t length, uint16_t, uint32_t) {
  for (bool more = First(); more; more = Next())
    if (static_cast<IPCChannelClass*>(Current())->Take(payload, length)) return 1;
  return 0;
}

int IPCNodeClass::SenderCount() {
  YEnterC hold(m_receiveLock);
  return m_senders.Count();
}

void IPCNodeClass::ReceiveOne(uint8_t* buffer, int capacity) {
  YEnterC hold(m_receiveLock);
  uint32_t address = 0;
  uint16_t port = 0;
  const int n = m_socket->ReceiveFrom(buffer, capacity, &address, &port);
  if (n > 0) {
    IpcHeader header;
    switch (m_senders.Screen(buffer, uint32_t(n), port, address, &header)) {
      case IpcVerdict::kBadLength:
        LogPrintf(1, kErrorLog, "IPCThreadClass::Action - message with invalid length\n");
        break;
      case IpcVerdict::kReplayed:
        LogPrintf(1, kErrorLog, "IPCThreadClass::Action - invalid message received\n");
        break;
      case IpcVerdict::kAccepted:
        // The payload still lies in the thread's buffer, which the next pass overwrites; a
        // receiver must copy what it keeps.
        Deliver(buffer + kIpcHeaderBytes, header.length, port, address);
        break;
    }
  }
  // Reached after every outcome, also a failed read or a refused datagram, so the next wait again
  // asks for readability.
  m_socket->SetEventMask(SOCK_EV_READABLE);
}
