// IPC nodes and channels on the loop-back interface.
#include "ipaddress.h"
#include "ipc.h"
#include "ipc_datagram.h"
#include "iperror.h"
#include "ylog.h"
#include "ysocket.h"
#include "ysocketlib.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Upper bound for waits on events that should come; a wait returns once its event is up, so only a
// failing run lasts this long.
constexpr int kPatienceMs = 10000;

// Lays out one frame by hand: session, sequence and length in network order at offsets 0, 4 and 8,
// the payload from offset 12, then 4 zero bytes. The length is a separate argument so that a
// caller can announce a size the payload does not have. Datagram(s, n, "a", 1) is 12 + 1 + 4 = 17
// bytes.
std::vector<uint8_t> Datagram(uint32_t session, uint32_t sequence, const std::string& payload, uint32_t length) {
  std::vector<uint8_t> d(12 + payload.size() + 4, 0);
  WriteNet32(d.data(), session);
  WriteNet32(d.data() + 4, sequence);
  WriteNet32(d.data() + 8, length);
  memcpy(d.data() + 12, payload.data(), payload.size());
  return d;
}

// Waits for the next message and returns its payload. A timeout or a failed Receive comes back as
// marker text, so the caller's comparison fails with a readable value instead of hanging.
std::string Take(IPCChannelClass& channel) {
  if (channel.Wait(kPatienceMs) != SEM_EVENT) return "(nothing)";
  uint8_t buffer[kUdpDefaultMaxDatagram];
  uint32_t size = 0;
  if (!channel.Receive(buffer, sizeof buffer, &size)) return "(failed)";
  return std::string(reinterpret_cast<char*>(buffer), size);
}

std::vector<uint8_t> Numbered(uint32_t n, size_t size) {
  std::vector<uint8_t> payload(size, uint8_t(n));
  WriteNet32(payload.data(), n);
  return payload;
}

// Reads every waiting message as a reader that waits and receives does, growing its buffer when
// a message does not fit; at most limit receives, so that a reader stuck on one message ends.
std::vector<std::vector<uint8_t>> Drain(IPCChannelClass& channel, uint32_t capacity, int limit) {
  std::vector<std::vector<uint8_t>> got;
  std::vector<uint8_t> buffer(capacity);
  for (int i = 0; i < limit && channel.Wait(0) == SEM_EVENT; ++i) {
    uint32_t size = 0;
    if (channel.Receive(buffer.data(), uint32_t(buffer.size()), &size)) {
      got.emplace_back(buffer.begin(), buffer.begin() + size);
    } else if (channel.GetError() == IP_ERR_MSGSIZE) {
      buffer.resize(size);
    } else {
      break;
    }
  }
  return got;
}

// Waits with a generous bound for a count that the receive thread raises.
bool Reaches(IPCChannelClass& channel, uint64_t dropped) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (channel.Dropped() < dropped) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class Ipc : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(IP_ERR_NONE, lib.GetError()); }
  YSocketLibC lib;
};

TEST_F(Ipc, NodeBindsToLoopbackAndFramesPayloads) {
  IPCNodeClass node(&lib, uint16_t(0));
  ASSERT_NE(nullptr, node.Socket());
  ASSERT_NE(netsys::kInvalid, node.Socket()->Handle()) << IpErrorText(node.Socket()->GetError());
  EXPECT_EQ(kIpLoopback, node.Socket()->LocalAddress());
  EXPECT_EQ(node.Socket()->LocalPort(), node.Port());
  IPCNodeClass other(&lib, uint16_t(0));
  IPCChannelClass channel(1, &node);
  IPCChannelClass otherChannel(2, &other);

  // Set before raw is constructed, so that the plain socket is opened with the loop-back address
  // in place.
  lib.BindAddress() = kIpLoopback;
  YUdpSocketC raw(3, &lib, uint16_t(0));
  raw.SetEventMask(SOCK_EV_READABLE);

  ASSERT_EQ(1, channel.Send(kIpLoopback, raw.LocalPort(), reinterpret_cast<const uint8_t*>("hello"), 5));
  ASSERT_EQ(1, otherChannel.Send(kIpLoopback, raw.LocalPort(), reinterpret_cast<const uint8_t*>("x"), 1));
  uint8_t d[64];
  uint32_t sequences[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(SOCK_EV_READABLE, raw.WaitEvent(kPatienceMs));
    uint16_t from = 0;
    const int n = raw.ReceiveFrom(d, sizeof d, nullptr, &from);
    // The frame adds 16 bytes to the payload: 12 + 5 + 4 = 21 for "hello" and 12 + 1 + 4 = 17 for
    // "x".
    EXPECT_EQ(i == 0 ? 21 : 17, n);
    EXPECT_EQ(i == 0 ? node.Port() : other.Port(), from);
    EXPECT_EQ(SessionStamp(), ReadNet32(d));
    sequences[i] = ReadNet32(d + 4);
    EXPECT_EQ(i == 0 ? 5u : 1u, ReadNet32(d + 8));
  }
  EXPECT_EQ(sequences[0] + 1, sequences[1]) << "one counter for every node of the process";
}

