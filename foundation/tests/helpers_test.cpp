/*
 * Tests the helpers for file names and for taking text apart: words, redirections, bracketed text,
 * character classes and colon-separated numbers. Most functions write into buffers or arrays of
 * the caller and answer with a code or a position, so the tests check both. The refused cases
 * matter as much as the accepted ones, because they show what is left in the output.
 */
#include "file_helpers.h"
#include "text_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(FileHelpers, FileNamePartAndReverseBytes) {
  EXPECT_STREQ("file.sgm", FileNamePart("C:\\dir\\file.sgm").Text());
  EXPECT_STREQ("file.sgm", FileNamePart("file.sgm").Text());
  // Both separators count and the last of either kind decides; a text that ends in one has an
  // empty name.
  EXPECT_STREQ("b", FileNamePart("a/dir\\b").Text());
  EXPECT_STREQ("", FileNamePart("dir/").Text());

  unsigned char bytes[] = "abcde";
  ReverseBytes(bytes, 5);
  EXPECT_STREQ("edcba", reinterpret_cast<char*>(bytes));
  // Only the first four bytes turn: "edcb" becomes "bcde" and the a stays last.
  ReverseBytes(bytes, 4);
  EXPECT_STREQ("bcdea", reinterpret_cast<char*>(bytes));
  ReverseBytes(bytes, 1);
  ReverseBytes(bytes, 0);
  EXPECT_STREQ("bcdea", reinterpret_cast<char*>(bytes));
}

TEST(FileHelpers, TempFileNameCreatesAFreshFileEachTime) {
  // putenv may keep the pointer instead of copying the text, so the array is static and outlives
  // the test.
  static char here[] = "TMPDIR=.";
  putenv(here);
  const YStringC first = TempFileName("yt");
  const YStringC second = TempFileName("yt");
  ASSERT_FALSE(first.IsEmpty());
  ASSERT_FALSE(second.IsEmpty());
  EXPECT_NE(first, second);
  EXPECT_EQ(0, strncmp(first.Text(), ".", 1));
  EXPECT_NE(-1, FileNamePart(first.Text()).Find("yt"));
  // The name is taken: the file exists before the caller opens it.
  EXPECT_EQ(1, FileExists(first.Text()));
  EXPECT_EQ(1, FileExists(second.Text()));
  remove(first.Text());
  remove(second.Text());
  EXPECT_EQ(0, FileExists(first.Text()));

  static char missing[] = "TMPDIR=./no-such-folder-here";
  putenv(missing);
  // A folder that does not exist gives an empty name, with no other folder tried.
  EXPECT_TRUE(TempFileName("yt").IsEmpty());
  // Takes the missing folder out of the environment again, so that later tests in this process do
  // not inherit it.
  static char unset[] = "TMPDIR=";
  putenv(unset);
}

TEST(TextHelpers, TokenizerAndFirstWord) {
  YWordTokenizerC tokens("a 'b c' d");
  EXPECT_STREQ("a", tokens.NextWord(0));
  // WasQuoted speaks of the word just returned, so it is asked before the next call.
  EXPECT_EQ(0, tokens.WasQuoted());
  EXPECT_STREQ("b c", tokens.NextWord(0));
  EXPECT_EQ(1, tokens.WasQuoted());
  EXPECT_STREQ("d", tokens.NextWord(0));
  EXPECT_EQ(nullptr, tokens.NextWord(0));

  YWordTokenizerC trailing("x   ");
  EXPECT_STREQ("x", trailing.NextWord(0));
  EXPECT_STREQ("", trailing.NextWord(0));  // only white space: an empty word, then the end
  EXPECT_EQ(nullptr, trailing.NextWord(0));

  char word[64], rest[64];
  EXPECT_EQ(1, SplitFirstWord("  \"two words\" rest of line", word, rest));
  EXPECT_STREQ("two words", word);
  EXPECT_STREQ("rest of line", rest);
  EXPECT_EQ(1, SplitFirstWord("one", word, rest));
  EXPECT_STREQ("one", word);
  EXPECT_STREQ("", rest);
}

