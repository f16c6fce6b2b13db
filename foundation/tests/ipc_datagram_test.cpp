/*
 * Tests the network helpers: error names, dotted addresses, byte order and the datagram format. A
 * datagram is a 12-byte header of session, sequence and payload length, each most significant byte
 * first, then the payload and four zero bytes. The reading tests concentrate on lengths that
 * disagree with the bytes received or overflow 32 bits, and on outputs that must stay unchanged
 * after a refusal.
 */
#include "ipaddress.h"
#include "ipc_datagram.h"
#include "iperror.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(IpError, NamesAndMapping) {
  EXPECT_STREQ("IP_ERR_NONE", IpErrorText(IP_ERR_NONE));
  EXPECT_STREQ("IP_ERR_WOULDBLOCK", IpErrorText(7));
  EXPECT_STREQ("IP_ERR_DISCON", IpErrorText(44));
  EXPECT_STREQ("IP_ERR_HOST_NOT_FOUND", IpErrorText(48));
  EXPECT_STREQ("IP_ERR_FATAL", IpErrorText(54));
  EXPECT_STREQ("IP_ERR_UNKNOWN", IpErrorText(55));
  EXPECT_STREQ("IP_ERR_UNKNOWN", IpErrorText(-1));
  EXPECT_EQ(IP_ERR_NONE, SocketErrorCode(0));
  // A system error number without an entry of its own becomes IP_ERR_FATAL, not IP_ERR_UNKNOWN.
  EXPECT_EQ(IP_ERR_FATAL, SocketErrorCode(123456));
}

TEST(IpError, SocketEventNames) {
  const struct {
    int value;
    const char* text;
  } cases[] = {{0, "SOCK_EV_NONE"}, {1, "SOCK_EV_READABLE"}, {2, "SOCK_EV_WRITABLE"}, {3, "undefined"},
               {4, "SOCK_EV_ERROR"}, {5, "Unknown"},         {-1, "Unknown"}};
  // 3 lies inside the range and has its own text, "undefined"; values outside the range give
  // "Unknown".
  for (const auto& c : cases) EXPECT_STREQ(c.text, SockEventText(c.value)) << c.value;
}

TEST(IpAddress, DottedText) {
  const struct {
    const char* text;
    bool ok;
    uint32_t address;
  } cases[] = {
      {"127.0.0.1", true, 0x7F000001u}, {"0.0.0.0", true, 0},        {"255.255.255.255", true, 0xFFFFFFFFu},
      {"10.1.2.3", true, 0x0A010203u},  {"256.0.0.1", false, 0},     {"1.2.3", false, 0},
      {"1.2.3.4.5", false, 0},          {"1.2.3.4 ", false, 0},      {"1..3.4", false, 0},
      {"", false, 0},                   {"localhost", false, 0},     {"0001.2.3.4", false, 0},
  };
  for (const auto& c : cases) {
    uint32_t a = 0x5A5A5A5A;
    EXPECT_EQ(c.ok, ParseDottedAddress(c.text, &a)) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.address, a) << c.text;
      // The longest address has 15 characters, which with the terminator fills the buffer.
      char back[16];
      FormatDottedAddress(a, back);
      EXPECT_STREQ(c.text, back);
    } else {
      EXPECT_EQ(0x5A5A5A5Au, a) << c.text;
    }
  }
  EXPECT_FALSE(ParseDottedAddress(nullptr, nullptr));
}

TEST(IpAddress, NetworkOrderIsMostSignificantFirst) {
  const uint32_t net = HostToNet32(uint32_t(0x7F000001u));
  unsigned char bytes[4];
  // Copying the bytes out shows their order in memory, so the check holds whatever the byte order
  // of the machine.
  memcpy(bytes, &net, 4);
  EXPECT_EQ(0x7F, bytes[0]);
  EXPECT_EQ(0x01, bytes[3]);
  EXPECT_EQ(0x7F000001u, NetToHost32(net));
  const uint16_t port = HostToNet16(uint16_t(0x1234));
  memcpy(bytes, &port, 2);
  EXPECT_EQ(0x12, bytes[0]);
  // The casts pick the signed overloads, and the round trip has to bring back the sign.
  EXPECT_EQ(int16_t(-2), NetToHost16(HostToNet16(int16_t(-2))));
  EXPECT_EQ(int32_t(-70000), NetToHost32(HostToNet32(int32_t(-70000))));
  EXPECT_EQ(uint8_t(0xAB), NetToHost8(HostToNet8(uint8_t(0xAB))));
}