TEST_F(Ipc, MessagesQueueOldestFirst) {
  IPCNodeClass a(&lib, uint16_t(0));
  IPCNodeClass b(&lib, uint16_t(0));
  IPCChannelClass from(1, &a);
  IPCChannelClass to(2, &b);

  uint8_t buffer[64];
  uint32_t size = 0;
  EXPECT_EQ(0, to.Receive(buffer, sizeof buffer, &size));
  EXPECT_EQ(IP_ERR_NO_DATA, to.GetError());

  ASSERT_EQ(1, from.Send(kIpLoopback, uint16_t(b.Port()), reinterpret_cast<const uint8_t*>("first"), 5));
  ASSERT_EQ(1, from.Send(kIpLoopback, uint16_t(b.Port()), reinterpret_cast<const uint8_t*>("second!"), 7));
  EXPECT_EQ("first", Take(to));
  // The second may still be on its way; once it is queued the event stays up until it is taken.
  ASSERT_EQ(SEM_EVENT, to.Wait(kPatienceMs));
  EXPECT_EQ(0, to.Receive(buffer, 3, &size));  // does not fit: stays queued
  EXPECT_EQ(IP_ERR_MSGSIZE, to.GetError());
  EXPECT_EQ(7u, size) << "the capacity it needs";
  EXPECT_EQ(SEM_EVENT, to.Wait(0));
  EXPECT_EQ("second!", Take(to));
  EXPECT_EQ(SEM_TIMEOUT, to.Wait(0));
}

TEST_F(Ipc, SendChecksTheLargestDatagram) {
  IPCNodeClass node(&lib, uint16_t(0));
  IPCChannelClass channel(1, &node);
  const uint32_t max = lib.MaxUdpDatagram();
  // 0x5A is the letter Z, which the comparison with the received text relies on.
  std::vector<uint8_t> big(max, 0x5A);
  // One byte too many: max - 15 of payload plus 16 of framing makes max + 1.
  EXPECT_EQ(0, channel.Send(kIpLoopback, uint16_t(node.Port()), big.data(), max - 15));
  EXPECT_EQ(IP_ERR_MSGSIZE, channel.GetError());
  // In 32 bits 0xFFFFFFFF + 16 wraps to 15, which would pass a check made on the sum. The refusal
  // must also come before the payload is read, since big holds only max bytes.
  EXPECT_EQ(0, channel.Send(kIpLoopback, uint16_t(node.Port()), big.data(), 0xFFFFFFFFu));
  EXPECT_EQ(IP_ERR_MSGSIZE, node.GetError());

  // A payload of some size arrives whole (to the node's own port).
  ASSERT_EQ(1, channel.Send(kIpLoopback, uint16_t(node.Port()), big.data(), 8000));
  EXPECT_EQ(std::string(8000, 'Z'), Take(channel));
}

