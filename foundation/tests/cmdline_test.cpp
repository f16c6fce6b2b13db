/*
 * Runs the command line parser YCmdLineC on small argument lists and compares its result code, the
 * index it stopped at and what the options stored. Argv supplies the C vector, TestParser declares
 * a fixed set of options on it, and Outcome packs their targets into one line of text, so a table
 * row can state a whole parse. Other tests feed one command line text, split text into words, or
 * check the short forms that names receive. Short forms depend on the order of declaration, so
 * moving a declaration changes the expected texts.
 */
#include "cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Argument 0 in front of the given arguments, as a C vector.
struct Argv {
  // The pointers lead into texts, so the program name goes in first: an insertion moves the
  // strings. For the same reason texts must stay unchanged afterwards, and the Argv must live as
  // long as a parser uses it.
  explicit Argv(const std::vector<std::string>& args) : texts(args) {
    texts.insert(texts.begin(), "program");
    for (std::string& t : texts) pointers.push_back(&t[0]);
    // Closes the vector as argv[argc] does in main. Count leaves this entry out.
    pointers.push_back(nullptr);
  }
  int Count() const { return static_cast<int>(texts.size()); }
  std::vector<std::string> texts;
  std::vector<char*> pointers;
};

// The recorder's declarations, then one option of each further kind.
class TestParser : public YCmdLineC {
public:
  explicit TestParser(Argv& argv) : YCmdLineC(argv.Count(), argv.pointers.data()) { Declare(); }
  explicit TestParser(const char* text) : YCmdLineC(text) { Declare(); }

  // The item number is that of the option, not of its value: with "--record -s --file a" it is 3.
  // A nonzero answer ends the parse and becomes its result.
  int OnFile(const char* value, int item) {
    files += std::string(files.empty() ? "" : ",") + value;
    fileItem = item;
    return fileAnswer;
  }
  int OnDir(const char* value, int) {
    dir = value;
    // Stop ends the loop without an error, so Parse still answers 0.
    Stop();
    return 0;
  }
  int OnLevel(int value, int) {
    levels += std::to_string(value) + ";";
    return 0;
  }

  // "record stop nosplash debug help quiet|files|dir|extra arguments|name|levels"
  std::string Outcome() {
    std::string extra;
    // The list runs from the newest argument to the oldest, so each text is put in front to
    // restore the order of the command line: y is met first, then x, giving "x,y".
    for (YListC<YStringC>::Node* n = ExtraArguments().Newest(); n; n = n->link)
      extra = std::string(n->item.Text()) + (extra.empty() ? "" : ",") + extra;
    return std::to_string(record) + " " + std::to_string(stop) + " " + std::to_string(nosplash) +
           " " + std::to_string(debug) + " " + std::to_string(help) + " " +
           std::to_string(quiet) + "|" + files + "|" + dir + "|" + extra + "|" + name + "|" +
           levels;
  }

  // The 77 in debug tells an option that stored nothing from one that stored 0.
  int record = 0, stop = 0, nosplash = 0, debug = 77, help = 0, quiet = 0;
  int fileAnswer = 0, fileItem = 0;
  // Eight bytes hold seven characters and the terminator, so "abcdefg" fits and "abcdefgh" is
  // refused with "old" left in place.
  char name[8] = "old";
  std::string files, dir, levels;

private:
  // Order matters, since a name takes the shortest beginning still free. Here dir comes before
  // debug, so -d is dir and debug gets -de; nosplash comes before name and takes -n.
  void Declare() {
    FlagOption(&record, "record", 0);
    FlagOption(&stop, "stop", 0);
    StringCallbackOption(static_cast<StringCallbackT>(&TestParser::OnFile), "file");
    StringCallbackOption(static_cast<StringCallbackT>(&TestParser::OnDir), "dir");
    FlagOption(&nosplash, "nosplash", 0);
    IntOption(&debug, "debug");
    // Four names share one target. The one-character names get no short form, which leaves -h free
    // for help.
    for (const char* helpName : {"?", "h", "help", "usage"}) FlagOption(&help, helpName, 0);
    StringOption(name, sizeof name, "name");
    IntCallbackOption(static_cast<IntCallbackT>(&TestParser::OnLevel), "level");
    // With 1 as the last argument the flag reads 1 unless the option is given, and then 0. This is
    // why quiet is 1 in kUntouched although the member starts at 0.
    FlagOption(&quiet, "quiet", 1);
  }
};