TEST(IpcDatagram, FivePayloadBytesMakeTwentyOne) {
  const uint8_t payload[5] = {'h', 'e', 'l', 'l', 'o'};
  // 12 + 5 + 4 bytes make 21. The 0xEE fill proves that the zeros of the trailer are really
  // written.
  std::vector<uint8_t> d(5 + kIpcOverheadBytes, 0xEE);
  IpcWriteDatagram(d.data(), IpcHeader{0x11223344u, 7, 5}, payload);
  const uint8_t header[12] = {0x11, 0x22, 0x33, 0x44, 0, 0, 0, 7, 0, 0, 0, 5};
  EXPECT_EQ(0, memcmp(header, d.data(), 12));
  EXPECT_EQ(0, memcmp(payload, d.data() + 12, 5));
  for (int i = 17; i < 21; ++i) EXPECT_EQ(0, d[i]);

  IpcHeader h{};
  ASSERT_TRUE(IpcReadDatagram(d.data(), uint32_t(d.size()), &h));
  EXPECT_EQ(0x11223344u, h.session);
  EXPECT_EQ(7u, h.sequence);
  EXPECT_EQ(5u, h.length);
}

TEST(IpcDatagram, LengthChecks) {
  const struct {
    uint32_t received;  // bytes that arrived
    uint32_t length;    // the length field
    // In the two wrapping rows 12 + L comes to 11 and 4, both below 100, so a check of that sum
    // alone would accept them.
    bool ok;
  } cases[] = {
      {16 + 5, 5, true},           // with the trailer
      {12 + 5, 5, true},           // the trailer is not needed
      {12 + 4, 5, false},          // announces more than it carries
      {12 + 5, 0, false},          // empty payload
      {100, 0xFFFFFFFFu, false},   // 12 + L wraps in 32 bits
      {100, 0xFFFFFFF8u, false},   // 12 + L wraps to 4
      {11, 0, false},              // no whole header
      {0, 0, false},
  };
  for (const auto& c : cases) {
    // One byte more than received, so that the vector is not empty even when nothing arrived.
    std::vector<uint8_t> d(c.received + 1, 0);
    // The length field lies in bytes 8 to 11 and is written only where a whole header exists.
    if (c.received >= 12) WriteNet32(d.data() + 8, c.length);
    IpcHeader h{1, 2, 3};
    EXPECT_EQ(c.ok, IpcReadDatagram(d.data(), c.received, &h)) << c.received << " " << c.length;
    if (!c.ok) {
      EXPECT_EQ(3u, h.length) << "header left alone";
    }
  }
}

TEST(IpcDatagram, PayloadFitsTheLargestDatagram) {
  // The overhead is 16 bytes, so a payload of the maximum less 16 is the largest that fits.
  EXPECT_TRUE(IpcPayloadFits(kUdpDefaultMaxDatagram - 16, kUdpDefaultMaxDatagram));
  EXPECT_FALSE(IpcPayloadFits(kUdpDefaultMaxDatagram - 15, kUdpDefaultMaxDatagram));
  EXPECT_FALSE(IpcPayloadFits(0xFFFFFFFFu, kUdpDefaultMaxDatagram));
  // 0xFFFFFFF0 + 16 wraps to 0, which would look as if it fitted. In the next line the overhead
  // alone exceeds the 15 bytes allowed, even with no payload.
  EXPECT_FALSE(IpcPayloadFits(0xFFFFFFF0u, 0xFFFFFFFFu - 1));
  EXPECT_FALSE(IpcPayloadFits(0, 15));
}

TEST(IpcDatagram, StampIsStableAndSequenceCounts) {
  const uint32_t stamp = SessionStamp();
  EXPECT_EQ(stamp, SessionStamp());
  // Only the steps are checked, not the first value, because other calls in the process may have
  // advanced the counter.
  const uint32_t first = NextSequence();
  EXPECT_EQ(first + 1, NextSequence());
  EXPECT_EQ(first + 2, NextSequence());
}

// A repeated or older number is refused. Newer is judged by the distance modulo 2^32: from
// 0xFFFFFFFF to 0 it is 1, and so it is from 0x7FFFFFFF to 0x80000000, where a signed comparison
// would say older.
TEST(IpcDatagram, ReplayRule) {
  EXPECT_FALSE(IpcSequenceIsNewer(5, 5));
  EXPECT_FALSE(IpcSequenceIsNewer(5, 4));
  EXPECT_TRUE(IpcSequenceIsNewer(5, 6));
  EXPECT_TRUE(IpcSequenceIsNewer(0xFFFFFFFFu, 0));  // the counter wrapped
  EXPECT_TRUE(IpcSequenceIsNewer(0x7FFFFFFFu, 0x80000000u));
}

}  // namespace