// Crafted datagrams against the replay filter and the length checks. The log shows why each was
// dropped; a last good datagram shows that the thread carried on.
TEST_F(Ipc, ReceiverDropsBadAndRepeatedDatagrams) {
  // The log's settings are plain words: set them while no thread of ours runs.
  FILE* log = tmpfile();
  ASSERT_NE(nullptr, log);
  int oldLevel = 0;
  unsigned oldMask = 0;
  YLogGetLevelMask(&oldLevel, &oldMask);
  YLogSetStream(log);
  YLogSetLevelMask(1, 1);
  YLogEnable(1);
  {
    // The inner scope destroys the channel and the node before the log settings are changed back
    // and the captured file is read.
    IPCNodeClass node(&lib, uint16_t(0));
    IPCChannelClass channel(1, &node);
    lib.BindAddress() = kIpLoopback;
    YUdpSocketC raw(2, &lib, uint16_t(0));
    const uint16_t port = uint16_t(node.Port());

    const uint32_t s1 = 0x1000, s2 = 0x2000;
    // The steps run in this order against one node, so each verdict depends on the ones before it.
    // In the wrapping case 12 + 0xFFFFFFFF is 11 in 32 bits, less than the bytes that arrived, so
    // a check on that sum alone would let it through.
    const struct {
      std::vector<uint8_t> bytes;
      const char* delivered;  // null: dropped
    } script[] = {
        {Datagram(s1, 10, "a", 1), "a"},
        {Datagram(s1, 10, "b", 1), nullptr},              // repeated
        {Datagram(s1, 9, "c", 1), nullptr},               // old
        {Datagram(s1, 11, "d", 1), "d"},
        {Datagram(s2, 3, "e", 1), "e"},                   // new session, lower sequence
        {Datagram(s1, 0, "", 0), nullptr},                // empty payload
        {Datagram(s1, 20, "fgh", 100), nullptr},          // announces more than it carries
        {Datagram(s1, 21, "ijk", 0xFFFFFFFFu), nullptr},  // 12 + L wraps
        {std::vector<uint8_t>{1, 2, 3}, nullptr},         // no header
        {Datagram(s2, 4, "last", 4), "last"},
    };
    std::string expected, got;
    for (const auto& step : script) {
      // Steps that should be dropped are not waited for. If one were delivered, the next Take
      // would return it in place of the expected payload and the joined strings would differ.
      ASSERT_EQ(int(step.bytes.size()), raw.SendTo(step.bytes.data(), int(step.bytes.size()), kIpLoopback, port));
      if (step.delivered) {
        expected += step.delivered;
        expected += '|';
        got += Take(channel) + '|';
      }
    }
    EXPECT_EQ(expected, got);
    EXPECT_EQ(SEM_TIMEOUT, channel.Wait(0));
  }
  YLogEnable(0);
  YLogSetStream(nullptr);
  YLogSetLevelMask(oldLevel, oldMask);
  std::string text;
  rewind(log);
  char line[256];
  while (fgets(line, sizeof line, log)) text += line;
  fclose(log);
  // The first two lines belong to the repeated and the old sequence. The other four belong to the
  // empty payload, the two false lengths and the datagram without a header.
  EXPECT_EQ(
      "IPCThreadClass::Action - invalid message received\n"
      "IPCThreadClass::Action - invalid message received\n"
      "IPCThreadClass::Action - message with invalid length\n"
      "IPCThreadClass::Action - message with invalid length\n"
      "IPCThreadClass::Action - message with invalid length\n"
      "IPCThreadClass::Action - message with invalid length\n",
      text);
}

TEST_F(Ipc, TheFirstChannelInTableOrderTakesEachDatagram) {
  IPCNodeClass node(&lib, uint16_t(0));
  IPCChannelClass one(1, &node), two(2, &node);
  // The table order expected here is the order of the channels' addresses, and the compiler may
  // place the two locals either way round, so the lower one is found at run time.
  IPCChannelClass& first = reinterpret_cast<uintptr_t>(&one) < reinterpret_cast<uintptr_t>(&two) ? one : two;
  IPCChannelClass& second = &first == &one ? two : one;
  ASSERT_EQ(1, one.Send(kIpLoopback, uint16_t(node.Port()), reinterpret_cast<const uint8_t*>("p"), 1));
  ASSERT_EQ(1, two.Send(kIpLoopback, uint16_t(node.Port()), reinterpret_cast<const uint8_t*>("q"), 1));
  // Both datagrams go to the first channel, although one was sent through each: the sending
  // channel has no say in who receives.
  EXPECT_EQ("p", Take(first));
  EXPECT_EQ("q", Take(first));
  EXPECT_EQ(SEM_TIMEOUT, second.Wait(0));

  EXPECT_EQ(1, node.RemoveChannel(&first, 0));
  EXPECT_EQ(0, node.RemoveChannel(&first, 0));
  // Depending on the addresses, one may be the channel just removed; Send has to work through it
  // all the same.
  ASSERT_EQ(1, one.Send(kIpLoopback, uint16_t(node.Port()), reinterpret_cast<const uint8_t*>("r"), 1));
  EXPECT_EQ("r", Take(second));
  ASSERT_EQ(1, node.AddChannel(&first));  // back, so that its destructor finds it
}

