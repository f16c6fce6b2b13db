/*
 * Checks a linked list that is read newest first, and the helpers that match option names and read
 * integers from command line text. The list cases mix index lookups with insertions, because an
 * insertion shifts the index of each older item. The text cases are tables of inputs with their
 * expected results.
 */
#include "cmdline_text.h"
#include "ylist.h"
#include "ystring.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(YList, NewestFirstWithIndexAccess) {
  YListC<YStringC> list;
  EXPECT_EQ(nullptr, list.At(0));
  for (const char* text : {"a", "b", "c", "d"}) EXPECT_EQ(1, list.PushFront(YStringC(text)));
  EXPECT_EQ(4, list.Count());
  EXPECT_EQ("a", list.Oldest()->item);
  EXPECT_EQ("d", list.Newest()->item);
  // Rising, repeated, falling and out-of-range indexes all find the right node.
  const int order[] = {0, 1, 1, 3, 2, 0, 3};
  // The list reads d, c, b, a from index 0, so index 3 is the oldest item.
  const char* expected[] = {"d", "c", "c", "a", "b", "d", "a"};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(expected[k], *list.At(order[k])) << k;
  EXPECT_EQ(nullptr, list.At(4));
  EXPECT_EQ(nullptr, list.At(-1));
  // Looks up index 2 (b) right before the insertion, so a position remembered from that lookup
  // would be out of date. The list is then e, d, c, b, a and index 2 is c.
  list.At(2);
  list.PushFront(YStringC("e"));  // indexes move by one
  EXPECT_EQ("c", *list.At(2));
  list.Clear();
  EXPECT_EQ(0, list.Count());
  EXPECT_EQ(nullptr, list.Newest());
  EXPECT_EQ(nullptr, list.Oldest());
}

TEST(CmdLineText, PrefixLength) {
  struct {
    const char* name;
    const char* text;
    int length;
  } const cases[] = {
      {"file", "filename.sgm", 4}, {"file", "file", 4}, {"file", "fil", 0},  {"File", "file", 0},
      {"", "file", 0},             {"f", "", 0},        {"-rec", "-record", 4}, {"r", "-r", 0},
  };
  // The answer is the name's length if the text starts with the whole name, case included, and 0
  // otherwise.
  for (const auto& c : cases) EXPECT_EQ(c.length, PrefixLength(c.name, c.text)) << c.name;
}

TEST(CmdLineText, IntegerTextAndValue) {
  struct {
    const char* text;
    bool integer;
    IntTextT conversion;
    int value;
  } const cases[] = {
      {"12", true, INT_TEXT_OK, 12},
      {"  12", true, INT_TEXT_OK, 12},
      {"-7", true, INT_TEXT_OK, -7},
      {"+7", true, INT_TEXT_OK, 7},
      {"-", true, INT_TEXT_NO_DIGITS, 0},
      {"2147483647", true, INT_TEXT_OK, INT_MAX},
      {"-2147483648", true, INT_TEXT_OK, INT_MIN},
      {"2147483648", true, INT_TEXT_OUT_OF_RANGE, 0},
      {"-99999999999999999999", true, INT_TEXT_OUT_OF_RANGE, 0},
      {"12 ", false, INT_TEXT_OK, 0},
      {"1x", false, INT_TEXT_OK, 0},
      {"\t1", false, INT_TEXT_OK, 0},
      {"", false, INT_TEXT_OK, 0},
      {"   ", false, INT_TEXT_OK, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.integer, IsIntegerText(c.text)) << c.text;
    // The conversion and value columns are fillers for texts that are not integers. A lone "-"
    // does pass the first check and only fails in the conversion, for want of digits.
    if (!c.integer) continue;
    int value = 0;
    EXPECT_EQ(c.conversion, IntTextValue(c.text, &value)) << c.text;
    EXPECT_EQ(c.value, value) << c.text;
  }
}

}  // namespace
