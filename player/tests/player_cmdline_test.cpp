/*
 * Checks how the player's command line becomes a startup decision. Each test passes a raw argument
 * string to one helper, which parses it, derives the plan from the result code and the options,
 * and can hand back the filled record. One test compares plans over a table of command lines, one
 * checks the parsed values in long and short spelling, and one checks the fixed usage text and its
 * caption.
 */
#include "player_cmdline.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Outcome {
  int result;
  PlayerStartPlan plan;
};

// The options are declared before parsing and the plan is made from both outputs. The record is
// copied out whatever the result, since the parser dies on return; callers that rely on its values
// check the result first.
Outcome ParseLine(const char* text, PlayerOptions* out = nullptr) {
  PlayerCmdLine cmd(text);
  cmd.DeclareOptions();
  const int result = cmd.ParseOptions();
  if (out) {
    *out = cmd.options;
  }
  return {result, PlanPlayerStart(result, cmd.options)};
}

TEST(PlayerCmdLine, WhatEachCommandLineStartsWith) {
  const struct {
    const char* text;
    // In the rows below, usage excludes the other two: a line that shows usage neither splashes
    // nor sends options.
    bool usage, splash, sendOptions;
  } cases[] = {
      {"", false, true, false},  // splash and an empty main window; no options sent
      {"--nosplash --file movie.sgm", false, false, true},
      {"--file movie.sgm", false, true, true},
      {"--loop --debug 7", false, true, true},
      {"--begin 20 --end 21", false, true, true},
      // begin must lie below end, whichever comes first
      {"--begin 50 --end 20", true, false, false},
      {"--end 20 --begin 20", true, false, false},
      {"--file a.sgm --file b.sgm", true, false, false},
      {"--begin 1 --begin 2", true, false, false},
      {"--end 5 --end 6", true, false, false},
      {"movie.sgm", true, false, false},  // a plain argument
      {"--?", true, false, false},
      {"--h", true, false, false},
      {"-h", true, false, false},
      {"--help", true, false, false},
      {"-u", true, false, false},
      {"--usage", true, false, false},
      {"--nosplash --usage", true, false, false},
      {"--bogus", true, false, false},
      {"--debug x", true, false, false},
      // frame numbers that are no numbers, or no int
      {"--begin abc", true, false, false},
      {"--end 12x", true, false, false},
      {"--begin 99999999999", true, false, false},
      // an option without its value: at the end, or before an empty argument
      {"--file", true, false, false},
      {"--nosplash -fi", true, false, false},
      {"--file \"\" --exit", true, false, false},
      {"--file m.sgm --begin", true, false, false},
      {"--end \"\"", true, false, false},
      {"--debug", true, false, false},
  };
  for (const auto& c : cases) {
    const Outcome o = ParseLine(c.text);
    // The quotes keep the empty command line visible in a failure message, and the result code
    // tells which parse outcome led to the plan.
    EXPECT_EQ(c.usage, o.plan.usage) << "'" << c.text << "' result " << o.result;
    EXPECT_EQ(c.splash, o.plan.splash) << c.text;
    EXPECT_EQ(c.sendOptions, o.plan.sendOptions) << c.text;
  }
}

TEST(PlayerCmdLine, FullNamesAndShortFormsFillTheRecord) {
  PlayerOptions o;
  ASSERT_EQ(0, ParseLine("--file \"x y.sgm\" --begin 3 --end 9 --noplay --nosplash --full --exit "
                   "--loop --debug 12",
                   &o).result);
  EXPECT_EQ("x y.sgm", std::string(o.file.Text()));
  EXPECT_EQ(1, o.fileGiven);
  EXPECT_EQ(3, o.begin);
  EXPECT_EQ(1, o.beginGiven);
  EXPECT_EQ(9, o.end);
  EXPECT_EQ(1, o.endGiven);
  EXPECT_EQ(1, o.noplay);
  EXPECT_EQ(1, o.nosplash);
  EXPECT_EQ(1, o.full);
  EXPECT_EQ(1, o.exit);
  EXPECT_EQ(1, o.loop);
  EXPECT_EQ(12, o.debug);
  EXPECT_EQ(0, o.help);

  PlayerOptions s;
  // Short forms can be prefixes of one another: -f is full but -fi takes a file, -e is exit but
  // -en takes the end frame, -n is noplay but -no is nosplash.
  ASSERT_EQ(0, ParseLine("-fi m.sgm -b 4 -en 8 -n -no -f -e -l -d 5", &s).result);
  EXPECT_EQ("m.sgm", std::string(s.file.Text()));
  EXPECT_EQ(4, s.begin);
  EXPECT_EQ(8, s.end);
  EXPECT_EQ(1, s.noplay);
  EXPECT_EQ(1, s.nosplash);
  EXPECT_EQ(1, s.full);
  EXPECT_EQ(1, s.exit);
  EXPECT_EQ(1, s.loop);
  EXPECT_EQ(5, s.debug);

  PlayerOptions none;
  // An empty line has its own nonzero result, 3, yet it leads to the splash and not to usage, so
  // nonzero alone does not mean a bad line.
  ASSERT_EQ(3, ParseLine("", &none).result);
  EXPECT_EQ(0, none.fileGiven + none.beginGiven + none.endGiven + none.noplay + none.full);
}

TEST(PlayerCmdLine, UsageTextNamesEveryOptionAUserTypes) {
  const std::string usage = kPlayerUsageText;
  // The parser also accepts --loop and --debug, but their absence from the usage text would not
  // fail this test.
  for (const char* option : {"--file", "--begin", "--end", "--full", "--exit", "--noplay",
                             "--nosplash"})
    EXPECT_NE(std::string::npos, usage.find(option)) << option;
  // Position 0 means the text must begin with these two lines, not merely contain them.
  EXPECT_EQ(0u, usage.find("Usage:\nbrivoplayer.exe [options]\n"));
  // The padding counts: 14 characters and 26 spaces make a caption of exactly 40.
  EXPECT_EQ(std::string("Brivola Player") + std::string(26, ' '), kPlayerUsageCaption);
}

}  // namespace