TEST_F(Ipc, ChannelsOutliveTheirNodeDetached) {
  auto* node = new IPCNodeClass(&lib, uint16_t(0));
  IPCChannelClass channel(1, node);
  // On the heap because RemoveChannel with 1 deletes it; a local would be destroyed twice.
  auto* doomed = new IPCChannelClass(2, node);
  EXPECT_EQ(1, node->RemoveChannel(doomed, 1));  // destroys it, and it unregisters
  delete node;
  EXPECT_EQ(nullptr, channel.Node());
  // The channel has no node left to send through, so the call answers 0 and the port is of no
  // importance.
  EXPECT_EQ(0, channel.Send(kIpLoopback, 9, reinterpret_cast<const uint8_t*>("x"), 1));
  EXPECT_EQ(IP_ERR_FATAL, channel.GetError());
}

// A reader whose buffer is too small learns the size it needs and goes on to the messages behind.
TEST(IpcChannel, TooSmallABufferLearnsTheSizeNeeded) {
  IPCChannelClass channel(1, nullptr);
  const size_t sizes[] = {100, 4, 3000, 5};
  for (uint32_t i = 0; i < 4; ++i)
    ASSERT_TRUE(channel.Take(Numbered(i, sizes[i]).data(), uint32_t(sizes[i])));
  uint8_t small[10];
  uint32_t size = 0;
  EXPECT_EQ(0, channel.Receive(small, sizeof small, &size));
  EXPECT_EQ(IP_ERR_MSGSIZE, channel.GetError());
  EXPECT_EQ(100u, size);
  EXPECT_EQ(0, channel.Receive(small, sizeof small, nullptr));
  EXPECT_EQ(IP_ERR_INVAL, channel.GetError());

  const std::vector<std::vector<uint8_t>> got = Drain(channel, 0, 20);
  ASSERT_EQ(4u, got.size());
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Numbered(i, sizes[i]), got[i]);
  EXPECT_EQ(SEM_TIMEOUT, channel.Wait(0));
}

// A channel that nobody reads keeps at most its bounds; what comes over them is counted, and
// reading then gives the messages kept, in order, after which there is room again.
TEST(IpcChannel, AnUnreadQueueStaysBounded) {
  struct Case {
    size_t payload;
    uint32_t kept;
  };
  const Case cases[] = {
      {8, uint32_t(kIpcQueueMessages)},                  // the message bound
      {60000, uint32_t(kIpcQueueBytes / 60000)},         // the byte bound
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.payload << "-byte messages");
    IPCChannelClass channel(1, nullptr);
    const uint32_t sent = c.kept + 50;
    for (uint32_t i = 0; i < sent; ++i)
      EXPECT_EQ(i < c.kept, channel.Take(Numbered(i, c.payload).data(), uint32_t(c.payload))) << i;
    EXPECT_EQ(50u, channel.Dropped());

    // Room for one again once one is read.
    std::vector<uint8_t> buffer(c.payload);
    uint32_t size = 0;
    ASSERT_EQ(1, channel.Receive(buffer.data(), uint32_t(buffer.size()), &size));
    EXPECT_EQ(Numbered(0, c.payload), buffer);
    EXPECT_TRUE(channel.Take(Numbered(sent, c.payload).data(), uint32_t(c.payload)));
    EXPECT_FALSE(channel.Take(Numbered(sent + 1, c.payload).data(), uint32_t(c.payload)));
    EXPECT_EQ(51u, channel.Dropped());

    const std::vector<std::vector<uint8_t>> got = Drain(channel, uint32_t(c.payload), int(sent));
    ASSERT_EQ(c.kept, got.size());
    for (uint32_t i = 1; i < c.kept; ++i) ASSERT_EQ(Numbered(i, c.payload), got[i - 1]) << i;
    EXPECT_EQ(Numbered(sent, c.payload), got.back());
  }
}

