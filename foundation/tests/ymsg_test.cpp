/*
 * Checks the message elements (integers, strings, arrays and structures made of them) by their
 * exact bytes. Message builds an element's encoding, and Decode reads one back or reports through
 * GetMissing how many more bytes it needs, with -1 for input that cannot become valid. A table of
 * golden encodings drives the general round trip and truncation cases; the later tests cover
 * limits, buffer reuse and stepwise decoding. The sparse array and the trace output of the encoder
 * are checked at the end.
 */
#include "ylog.h"
#include "ymsg.h"
#include "ymsg_array.h"
#include "ymsg_struct.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes Encoding(YMsgClass& e) {
  const uint8_t* p = e.Message();
  // A failed encoding becomes an empty vector. Each golden row has at least one byte, so a failure
  // cannot pass for a match there.
  if (!p) return Bytes();
  return Bytes(p, p + e.GetLength());
}

// The parameter takes the type of the element's own value field, so one helper serves each integer
// width.
template <typename T>
std::unique_ptr<YMsgClass> Scalar(decltype(T::value) v) {
  std::unique_ptr<T> e(new T());
  e->value = v;
  return std::unique_ptr<YMsgClass>(e.release());
}

template <typename T>
std::unique_ptr<YMsgClass> Text(const char* s) {
  std::unique_ptr<T> e(new T());
  // A null text is accepted too and encodes like an empty one.
  EXPECT_EQ(1, e->Assign(s));
  return std::unique_ptr<YMsgClass>(e.release());
}

template <typename T>
std::unique_ptr<YMsgClass> Array(const Bytes& data) {
  std::unique_ptr<T> e(new T());
  EXPECT_EQ(1, e->SetData(data.data(), static_cast<int>(data.size())));
  return std::unique_ptr<YMsgClass>(e.release());
}

// Holds a factory instead of an element, so that each use gets an object of its own and no state
// passes between tests.
struct Golden {
  const char* what;
  std::function<std::unique_ptr<YMsgClass>()> make;
  YMsgType type;
  Bytes bytes;
};

// The byte layout of every movie block rests on these.
std::vector<Golden> GoldenTable() {
  // The lambdas below capture this by copy, because they run after the function has returned. In
  // the "with len" rows the length field counts its own two bytes: 2 + 3 = 5, and 2 when empty.
  const Bytes abc = {1, 2, 3};
  return {
      {"u8 FE", [] { return Scalar<YMsgU8Class>(0xFE); }, 14, {0xFE}},
      {"u16 0102", [] { return Scalar<YMsgU16Class>(0x0102); }, 13, {0x01, 0x02}},
      {"u16le 0102", [] { return Scalar<YMsgU16LEClass>(0x0102); }, 12, {0x02, 0x01}},
      {"u32 01020304", [] { return Scalar<YMsgU32Class>(0x01020304); }, 11, {1, 2, 3, 4}},
      {"u32le 01020304", [] { return Scalar<YMsgU32LEClass>(0x01020304); }, 10, {4, 3, 2, 1}},
      {"u32 high bit", [] { return Scalar<YMsgU32Class>(0x80000001u); }, 11, {0x80, 0, 0, 1}},
      {"string abc", [] { return Text<YMsgStringClass>("abc"); }, 9, {0, 3, 'a', 'b', 'c'}},
      {"string-le abc", [] { return Text<YMsgStringLEClass>("abc"); }, 8, {3, 0, 'a', 'b', 'c'}},
      {"string empty", [] { return Text<YMsgStringClass>(""); }, 9, {0, 0}},
      {"string-le null", [] { return Text<YMsgStringLEClass>(nullptr); }, 8, {0, 0}},
      {"cstring abc", [] { return Text<YMsgCStringClass>("abc"); }, 7, {'a', 'b', 'c', 0}},
      {"cstring empty", [] { return Text<YMsgCStringClass>(""); }, 7, {0}},
      {"array 010203", [=] { return Array<YMsgArrayClass>(abc); }, 6, {0, 3, 1, 2, 3}},
      {"array-le 010203", [=] { return Array<YMsgArrayLEClass>(abc); }, 4, {3, 0, 1, 2, 3}},
      {"small array 010203", [=] { return Array<YMsgSmallArrayClass>(abc); }, 5, {3, 1, 2, 3}},
      {"array with len 010203", [=] { return Array<YMsgArrayWithLenClass>(abc); }, 6,
       {0, 5, 1, 2, 3}},
      {"array empty", [] { return Array<YMsgArrayClass>({}); }, 6, {0, 0}},
      {"array-le empty", [] { return Array<YMsgArrayLEClass>({}); }, 4, {0, 0}},
      {"small array empty", [] { return Array<YMsgSmallArrayClass>({}); }, 5, {0}},
      {"array with len empty", [] { return Array<YMsgArrayWithLenClass>({}); }, 6, {0, 2}},
  };
}

