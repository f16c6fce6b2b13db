/*
 * Tests the C string helpers: formatting into a buffer of fixed size, copying, case, searching,
 * number text and 256-entry character tables. The formatting tests check both the text and the
 * returned length, since the length reports what was written and not what was wanted. The table
 * tests translate text, invert a table and load one from a temporary file, where -1 marks an entry
 * without a value.
 */
#include "cstrtools.h"
#include "ystring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(BoundedFormat, CutsWithMarker) {
  char dst[16];
  // A conversion that does not fit is dropped whole. Size 8 leaves 7 characters; "abcdef" takes 6,
  // "xyz" no longer fits, and the text is cut back to "abcd" to make room for the dots.
  EXPECT_EQ(7, BoundedFormat(dst, 8, "%s%s", "abcdef", "xyz"));
  EXPECT_STREQ("abcd...", dst);
  EXPECT_EQ(5, BoundedFormat(dst, 10, "ab%dcd", 5));
  EXPECT_STREQ("ab5cd", dst);
  // Size 1 has room for the terminator only, so there is no marker either.
  EXPECT_EQ(0, BoundedFormat(dst, 1, "abc"));
  EXPECT_EQ(9, BoundedFormat(dst, 16, "%03d|%-4s|", 7, "x"));
  EXPECT_STREQ("007|x   |", dst);
  EXPECT_EQ(5, BoundedFormat(dst, 16, "%.2f%%", 1.5));
  EXPECT_STREQ("1.50%", dst);
}

TEST(BoundedFormat, NeverWritesPastSize) {
  char dst[32];
  for (int size = 2; size <= 12; ++size) {
    // The full text has 26 characters, so each size from 2 to 12 forces a cut. The # fill shows a
    // write at or beyond dst[size].
    memset(dst, '#', sizeof dst);
    const int n = BoundedFormat(dst, size, "%s and %d and %s", "first", 123456, "third");
    EXPECT_LT(n, size);
    EXPECT_EQ(static_cast<size_t>(n), strlen(dst));
    for (int i = size; i < static_cast<int>(sizeof dst); ++i) ASSERT_EQ('#', dst[i]) << size;
  }
}

TEST(BoundedFormat, KeepsAnyConversionThatFits) {
  // No conversion is limited by a scratch size: a long one is kept whenever it fits.
  std::vector<char> dst(2048);
  for (size_t length : {511u, 512u, 600u, 2000u}) {
    const std::string text(length, 'q');
    EXPECT_EQ(static_cast<int>(length) + 2, BoundedFormat(dst.data(), 2048, "<%s>", text.c_str()))
        << length;
    EXPECT_EQ("<" + text + ">", std::string(dst.data())) << length;
  }
  // A width counts like text: 699 blanks and the digit.
  EXPECT_EQ(700, BoundedFormat(dst.data(), 2048, "%700d", 5));
  EXPECT_EQ(std::string(699, ' ') + "5", std::string(dst.data()));

  // Exactly the room left, and one character short of it: dropped, and marked cut.
  const std::string text(600, 'q');
  EXPECT_EQ(601, BoundedFormat(dst.data(), 602, "a%s", text.c_str()));
  EXPECT_EQ("a" + text, std::string(dst.data()));
  EXPECT_EQ(4, BoundedFormat(dst.data(), 601, "a%s", text.c_str()));
  EXPECT_STREQ("a...", dst.data());
}

TEST(FormatTls, LongTextIsCutAndTerminated) {
  const std::string longText(3000, 'x');
  const char* out = FormatTls("%s", longText.c_str());
  // 1023 characters and the terminator make 1024 bytes.
  EXPECT_EQ(1023u, strlen(out));
  EXPECT_STREQ("7-abc", FormatTls("%d-%s", 7, "abc"));
}

TEST(FormatTls, OneBufferPerThread) {
  char* mine = FormatTls("main");
  char* theirs = nullptr;
  std::thread t([&] { theirs = FormatTls("other"); });
  // The join comes before theirs is read. The other thread's buffer may be gone by then, so only
  // its address is compared, never its content.
  t.join();
  EXPECT_NE(mine, theirs);
  EXPECT_STREQ("main", mine);
}

TEST(CStringHelpers, CopyAndLength) {
  char dst[8];
  EXPECT_EQ(3, BoundedCopy(dst, "hello", 4));
  EXPECT_STREQ("hel", dst);
  EXPECT_EQ(0, BoundedCopy(dst, nullptr, 4));
  EXPECT_STREQ("", dst);
  // CopyText takes the source first and the destination second, the reverse of BoundedCopy.
  EXPECT_EQ(5, CopyText("hello", dst));
  EXPECT_STREQ("hello", dst);
  EXPECT_EQ(3u, BoundedLength("hello", 3));
  EXPECT_EQ(5u, BoundedLength("hello", 99));
  EXPECT_EQ(0u, BoundedLength(nullptr, 9));
}

