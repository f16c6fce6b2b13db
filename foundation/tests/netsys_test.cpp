// The socket seam on the loop-back interface: both backends must behave alike.
#include "ipaddress.h"
#include "iperror.h"
#include "netsys.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class NetSys : public ::testing::Test {
protected:
  void SetUp() override {
    uint16_t max = 0;
    ASSERT_EQ(IP_ERR_NONE, netsys::Startup(&max));
  }
  void TearDown() override { netsys::Cleanup(); }
};

// Port 0 lets the system pick a free port, which LocalName reads back. The checks are EXPECTs
// because gtest's ASSERT macros need a function that returns void. The caller closes the socket.
netsys::Socket BoundUdp(uint16_t* port) {
  const netsys::Socket s = netsys::Open(netsys::kDatagram);
  EXPECT_NE(netsys::kInvalid, s);
  EXPECT_TRUE(netsys::SetBlocking(s, false));
  EXPECT_TRUE(netsys::Bind(s, kIpLoopback, 0));
  uint32_t address = 0;
  EXPECT_TRUE(netsys::LocalName(s, &address, port));
  EXPECT_EQ(kIpLoopback, address);
  EXPECT_NE(0, *port);
  return s;
}

TEST_F(NetSys, DatagramRoundTripOnLoopback) {
  uint16_t portA = 0, portB = 0;
  const netsys::Socket a = BoundUdp(&portA);
  const netsys::Socket b = BoundUdp(&portB);

  char buffer[64];
  // Nothing has been sent yet, so the non-blocking socket must answer at once instead of waiting.
  EXPECT_EQ(-1, netsys::ReceiveFrom(b, buffer, sizeof buffer, nullptr, nullptr));
  EXPECT_EQ(IP_ERR_WOULDBLOCK, netsys::LastError());
  EXPECT_EQ(0, netsys::Select(b, 1, 0, 1000));

  int type = 0;
  EXPECT_TRUE(netsys::GetOption(a, netsys::Option::Type, &type));
  EXPECT_EQ(netsys::kDatagram, type);
  EXPECT_EQ(1, netsys::Select(a, 2, 5, 0));

  EXPECT_EQ(5, netsys::SendTo(a, "hello", 5, kIpLoopback, portB));
  // Waiting first matters: the receive does not block and could otherwise run before the datagram
  // is there.
  ASSERT_EQ(1, netsys::Select(b, 1, 10, 0));
  uint32_t from = 0;
  uint16_t fromPort = 0;
  ASSERT_EQ(5, netsys::ReceiveFrom(b, buffer, sizeof buffer, &from, &fromPort));
  EXPECT_EQ(0, memcmp(buffer, "hello", 5));
  EXPECT_EQ(kIpLoopback, from);
  EXPECT_EQ(portA, fromPort);

  EXPECT_TRUE(netsys::Close(a));
  EXPECT_TRUE(netsys::Close(b));
}

TEST_F(NetSys, Resolver) {
  uint32_t address = 0;
  EXPECT_EQ(IP_ERR_NONE, netsys::LookUpHost("localhost", &address));
  // Only the top byte is compared, so any 127.x.x.x address passes.
  EXPECT_EQ(0x7Fu, address >> 24);
  // An empty label fails inside the resolver, before any query leaves the machine.
  const int code = netsys::LookUpHost("bad..name", &address);
  // Which code comes back depends on the resolver, so the whole range is accepted.
  EXPECT_GE(code, IP_ERR_HOST_NOT_FOUND);
  EXPECT_LE(code, IP_ERR_NO_DATA);

  char name[128];
  EXPECT_EQ(IP_ERR_NONE, netsys::LookUpAddress(kIpLoopback, name, sizeof name));
  EXPECT_GT(strlen(name), 0u);
  // The buffer starts as "xy" so that the empty string below proves the failing call wrote a
  // terminator.
  char tiny[3] = "xy";
  EXPECT_EQ(IP_ERR_NAMETOOLONG, netsys::LookUpAddress(kIpLoopback, tiny, sizeof tiny));
  EXPECT_STREQ("", tiny);

  int proto = 0;
  EXPECT_EQ(IP_ERR_NONE, netsys::LookUpProtocol("udp", &proto));
  EXPECT_EQ(17, proto);
  uint16_t port = 0;
  EXPECT_EQ(IP_ERR_NONE, netsys::LookUpService("echo", "udp", &port));
  // Ports are in host byte order: 7 left in network order would read as 1792 on a little-endian
  // machine.
  EXPECT_EQ(7, port);
  EXPECT_NE(IP_ERR_NONE, netsys::LookUpService("no-such-service", "udp", &port));
}

}  // namespace