// Through a node: a full channel turns datagrams away, and the node offers them to the next.
TEST_F(Ipc, AFullChannelPassesDatagramsOn) {
  IPCNodeClass node(&lib, uint16_t(0));
  IPCChannelClass one(1, &node), two(2, &node);
  IPCChannelClass& first = reinterpret_cast<uintptr_t>(&one) < reinterpret_cast<uintptr_t>(&two) ? one : two;
  IPCChannelClass& second = &first == &one ? two : one;
  first.LimitQueue(3, kIpcQueueBytes);
  second.LimitQueue(kIpcQueueMessages, 6);  // two of the 3-byte payloads
  lib.BindAddress() = kIpLoopback;
  YUdpSocketC raw(3, &lib, uint16_t(0));
  const int sent = 10;
  for (int i = 0; i < sent; ++i) {
    const std::vector<uint8_t> d = Datagram(0x77, uint32_t(i), std::string("m") + char('0' + i) + "!", 3);
    ASSERT_EQ(int(d.size()), raw.SendTo(d.data(), int(d.size()), kIpLoopback, uint16_t(node.Port())));
  }
  ASSERT_TRUE(Reaches(first, sent - 3));
  ASSERT_TRUE(Reaches(second, sent - 5));
  std::string got;
  for (const auto& m : Drain(first, 64, sent)) got += std::string(m.begin(), m.end());
  got += '|';
  for (const auto& m : Drain(second, 64, sent)) got += std::string(m.begin(), m.end());
  EXPECT_EQ("m0!m1!m2!|m3!m4!", got);
  EXPECT_EQ(uint64_t(sent - 3), first.Dropped());
  EXPECT_EQ(uint64_t(sent - 5), second.Dropped());
}

TEST(IpcSenderTable, ReplayRulesAndTheCap) {
  IPCSenderTableClass table;
  // The arguments are port, address, session and sequence. Port and address together identify a
  // sender; a changed session starts its sequence afresh, so 8 with 0 passes after 7 with 5. It
  // reuses the sender's entry, which is why the count below is 3 and not 4.
  EXPECT_TRUE(table.Accept(1000, kIpLoopback, 7, 5));
  EXPECT_FALSE(table.Accept(1000, kIpLoopback, 7, 5));
  EXPECT_TRUE(table.Accept(1001, kIpLoopback, 7, 5));  // another port is another sender
  EXPECT_TRUE(table.Accept(1000, kIpLoopback + 1, 7, 5));
  EXPECT_TRUE(table.Accept(1000, kIpLoopback, 8, 0));  // a restarted sender
  EXPECT_FALSE(table.Accept(1000, kIpLoopback, 8, 0));
  EXPECT_EQ(3, table.Count());

  // Fill up; each new sender beyond the cap replaces the one heard from least recently.
  for (int i = 0; table.Count() < kIpcMaxSenders; ++i) EXPECT_TRUE(table.Accept(uint16_t(2000 + i), 1, 1, 1));
  EXPECT_TRUE(table.Accept(1000, kIpLoopback, 8, 1));  // now the most recent
  // The table is full, so this evicts the entry for port 1001: it was last accepted before the
  // other two early senders, and port 1000 has just been refreshed.
  EXPECT_TRUE(table.Accept(60000, 1, 1, 1));
  EXPECT_EQ(kIpcMaxSenders, table.Count());
  // The same session and sequence were accepted once before; passing again proves that the entry
  // was gone. Taking it back evicts another old sender, so the count stays at the cap.
  EXPECT_TRUE(table.Accept(1001, kIpLoopback, 7, 5)) << "the least recent was forgotten";
  EXPECT_FALSE(table.Accept(1000, kIpLoopback, 8, 1)) << "a recent sender is still filtered";
  EXPECT_FALSE(table.Accept(60000, 1, 1, 1));
  EXPECT_EQ(kIpcMaxSenders, table.Count());
}

}  // namespace