TEST(YMsgGolden, EncodesAndDecodesBackToTheSameBytes) {
  for (const Golden& g : GoldenTable()) {
    SCOPED_TRACE(g.what);
    std::unique_ptr<YMsgClass> e = g.make();
    EXPECT_EQ(g.type, e->GetType());
    EXPECT_EQ(g.bytes.size(), e->GetLength());
    EXPECT_EQ(g.bytes, Encoding(*e));

    // A fresh element of the same class decodes the bytes to the same encoding.
    std::unique_ptr<YMsgClass> fresh = g.make();
    ASSERT_EQ(1, fresh->Decode(g.bytes.data(), static_cast<int>(g.bytes.size())));
    EXPECT_EQ(g.bytes, Encoding(*fresh));
  }
}

TEST(YMsgGolden, EveryTruncationAsksForTheRest) {
  for (const Golden& g : GoldenTable()) {
    SCOPED_TRACE(g.what);
    std::unique_ptr<YMsgClass> e = g.make();
    const int full = static_cast<int>(g.bytes.size());
    // Tries each proper prefix, the empty one included.
    for (int have = 0; have < full; ++have) {
      ASSERT_EQ(0, e->Decode(g.bytes.data(), have)) << have;
      EXPECT_GT(e->GetMissing(), 0);
      // The count may cover only the next step, but it must not go past the end. For {0, 3, 'a',
      // 'b', 'c'} the length is needed before the text's size is known. A reader that waited for
      // too many bytes could block forever.
      EXPECT_LE(have + e->GetMissing(), full);
    }
  }
}

TEST(YMsgScalar, MissingCountsAndUncheckedLength) {
  const uint8_t four[] = {1, 2, 3, 4};
  YMsgU32Class u32;
  // No decode has run yet, so there is no count to report.
  EXPECT_EQ(-1, u32.GetMissing());
  EXPECT_EQ(0, u32.Decode(four, 1));
  EXPECT_EQ(3, u32.GetMissing());
  // A negative length turns the check off: the caller vouches that all four bytes are there.
  EXPECT_EQ(1, u32.Decode(four, -1));
  EXPECT_EQ(0x01020304u, u32.value);
  EXPECT_EQ(3, u32.GetMissing());  // a success keeps the last count

  YMsgU8Class u8;
  EXPECT_EQ(0, u8.Decode(four, 0));
  EXPECT_EQ(1, u8.GetMissing());
  EXPECT_EQ(1, u8.Decode(four, -5));
  EXPECT_EQ(1, u8.value);
}

TEST(YMsgScalar, ByteOrdersAndToString) {
  YMsgU16Class bad(7);  // neither order: conversions answer 0
  bad.value = 0x1234;
  EXPECT_EQ(Bytes({0, 0}), Encoding(bad));

  YMsgU16Class u16;
  u16.Set(0x1234);
  // The text shows the encoded bytes in wire order, as lower-case hex pairs.
  EXPECT_STREQ("12 34", u16.ToString().Text());
  YMsgU8Class u8;
  u8 = 0x0A;
  EXPECT_STREQ("0a", u8.ToString().Text());
  EXPECT_EQ(0x3412, Swap16(0x1234));
  EXPECT_EQ(0x78563412u, Swap32(0x12345678u));
}

