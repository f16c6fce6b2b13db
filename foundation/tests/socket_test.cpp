// Sockets on the loop-back interface only. Waits are bounded and generous; a wait that must not
// be signalled uses a short bound, since its outcome does not depend on the machine's speed.
#include "ipaddress.h"
#include "iperror.h"
#include "netsys.h"
#include "ysocket.h"
#include "ysocketlib.h"
#include "ywaitset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

constexpr int kPatienceMs = 10000;
constexpr int kQuietMs = 300;

class Sockets : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(IP_ERR_NONE, lib.GetError());
    lib.BindAddress() = kIpLoopback;
  }
  YSocketLibC lib;
};

TEST_F(Sockets, LibraryLookUps) {
  EXPECT_EQ(0x7F000001u, lib.AddressOf("127.0.0.1"));
  EXPECT_EQ(0x7Fu, lib.AddressOf("localhost") >> 24);
  // An empty label fails inside the resolver, before any query could leave the machine.
  EXPECT_EQ(0xFFFFFFFFu, lib.AddressOf("bad..name"));
  EXPECT_GE(lib.GetError(), IP_ERR_HOST_NOT_FOUND);
  EXPECT_LE(lib.GetError(), IP_ERR_NO_DATA);

  const char* name = lib.HostName(kIpLoopback);
  ASSERT_NE(nullptr, name);
  EXPECT_GT(strlen(name), 0u);
  EXPECT_NE(nullptr, lib.HostName("127.0.0.1"));
  EXPECT_EQ(nullptr, lib.HostName("not dotted"));
  EXPECT_EQ(IP_ERR_INVAL, lib.GetError());

  EXPECT_STREQ("127.0.0.1", lib.AddressText(kIpLoopback).Text());
  EXPECT_EQ(17, lib.ProtocolNumber("udp"));
  EXPECT_EQ(0, lib.ProtocolNumber("no-such-protocol"));
  EXPECT_NE(IP_ERR_NONE, lib.GetError());
  EXPECT_EQ(7, lib.PortOfService("echo", "udp"));
  EXPECT_EQ(0, lib.PortOfService("no-such-service", "udp"));
  EXPECT_NE(IP_ERR_NONE, lib.GetError());
  EXPECT_GE(lib.MaxUdpDatagram(), 512);
}

TEST_F(Sockets, DatagramEventsFollowTheMask) {
  YUdpSocketC a(1, &lib, uint16_t(0));
  YUdpSocketC b(2, &lib, uint16_t(0));
  ASSERT_NE(netsys::kInvalid, a.Handle()) << IpErrorText(a.GetError());
  ASSERT_NE(netsys::kInvalid, b.Handle()) << IpErrorText(b.GetError());
  EXPECT_EQ(kIpLoopback, b.LocalAddress());
  const uint16_t portA = a.LocalPort(), portB = b.LocalPort();
  ASSERT_NE(0, portB);

  char buffer[64];
  EXPECT_EQ(0, b.ReceiveFrom(buffer, sizeof buffer, nullptr, nullptr));
  EXPECT_EQ(IP_ERR_WOULDBLOCK, b.GetError());

  // Mask 0: nothing selects, so the arrival is not signalled.
  ASSERT_EQ(5, a.SendTo("hello", 5, kIpLoopback, portB));
  EXPECT_EQ(0u, b.WaitEvent(kQuietMs));

  YWaitSetC set;
  ASSERT_EQ(SEM_SUCCESS, set.Add(&b));
  b.SetEventMask(SOCK_EV_READABLE);
  ASSERT_EQ(SEM_EVENT, set.Wait(kPatienceMs));
  EXPECT_EQ(2, set.SignalledId());
  EXPECT_EQ(SOCK_EV_READABLE, b.WaitEvent(0));

  uint32_t from = 0;
  uint16_t fromPort = 0;
  ASSERT_EQ(5, b.ReceiveFrom(buffer, sizeof buffer, &from, &fromPort));
  EXPECT_EQ(0, memcmp("hello", buffer, 5));
  EXPECT_EQ(kIpLoopback, from);
  EXPECT_EQ(portA, fromPort);
  // The receive re-armed the mask and cleared the event; nothing else is waiting.
  EXPECT_EQ(SEM_TIMEOUT, b.Wait(0));

  ASSERT_EQ(3, a.SendTo("abc", 3, kIpLoopback, portB));
  EXPECT_EQ(SOCK_EV_READABLE, b.WaitEvent(kPatienceMs));
  EXPECT_EQ(3, b.ReceiveFrom(buffer, sizeof buffer, nullptr, nullptr));

  a.SetEventMask(SOCK_EV_WRITABLE);
  EXPECT_EQ(SOCK_EV_WRITABLE, a.WaitEvent(kPatienceMs));
}

