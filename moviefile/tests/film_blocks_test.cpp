/*
 * Checks the film blocks byte by byte against hex laid out by hand, so a change in a field's
 * order, width or byte order fails a test. Blocks are filled through their fields, get blockLength
 * last because GetLength counts the variable data, and are then encoded. The header tests also
 * recompute the keyed digest with MD5 and decode altered copies to show which changes it notices.
 * The last test checks how records give up their buffers and what they default to.
 */
#include "film_blocks.h"
#include "film_records.h"
#include "format_constants.h"
#include "md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes out of the block. A null message is recorded as a failure and answered with no
// bytes, so the test goes on without reading through null.
Bytes Encode(YMsgStructClass& block) {
  const uint8_t* p = block.Message();
  EXPECT_TRUE(p);
  return p ? Bytes(p, p + block.GetLength()) : Bytes();
}

// Hex text with blanks ignored, so expectations can be laid out field by field.
Bytes FromHex(const std::string& text) {
  Bytes out;
  std::string digits;
  for (char c : text) {
    if (c != ' ') digits += c;
  }
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    out.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// Call after the piece or shape is set: the frame data block's 3 bytes make its length 15 + 3 =
// 18, stored as 0x12.
void SetBase(FilmBlock& block, uint32_t prev) {
  block.prevBlock.Set(prev);
  block.blockLength.Set(block.GetLength());
}

TEST(FilmBlocks, GoldenEncodings) {
  FilmFrameBlock frame;
  // The four bytes differ, so the expected 01020304 shows that the high byte is stored first.
  frame.frameNumber.Set(0x01020304);
  frame.kind.Set(kFilmChangedRect);
  frame.rect.Set(1, 2, 0x300, 0x400);
  frame.compression.Set(1);
  frame.rawLength.Set(0x10000);
  frame.storedLength.Set(0x1234);
  frame.pieceCount.Set(1);
  SetBase(frame, 0xAABBCCDD);

  const uint8_t pieceBytes[3] = {7, 8, 9};
  FilmDataBlock data;
  data.offset.Set(32768);
  data.piece.SetData(pieceBytes, 3);
  SetBase(data, 0x10);
  FilmSoundDataBlock soundData;
  soundData.piece.SetData(pieceBytes, 1);
  SetBase(soundData, 0x11);

  FilmSoundBlock sound;
  sound.sequence.Set(5);
  sound.compression.Set(0);
  sound.rawLength.Set(4410);
  sound.storedLength.Set(0);
  sound.pieceCount.Set(1);
  SetBase(sound, 0x20);

  const uint8_t shapeId[4] = {3, 0, 0, 0};
  FilmCursorBlock cursor;
  cursor.x.Set(0x1234);
  cursor.y.Set(0x0056);
  cursor.visible.Set(1);
  cursor.shapeChanged.Set(1);
  cursor.shape.SetData(shapeId, 4);
  SetBase(cursor, 0x30);
  FilmCursorBlock2 cursor2;
  cursor2.reserved.Set(0);
  // 70000 - 65536 = 4464, which is the 1170 in the expected hex.
  cursor2.x.Set(uint16_t(70000));  // only the low 16 bits are kept
  cursor2.y.Set(2);
  cursor2.visible.Set(0);
  cursor2.shapeChanged.Set(0);
  SetBase(cursor2, 0x40);

  FilmEndBlock end;
  SetBase(end, 0x50);

  const struct {
    const char* what;
    YMsgStructClass* block;
    size_t length;
    const char* hex;
  } cases[] = {
      {"frame", &frame, 43,
       "02 0000002b aabbccdd 01020304 01 00000001 00000002 00000300 00000400 01 00010000 "
       "00001234 00000001"},
      {"frame data", &data, 18, "03 00000012 00000010 00008000 0003 070809"},
      {"sound data", &soundData, 16, "0c 00000010 00000011 00000000 0001 07"},
      {"sound", &sound, 26, "0b 0000001a 00000020 00000005 00 0000113a 00000000 00000001"},
      {"cursor", &cursor, 21, "04 00000015 00000030 1234 0056 01 01 0004 03000000"},
      {"cursor 2", &cursor2, 21, "0a 00000015 00000040 00000000 1170 0002 00 00 0000"},
      {"end", &end, 9, "08 00000009 00000050"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.length, c.block->GetLength()) << c.what;
    EXPECT_EQ(FromHex(c.hex), Encode(*c.block)) << c.what;
  }
  EXPECT_EQ(27, FilmRectBlock().GetLength());
  EXPECT_EQ(11, FilmBytesBlock().GetLength());
}

// Serves both layouts, since the second is passed as a reference to the first. The digest and
// blockLength are left to the caller, as they depend on the other fields.
void FillHeader(FilmHeaderBlock& header, uint8_t version) {
  header.version.Set(version);
  header.rect.Set(0, 0, 1280, 1024);
  header.frameRate.Set(5);
  header.lastFrame.Set(77);
  header.startTime.Set(0x5F000000);
  header.endTime.Set(0x5F000100);
  Bytes creator(64, 0);
  // Copies the 26 characters without a terminator; the zeros behind them fill the field to its 64
  // bytes.
  memcpy(creator.data(), "Brivola Recorder v.1.3.0.1", 26);
  header.creator.SetData(creator.data(), 64);
  const Bytes aux(128, 0);
  header.auxText.SetData(aux.data(), 128);
}

TEST(FilmBlocks, HeaderLayoutsAndDigest) {
  FilmHeaderBlock v1;
  FillHeader(v1, 1);
  v1.SetDigest();
  // After SetDigest, so that the 16 digest bytes are counted: 247 + 2 + 16 = 265, or 0x109.
  v1.blockLength.Set(v1.GetLength());
  FilmHeaderBlock2 v2;
  FillHeader(v2, 2);
  v2.soundKind.Set(2);
  v2.soundMode.Set(3);
  v2.soundKHz.Set(22);
  v2.SetDigest();
  v2.blockLength.Set(v2.GetLength());

  const Bytes e1 = Encode(v1), e2 = Encode(v2);
  ASSERT_EQ(265u, e1.size());
  ASSERT_EQ(268u, e2.size());
  EXPECT_EQ(FromHex("00 00000109 00000000 01 34abcd21 00000000 00000000 00000500 00000400 "
                    "00 05 0000004d 00000000 5f000000 5f000100 00 00 00 0040"),
            Bytes(e1.begin(), e1.begin() + 53));
  EXPECT_EQ(FromHex("09 0000010c 00000000 02 34abcd21"), Bytes(e2.begin(), e2.begin() + 14));
  EXPECT_EQ(FromHex("00 00 00 02 03 16 0040 4272"), Bytes(e2.begin() + 48, e2.begin() + 58));
  // The offsets follow from the lengths: 53 + 64 creator bytes = 117, then 2 + 128 more lead to
  // the digest's length at 247.
  EXPECT_EQ(FromHex("0080"), Bytes(e1.begin() + 117, e1.begin() + 119));
  EXPECT_EQ(FromHex("0010"), Bytes(e1.begin() + 247, e1.begin() + 249));
  // The three sound bytes of the second layout move what follows them by 3, from 247 to 250.
  EXPECT_EQ(FromHex("0010"), Bytes(e2.begin() + 250, e2.begin() + 252));

  // The digest is the MD5 of the block with zero length fields and the key in its place.
  Bytes keyed(e1.begin(), e1.begin() + 247);
  std::fill(keyed.begin() + 1, keyed.begin() + 9, 0);
  // The two-byte length 88 stands where the finished block has 16, so the digest covers 247 + 2 +
  // 88 = 337 bytes.
  keyed.push_back(0);
  keyed.push_back(88);
  keyed.insert(keyed.end(), kFilmHeaderDigestKey, kFilmHeaderDigestKey + 88);
  Md5Context context;
  Md5Init(&context);
  Md5Update(&context, keyed.data(), unsigned(keyed.size()));
  uint8_t sum[16];
  Md5Final(sum, &context);
  EXPECT_EQ(Bytes(sum, sum + 16), Bytes(e1.begin() + 249, e1.end()));
}

TEST(FilmBlocks, DigestCheckOnDecodedHeaders) {
  FilmHeaderBlock2 written;
  FillHeader(written, 2);
  written.SetDigest();
  written.blockLength.Set(written.GetLength());
  const Bytes good = Encode(written);

  auto check = [](const Bytes& bytes) {
    FilmHeaderBlock2 read;
    return read.Decode(bytes.data(), int(bytes.size())) == 1 && read.CheckDigest();
  };
  EXPECT_TRUE(check(good));

  Bytes lengthChanged = good;
  lengthChanged[4] ^= 0x5A;  // blockLength is zeroed by the check
  EXPECT_TRUE(check(lengthChanged));

  Bytes fieldChanged = good;
  // Offset 35 is the field's low byte: 77 becomes 76.
  fieldChanged[35] ^= 0x01;  // lastFrame
  EXPECT_FALSE(check(fieldChanged));

  // A digest of 15 bytes fails even when everything else is right.
  Bytes shortDigest(good.begin(), good.end() - 1);
  // Offset 267 - 16 = 251 is the low byte of the digest's length, so the block claims just the 15
  // bytes it has.
  shortDigest[shortDigest.size() - 16] = 0x0F;
  EXPECT_FALSE(check(shortDigest));
}

TEST(FilmRecords, ReleaseIsSafeToRepeat) {
  FilmFrameRecord frame;
  frame.data = new uint8_t[10];
  frame.length = 10;
  frame.compression = 1;
  frame.compressedData = new uint8_t[5];
  frame.compressedLength = 5;
  frame.ReleaseData();
  frame.ReleaseData();
  frame.ReleaseCompressed();
  frame.ReleaseCompressed();
  EXPECT_EQ(nullptr, frame.data);
  EXPECT_EQ(0u, frame.length);
  EXPECT_EQ(nullptr, frame.compressedData);

  FilmCursorRecord cursor;
  cursor.data = new uint8_t[4];
  cursor.length = 4;
  cursor.ReleaseData();
  cursor.ReleaseData();
  EXPECT_EQ(nullptr, cursor.data);
  // Unlike the frame's length, the cursor's stays at 4, so data and not length tells whether a
  // buffer is held.
  EXPECT_EQ(4u, cursor.length);

  FilmHeaderRecord header;
  EXPECT_EQ(2, header.version);
  EXPECT_EQ(0x34ABCD21u, header.magic);
  EXPECT_EQ(8, header.soundKHz);
  EXPECT_STREQ("Brivola Recorder v.1.3.0.1", header.creator);
  EXPECT_EQ(4u, FilmFrameRecord().kind);
}

}  // namespace
