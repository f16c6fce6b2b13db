/*
 * Exercises the stream cipher through its buffer, file and state functions. Most tests encipher a
 * fixed sample through EncryptInPieces and compare the result with that of another cipher object,
 * another cutting or a reset state. Because enciphering runs the cipher's state on, the order of
 * calls on one object matters, and a comparison from the start of the stream needs a new object, a
 * clone or a reset. The keying test ties the starting state to the MD5 of the key.
 */
#include "md5.h"
#include "stream_cipher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

std::vector<uint8_t> Sample(size_t n) {
  std::vector<uint8_t> bytes(n);
  // The shifted term moves the pattern on by one every eight bytes, so that neighbouring groups
  // differ by more than a fixed step.
  for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 31 + (i >> 3));
  return bytes;
}

const uint8_t kKey[] = {'s', 'e', 'c', 'r', 'e', 't'};

std::vector<uint8_t> EncryptInPieces(CipherBase& cipher, const std::vector<uint8_t>& plain,
                                     size_t piece) {
  std::vector<uint8_t> out(plain.size());
  // The state carries over from call to call, which is what makes the cutting invisible. A piece
  // of 0 would never end the loop.
  for (size_t done = 0; done < plain.size(); done += piece) {
    const unsigned n = unsigned(std::min(piece, plain.size() - done));
    EXPECT_EQ(n, cipher.Encrypt(plain.data() + done, n, out.data() + done, n, 0));
  }
  return out;
}

TEST(StreamCipher, RoundTripForAnyCutting) {
  const std::vector<uint8_t> plain = Sample(1000);
  StreamCipher reference(kKey, sizeof kKey);
  const std::vector<uint8_t> whole = EncryptInPieces(reference, plain, plain.size());
  EXPECT_NE(plain, whole);
  for (size_t piece : {1, 7, 16, 333}) {
    // A new object for each cutting, since the state of a used one has already run on.
    StreamCipher encipher(kKey, sizeof kKey);
    EXPECT_EQ(whole, EncryptInPieces(encipher, plain, piece)) << piece;

    StreamCipher decipher(kKey, sizeof kKey);
    std::vector<uint8_t> back(whole.size());
    for (size_t done = 0; done < whole.size(); done += piece) {
      const unsigned n = unsigned(std::min(piece, whole.size() - done));
      decipher.Decrypt(whole.data() + done, n, back.data() + done, n, 0);
    }
    EXPECT_EQ(plain, back) << piece;
  }
}

TEST(StreamCipher, KeyDecidesTheStream) {
  const std::vector<uint8_t> plain = Sample(64);
  StreamCipher a(kKey, sizeof kKey), b(kKey, sizeof kKey);
  // Differs from kKey in the last byte only.
  const uint8_t other[] = {'s', 'e', 'c', 'r', 'e', 'u'};
  StreamCipher c(other, sizeof other);
  const std::vector<uint8_t> sa = EncryptInPieces(a, plain, 64);
  EXPECT_EQ(sa, EncryptInPieces(b, plain, 64));
  EXPECT_NE(sa, EncryptInPieces(c, plain, 64));
}

TEST(StreamCipher, KeyingIsMd5OfTheKey) {
  uint8_t fromText[16], fromBytes[16], md5[16];
  // The text form must hash the six letters without their terminator, or it would not match the
  // digest of kKey below.
  StreamCipher::KeyFromText("secret", fromText);
  StreamCipher::KeyFromBytes(kKey, sizeof kKey, fromBytes);
  Md5Context context;
  Md5Init(&context);
  Md5Update(&context, kKey, sizeof kKey);
  Md5Final(md5, &context);
  EXPECT_EQ(0, memcmp(md5, fromText, 16));
  EXPECT_EQ(0, memcmp(md5, fromBytes, 16));

  StreamCipher cipher(kKey, sizeof kKey);
  uint8_t state[16];
  // Goes in as the room in the buffer and comes back as the number of bytes stored.
  int length = 16;
  ASSERT_TRUE(cipher.GetState(state, &length));
  EXPECT_EQ(0, memcmp(md5, state, 16));
}

TEST(StreamCipher, CloneAndResetStartFromTheKeyedState) {
  const std::vector<uint8_t> plain = Sample(40);
  StreamCipher cipher(kKey, sizeof kKey);
  const std::vector<uint8_t> first = EncryptInPieces(cipher, plain, 40);

  // The clone is taken after 40 bytes have passed, yet must repeat the first output: it starts
  // from the keyed state and not from the running one. The caller owns it.
  std::unique_ptr<CipherBase> clone(cipher.Clone());
  ASSERT_TRUE(clone);
  EXPECT_EQ(StreamCipher::kKind, clone->Kind());
  EXPECT_EQ(first, EncryptInPieces(*clone, plain, 40));

  EXPECT_NE(first, EncryptInPieces(cipher, plain, 40));  // the state ran on
  EXPECT_TRUE(cipher.ResetState());
  EXPECT_EQ(first, EncryptInPieces(cipher, plain, 40));
}

