// A Close that fails keeps the handle, and with it the watchers: the socket must still signal.
// Only POSIX lets a test make Close fail on a live socket: the descriptor is closed behind the
// object's back, and afterwards dup2 puts a working socket under the same number again.
#include "iperror.h"
#include "ipaddress.h"
#include "netsys.h"
#include "ysocket.h"
#include "ysocketlib.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

constexpr int kPatienceMs = 10000;

TEST(SocketClose, AFailedCloseKeepsTheHandleWatched) {
  YSocketLibC lib;
  ASSERT_EQ(IP_ERR_NONE, lib.GetError());
  lib.BindAddress() = kIpLoopback;
  YUdpSocketC socket(1, &lib, uint16_t(0));
  YUdpSocketC sender(2, &lib, uint16_t(0));
  const netsys::Socket number = socket.Handle();
  ASSERT_NE(netsys::kInvalid, number);
  // Opened first, so that it cannot take the number about to be freed.
  const netsys::Socket live = netsys::Open(netsys::kDatagram);
  ASSERT_NE(netsys::kInvalid, live);
  ASSERT_TRUE(netsys::Bind(live, kIpLoopback, 0));
  uint16_t port = 0;
  ASSERT_TRUE(netsys::LocalName(live, nullptr, &port));

  ASSERT_EQ(0, close(int(number)));
  EXPECT_EQ(0, socket.Close(1));
  EXPECT_NE(IP_ERR_NONE, socket.GetError());
  ASSERT_EQ(number, socket.Handle());

  // A working socket under the kept number: the watchers must see its datagram.
  ASSERT_EQ(int(number), dup2(int(live), int(number)));
  close(int(live));
  socket.SetEventMask(SOCK_EV_READABLE);
  ASSERT_EQ(3, sender.SendTo("abc", 3, kIpLoopback, port));
  EXPECT_EQ(SOCK_EV_READABLE, socket.WaitEvent(kPatienceMs));
  char got[8];
  uint32_t from = 0;
  uint16_t fromPort = 0;
  EXPECT_EQ(3, socket.ReceiveFrom(got, sizeof got, &from, &fromPort));
  EXPECT_EQ(1, socket.Close(1));
  EXPECT_EQ(netsys::kInvalid, socket.Handle());
}

}  // namespace