TEST_F(Sockets, OptionsByKind) {
  YUdpSocketC udp(1, &lib, uint16_t(0));
  YTcpSocketC tcp(2, &lib, uint16_t(0));
  ASSERT_NE(netsys::kInvalid, udp.Handle());
  ASSERT_NE(netsys::kInvalid, tcp.Handle());
  EXPECT_EQ(netsys::kDatagram, udp.SocketType());
  EXPECT_EQ(netsys::kStream, tcp.SocketType());

  bool on = true;
  int seconds = -1, inline_ = -1;
  // WinSock has no linger option on datagram sockets at all.
  if (netsys::GetLinger(udp.Handle(), &on, &seconds)) {
    EXPECT_FALSE(on);
  }
  ASSERT_TRUE(netsys::GetOption(udp.Handle(), netsys::Option::OobInline, &inline_));
  EXPECT_EQ(0, inline_);
  ASSERT_TRUE(netsys::GetLinger(tcp.Handle(), &on, &seconds));
  EXPECT_TRUE(on);
  EXPECT_EQ(5, seconds);
  ASSERT_TRUE(netsys::GetOption(tcp.Handle(), netsys::Option::OobInline, &inline_));
  EXPECT_NE(0, inline_);

  EXPECT_GE(udp.GetSendBufferSize(), 32768);
  EXPECT_GE(udp.GetReceiveBufferSize(), 32768);
  EXPECT_EQ(IP_ERR_NONE, tcp.GetSocketError());
  EXPECT_EQ(1, udp.SetBroadcast(1));
}

TEST_F(Sockets, CreateFailures) {
  YUdpSocketC first(1, &lib, uint16_t(0));
  ASSERT_NE(netsys::kInvalid, first.Handle());
  YUdpSocketC second(2, &lib, first.LocalPort());
  EXPECT_EQ(netsys::kInvalid, second.Handle());
  EXPECT_EQ(IP_ERR_ADDRINUSE, second.GetError());
  EXPECT_EQ(1, second.Close(1));  // nothing to close

  // An unknown service is an error, not a socket on some free port.
  YUdpSocketC unknown(3, &lib, "no-such-service");
  EXPECT_EQ(netsys::kInvalid, unknown.Handle());
  EXPECT_NE(IP_ERR_NONE, unknown.GetError());

  // A live socket is not created again over its handle.
  const netsys::Socket before = first.Handle();
  EXPECT_EQ(0, first.Create(netsys::kDatagram, 0, kIpLoopback));
  EXPECT_EQ(before, first.Handle());
}

// The watchers must be gone before the object is: an armed read watcher sits in a select on the
// handle when Close and the destructor run (ASan and TSan would see it touch freed memory).
TEST_F(Sockets, CloseAndDestroyWhileWatchersSelect) {
  for (int round = 0; round < 3; ++round) {
    auto s = std::make_unique<YUdpSocketC>(1, &lib, uint16_t(0));
    ASSERT_NE(netsys::kInvalid, s->Handle());
    s->SetEventMask(SOCK_EV_READABLE | SOCK_EV_ERROR);
    if (round == 1) {
      EXPECT_EQ(1, s->Close(1));
      EXPECT_EQ(netsys::kInvalid, s->Handle());
      s->SetEventMask(SOCK_EV_READABLE);  // no watcher left to wake
    }
    s.reset();
  }
}