const char* const kUntouched = "0 0 0 77 0 1||||old|";

// The result is Parse's code and next is the index of the first item not consumed. Item 0 is the
// program name, so one consumed argument gives 2 and a refused first one gives 1.
struct ParseCase {
  std::vector<std::string> args;
  int result;
  int next;
  std::string outcome;
};

TEST(CmdLine, ParseTable) {
  // Some rows are easy to misread. A lone "-" joins the next item, so "- file" is the short form f
  // with the value "ile". A value option at the very end is no error and stores nothing. A bad
  // integer is still consumed, hence 3 for "12 ". A "-" as integer value is accepted: debug keeps
  // 77 while the level callback receives 0. An empty argument ends the parse, so b is not seen.
  const ParseCase cases[] = {
      {{"--record"}, 0, 2, "1 0 0 77 0 1||||old|"},
      {{"-r"}, 0, 2, "1 0 0 77 0 1||||old|"},
      {{"--r"}, 4, 1, kUntouched},
      {{"--rec"}, 4, 1, kUntouched},
      // The short form r, then the whole argument as a plain one.
      {{"-record"}, 0, 2, "1 0 0 77 0 1|||-record|old|"},
      // A flag glued to the next item: another option after a dash, else a plain argument.
      {{"-r-s"}, 0, 2, "1 1 0 77 0 1||||old|"},
      {{"-rs"}, 0, 2, "1 0 0 77 0 1|||-rs|old|"},
      {{"--file", "x y.sgm"}, 0, 3, "0 0 0 77 0 1|x y.sgm|||old|"},
      {{"--file", "--dir"}, 0, 3, "0 0 0 77 0 1|--dir|||old|"},
      {{"--filename.sgm"}, 0, 2, "0 0 0 77 0 1|name.sgm|||old|"},
      {{"--file=x"}, 0, 2, "0 0 0 77 0 1|=x|||old|"},
      {{"-f", "a", "-f", "b"}, 0, 5, "0 0 0 77 0 1|a,b|||old|"},
      {{"--file"}, 0, 2, kUntouched},
      {{"-", "file"}, 0, 3, "0 0 0 77 0 1|ile|||old|"},
      {{"--"}, 4, 1, kUntouched},
      {{"- r"}, 4, 1, kUntouched},
      {{"--debug", "12"}, 0, 3, "0 0 0 12 0 1||||old|"},
      {{"-de", " 12"}, 0, 3, "0 0 0 12 0 1||||old|"},
      {{"--debug", "12 "}, 2, 3, kUntouched},
      {{"--debug", "1x"}, 2, 3, kUntouched},
      {{"--debug", "-"}, 0, 3, kUntouched},
      {{"--debug", "2147483648"}, 2, 3, kUntouched},
      {{"--debug", "-2147483648"}, 0, 3, "0 0 0 -2147483648 0 1||||old|"},
      {{"--level", "-"}, 0, 3, "0 0 0 77 0 1||||old|0;"},
      {{"-l", "+5", "--level", "99999999999"}, 2, 5, "0 0 0 77 0 1||||old|5;"},
      {{"--name", "abcdefg"}, 0, 3, "0 0 0 77 0 1||||abcdefg|"},
      {{"--name", "abcdefgh"}, 1, 3, kUntouched},  // one byte more than the buffer holds
      {{"--quiet"}, 0, 2, "0 0 0 77 0 0||||old|"},
      {{"x"}, 0, 2, "0 0 0 77 0 1|||x|old|"},
      {{"--record", "x", "y"}, 0, 4, "1 0 0 77 0 1|||x,y|old|"},
      {{"a", "", "b"}, 0, 2, "0 0 0 77 0 1|||a|old|"},
      // A callback that calls Stop ends the loop after its own option.
      {{"--dir", "d", "--record"}, 0, 3, "0 0 0 77 0 1||d||old|"},
      {{"--?", "--h", "-h"}, 0, 4, "0 0 0 77 1 1||||old|"},
      {{"-?"}, 4, 1, kUntouched},  // one-character names have no short form
      {{"--usage"}, 0, 2, "0 0 0 77 1 1||||old|"},
      {{"-n", "-u"}, 0, 3, "0 0 1 77 1 1||||old|"},
  };
  for (const ParseCase& c : cases) {
    Argv argv(c.args);
    // A new parser for each row, because files and levels grow with each callback and the flags
    // keep their values.
    TestParser parser(argv);
    const std::string label = c.args.empty() ? "" : c.args[0] + " ...";
    EXPECT_EQ(c.result, parser.Parse()) << label;
    EXPECT_EQ(c.next, parser.NextIndex()) << label;
    EXPECT_EQ(c.outcome, parser.Outcome()) << label;
  }
}