TEST(YMsgString, DecodeCountsAndEmbeddedNul) {
  YMsgStringClass s;
  const uint8_t shortBy3[] = {0, 5, 'a', 'b'};
  EXPECT_EQ(0, s.Decode(shortBy3, 4));
  // The field promises 5 and 2 have come, so 3 are missing.
  EXPECT_EQ(3, s.GetMissing());
  const uint8_t five[] = {0, 5, 'a', 'b', 'c', 'd', 'e'};
  EXPECT_EQ(1, s.Decode(five, 7));
  EXPECT_STREQ("abcde", s.text.Text());
  EXPECT_EQ(7, s.GetLength());
  const uint8_t nul[] = {0, 4, 'a', 0, 'b', 'c'};
  EXPECT_EQ(1, s.Decode(nul, 6));
  EXPECT_STREQ("a", s.text.Text());
  // The field says 4, but the text ends at the NUL after "a". The new length is 2 + 1 = 3, so
  // encoding again gives fewer bytes than were decoded.
  EXPECT_EQ(3, s.GetLength());
}

TEST(YMsgString, BufferIsReusedForShorterAndRenewedForLonger) {
  YMsgStringClass s;
  s.Assign("abcdef");
  const uint8_t* first = s.Message();
  s.Assign("ab");
  // The same block is written again, so a pointer kept from an earlier Message call now shows the
  // new text.
  EXPECT_EQ(first, s.Message());
  EXPECT_EQ(Bytes({0, 2, 'a', 'b'}), Encoding(s));
  s.Assign("a longer text than before");
  EXPECT_EQ(Bytes({0, 25, 'a', ' '}), Bytes(s.Message(), s.Message() + 4));
}

// Lengths are 16 bits: what does not fit is refused, never wrapped into a short buffer.
TEST(YMsgLimits, TextsAndArraysPastTheLengthFieldAreRefused) {
  const std::string fits(65533, 'x');
  const std::string tooLong(65534, 'x');
  YMsgStringClass s;
  // 2 + 65,533 = 65,535, the largest length 16 bits can hold.
  EXPECT_EQ(1, s.Assign(fits.c_str()));
  EXPECT_EQ(65535, s.GetLength());
  ASSERT_NE(nullptr, s.Message());
  EXPECT_EQ(0, s.Assign(tooLong.c_str()));
  EXPECT_EQ(0, s.Assign(YStringC(tooLong.c_str())));
  EXPECT_EQ(65535, s.GetLength());  // unchanged
  s.text = tooLong.c_str();         // the field is public; Message still refuses
  EXPECT_EQ(nullptr, s.Message());

  YMsgCStringClass c;
  EXPECT_EQ(1, c.Assign(tooLong.c_str()));  // 65534 characters and the NUL
  // 65,535 characters and the NUL make 65,536, one too many.
  EXPECT_EQ(0, c.Assign((tooLong + "x").c_str()));

  const Bytes big(65534, 7);
  YMsgArrayClass a;
  EXPECT_EQ(1, a.SetData(big.data(), 65533));
  EXPECT_EQ(0, a.SetData(big.data(), 65534));
  // The refused call leaves the earlier data in place.
  EXPECT_EQ(65533, a.DataSize());
  YMsgArrayWithLenClass w;
  EXPECT_EQ(0, w.SetData(big.data(), 65534));
  EXPECT_EQ(0, a.SetData(big.data(), -1));
  EXPECT_EQ(0, a.SetData(nullptr, 3));

  // A length field that promises more than fits is malformed, not a wait for more bytes.
  const uint8_t hugeString[] = {0xFF, 0xFF, 'a'};
  // 2 + 65,535 is above the limit, so no further bytes could ever complete this element.
  EXPECT_EQ(0, s.Decode(hugeString, 3));
  EXPECT_EQ(-1, s.GetMissing());
  EXPECT_EQ(0, a.Decode(hugeString, 3));
  EXPECT_EQ(-1, a.GetMissing());
  const Bytes noNul(65535, 'x');
  // 65,535 bytes without a NUL already fill the largest size, so waiting is pointless. With 100
  // bytes the NUL may still come, and one more byte is asked for.
  EXPECT_EQ(0, c.Decode(noNul.data(), 65535));
  EXPECT_EQ(-1, c.GetMissing());
  EXPECT_EQ(0, c.Decode(noNul.data(), 100));
  EXPECT_EQ(1, c.GetMissing());
}

