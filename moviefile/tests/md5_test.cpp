/*
 * Runs the MD5 routines over known messages, over one message cut in many ways, and over the
 * context they leave behind. The digest tests go through Md5Pieces, which takes a fresh context
 * through init, a row of updates and final, and returns lowercase hex so that expected values can
 * stand as text. The last test makes the same calls by hand because it needs the context itself.
 */
#include "md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Hex(const uint8_t digest[16]) {
  char text[33];
  // Each call writes two digits and a terminator that the next call overwrites; the last
  // terminator lands in text[32].
  for (int i = 0; i < 16; ++i) snprintf(text + 2 * i, 3, "%02x", digest[i]);
  return text;
}

std::string Md5Pieces(const std::string& input, const std::vector<unsigned>& pieces) {
  Md5Context context;
  Md5Init(&context);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(input.data());
  unsigned done = 0;
  for (unsigned piece : pieces) {
    Md5Update(&context, p + done, piece);
    done += piece;
  }
  // Whatever the pieces left over goes in last, so an empty list hashes the input in one update.
  // The pieces must not add up to more than the input, or this unsigned difference wraps.
  Md5Update(&context, p + done, unsigned(input.size()) - done);
  uint8_t digest[16];
  Md5Final(digest, &context);
  return Hex(digest);
}

std::string Md5Of(const std::string& input) { return Md5Pieces(input, {}); }

TEST(Md5, Rfc1321Suite) {
  const struct {
    const char* input;
    const char* digest;
  } suite[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& entry : suite) EXPECT_EQ(entry.digest, Md5Of(entry.input)) << entry.input;
}

// Lengths around the pad boundaries, checked against digests computed independently.
TEST(Md5, PadBoundaries) {
  // Padding adds one byte and an 8-byte length: 55 + 1 + 8 fills one 64-byte block exactly, while
  // 56 needs a second.
  const struct {
    size_t length;
    const char* digest;
  } cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"}, {56, "3b0c8ac703f828b04c6c197006d17218"},
      {63, "b06521f39153d618550606be297466d5"}, {64, "014842d480b571495a4a0363793f7367"},
      {65, "c743a45e0d2e6a95cb859adae0248435"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.digest, Md5Of(std::string(c.length, 'a'))) << c.length;
}

TEST(Md5, PiecesOfAnySizeGiveTheSameDigest) {
  std::string input;
  for (int i = 0; i < 300; ++i) input += char(i * 7 + 3);
  const std::string whole = Md5Of(input);
  // These add up to 228 and leave 72 for the last update; the fourth and fifth pieces stop one
  // byte short of a block and then complete it.
  EXPECT_EQ(whole, Md5Pieces(input, {0, 1, 0, 62, 1, 64, 0, 100}));
  EXPECT_EQ(whole, Md5Pieces(input, {63, 65, 1}));
  for (unsigned step = 1; step <= 70; ++step) {
    // The division rounds down, so the pieces never overrun the input: step 70 gives four pieces,
    // and the last 20 bytes follow.
    std::vector<unsigned> pieces(input.size() / step, step);
    EXPECT_EQ(whole, Md5Pieces(input, pieces)) << step;
  }
}

TEST(Md5, FinalClearsTheContext) {
  Md5Context context;
  Md5Init(&context);
  Md5Update(&context, reinterpret_cast<const uint8_t*>("abc"), 3);
  uint8_t digest[16];
  Md5Final(digest, &context);
  Md5Context zero;
  memset(&zero, 0, sizeof zero);
  EXPECT_EQ(0, memcmp(&zero, &context, sizeof context));
}

}  // namespace