TEST_F(Sockets, StreamAcceptSendReceive) {
  YTcpSocketC listener(1, &lib, uint16_t(0));
  ASSERT_NE(netsys::kInvalid, listener.Handle()) << IpErrorText(listener.GetError());
  const uint16_t port = listener.LocalPort();

  YTcpSocketC client(2, &lib, port, kIpLoopback, 0);
  ASSERT_NE(netsys::kInvalid, client.Handle());
  EXPECT_TRUE(client.GetError() == IP_ERR_NONE || client.GetError() == IP_ERR_WOULDBLOCK)
      << IpErrorText(client.GetError());

  listener.SetEventMask(SOCK_EV_READABLE);
  ASSERT_EQ(SOCK_EV_READABLE, listener.WaitEvent(kPatienceMs));
  uint32_t peer = 0;
  uint16_t peerPort = 0;
  std::unique_ptr<YTcpSocketC> server(listener.Accept(3, &peer, &peerPort));
  ASSERT_NE(nullptr, server);
  EXPECT_EQ(kIpLoopback, peer);
  EXPECT_EQ(client.LocalPort(), peerPort);
  EXPECT_EQ(0u, listener.EventMask());
  EXPECT_EQ(nullptr, listener.Accept(4));  // none pending
  EXPECT_EQ(IP_ERR_WOULDBLOCK, listener.GetError());

  client.SetEventMask(SOCK_EV_WRITABLE);
  ASSERT_EQ(SOCK_EV_WRITABLE, client.WaitEvent(kPatienceMs));
  ASSERT_EQ(4, client.Send("ping", 4, 0));

  server->SetEventMask(SOCK_EV_READABLE);
  ASSERT_EQ(SOCK_EV_READABLE, server->WaitEvent(kPatienceMs));
  char buffer[16];
  ASSERT_EQ(4, server->Receive(buffer, sizeof buffer, 0));
  EXPECT_EQ(0, memcmp("ping", buffer, 4));
}

// A refused connection shows as an event (writable with BSD sockets, exceptional with WinSock)
// and as the socket's pending error.
TEST_F(Sockets, RefusedConnection) {
  uint16_t freePort = 0;
  {
    YTcpSocketC probe(1, &lib, uint16_t(0));
    freePort = probe.LocalPort();
  }
  YTcpSocketC refused(2, &lib, freePort, kIpLoopback, 0);
  ASSERT_NE(netsys::kInvalid, refused.Handle());
  if (refused.GetError() == IP_ERR_WOULDBLOCK) {
    refused.SetEventMask(SOCK_EV_WRITABLE | SOCK_EV_ERROR);
    EXPECT_NE(0u, refused.WaitEvent(kPatienceMs));
  }
  EXPECT_EQ(IP_ERR_CONNREFUSED, refused.GetSocketError());
}

TEST_F(Sockets, AcceptIntoKeepsWatchingTheNewHandle) {
  YTcpSocketC listener(1, &lib, uint16_t(0));
  ASSERT_NE(netsys::kInvalid, listener.Handle());
  const uint16_t port = listener.LocalPort();
  YTcpSocketC client(2, &lib, port, kIpLoopback, 0);

  listener.SetEventMask(SOCK_EV_READABLE);
  ASSERT_EQ(SOCK_EV_READABLE, listener.WaitEvent(kPatienceMs));
  const netsys::Socket listening = listener.Handle();
  ASSERT_EQ(1, listener.AcceptInto());
  EXPECT_NE(listening, listener.Handle());
  EXPECT_EQ(port, listener.LocalPort());
  EXPECT_EQ(0, listener.AcceptInto());  // no longer listening

  client.SetEventMask(SOCK_EV_WRITABLE);
  ASSERT_EQ(SOCK_EV_WRITABLE, client.WaitEvent(kPatienceMs));
  ASSERT_EQ(3, client.Send("abc", 3, 0));
  listener.SetEventMask(SOCK_EV_READABLE);
  ASSERT_EQ(SOCK_EV_READABLE, listener.WaitEvent(kPatienceMs));
  char buffer[8];
  EXPECT_EQ(3, listener.Receive(buffer, sizeof buffer, 0));
}

TEST_F(Sockets, WrappingAnAcceptedHandle) {
  netsys::Socket none = netsys::kInvalid;
  YSocketC bad(&none);
  EXPECT_EQ(IP_ERR_INVAL, bad.GetError());

  YTcpSocketC listener(1, &lib, uint16_t(0));
  YTcpSocketC client(2, &lib, listener.LocalPort(), kIpLoopback, 0);
  listener.SetEventMask(SOCK_EV_READABLE);
  ASSERT_EQ(SOCK_EV_READABLE, listener.WaitEvent(kPatienceMs));
  netsys::Socket h = netsys::kInvalid;
  ASSERT_EQ(1, listener.YSocketC::Accept(nullptr, nullptr, &h));
  YSocketC wrapped(7, &h);
  EXPECT_EQ(IP_ERR_NONE, wrapped.GetError());
  EXPECT_EQ(netsys::kStream, wrapped.SocketType());
  EXPECT_EQ(listener.LocalPort(), wrapped.LocalPort());
  wrapped.SetEventMask(SOCK_EV_WRITABLE);
  EXPECT_EQ(SOCK_EV_WRITABLE, wrapped.WaitEvent(kPatienceMs));
}

}  // namespace