TEST(YMsgArray, SetDataAndDecodeEdges) {
  const Bytes ten(10, 9);
  YMsgArrayClass a;
  a.SetData(ten.data(), 10);
  EXPECT_EQ(1, a.SetData(ten.data(), 0));  // size 0 changes nothing
  EXPECT_EQ(10, a.DataSize());
  const uint8_t empty[] = {0, 0};
  // Unlike SetData with size 0, decoding an empty array does clear the old data.
  EXPECT_EQ(1, a.Decode(empty, 2));
  EXPECT_EQ(0, a.DataSize());

  // Data taken from the element's own block.
  a.SetData(ten.data(), 10);
  EXPECT_EQ(1, a.SetData(a.Data() + 2, 5));
  EXPECT_EQ(Bytes({0, 5, 9, 9, 9, 9, 9}), Encoding(a));

  const Bytes many(300, 1);
  YMsgSmallArrayClass small;
  EXPECT_EQ(1, small.SetData(many.data(), 300));
  // The size is cut to 8 bits: 300 - 256 = 44.
  EXPECT_EQ(44, small.DataSize());
  uint8_t* data;
  uint8_t size8;
  small.GetData(&data, &size8);
  EXPECT_EQ(44, size8);
  // 256 cuts down to 0, and size 0 changes nothing, so the 44 bytes stay.
  EXPECT_EQ(1, small.SetData(many.data(), 256));
  EXPECT_EQ(44, small.DataSize());

  // A size given to the constructor yields that many zero bytes.
  YMsgArrayClass sized(4);
  EXPECT_EQ(Bytes({0, 4, 0, 0, 0, 0}), Encoding(sized));
}

TEST(YMsgArray, WithLenRejectsAFieldBelowItsOwnSizeAndReportsInBoundsData) {
  YMsgArrayWithLenClass w;
  for (uint8_t field : {0, 1}) {
    const uint8_t bytes[] = {0, field, 1, 2};
    // The field includes its own two bytes, so 0 and 1 are impossible values and not a sign of
    // missing input.
    EXPECT_EQ(0, w.Decode(bytes, 4));
    EXPECT_EQ(-1, w.GetMissing());
  }
  const uint8_t good[] = {0, 4, 0xAA, 0xBB};
  ASSERT_EQ(1, w.Decode(good, 4));
  uint8_t* data;
  int size;
  w.GetData(&data, &size);
  ASSERT_EQ(4, size);  // the field, as the class reports it
  // Only two data bytes were decoded, yet the reported size is 4. The block therefore has two zero
  // bytes after the data, so that a caller who trusts the size stays inside it.
  EXPECT_EQ(Bytes({0xAA, 0xBB, 0, 0}), Bytes(data, data + size));

  // Empty, made so or decoded so: the reported two bytes are there to read.
  YMsgArrayWithLenClass fresh;
  const uint8_t two[] = {0, 2};
  YMsgArrayWithLenClass decoded;
  ASSERT_EQ(1, decoded.Decode(two, 2));
  for (YMsgArrayWithLenClass* empty : {&fresh, &decoded}) {
    data = nullptr;
    empty->GetData(&data, &size);
    ASSERT_EQ(2, size);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(Bytes({0, 0}), Bytes(data, data + size));
    EXPECT_EQ(Bytes({0, 2}), Encoding(*empty));  // still encodes as empty
  }
}

TEST(YMsgCString, DecodeSearchesTheGivenBytes) {
  YMsgCStringClass c;
  const uint8_t bytes[] = {'a', 'b', 0, 'z'};
  EXPECT_EQ(0, c.Decode(bytes, 2));
  // The distance to the NUL is unknown, so one byte is asked for at a time.
  EXPECT_EQ(1, c.GetMissing());
  EXPECT_EQ(0, c.Decode(bytes, 0));
  EXPECT_EQ(0, c.Decode(bytes, -2));
  EXPECT_EQ(1, c.Decode(bytes, 4));
  EXPECT_STREQ("ab", c.text.Text());
  // -1 searches without a bound and relies on a NUL being there. -2 above fails instead, unlike
  // the integer elements, which took -5 as unchecked.
  EXPECT_EQ(1, c.Decode(bytes, -1));
  EXPECT_EQ(3, c.GetLength());
}