TEST(CmdLine, CallbackAnswerEndsParseAndItemsAreCounted) {
  Argv argv({"--record", "-s", "--file", "a", "--nosplash"});
  TestParser parser(argv);
  parser.fileAnswer = YCmdLineC::USER_ERROR;
  EXPECT_EQ(YCmdLineC::USER_ERROR, parser.Parse());
  // Items 1 to 4 were consumed, the value "a" being item 4. Item 5, --nosplash, was never looked
  // at, so its flag stays 0 below.
  EXPECT_EQ(5, parser.NextIndex());
  EXPECT_EQ(3, parser.fileItem);
  EXPECT_EQ("1 1 0 77 0 1|a|||old|", parser.Outcome());

  // A second Parse starts afresh; the plain arguments of the first are gone.
  Argv plain({"x"});
  TestParser again(plain);
  // Without the fresh start the second pass would leave "x,x".
  again.Parse();
  EXPECT_EQ(0, again.Parse());
  EXPECT_EQ("0 0 0 77 0 1|||x|old|", again.Outcome());
}

TEST(CmdLine, NoArguments) {
  Argv none({});
  TestParser parser(none);
  EXPECT_EQ(YCmdLineC::NO_ARGUMENT, parser.Parse());
  TestParser empty("");
  // Text form also has an item 0, so an empty text counts one item and still has no argument to
  // parse.
  EXPECT_EQ(1, empty.ArgCount());
  EXPECT_EQ(YCmdLineC::NO_ARGUMENT, empty.Parse());
  TestParser blanks("   ");
  EXPECT_EQ(YCmdLineC::NO_ARGUMENT, blanks.Parse());
}

TEST(CmdLine, ParsesOneCommandLineText) {
  TestParser parser("--file \"my movie.sgm\" -r");
  ASSERT_EQ(4, parser.ArgCount());
  // The parser puts this text at index 0 so that the words start at 1, as in a real argument
  // vector.
  EXPECT_STREQ("dummy arg", parser.Arg(0));
  EXPECT_STREQ("my movie.sgm", parser.Arg(2));
  EXPECT_EQ(0, parser.Parse());
  EXPECT_EQ(4, parser.NextIndex());
  EXPECT_EQ("1 0 0 77 0 1|my movie.sgm|||old|", parser.Outcome());

  // An empty quoted word ends the parse with the result so far.
  TestParser stops("a \"\" b");
  ASSERT_EQ(4, stops.ArgCount());
  EXPECT_STREQ("", stops.Arg(2));
  EXPECT_EQ(0, stops.Parse());
  // Index 2 is the empty word itself: it is not consumed, and b behind it is not reached.
  EXPECT_EQ(2, stops.NextIndex());
  EXPECT_EQ("0 0 0 77 0 1|||a|old|", stops.Outcome());
}

// A quote opens a quoted word only at the start of a word; inside one it is an ordinary character,
// so ab"c d" splits at the blank. A closing quote ends the word even with no blank after it, a
// missing one takes the rest of the text, and a tab does not separate.
TEST(CmdLine, SplitCommandLine) {
  struct {
    const char* text;
    std::vector<std::string> words;
  } const cases[] = {
      {"", {}},
      {"  a  b  ", {"a", "b"}},
      {"a \"x y\" b", {"a", "x y", "b"}},
      {"a \"\" b", {"a", "", "b"}},
      {"ab\"c d\"", {"ab\"c", "d\""}},
      {"\"abc\"def", {"abc", "def"}},
      {"\"open x", {"open x"}},
      {"a\tb c", {"a\tb", "c"}},
  };
  for (const auto& c : cases) {
    YSparseArrayC<YStringC> words = SplitCommandLine(c.text);
    std::vector<std::string> got;
    // Highest is an index, not a count, hence <=. For an empty text it has to be below 0, or got
    // would not stay empty.
    for (int i = 0; i <= words.Highest(); ++i) got.push_back(words.Get(i)->Text());
    EXPECT_EQ(c.words, got) << c.text;
  }
}

