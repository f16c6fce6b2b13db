/*
 * Fixes the contract of a string class: when it owns a block, how lengths are clamped, and how
 * placeholders, tokens and wildcards are read. Having no block and holding "" are separate states
 * that both read as empty text, and several tests turn on the difference. Arg, Insert and
 * MakeUpper change the object and return it, so calls can be chained or compared directly, whereas
 * Mid, Left, Right and the plus operators leave their operands alone. Much of the rest concerns
 * sources that lie inside the string being changed.
 */
#include "ystring.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

TEST(YStringC, EmptyStringHasNoBlock) {
  YStringC s;
  EXPECT_FALSE(s.HasBlock());
  EXPECT_STREQ("", s.Text());
  EXPECT_EQ(0, s.Length());
  // A null source gives no block even though a length of 3 is asked for.
  YStringC fromNull(nullptr, 0, 3);
  EXPECT_FALSE(fromNull.HasBlock());
  YStringC assigned("");
  EXPECT_TRUE(assigned.HasBlock());
  EXPECT_EQ(assigned, "");
}

TEST(YStringC, SubstringRule) {
  struct Case { const char* text; int start; int len; const char* want; };
  // A negative start counts as 0 and a negative length means "to the end". A length that runs over
  // is cut, so start 3 with length 10 gives "lo"; a start at or past the end gives "".
  const Case cases[] = {
      {"hello", 1, 3, "ell"}, {"hello", 3, 10, "lo"}, {"hello", 9, 2, ""},
      {"hello", -1, -1, "hello"}, {"hello", 0, 0, ""}, {"hello", 5, -1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(YStringC(c.text, c.start, c.len), c.want) << c.text << " " << c.start << " " << c.len;
  }
  YStringC s("hello");
  EXPECT_EQ(s.Right(2), "lo");
  EXPECT_EQ(s.Right(9), "hello");
  EXPECT_EQ(s.Left(2), "he");
  EXPECT_EQ(s.Mid(2), "llo");
}

TEST(YStringC, HugeLengthReservesOnlyWhatTheTextHolds) {
  YStringC s("abc", 0, INT_MAX);
  EXPECT_EQ(s, "abc");
  // Three characters and a terminator: the reservation follows the text, not the length asked for.
  EXPECT_LE(s.Capacity(), 4);
  // Start 1 plus INT_MAX would overflow an int, so the length has to be limited to the 4
  // characters that remain.
  EXPECT_EQ(YStringC("hello").Mid(1, INT_MAX), "ello");
}

TEST(YStringC, AssignmentReusesBlockAndNeverShrinks) {
  YStringC s("a fairly long text");
  const int capacity = s.Capacity();
  s = "short";
  EXPECT_EQ(s, "short");
  EXPECT_EQ(capacity, s.Capacity());
  // Null drops the block, whereas assigning "" would keep one.
  s = nullptr;
  EXPECT_FALSE(s.HasBlock());
}

TEST(YStringC, SelfAssignmentKeepsText) {
  YStringC s("keep me");
  YStringC& alias = s;
  s = alias;
  EXPECT_EQ(s, "keep me");
  s = s.Text();
  EXPECT_EQ(s, "keep me");
}

// Sources inside the string's own block must be copied before the block is touched.
TEST(YStringC, AssignAndAppendFromOwnBlock) {
  YStringC s("abcdef");
  s = s.Text() + 2;
  EXPECT_EQ(s, "cdef");

  YStringC t("xy");
  t += t;
  EXPECT_EQ(t, "xyxy");
  t += t.Text() + 1;
  EXPECT_EQ(t, "xyxyyxy");
  for (int i = 0; i < 6; ++i) t += t;  // forces reallocation while appending itself
  // Six doublings of 7 characters make 7 * 64 = 448.
  EXPECT_EQ(t.Length(), 7 * 64);
  EXPECT_EQ(t.Left(7), "xyxyyxy");

  YStringC u("hello");
  u = u.Mid(2);
  EXPECT_EQ(u, "llo");
}

TEST(YStringC, AppendAndConcatenation) {
  YStringC s("ab");
  s += 'c';
  // A NUL character and a null pointer both append nothing, so the length stays 3.
  s += '\0';
  s += static_cast<const char*>(nullptr);
  EXPECT_EQ(s, "abc");
  const YStringC empty;
  EXPECT_EQ(s + "d", "abcd");
  EXPECT_EQ("z" + s, "zabc");
  EXPECT_EQ(s + '!', "abc!");
  EXPECT_EQ('<' + s, "<abc");
  EXPECT_EQ(YStringC("1") + YStringC("2"), "12");
  EXPECT_EQ(empty + empty, "");
}

TEST(YStringC, CaseReverseInsert) {
  YStringC s("abc");
  EXPECT_EQ(s.Reverse(), "cba");
  YStringC empty;
  EXPECT_EQ(empty.Reverse(), "");
  EXPECT_EQ(YStringC("MiXed").MakeUpper(), "MIXED");
  EXPECT_EQ(YStringC("MiXed").MakeLower(), "mixed");
  // The hex escape ends at x, which is no hex digit, so the text is two characters. Just the
  // second is checked, as the upper case of 0xC4 depends on the locale.
  YStringC high("\xC4x");
  high.MakeUpper();  // bytes above 0x7F must not reach toupper as negative values
  EXPECT_EQ(high.Text()[1], 'X');
  YStringC ins("held");
  EXPECT_EQ(ins.Insert(2, YStringC("llo wor")), "hello world");
  // A position past the end is treated as the end.
  EXPECT_EQ(ins.Insert(99, YStringC("!")), "hello world!");
}

TEST(YStringC, ArgFillsPlaceholdersInAscendingOrder) {
  YStringC s("Copy $2 to $1");
  // Each Arg fills the lowest number still present, wherever it stands: "a" goes to $1 although $2
  // comes first.
  s.Arg(YStringC("a")).Arg(YStringC("b"));
  EXPECT_EQ(s, "Copy b to a");

  YStringC t("x$1y$10");
  // Both places with the lowest number are filled, and $10 is read as $1 followed by a plain 0.
  t.Arg(YStringC("Z"));
  EXPECT_EQ(t, "xZyZ0");

  // The numbers need not start at 1 or be consecutive: 3 is filled first, then 5.
  YStringC n("$3 items in $5");
  n.Arg(255, 16).Arg('q');
  EXPECT_EQ(n, "FF items in q");

  YStringC nul("[$1][$2]");
  // A string without a block shows as <NULL>, one holding "" as nothing.
  nul.Arg(YStringC()).Arg(YStringC(""));
  EXPECT_EQ(nul, "[<NULL>][]");

  YStringC none("no placeholders $ here");
  none.Arg(YStringC("x"));
  EXPECT_EQ(none, "no placeholders $ here");
}

// Ten and eleven digits overflow an int; a wrapped value must not pass for a small placeholder.
TEST(YStringC, ArgIgnoresHugeDigitRuns) {
  // 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits, beating $2 as the lowest number.
  YStringC s("$4294967297 $99999999999 $123456789012 $2");
  s.Arg(YStringC("v"));
  EXPECT_EQ(s, "$4294967297 $99999999999 $123456789012 v");
  YStringC big("$64000 $63999");
  big.Arg(YStringC("w"));
  EXPECT_EQ(big, "$64000 w");
}

TEST(YStringC, Replace) {
  YStringC s("a\r\r\nb");
  // The CR left over and the inserted LF form a new CR LF pair, which must stay.
  EXPECT_EQ(s.Replace("\r\n", "\n", true), "a\r\nb");
  YStringC t("1-2-3");
  EXPECT_EQ(t.Replace("-", "+", false), "1+2-3");
  YStringC u("aaab");
  // The match starts at the second a, so a failed attempt at the first may advance by one
  // character only.
  EXPECT_EQ(u.Replace("aab", "X", true), "aX");
  YStringC v("aaaa");
  EXPECT_EQ(v.Replace("aa", "a", true), "aa");  // the inserted text is not searched again
  YStringC w("abc");
  // With an empty pattern the member replaces each character, while ReplaceAll below returns the
  // text unchanged.
  EXPECT_EQ(w.Replace("", "x", true), "xxx");
  EXPECT_EQ(ReplaceAll(YStringC("a.b.c"), ".", "::"), "a::b::c");
  EXPECT_EQ(ReplaceAll(YStringC("abc"), "", "x"), "abc");
  EXPECT_EQ(CrLfToLf(YStringC("1\r\n2\r\n")), "1\n2\n");
}

TEST(YStringC, Searches) {
  YStringC s("abcabc");
  EXPECT_EQ(s.Find("ca"), 2);
  EXPECT_EQ(s.Find(""), 0);
  EXPECT_EQ(s.Find("x"), -1);
  // The result counts from the start of the string, not from the offset given.
  EXPECT_EQ(s.FindFrom(1, "a"), 3);
  EXPECT_EQ(YStringC("abc").FindFrom(5, "x"), -1);
  EXPECT_EQ(YStringC("abc").FindChar('c'), 2);
  // The terminator counts as findable, at index 3; a string without a block has none to find.
  EXPECT_EQ(YStringC("abc").FindChar('\0'), 3);
  EXPECT_EQ(YStringC().FindChar('a'), -1);
}

TEST(YStringC, Token) {
  YStringC rest;
  // Leading separators are skipped in both modes. With false the rest keeps the separators that
  // follow the token, with true it starts after them.
  EXPECT_EQ(YStringC("  ab, cd").Token(" ,", &rest, false), "ab");
  EXPECT_EQ(rest, ", cd");
  EXPECT_EQ(YStringC("  ab, cd").Token(" ,", &rest, true), "ab");
  EXPECT_EQ(rest, "cd");
  YStringC self("one two");
  // The rest may be written to the string being split, so the token must be taken out before that.
  EXPECT_EQ(self.Token(" ", &self, true), "one");
  EXPECT_EQ(self, "two");
  EXPECT_EQ(YStringC("word").Token(" ", &rest, true), "word");
  EXPECT_EQ(rest, "");
  EXPECT_EQ(YStringC().Token(" ", &rest, true), "");
  EXPECT_EQ(rest, "");
}

TEST(YStringC, WildcardMatch) {
  struct Case { const char* pattern; const char* text; bool want; };
  // A star stands for at least one character: "a*" fails on "a", and "**" needs two, so it fails
  // on "x" and matches "xy".
  const Case cases[] = {
      {"a?c", "abc", true}, {"a*", "abc", true}, {"a*", "a", false}, {"", "", true},
      {"*", "", false}, {"*", "x", true}, {"", "x", false}, {"*.sgm", "movie.sgm", true},
      {"*.sgm", ".sgm", false}, {"a*b*c", "aXbYbZc", true}, {"a*b", "ab", false},
      {"?", "", false}, {"**", "x", false}, {"**", "xy", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.want) << c.pattern << " / " << c.text;
  }
  EXPECT_TRUE(WildcardMatchEither(YStringC("abc"), YStringC("a*")));
  EXPECT_FALSE(WildcardMatchEither(YStringC("abc"), YStringC("b*")));
}

TEST(YStringC, CopiesDoNotShareBlocks) {
  YStringC a("same");
  YStringC b(a);
  EXPECT_NE(a.Text(), b.Text());
  b.MakeUpper();
  EXPECT_EQ(a, "same");
  EXPECT_NE(a, b);
}

}  // namespace