// {u8 7, u32, array of two bytes}
struct Sample : YMsgStructClass {
  // The order of the AddMember calls is the order on the wire. The structure gets the addresses of
  // its own fields, so values set in them later show up in the next encoding.
  Sample() {
    AddMember(&a);
    AddMember(&b);
    AddMember(&c);
  }
  YMsgU8Class a;
  YMsgU32Class b;
  YMsgArrayClass c;
};

TEST(YMsgStruct, EncodesMembersBackToBack) {
  Sample s;
  s.a = 7;
  s.b.Set(0x0A0B0C0D);
  const uint8_t two[] = {0xEE, 0xFF};
  s.c.SetData(two, 2);
  EXPECT_EQ(3, s.GetType());
  // 1 + 4 + (2 + 2) = 9.
  EXPECT_EQ(9, s.GetLength());
  const Bytes expected = {7, 0x0A, 0x0B, 0x0C, 0x0D, 0, 2, 0xEE, 0xFF};
  EXPECT_EQ(expected, Encoding(s));
  EXPECT_STREQ("07 0a 0b 0c 0d 00 02 ee ff", s.ToString().Text());

  Sample copy;
  // The copy has to encode from its own fields and give the same bytes.
  copy.CopyFrom(s);
  EXPECT_EQ(expected, Encoding(copy));

  Sample shortOne;
  // The last array byte is missing, so the whole decode fails, but the members before it keep what
  // they have read.
  EXPECT_EQ(0, shortOne.Decode(expected.data(), 8));
  EXPECT_EQ(1, shortOne.GetMissing());
  EXPECT_EQ(7, shortOne.a.value);
  EXPECT_EQ(0x0A0B0C0Du, shortOne.b.value);

  YMsgStructClass none;
  // A structure without members has nothing to encode, which is reported as null.
  EXPECT_EQ(nullptr, none.Message());
  EXPECT_EQ(0, none.AddMember(nullptr));
}