TEST(StreamCipher, ShortOutputAdvancesByWhatWasProduced) {
  const std::vector<uint8_t> plain = Sample(10);
  StreamCipher whole(kKey, sizeof kKey), cut(kKey, sizeof kKey);
  const std::vector<uint8_t> expected = EncryptInPieces(whole, plain, 10);

  uint8_t out[10];
  // Room for 4 of 10 bytes: the state may advance by 4 only, so that the next call takes up the
  // stream at byte 4. Advancing by all 10 would spoil the last six bytes.
  EXPECT_EQ(4u, cut.Encrypt(plain.data(), 10, out, 4, 0));
  EXPECT_EQ(6u, cut.Encrypt(plain.data() + 4, 6, out + 4, 6, 0));
  EXPECT_EQ(expected, std::vector<uint8_t>(out, out + 10));
  EXPECT_EQ(7u, cut.EncryptedSize(7));
  EXPECT_EQ(7u, cut.DecryptedSize(7));
}

TEST(StreamCipher, StateAccessNeedsSixteenBytes) {
  StreamCipher cipher(kKey, sizeof kKey);
  uint8_t keyed[16];
  int length = 16;
  ASSERT_TRUE(cipher.GetState(keyed, &length));

  uint8_t other[16];
  memset(other, 0x5A, sizeof other);
  // A wrong length or a null pointer must be refused before anything is stored; the state read
  // back below is still the keyed one.
  EXPECT_FALSE(cipher.SetState(other, 15));
  EXPECT_FALSE(cipher.SetState(nullptr, 16));
  uint8_t now[16];
  length = 16;
  ASSERT_TRUE(cipher.GetState(now, &length));
  EXPECT_EQ(0, memcmp(keyed, now, 16));

  uint8_t untouched[16];
  memset(untouched, 0xEE, sizeof untouched);
  // One byte too few: the call fails and leaves both the length and the buffer as they were.
  length = 15;
  EXPECT_FALSE(cipher.GetState(untouched, &length));
  EXPECT_EQ(15, length);
  EXPECT_EQ(0xEE, untouched[0]);

  EXPECT_TRUE(cipher.SetState(other, 16));
  // More room than needed is accepted, and the length is cut back to the 16 bytes stored.
  length = 20;
  ASSERT_TRUE(cipher.GetState(now, &length));
  EXPECT_EQ(16, length);
  EXPECT_EQ(0, memcmp(other, now, 16));
  // A key set directly survives cloning.
  std::unique_ptr<CipherBase> clone(cipher.Clone());
  const std::vector<uint8_t> plain = Sample(20);
  EXPECT_EQ(EncryptInPieces(cipher, plain, 20), EncryptInPieces(*clone, plain, 20));
}

TEST(StreamCipher, FileRoutinesMatchTheBufferRoutines) {
  const std::vector<uint8_t> plain = Sample(300);
  FILE* in = tmpfile();
  FILE* mid = tmpfile();
  FILE* out = tmpfile();
  ASSERT_TRUE(in && mid && out);
  fwrite(plain.data(), 1, plain.size(), in);
  // The stream was just written; it must go back to the start before it can be read.
  rewind(in);

  uint8_t keyed[16];
  StreamCipher::KeyFromText("file key", keyed);
  uint8_t state[16];
  memcpy(state, keyed, 16);
  StreamCipher::EncryptFile(state, in, mid);

  std::vector<uint8_t> expected = plain;
  // The keyed state is copied in again before each run, so that every routine starts at the same
  // place in the stream whatever the last one did to the array.
  memcpy(state, keyed, 16);
  StreamCipher::EncryptBuffer(state, expected.data(), unsigned(expected.size()));
  std::vector<uint8_t> enciphered(plain.size());
  rewind(mid);
  ASSERT_EQ(plain.size(), fread(enciphered.data(), 1, enciphered.size(), mid));
  EXPECT_EQ(expected, enciphered);

  rewind(mid);
  memcpy(state, keyed, 16);
  StreamCipher::DecryptFile(state, mid, out);
  rewind(out);
  // One byte more than expected, so that surplus output would show up as a count of 301.
  std::vector<uint8_t> back(plain.size() + 1);
  EXPECT_EQ(plain.size(), fread(back.data(), 1, back.size(), out));
  back.resize(plain.size());
  EXPECT_EQ(plain, back);
  fclose(in);
  fclose(mid);
  fclose(out);
}

}  // namespace
