/*
 * Checks a byte queue that can itself be waited on: its event is signalled while it holds bytes,
 * unless it was made quiet. A second, optional event is signalled while there is room to write.
 * Write adds bytes, Read copies them out and Consume drops them, and the tests watch how these
 * calls move both events. Threaded cases set one writer against one reader, and the last case lets
 * a message structure read its fields from the buffer as bytes arrive.
 */
#include "ybuffer.h"
#include "ymsg.h"
#include "ymsg_array.h"
#include "ymsg_struct.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A zero timeout polls the state without blocking. A YBufferC is accepted as well, because it
// serves as its own event.
bool Signalled(YEventC& e) { return e.Wait(0) == SEM_EVENT; }

const char kBytes[] = "0123456789abcdef";

TEST(YBuffer, FixedBufferWritesWhatFitsAndDrivesTheWritableEvent) {
  YBufferC b(8, 0, 0);
  YEventC writable;
  b.SetWritableEvent(&writable);
  EXPECT_TRUE(Signalled(writable));
  EXPECT_FALSE(Signalled(b));
  EXPECT_EQ(5u, b.Write(kBytes, 5, 0));
  EXPECT_TRUE(Signalled(b));
  EXPECT_EQ(3u, b.Write(kBytes, 3, 0));  // exactly the free room
  EXPECT_FALSE(Signalled(writable));
  EXPECT_EQ(0u, b.Write(kBytes, 1, 0));
  EXPECT_EQ(0u, b.Write(kBytes, 1, 1));

  char out[16] = {};
  EXPECT_EQ(2u, b.Read(out, 2));
  EXPECT_TRUE(Signalled(writable));
  EXPECT_EQ(0, memcmp(out, "01", 2));

  YBufferC six(8, 0, 0);
  six.Write(kBytes, 6, 0);
  // Six bytes leave room for two. With a last argument of 1 the write takes 2 of the 4 offered;
  // with 0 it is all or nothing.
  EXPECT_EQ(2u, six.Write(kBytes, 4, 1));
  EXPECT_EQ(0u, six.Write(kBytes, 4, 0));
  EXPECT_EQ(8u, six.Used());
}

TEST(YBuffer, GrowableBufferGrowsByTheNeedAndTheGrowth) {
  YBufferC b(4, 1, 2);
  b.Write(kBytes, 3, 0);
  EXPECT_EQ(5u, b.Write(kBytes + 3, 5, 0));
  // 3 held + 5 new + a growth of 2 = 10.
  EXPECT_EQ(10u, b.Capacity());
  EXPECT_EQ(0, memcmp(b.Data(), kBytes, 8));

  // used + n + growth past the unsigned range is an allocation failure, not a small block.
  YBufferC wraps(4, 1, 100);
  wraps.Write(kBytes, 3, 0);
  // In 32 bits 3 + 0xFFFFFFF0 + 100 wraps to 87, which would pass for a small valid size.
  EXPECT_EQ(0u, wraps.Write(kBytes, 0xFFFFFFF0u, 0));
  EXPECT_EQ(0u, wraps.Write(kBytes, 0xFFFFFFFFu, 1));
  EXPECT_EQ(3u, wraps.Used());
  EXPECT_EQ(4u, wraps.Capacity());
}

TEST(YBuffer, ReadConsumeAndResetKeepTheEventExactlyWhileHolding) {
  YBufferC b(16, 0, 0);
  b.Write(kBytes, 4, 0);
  char out[16];
  EXPECT_EQ(4u, b.Read(out, 10));
  EXPECT_FALSE(Signalled(b));
  EXPECT_EQ(0u, b.Read(out, 1));
  EXPECT_EQ(0u, b.Consume(3));

  b.Write(kBytes, 5, 0);
  // Consume answers what is left, 5 - 2 = 3, not what it dropped.
  EXPECT_EQ(3u, b.Consume(2));
  EXPECT_TRUE(Signalled(b));
  EXPECT_EQ(1u, b.Read(out, 1));
  EXPECT_EQ('2', out[0]);
  b.Reset();
  EXPECT_FALSE(Signalled(b));
  EXPECT_EQ(16u, b.Capacity());
}