TEST(YMsgStruct, OverlongOrUnencodableMembersFailTheMessage) {
  YMsgStructClass s;
  YMsgArrayClass big1, big2;
  const Bytes data(40000, 1);
  big1.SetData(data.data(), 40000);
  big2.SetData(data.data(), 40000);
  s.AddMember(&big1);
  s.AddMember(&big2);
  // Each array fits its own length field; only their sum is too long.
  EXPECT_EQ(nullptr, s.Message());  // 80,004 bytes would wrap to 14,468

  YMsgStructClass outer;
  YMsgStringClass text;
  YMsgU8Class tail;
  outer.AddMember(&text);
  outer.AddMember(&tail);
  // This first call succeeds and leaves a valid encoding behind. The call after the change must
  // answer null and not hand that old one out again.
  ASSERT_NE(nullptr, outer.Message());
  text.text = std::string(65534, 'x').c_str();  // past the limit behind Assign's back
  EXPECT_EQ(nullptr, outer.Message());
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

TEST(YMsgStruct, IncrementalDecodeAsksForExactlyTheNextBytes) {
  // a = 1, b = 2, the array's length 4 with its data 10 to 13, then c = 3.
  const Bytes stream = {1, 2, 4, 10, 11, 12, 13, 3};
  Header h;
  int have = 2;
  std::vector<int> asked;
  int r;
  // The caller passes the stream from its start each time and only raises the count. The object
  // remembers which members are done, so have goes 2, 3, 7, 8.
  while ((r = h.DecodeFromBytes(stream.data(), have)) > 0) {
    asked.push_back(r);
    have += r;
  }
  EXPECT_EQ(0, r);
  EXPECT_EQ(std::vector<int>({1, 4, 1}), asked);
  EXPECT_EQ(static_cast<int>(stream.size()), have);
  EXPECT_EQ(3, h.c.value);
  EXPECT_EQ(0, h.DecodeFromBytes(stream.data(), 0));  // done until reset
  h.ResetDecode();
  // After the reset it starts again at the first member, so two bytes again cover a and b, and the
  // length byte is wanted next.
  EXPECT_EQ(1, h.DecodeFromBytes(stream.data(), 2));

  // A malformed member ends the decode with -1.
  YMsgStructClass bad;
  YMsgArrayWithLenClass w;
  bad.AddMember(&w);
  const uint8_t field1[] = {0, 1};
  EXPECT_EQ(-1, bad.DecodeFromBytes(field1, 2));
}

TEST(YSparseArray, PagesCellsAndIndexes) {
  YSparseArrayC<YMsgClass*> a;
  // At creates the cell if needed, whereas Get only looks.
  YMsgClass** cell = a.At(300);
  ASSERT_NE(nullptr, cell);
  EXPECT_EQ(nullptr, *cell);
  EXPECT_EQ(3, a.PageCount());
  EXPECT_EQ(1, a.UsedCount());
  EXPECT_EQ(300, a.Highest());
  // -1 starts a walk over the used cells, and -1 as the answer ends it.
  EXPECT_EQ(300, a.Next(-1));
  EXPECT_EQ(-1, a.Next(300));
  EXPECT_EQ(nullptr, *a.Get(299));  // the shared empty cell
  // Neither index is in use, so both answers point to the same shared cell, although 1000 lies
  // past the highest cell.
  EXPECT_EQ(a.Get(5), a.Get(1000));
  EXPECT_EQ(nullptr, a.At(-1));
  EXPECT_TRUE(a.IsFree(-1));
  a.At(5);
  EXPECT_TRUE(a.Remove(300));
  // With 300 gone the highest index must fall back to the next used cell, here 5.
  EXPECT_EQ(5, a.Highest());
  EXPECT_TRUE(a.Remove(5));
  EXPECT_EQ(-1, a.Highest());
  EXPECT_TRUE(a.IsFree(300));
  EXPECT_FALSE(a.Remove(300));
  // Removing cells does not give their pages back.
  EXPECT_EQ(3, a.PageCount());
}

TEST(YSparseArray, HoldsTextsAndCopies) {
  YSparseArrayC<YStringC> a;
  *a.At(0) = "zero";
  *a.At(130) = "one-thirty";
  // Looking through At is enough to put cell 7 in use, and the count of 3 below includes it.
  // Get(99) adds none.
  EXPECT_STREQ("", a.At(7)->Text());  // new cells hold an empty text
  EXPECT_STREQ("", a.Get(99)->Text());
  YSparseArrayC<YStringC> b;
  *b.At(1) = "gone";
  b = a;
  // Assignment replaces the old content and does not merge with it.
  EXPECT_TRUE(b.IsFree(1));
  EXPECT_STREQ("one-thirty", b.Get(130)->Text());
  EXPECT_EQ(3, b.UsedCount());
  *a.At(0) = "changed";
  // The copy has texts of its own, so a later change in the source does not reach it.
  EXPECT_STREQ("zero", b.Get(0)->Text());
}

}  // namespace

namespace {

// The encoding traces under the module "ymsg" (mask 0x800000) and nothing else.
TEST(YMsgTrace, RecordsGoToTheYmsgModule) {
  FILE* stream = tmpfile();
  ASSERT_NE(nullptr, stream);
  int level;
  unsigned mask;
  // The log settings are shared by the whole program, so they are saved here and put back below
  // for the tests that follow.
  YLogGetLevelMask(&level, &mask);
  YLogSetStream(stream);
  YLogEnable(1);
  YLogSetLevelMask(5, 0x800000);

  Sample s;
  s.a = 1;
  ASSERT_NE(nullptr, s.Message());
  const uint8_t two[] = {1, 2};
  // The first byte satisfies a, and the one left is too few for the four of b.
  EXPECT_EQ(0, s.Decode(two, 2));

  YLogSetLevelMask(5, 0x1);  // another module: silent
  s.Message();

  // Logging stops and lets go of the stream before the file is read and closed, so the logger is
  // not left with a closed file.
  YLogEnable(0);
  YLogSetStream(nullptr);
  YLogSetLevelMask(level, mask);
  rewind(stream);
  std::string text;
  char line[256];
  while (fgets(line, sizeof line, stream)) text += line;
  fclose(stream);
  EXPECT_EQ(
      "YMsgStructClass::Message buffer allocated length = 7\n"
      "YMsgStructClass::Message append to buffer 1 bytes\n"
      "YMsgStructClass::Message append to buffer 4 bytes\n"
      "YMsgStructClass::Message append to buffer 2 bytes\n"
      "YMsgArrayClass::Message buffer allocated\n"
      "decode failed for 1\n"
      "decode failed for 2\n",
      text);
}

}  // namespace