TEST(TextHelpers, ParseCommandLineRedirections) {
  struct Case {
    const char* text;
    int answer;
    const char *command, *args, *input, *output;
  };
  // The arguments keep the blank in front of a redirection, hence "a b ". The same sign twice in a
  // row is refused, but in "cmd >a < b >c" the input stands between and the later output name
  // wins. A text that starts with a redirection has an empty command.
  const Case cases[] = {
      {"cmd a b <in.txt >out.txt", 1, "cmd", "a b ", "in.txt", "out.txt"},
      {"cmd <a <b", 0, nullptr, nullptr, nullptr, nullptr},
      {"cmd >a >b", 0, nullptr, nullptr, nullptr, nullptr},
      {"cmd >a < b >c", 1, "cmd", "", "b", "c"},
      {"<in", 1, "", "", "in", ""},
      {"  run>out <in", 1, "run", "", "in", "out"},
      {"cmd >o <longer <x", 0, nullptr, nullptr, nullptr, nullptr},
      {"cmd  ", 1, "cmd", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char command[64], args[64], input[64], output[64];
    EXPECT_EQ(c.answer, ParseCommandLine(c.text, command, args, input, output));
    // A refused text has no expected parts and the buffers may never have been written, so they
    // are not compared.
    if (c.answer != 1) continue;
    EXPECT_STREQ(c.command, command);
    EXPECT_STREQ(c.args, args);
    EXPECT_STREQ(c.input, input);
    EXPECT_STREQ(c.output, output);
  }
}

TEST(TextHelpers, TextBetween) {
  char out[32] = "untouched";
  // The answer is the position just past the closing bracket, which is at index 4. With no closing
  // bracket it is the length, 4 for "x(ab"; with no opening one it is the length plus 1, also 4
  // for "xab". In both cases out is left alone.
  EXPECT_EQ(5, TextBetween("x(ab)y", "()", out));
  EXPECT_STREQ("(ab)", out);
  strcpy(out, "untouched");
  EXPECT_EQ(4, TextBetween("x(ab", "()", out));
  EXPECT_EQ(4, TextBetween("xab", "()", out));
  EXPECT_EQ(1, TextBetween("", "()", out));
  EXPECT_STREQ("untouched", out);
}

TEST(TextHelpers, ExpandCharClass) {
  struct Case {
    const char* pattern;
    const char* expansion;  // null: no class
  };
  const Case cases[] = {
      {"[a-cx]", "abcx"}, {"[]", ""},          {"[a-]", "a"},       {"[a-a]", "a"},
      {"[\\]a]", "]a"},   {"[a\\-c]", "a-c"},  {"[ab", "ab"},       {"x[a]", nullptr},
      {"", nullptr},      {"[a\\", "a\\"},     {"[\\", "\\"},       {"[A-\\", "ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const char* got = ExpandCharClass(c.pattern);
    if (!c.expansion) {
      EXPECT_EQ(nullptr, got);
    } else {
      ASSERT_NE(nullptr, got);
      EXPECT_STREQ(c.expansion, got);
    }
  }
  // A reversed range counts up through the byte values and wraps.
  const char* wrapped = ExpandCharClass("[\x7E-\x7D]");
  ASSERT_NE(nullptr, wrapped);
  EXPECT_EQ('\x7E', wrapped[0]);
  EXPECT_EQ('\x7F', wrapped[1]);
  // Many ranges stay inside the buffer.
  std::string many = "[";
  for (int i = 0; i < 40; ++i) many += "!-~";
  const char* big = ExpandCharClass(many.c_str());
  ASSERT_NE(nullptr, big);
  // Each range has 94 characters, so 40 of them ask for 3760 and the result is cut at 1024.
  EXPECT_EQ(1024u, strlen(big));
  EXPECT_EQ('x', UnescapeChar("\\x"));
  EXPECT_EQ('\\', UnescapeChar("\\"));
}

TEST(TextHelpers, ColonTripleAndLeadingDigit) {
  int out[3] = {9, 9, 9};
  // A single number goes to the last place, with 1 and 0 before it. Two numbers fill the first and
  // last with 1 between them, and a fourth is ignored. Text without a leading colon answers -1 and
  // clears all three.
  EXPECT_EQ(1, ParseColonTriple(":5", out));
  EXPECT_EQ(1, out[0]);
  EXPECT_EQ(0, out[1]);
  EXPECT_EQ(5, out[2]);
  EXPECT_EQ(2, ParseColonTriple(":3:4", out));
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ((std::vector<int>{3, 1, 4}), std::vector<int>(out, out + 3));
  EXPECT_EQ(3, ParseColonTriple(":1:2:3:4", out));
  EXPECT_EQ((std::vector<int>{1, 2, 3}), std::vector<int>(out, out + 3));
  EXPECT_EQ(0, ParseColonTriple("::", out));
  EXPECT_EQ(-1, ParseColonTriple("5", out));
  EXPECT_EQ((std::vector<int>{0, 0, 0}), std::vector<int>(out, out + 3));

  // 0 means that a digit was found after any blanks; a sign counts as no digit.
  EXPECT_EQ(0, LacksLeadingDigit("  7a"));
  EXPECT_EQ(1, LacksLeadingDigit("-7"));
  EXPECT_EQ(1, LacksLeadingDigit(""));
  EXPECT_EQ(1, LacksLeadingDigit("   "));
}

}  // namespace