TEST(YBuffer, AQuietBufferHoldsAndHandsOutAlikeButNeverSignals) {
  YBufferC b(4, 1, 8, YBufferC::kQuiet);
  EXPECT_EQ(6u, b.Write(kBytes, 6, 0));  // grows as a signalled one does
  EXPECT_FALSE(Signalled(b));
  char out[16];
  EXPECT_EQ(2u, b.Read(out, 2));
  EXPECT_EQ('1', out[1]);
  EXPECT_EQ(1u, b.Consume(3));
  EXPECT_FALSE(Signalled(b));
  b.Reset();
  EXPECT_EQ(0u, b.Used());
}

// The writer posts inside its lock: a reader that empties the buffer meanwhile must leave it
// clear, never signalled while empty.
TEST(YBuffer, EventMatchesContentAfterRacingWriteAndRead) {
  YBufferC b(64, 0, 0);
  for (int round = 0; round < 300; ++round) {
    std::atomic<int> ready(0);
    std::thread writer([&] {
      ready.fetch_add(1);
      // Both threads spin until the count is 2, so the write and the read start as close together
      // as possible.
      while (ready.load() < 2) {
      }
      b.Write(kBytes, 1, 0);
    });
    char out[64];
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    // The read may run before or after the write and get 0 or 1 byte. Both are valid; only the
    // event has to agree with what is left.
    b.Read(out, sizeof out);
    writer.join();
    ASSERT_EQ(b.Used() > 0, Signalled(b)) << "round " << round;
    b.Reset();
  }
}

TEST(YBuffer, FlowControlCarriesEveryByteInOrder) {
  YBufferC b(16, 0, 0);
  YEventC writable;
  b.SetWritableEvent(&writable);
  const int total = 20000;
  std::thread producer([&] {
    unsigned char chunk[7];
    for (int sent = 0; sent < total;) {
      ASSERT_EQ(SEM_EVENT, writable.Wait(60000));
      const int n = total - sent < 7 ? total - sent : 7;
      for (int i = 0; i < n; ++i) chunk[i] = static_cast<unsigned char>((sent + i) % 251);
      // Only accepted bytes count: if 3 of 7 fit, sent moves by 3 and the next chunk is rebuilt
      // from there.
      sent += static_cast<int>(b.Write(chunk, static_cast<unsigned>(n), 1));
    }
  });
  std::vector<unsigned char> got;
  unsigned char in[5];
  while (static_cast<int>(got.size()) < total) {
    ASSERT_EQ(SEM_EVENT, b.Wait(60000));
    const unsigned k = b.Read(in, sizeof in);
    got.insert(got.end(), in, in + k);
  }
  producer.join();
  for (int i = 0; i < total; ++i) ASSERT_EQ(i % 251, got[i]) << i;
  EXPECT_FALSE(Signalled(b));
}

struct Header : YMsgStructClass {
  Header() {
    AddMember(&a);
    AddMember(&b);
    AddMember(&arr);
    AddMember(&c);
  }
  YMsgU8Class a, b;
  YMsgSmallArrayClass arr;
  YMsgU8Class c;
};

TEST(YBuffer, StructureDecodesIncrementallyFromTheBuffer) {
  const unsigned char stream[] = {1, 2, 4, 10, 11, 12, 13, 3};
  YBufferC buffer(2, 1, 1);
  Header h;
  buffer.Write(stream, 2, 0);
  unsigned have = 2;
  std::vector<int> asked;
  int r;
  // A positive answer is the number of bytes the next step needs. With a and b read, that is 1 for
  // the array's length byte, 4 for its data, then 1 for c.
  while ((r = h.DecodeFrom(&buffer)) > 0) {
    asked.push_back(r);
    buffer.Write(stream + have, static_cast<unsigned>(r), 0);
    have += static_cast<unsigned>(r);
  }
  EXPECT_EQ(0, r);
  EXPECT_EQ(std::vector<int>({1, 4, 1}), asked);
  EXPECT_EQ(sizeof stream, buffer.Used());  // nothing consumed
  EXPECT_EQ(3, h.c.value);
  EXPECT_EQ(0, h.DecodeFrom(&buffer));
  EXPECT_EQ(-1, h.DecodeFrom(nullptr));
}

}  // namespace