// An empty text passes both IsNumber and IsBlank, and a sign makes a text no number.
TEST(CStringHelpers, CaseAndTests) {
  char text[] = "aB\xE4z";
  StrUpper(text);
  EXPECT_EQ('A', text[0]);
  EXPECT_EQ('Z', text[3]);
  StrLower(text);
  EXPECT_EQ('b', text[1]);
  EXPECT_EQ(nullptr, StrUpper(nullptr));
  EXPECT_TRUE(IsNumber(""));
  EXPECT_TRUE(IsNumber("0123"));
  EXPECT_FALSE(IsNumber("12a"));
  EXPECT_FALSE(IsNumber("-1"));
  EXPECT_TRUE(IsBlank(" \t\r\n"));
  EXPECT_TRUE(IsBlank(""));
  EXPECT_FALSE(IsBlank(" x"));
  EXPECT_EQ(-1, FindCharN("abc", 'c', 2));
  // A count of -1 means no limit, and the terminator can itself be found, here at index 3. With a
  // count of 2 only a and b are looked at.
  EXPECT_EQ(3, FindCharN("abc", '\0', -1));
  EXPECT_EQ(1, FindCharN("abc", 'b', -1));
}

// An existing CR LF pair is kept and not given a second CR. The result is a new array that the
// caller frees with delete[].
TEST(CStringHelpers, LfToCrLf) {
  char* out = LfToCrLf("a\nb\r\nc");
  ASSERT_NE(nullptr, out);
  EXPECT_STREQ("a\r\nb\r\nc", out);
  delete[] out;
  out = LfToCrLf("\n\n");
  EXPECT_STREQ("\r\n\r\n", out);
  delete[] out;
}

TEST(IntToText, Bases) {
  struct Case { int value; int base; const char* want; };
  // 35 in base 32 is 1 * 32 + 3, hence "13". Bases 1 and 33 give an empty text. In C++ the digits
  // of -12 come out as -2 and -1, and a digit outside 0 to 31 shows as a dot.
  const Case cases[] = {
      {255, 16, "FF"}, {0, 2, "0"}, {5, 1, ""}, {35, 32, "13"}, {5, 2, "101"},
      {2147483647, 10, "2147483647"}, {-12, 10, ".."}, {7, 33, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(IntToText(c.value, c.base), c.want) << c.value;
  EXPECT_EQ('V', DigitChar(31));
  EXPECT_EQ('.', DigitChar(32));
  EXPECT_EQ('.', DigitChar(-1));
}

TEST(Translation, BuiltInTables) {
  // The literal is split because a is a hex digit and would otherwise join the \x84 escape.
  char text[] = "\x84" "a\xFF";
  Translate(text, OemToAnsiTable());
  EXPECT_EQ('\xE4', text[0]);
  EXPECT_EQ('a', text[1]);
  EXPECT_EQ(' ', text[2]);
  EXPECT_EQ(TranslateString(YStringC("\xE4\xFC"), AnsiToOemTable()), "\x84\x81");
  int inverted[256];
  EXPECT_TRUE(InvertTable(OemToAnsiTable(), inverted));
  EXPECT_EQ(0x84, inverted[0xE4]);
  EXPECT_EQ(0xFF, inverted[0x20]);
}

// Two entries map to 7 and one lies outside the table, so the answer is false. The output is still
// filled in: the first of the colliding entries keeps the place and the rest are -1.
TEST(Translation, InvertRejectsCollisionsAndRange) {
  int in[256];
  int out[256];
  for (int& v : in) v = -1;
  in[1] = 7;
  in[2] = 7;
  in[3] = 300;
  EXPECT_FALSE(InvertTable(in, out));
  EXPECT_EQ(1, out[7]);
  for (int i = 0; i < 256; ++i) {
    if (i != 7) {
      EXPECT_EQ(-1, out[i]);
    }
  }
}

class TableFile : public ::testing::Test {
protected:
  // A failed ASSERT here leaves only Write, not the test that called it.
  void Write(const char* content) {
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, f);
    fputs(content, f);
    fclose(f);
  }
  void TearDown() override { remove(path.c_str()); }
  std::string path = std::string(::testing::TempDir()) + "brivo_table.txt";
};

TEST_F(TableFile, Loads) {
  Write("65 97\n66 98\n");
  int table[256];
  int lines = 0;
  EXPECT_EQ(0, LoadTranslationTable(path.c_str(), table, &lines));
  EXPECT_EQ(2, lines);
  EXPECT_EQ(97, table[65]);
  EXPECT_EQ(-1, table[67]);
}

// Answer 2 is a bad line and 1 a file that cannot be opened. The count includes the bad line, here
// the empty third one. Entries read before it stay, and "67 99" after it is not read.
TEST_F(TableFile, BadLinesStopTheRead) {
  int table[256];
  int lines = 0;
  Write("65 97\n66 98\n\n67 99\n");
  EXPECT_EQ(2, LoadTranslationTable(path.c_str(), table, &lines));
  EXPECT_EQ(3, lines);
  EXPECT_EQ(98, table[66]);
  EXPECT_EQ(-1, table[67]);
  Write("300 1\n");
  EXPECT_EQ(2, LoadTranslationTable(path.c_str(), table, &lines));
  EXPECT_EQ(1, LoadTranslationTable((path + ".missing").c_str(), table, &lines));
}

}  // namespace
