/*
 * Checks a byte block whose visible content is a range inside a larger allocation. Drop only
 * narrows that range, so Capacity can stay above Size, and later SetData and Append calls can
 * reuse the spare room. Several cases pass an object its own bytes, where source and target
 * overlap. The rest covers hex conversion and XOR with a repeating key.
 */
#include "ydata.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Str(const YDataC& d) { return d.Size() ? std::string(d.Data(), d.Size()) : ""; }

TEST(YData, DropMovesMarksOnly) {
  YDataC d("abcde", 5);
  // A negative count drops from the front, a positive one from the end.
  d.Drop(-2);
  EXPECT_EQ("cde", Str(d));
  EXPECT_EQ(5, d.Capacity());
  d.Drop(1);
  EXPECT_EQ("cd", Str(d));
  EXPECT_EQ('d', d.At(1));
  EXPECT_EQ(0, d.At(2));
  d.Drop(5);
  EXPECT_EQ(0, d.Size());
  EXPECT_EQ(nullptr, d.Data());
  YDataC e("ab", 2);
  e.Drop(-2147483647 - 1);  // no overflow in the mark arithmetic
  EXPECT_EQ(0, e.Size());
}

TEST(YData, AssignAndSetDataFromTheirOwnBytes) {
  YDataC d("0123456789", 10);
  // The source lies in the block being replaced, so it must be copied before that block is
  // released.
  d.Assign(d.Data() + 3, 4);
  EXPECT_EQ("3456", Str(d));
  EXPECT_EQ(4, d.Capacity());

  YDataC s("0123456789", 10);
  s.SetData(s.Data() + 2, 6);  // overlapping, block kept
  EXPECT_EQ("234567", Str(s));
  EXPECT_EQ(10, s.Capacity());
  s.Drop(-1);
  s.SetData(s.Data(), 5);
  EXPECT_EQ("34567", Str(s));

  YDataC self("xy", 2);
  self = self;
  EXPECT_EQ("xy", Str(self));
  self.Assign(nullptr, 0);
  EXPECT_EQ(0, self.Capacity());
}

TEST(YData, AppendCompactsInPlaceOrGrows) {
  YDataC d("abcdef", 6);
  d.Drop(-4);
  // 2 kept + 2 new fit in 6, but the kept bytes sit at the very end and must first move to the
  // front.
  d.Append(YDataC("XY", 2));
  EXPECT_EQ("efXY", Str(d));
  EXPECT_EQ(6, d.Capacity());  // fitted: no new block
  // 4 + 3 = 7 exceeds 6, so a block of exactly 7 is made.
  d.Append(YDataC("123", 3));
  EXPECT_EQ("efXY123", Str(d));
  EXPECT_EQ(7, d.Capacity());
  d.Drop(4);
  d.Append(d);  // onto itself, in place
  EXPECT_EQ("efXefX", Str(d));
  EXPECT_EQ("efXefXQ", Str(d + YDataC(YStringC("Q"))));
  EXPECT_TRUE(YDataC() == YDataC());
  EXPECT_FALSE(YDataC("a", 1) == YDataC("b", 1));
}

TEST(YData, HexAndXor) {
  YDataC d;
  ASSERT_TRUE(YDataC::FromHex(&d, "a0FF"));
  EXPECT_EQ("\xA0\xFF", Str(d));
  EXPECT_STREQ("A0FF", d.ToHex().Text());
  YDataC untouched = d;
  EXPECT_FALSE(YDataC::FromHex(&d, "A0F"));
  EXPECT_FALSE(YDataC::FromHex(&d, "G0"));
  EXPECT_TRUE(d == untouched);
  EXPECT_TRUE(YDataC::FromHex(&d, ""));
  EXPECT_EQ(0, d.Size());
  EXPECT_STREQ("", d.ToHex().Text());
  EXPECT_STREQ("00017F", YDataC::BytesToHex("\x00\x01\x7F", 3).Text());

  const YDataC bytes("\x0F\xF0\x55", 3);
  EXPECT_EQ("\xF0\x0F\xAA", Str(bytes.XorWith(YDataC("\xFF", 1))));
  const YDataC key("\x01\x02", 2);
  // 0F^01 = 0E, F0^02 = F2, then the key starts over: 55^01 = 54.
  EXPECT_EQ("\x0E\xF2\x54", Str(bytes.XorWith(key)));  // the key repeats
  EXPECT_TRUE(bytes.XorWith(key).XorWith(key) == bytes);
  EXPECT_TRUE(bytes.XorWith(YDataC()) == bytes);
  YDataC own("\x12\x34", 2);
  own.XorInPlace(own);
  EXPECT_EQ(std::string(2, '\0'), Str(own));
}

}  // namespace