struct ShortFormCase {
  const char* name;
  const char* names;  // what MakeAbbreviation answers
};

// One parser serves the whole table, because each answer depends on the short forms that earlier
// rows have taken.
void ExpectShortForms(const std::vector<ShortFormCase>& table) {
  YCmdLineC parser(0, nullptr);
  for (const ShortFormCase& c : table) EXPECT_EQ(c.names, parser.MakeAbbreviation(c.name));
}

// The answer is a dash, the name, two blanks and the short form, or a single blank at the end when
// there is none.
TEST(CmdLine, ShortFormsInTheRecordersOrder) {
  ExpectShortForms({{"record", "-record  r"},
                    {"stop", "-stop  s"},
                    {"file", "-file  f"},
                    {"dir", "-dir  d"},
                    {"nosplash", "-nosplash  n"},
                    {"debug", "-debug  de"},
                    {"?", "-? "},
                    {"h", "-h "},
                    {"help", "-help  h"},
                    {"usage", "-usage  u"}});
}

// The same names can get other short forms here: with no dir in the list debug gets d, while file
// has to take fi because full already holds f.
TEST(CmdLine, ShortFormsInThePlayersOrder) {
  ExpectShortForms({{"noplay", "-noplay  n"},
                    {"loop", "-loop  l"},
                    {"full", "-full  f"},
                    {"exit", "-exit  e"},
                    {"file", "-file  fi"},
                    {"begin", "-begin  b"},
                    {"end", "-end  en"},
                    {"nosplash", "-nosplash  no"},
                    {"?", "-? "},
                    {"h", "-h "},
                    {"help", "-help  h"},
                    {"usage", "-usage  u"},
                    {"debug", "-debug  d"}});
}

TEST(CmdLine, ShortFormsRunOut) {
  // The short form may grow to the whole name, so a second "ab" gets "ab" and a third finds
  // nothing left.
  ExpectShortForms({{"ab", "-ab  a"}, {"ab", "-ab  ab"}, {"ab", "-ab "}, {"a", "-a "}});
}

TEST(CmdLine, UsageTextAndResultText) {
  EXPECT_EQ(" --record -r", YCmdLineC::UsageText("-record  r"));
  EXPECT_EQ(" --h", YCmdLineC::UsageText("-h "));
  YCmdLineC parser(0, nullptr);
  int flag = 0;
  EXPECT_EQ(" --debug -d", parser.FlagOption(&flag, "debug", 0));

  const char* const texts[] = {"OK",          "Unexpected string", "Parameter is not integer",
                               "No argument", "Unknown parameter", "User error"};
  for (int code = 0; code <= 5; ++code) EXPECT_STREQ(texts[code], YCmdLineC::ResultText(code));
  for (int code : {6, 99, -1}) EXPECT_STREQ("UNKNOWN", YCmdLineC::ResultText(code));
}

TEST(CmdLine, NewerDeclarationOfANameWins) {
  Argv argv({"--record", "-r"});
  YCmdLineC parser(argv.Count(), argv.pointers.data());
  int older = 0, newer = 0;
  parser.FlagOption(&older, "record", 0);
  EXPECT_EQ(" --record -re", parser.FlagOption(&newer, "record", 0));
  // Two declarations make four options, because a name and its short form count separately.
  EXPECT_EQ(4, parser.OptionCount());
  EXPECT_EQ(0, parser.Parse());
  EXPECT_EQ(1, newer);
  EXPECT_EQ(1, older);  // '-r' is the older declaration's short form

  // Several names in one text, each its own option; an overlong name is cut to 255 characters.
  YCmdLineC names(0, nullptr);
  int target = 0;
  const std::string longName(300, 'x');
  // The first text gives two names split at the tab and the long one a third. The empty text ends
  // the list, so -never is not added.
  EXPECT_EQ(3, names.AddFlag(&target, {"-a\t-b", longName.c_str(), "", "-never"}));
  names.FreeOptions();
  EXPECT_EQ(0, names.OptionCount());
}

}  // namespace
