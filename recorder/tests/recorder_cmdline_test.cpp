/*
 * Checks how a recorder command line turns into a start action and option values, and how the
 * settings path follows from the application data folder. The parsing tests go through one helper
 * that runs the parser and then the action choice, so both come from the same line. The path and
 * caption tests use no parser.
 */
#include "recorder_cmdline.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Parsed {
  int result;
  RecorderStartAction action;
  RecorderOptions options;
};

// DeclareOptions comes before ParseOptions, and the action is chosen last because it needs both
// the parse result and the filled options. The parser is gone on return, so p carries out what the
// tests read.
Parsed ParseLine(const char* line) {
  RecorderCmdLine parser(line);
  parser.DeclareOptions();
  Parsed p;
  p.result = parser.ParseOptions();
  p.action = ChooseStartAction(p.result, parser.options);
  p.options = parser.options;
  return p;
}

struct ActionCase {
  const char* line;
  RecorderStartAction action;
};

TEST(RecorderCmdLineTest, StartActionFollowsTheLine) {
  // The rows also fix precedence: --stop wins over --record, as in "--stop --record --file x.sgm",
  // but a usage case wins over --stop, as in "--stop --help".
  const ActionCase cases[] = {
      {"", START_NORMAL},
      {"--nosplash", START_COMMAND_LINE},
      {"-n", START_COMMAND_LINE},
      {"--record --dir C:\\movies", START_COMMAND_LINE},
      {"-r -d C:\\movies", START_COMMAND_LINE},
      {"--debug 7", START_COMMAND_LINE},
      {"-de 7", START_COMMAND_LINE},
      {"--stop", START_SIGNAL_STOP},
      {"--stop --record --file x.sgm", START_SIGNAL_STOP},
      {"-s", START_SIGNAL_STOP},
      // Errors and help.
      {"--file a.sgm --dir C:\\movies", START_SHOW_USAGE},
      {"--dir C:\\a --file a.sgm", START_SHOW_USAGE},
      {"--file a.sgm --file b.sgm", START_SHOW_USAGE},
      {"movie.sgm", START_SHOW_USAGE},
      {"--record movie.sgm", START_SHOW_USAGE},
      {"--debug word", START_SHOW_USAGE},
      // An option without its value: at the end, or before an empty argument.
      {"--record --file", START_SHOW_USAGE},
      {"--record -d", START_SHOW_USAGE},
      {"--file \"\" --record", START_SHOW_USAGE},
      {"--dir \"\" --record", START_SHOW_USAGE},
      {"--nosplash --debug", START_SHOW_USAGE},
      {"--stop --file", START_SHOW_USAGE},
      {"--nothing", START_SHOW_USAGE},
      {"--?", START_SHOW_USAGE},
      {"--h", START_SHOW_USAGE},
      {"--help", START_SHOW_USAGE},
      {"-h", START_SHOW_USAGE},
      {"--usage", START_SHOW_USAGE},
      {"-u", START_SHOW_USAGE},
      {"--stop --help", START_SHOW_USAGE},
  };
  for (const ActionCase& c : cases) {
    EXPECT_EQ(c.action, ParseLine(c.line).action) << c.line;
  }
}

TEST(RecorderCmdLineTest, OptionValuesAreKept) {
  // The quotes keep the blank inside one argument and are not part of the stored value.
  Parsed dir = ParseLine("-r --dir \"C:\\my movies\"");
  EXPECT_EQ(1, dir.options.record);
  EXPECT_EQ(1, dir.options.dirGiven);
  EXPECT_EQ(0, dir.options.fileGiven);
  EXPECT_EQ(0, dir.options.useFile);
  EXPECT_STREQ("C:\\my movies", dir.options.dir.Text());

  Parsed file = ParseLine("--file C:\\a.sgm --debug 12 -n");
  EXPECT_EQ(0, file.options.record);
  EXPECT_EQ(1, file.options.useFile);
  EXPECT_EQ(1, file.options.fileGiven);
  EXPECT_STREQ("C:\\a.sgm", file.options.file.Text());
  EXPECT_EQ(12, file.options.debug);
  EXPECT_EQ(1, file.options.nosplash);
  EXPECT_EQ(0, file.options.stop);
  EXPECT_EQ(0, file.options.help);
}

TEST(RecorderCmdLineTest, SettingsPathFollowsAppData) {
  struct Case {
    const char* appData;
    const char* path;
    const char* folder;
  };
  // Null, "" and "C" give the bare file name and an empty folder, while "D:" is already long
  // enough. A trailing backslash is not doubled.
  const Case cases[] = {
      {nullptr, "rozideva.ini", ""},
      {"", "rozideva.ini", ""},
      {"C", "rozideva.ini", ""},
      {"C:\\users\\me\\AppData", "C:\\users\\me\\AppData\\brivola\\rozideva.ini",
       "C:\\users\\me\\AppData\\brivola"},
      {"C:\\data\\", "C:\\data\\brivola\\rozideva.ini", "C:\\data\\brivola"},
      {"D:", "D:\\brivola\\rozideva.ini", "D:\\brivola"},
  };
  for (const Case& c : cases) {
    // Starts non-empty, so the rows that expect "" fail if the function leaves the folder
    // unwritten.
    YStringC folder("stale");
    const YStringC path = SettingsPathFor(c.appData, &folder);
    EXPECT_STREQ(c.path, path.Text()) << (c.appData ? c.appData : "(unset)");
    EXPECT_STREQ(c.folder, folder.Text()) << (c.appData ? c.appData : "(unset)");
  }
}

// recorder_program_test.cpp finds the usage box by this exact caption, so the blanks must match
// there too.
TEST(RecorderCmdLineTest, UsageCaptionCarriesTwentyThreeBlanks) {
  EXPECT_EQ(std::string("Brivola Recorder") + std::string(23, ' '), kRecorderUsageCaption);
}

}  // namespace
