/*
 * Checks a message element that carries one value of a varying type: an integer, a string or a
 * byte array. Its encoding is a 4-byte header (16-bit total length, high byte first, then inner
 * type and flag) followed by the value in that type's own encoding. The tests set or decode a
 * value, then compare the bytes, the getters and the count of missing bytes.
 */
#include "ymsg_dynvalue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes Encoding(YMsgClass& e) {
  const uint8_t* p = e.Message();
  return p ? Bytes(p, p + e.GetLength()) : Bytes();
}

TEST(YMsgDynValue, GoldenEncodingsAndGetters) {
  YMsgDynValueC v;
  EXPECT_EQ(0, v.GetLength());
  EXPECT_EQ(nullptr, v.Message());
  EXPECT_EQ(0u, v.GetInt());
  EXPECT_EQ(2, v.GetType());

  ASSERT_EQ(1, v.SetInt(5, 0));
  // Total 4 + 4 = 8, type 0x0B, flag 0, then 5 in four bytes.
  EXPECT_EQ(Bytes({0, 8, 0x0B, 0, 0, 0, 0, 5}), Encoding(v));
  EXPECT_EQ(5u, v.GetInt());
  EXPECT_TRUE(v.IsInt());
  EXPECT_FALSE(v.IsString());
  EXPECT_EQ(nullptr, v.GetString());

  ASSERT_EQ(1, v.SetString("abc", 1));
  // Total 4 + 2 + 3 = 9: the string brings its own two-byte length.
  EXPECT_EQ(Bytes({0, 9, 9, 1, 0, 3, 'a', 'b', 'c'}), Encoding(v));
  EXPECT_STREQ("abc", v.GetString());
  EXPECT_EQ(1, v.Flag());
  EXPECT_EQ(0, v.ToBuffer(nullptr, nullptr));  // not an array
  EXPECT_EQ(0, v.ToBuffer().Size());

  ASSERT_EQ(1, v.SetString("", 0));
  EXPECT_STREQ("", v.GetString());

  const std::string b254(254, 'x'), b255(255, 'y');
  ASSERT_EQ(1, v.SetBytes(YDataC(b254.data(), 254), 0));
  // Up to 254 bytes use type 5 with a one-byte length; 255 bytes switch to type 6 with a two-byte
  // length.
  EXPECT_EQ(5, v.InnerType());
  EXPECT_EQ(4 + 1 + 254, v.GetLength());
  ASSERT_EQ(1, v.SetBytes(YDataC(b255.data(), 255), 0));
  EXPECT_EQ(6, v.InnerType());
  EXPECT_EQ(4 + 2 + 255, v.GetLength());
  EXPECT_TRUE(v.IsBytes());
  YDataC back = v.ToBuffer();
  EXPECT_EQ(b255, std::string(back.Data(), back.Size()));

  YMsgDynValueC copy(v);
  EXPECT_EQ(Encoding(v), Encoding(copy));
}

TEST(YMsgDynValue, DecodeChecksLengths) {
  const Bytes eight = {0, 8, 0x0B, 0, 0, 0, 0, 5};
  YMsgDynValueC v;
  EXPECT_EQ(0, v.Decode(eight.data(), 3));
  // Three bytes do not complete the header, so just its last byte is asked for. With six the total
  // of 8 is known, and 2 are missing.
  EXPECT_EQ(1, v.GetMissing());
  EXPECT_EQ(0, v.Decode(eight.data(), 6));
  EXPECT_EQ(2, v.GetMissing());
  ASSERT_EQ(1, v.Decode(eight.data(), 8));
  EXPECT_EQ(5u, v.GetInt());

  // A total below the header's own 4 bytes is malformed.
  for (uint8_t total : {0, 3}) {
    const Bytes bad = {0, total, 0x0B, 0, 0, 0};
    YMsgDynValueC w;
    EXPECT_EQ(0, w.Decode(bad.data(), 6));
    EXPECT_EQ(-1, w.GetMissing());
    EXPECT_EQ(nullptr, w.Message());
  }

  // A carried type that does not match its bytes decodes to nothing.
  const Bytes shortInt = {0, 6, 0x0B, 0, 1, 2};
  // The total of 6 agrees with the bytes given, so the decode succeeds. Only the getter finds two
  // bytes where an integer needs four.
  ASSERT_EQ(1, v.Decode(shortInt.data(), 6));
  EXPECT_EQ(0u, v.GetInt());
}

TEST(YMsgDynValue, ValuesPastTheTotalLengthAreRefused) {
  YMsgDynValueC v;
  ASSERT_EQ(1, v.SetInt(9, 0));
  const std::string fits(65529, 'a');  // 4 + 2 + 65,529 = 65,535
  ASSERT_EQ(1, v.SetString(fits.c_str(), 0));
  EXPECT_EQ(65535, v.GetLength());
  const std::string tooLong(65530, 'a');
  // 4 + 2 + 65,530 = 65,536, one more than the 16-bit total can hold.
  EXPECT_EQ(0, v.SetString(tooLong.c_str(), 0));
  EXPECT_EQ(0, v.SetBytes(YDataC(tooLong.data(), 65530), 0));
  EXPECT_EQ(65535, v.GetLength());  // the carried value stays
  EXPECT_EQ(fits, v.GetString());
}

}  // namespace
