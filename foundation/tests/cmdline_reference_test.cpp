// The parser against the independent model of cmdline_reference.h, over every kind of option and
// many argument vectors: a table of what users type, then generated vectors and texts.
#include "cmdline.h"
#include "cmdline_reference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Every kind, with names whose short forms collide: record r, stop s, file f, dir d, nosplash n,
// debug de, ? and h none, help h, usage u, fill fi, level l, name na, begin b, end e, e none,
// exit ex.
struct Declared {
  // Declares one option table on both the real parser and the model, gives both the same arguments
  // and compares what they leave behind. RealParser and ModelParser each start from the same
  // values and log their callbacks as text, and ExpectSameAsModel builds a fresh pair for each
  // case. Both sides take their callback answers from the same rules, so a difference points at
  // the parsing. The cases come from a written table and from a seeded generator, either as ready
  // vectors or as one text that is split first.
  const char* name;
  int kind;
  // For flags and integers an index into ints, for callbacks the letter counted from A: slot 2 is
  // nosplash's int and also level's OnC. The name option does not use it.
  int slot;
};
// Order matters, because a short form goes to the first name that reaches it: dir takes d, so
// debug moves on to de.
const Declared kOptions[] = {
    {"record", cmdref::FLAG, 0},   {"stop", cmdref::FLAG, 1},
    {"file", cmdref::TEXT_CALLBACK, 0}, {"dir", cmdref::TEXT_CALLBACK, 1},
    {"nosplash", cmdref::FLAG, 2}, {"debug", cmdref::INTEGER, 3},
    {"?", cmdref::FLAG, 4},        {"h", cmdref::FLAG, 4},
    {"help", cmdref::FLAG, 4},     {"usage", cmdref::FLAG, 4},
    {"fill", cmdref::FLAG_OFF, 5}, {"level", cmdref::INT_CALLBACK, 2},
    {"name", cmdref::TEXT, 0},     {"begin", cmdref::TEXT_CALLBACK, 3},
    {"end", cmdref::TEXT_CALLBACK, 4}, {"e", cmdref::FLAG, 6},
    {"exit", cmdref::FLAG, 7},
};
// One above the highest int slot in the table, exit's 7; both sides index ints without a check.
const int kSlots = 8;
// Not 0, so that a value left alone can be told from one set to 0: after '--debug -' the model
// still holds 77.
const int kDebugStart = 77;
// Counts the terminator, so 15 characters fit and 16 are refused; the table has a value of each
// length.
const int kNameCapacity = 16;

// The same answers on both sides: a value or plain argument that starts with '!' is refused, and
// the value "halt" stops the parse after its option.
int TextAnswer(const std::string& value, bool* stop) {
  // Stopping is separate from the answer: 'halt' still answers OK, so the parse ends without an
  // error and a --stop after it stays unread.
  if (value == "halt") *stop = true;
  return !value.empty() && value[0] == '!' ? YCmdLineC::USER_ERROR : YCmdLineC::OK;
}
int ArgumentAnswer(const std::string& text) {
  return !text.empty() && text[0] == '!' ? YCmdLineC::USER_ERROR : YCmdLineC::OK;
}

class RealParser : public YCmdLineC {
public:
  // Declares in the constructor body, when ints and text have their start values and their
  // addresses can be handed out.
  RealParser(int argc, char** argv) : YCmdLineC(argc, argv) { Declare(); }
  explicit RealParser(const char* text) : YCmdLineC(text) { Declare(); }

  int OnArgument(const char* text, int item) override {
    events.push_back(std::string("arg ") + text + " @" + std::to_string(item));
    // The base version runs too, but its result is dropped; the shared rule gives the answer.
    YCmdLineC::OnArgument(text, item);
    return ArgumentAnswer(text);
  }
  int OnA(const char* v, int item) { return Text('A', v, item); }
  int OnB(const char* v, int item) { return Text('B', v, item); }
  int OnD(const char* v, int item) { return Text('D', v, item); }
  int OnE(const char* v, int item) { return Text('E', v, item); }
  int OnC(int v, int item) {
    // Logs the converted number, not the typed text: the model expects 3 for '+3' and 0 for a lone
    // '-'.
    events.push_back("C " + std::to_string(v) + " @" + std::to_string(item));
    return OK;
  }

  std::vector<std::string> names;
  // Compared as text with the model's list, so the spelling must match it exactly: '--file x' as
  // the first item gives 'A x @1'.
  std::vector<std::string> events;
  int ints[kSlots] = {};
  char text[kNameCapacity] = "old";

private:
  int Text(char letter, const char* v, int item) {
    events.push_back(std::string(1, letter) + " " + v + " @" + std::to_string(item));
    bool stop = false;
    const int answer = TextAnswer(v, &stop);
    if (stop) Stop();
    return answer;
  }

  void Declare() {
    // Indexed by slot. The gap at 2 is level's, which takes an int callback and is declared
    // through OnC.
    const StringCallbackT texts[] = {static_cast<StringCallbackT>(&RealParser::OnA),
                                     static_cast<StringCallbackT>(&RealParser::OnB), nullptr,
                                     static_cast<StringCallbackT>(&RealParser::OnD),
                                     static_cast<StringCallbackT>(&RealParser::OnE)};
    ints[3] = kDebugStart;
    for (const Declared& d : kOptions) {
      YStringC usage;
      switch (d.kind) {
        case cmdref::FLAG: usage = FlagOption(&ints[d.slot], d.name, 0); break;
        case cmdref::FLAG_OFF: usage = FlagOption(&ints[d.slot], d.name, 1); break;
        case cmdref::INTEGER: usage = IntOption(&ints[d.slot], d.name); break;
        case cmdref::TEXT: usage = StringOption(text, kNameCapacity, d.name); break;
        case cmdref::TEXT_CALLBACK: usage = StringCallbackOption(texts[d.slot], d.name); break;
        case cmdref::INT_CALLBACK:
          usage = IntCallbackOption(static_cast<IntCallbackT>(&RealParser::OnC), d.name);
          break;
      }
      names.push_back(usage.Text());
    }
  }
};

struct ModelParser {
  ModelParser() {
    model.ints.assign(kSlots, 0);
    model.textCapacity = kNameCapacity;
    // Must equal RealParser's initial text, since a missing or refused --name leaves the buffer as
    // it was.
    model.text = "old";
    model.onText = [](char, const std::string& v, int, bool* stop) { return TextAnswer(v, stop); };
    model.onInt = [](char, int, int) { return 0; };
    model.onArgument = [](const std::string& t, int) { return ArgumentAnswer(t); };
    for (const Declared& d : kOptions) {
      const std::string names = model.Declare(d.name, d.kind, d.slot);
      // The usage text: each name of the names text after ' -'.
      std::string usage;
      size_t p = 0;
      while (p < names.size()) {
        while (p < names.size() && names[p] == ' ') ++p;
        const size_t start = p;
        while (p < names.size() && names[p] != ' ') ++p;
        // '-record  r' becomes ' --record -r': the full name already carries one dash and gets its
        // second here. The length test skips the empty run after a trailing space, as in '-? '.
        if (p > start) usage += " -" + names.substr(start, p - start);
      }
      usageTexts.push_back(usage);
    }
    // fill is a FLAG_OFF option, 1 until it is typed. The model's Declare sets no values, so its
    // start goes here; the real side has to reach 1 through FlagOption's last argument.
    model.ints[5] = 1;
    model.ints[3] = kDebugStart;
  }
  cmdref::Model model;
  std::vector<std::string> usageTexts;
};

std::string Show(const std::vector<std::string>& args) {
  std::string s;
  // Brackets keep empty arguments and spaces visible in a failure message.
  for (const std::string& a : args) s += "[" + a + "]";
  return s;
}

// Parses argv (argument 0 included) on both sides and compares everything they leave.
void ExpectSameAsModel(const std::vector<std::string>& argv, const std::string* line = nullptr) {
  ModelParser reference;
  const int expected = reference.model.Parse(argv);

  // The real parser takes writable char pointers. They point into this copy, which must not be
  // resized once they are collected.
  std::vector<std::string> storage(argv);
  std::vector<char*> pointers;
  for (std::string& s : storage) pointers.push_back(&s[0]);
  // Ends the vector with a null as main's argv does; the count passed below leaves it out.
  pointers.push_back(nullptr);
  RealParser vector(static_cast<int>(pointers.size()) - 1, pointers.data());
  RealParser textual(line ? line->c_str() : "");
  // Both parsers are built, but only the chosen one is parsed and compared.
  RealParser& real = line ? textual : vector;

  const std::string label = line ? "text <" + *line + ">" : Show(argv);
  // A fatal failure here leaves only this helper, so callers that want to stop must ask
  // HasFailure.
  ASSERT_EQ(expected, real.Parse()) << label;
  // With nothing beyond argument 0 the model returns before it sets next, so there is no index to
  // compare.
  if (expected != YCmdLineC::NO_ARGUMENT) {
    EXPECT_EQ(reference.model.next, real.NextIndex()) << label;
  }
  EXPECT_EQ(reference.model.events, real.events) << label;
  if (expected != YCmdLineC::NO_ARGUMENT) {
    EXPECT_EQ(reference.model.valueMissing, real.ValueMissing()) << label;
  }
  for (int i = 0; i < kSlots; ++i) {
    EXPECT_EQ(reference.model.ints[i], real.ints[i]) << label << " slot " << i;
  }
  EXPECT_EQ(reference.model.text, std::string(real.text)) << label;
  EXPECT_EQ(reference.usageTexts, real.names) << label;
}

TEST(CmdLineAgainstModel, ShortFormsAndUsageTexts) {
  ModelParser reference;
  // Written out by hand, because comparing the two sides alone would pass if both made the same
  // mistake.
  const std::vector<std::string> expected = {
      " --record -r", " --stop -s",  " --file -f", " --dir -d",   " --nosplash -n",
      " --debug -de", " --?",        " --h",       " --help -h",  " --usage -u",
      " --fill -fi",  " --level -l", " --name -na", " --begin -b", " --end -e",
      " --e",         " --exit -ex"};
  EXPECT_EQ(expected, reference.usageTexts);
  // Needs no arguments and no Parse: the names are collected during construction.
  RealParser real(0, nullptr);
  EXPECT_EQ(expected, real.names);
}

TEST(CmdLineAgainstModel, WhatUsersType) {
  // Over 5000 characters: the model passes it whole to a text callback but refuses it for the
  // 16-byte name buffer.
  const std::string longPath = "C:\\" + std::string(5000, 'p') + "\\film.sgm";
  // Rows hold inputs only; the model supplies the outcome. In '-r-s-n' each dash opens another
  // option, so three flags are set, while '-rsn' sets record and then reports the whole argument
  // as a plain one, item 2.
  const std::vector<std::vector<std::string>> table = {
      {}, {"--record"}, {"-r"}, {"--r"}, {"-record"}, {"--recordx"}, {"--RECORD"},
      {"--record", "--record"}, {"-r", "-s", "-n"}, {"-rsn"}, {"-r-s-n"}, {"-r -s"},
      {"--file", "C:\\My Films\\a b.sgm"}, {"--file", "C:\\films\\"}, {"--fileC:\\x.sgm"},
      {"-fC:\\x.sgm"}, {"--file=x"}, {"--file"}, {"--file", ""}, {"--file", "--dir"},
      {"--file", "a", "--file", "b"}, {"--dir", "d", "--file", "f"}, {"-d"}, {"-d", "-"},
      {"--dir", "\xc3\xa9t\xc3\xa9 films"}, {"--dir", "\xe9t\xe9"}, {"--file", longPath},
      {"--name", "fifteen chars.."}, {"--name", "sixteen chars..."}, {"--name", longPath},
      {"--debug", "12"}, {"-de", "0012"}, {"--debug", " 12"}, {"--debug", "12 "},
      {"--debug", "1x"}, {"--debug", "-"}, {"--debug", "+"}, {"--debug", ""},
      {"--debug", "-7"}, {"--debug", "2147483647"}, {"--debug", "2147483648"},
      {"--debug", "-2147483649"}, {"--debug", "99999999999999999999999"}, {"--debug12"},
      {"--level", "-"}, {"--level", "+3"}, {"-l", "4294967296"}, {"--level", " "},
      {"--begin", "5", "--end", "2"}, {"-b", "5", "-e", "9", "-ex"}, {"--e"}, {"-e"},
      {"-ex"}, {"--exit"}, {"-en"}, {"--fill"}, {"-fi"}, {"-fi", "x"}, {"--fill", "x"},
      {"-"}, {"-", "record"}, {"-", "file"}, {"-", "-"}, {"--"}, {"---record"}, {"- r"},
      {" -r"}, {"  "}, {"x"}, {"!x"}, {"x", "--record"}, {"--record", "!x", "--stop"},
      {"--file", "!refused", "--stop"}, {"--file", "halt", "--stop"}, {"a", "", "b"},
      {"--record", "", "--stop"}, {"--?"}, {"-?"}, {"--h"}, {"-h"}, {"--help"}, {"-u"},
      {"--usage"}, {"--stop", "--help"}, {"\t--record"}, {"--record\t"},
  };
  for (const std::vector<std::string>& args : table) {
    std::vector<std::string> argv = {"program"};
    argv.insert(argv.end(), args.begin(), args.end());
    // A failing row does not end the loop, so the remaining rows are still tried.
    ExpectSameAsModel(argv);
  }
}

// A small fixed generator, so that every run and both targets try the same vectors.
struct Generator {
  uint32_t state;
  uint32_t Next(uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    // Answers 0 to bound - 1, so bound must not be 0. The low 8 bits are dropped because they
    // repeat after short periods in a generator of this type.
    return (state >> 8) % bound;
  }
};

const char* const kPieces[] = {
    "--record", "-r", "--stop", "-s", "--file", "-f", "--dir", "-d", "--nosplash", "-n",
    "--debug", "-de", "--?", "--h", "-h", "--help", "--usage", "-u", "--fill", "-fi",
    "--level", "-l", "--name", "-na", "--begin", "-b", "--end", "-e", "--e", "--exit", "-ex",
    "-", "--", "", " ", "x", "!x", "halt", "12", " 12", "12 ", "-5", "+", "1x", "2147483648",
    "a b", "C:\\My Films\\", "\xe9", "-record", "-rs", "-r-s", "--file=", "--debug7"};

std::string RandomWord(Generator& g) {
  // Two words in three are whole pieces; the rest are strings of 0 to 6 letters, built below.
  if (g.Next(3) != 0) return kPieces[g.Next(sizeof kPieces / sizeof kPieces[0])];
  // The dash stands twice to come up more often, and the quote matters to the splitting test.
  static const char kLetters[] = "-- rsfdnebhlu?x1+\"";
  std::string w;
  for (uint32_t n = g.Next(7); n > 0; --n) w += kLetters[g.Next(sizeof kLetters - 1)];
  return w;
}

TEST(CmdLineAgainstModel, GeneratedVectors) {
  Generator g{12345};
  for (int round = 0; round < 4000; ++round) {
    std::vector<std::string> argv = {"program"};
    for (uint32_t n = g.Next(6); n > 0; --n) argv.push_back(RandomWord(g));
    ExpectSameAsModel(argv);
    // Stops at the first bad vector; the seed is fixed, so the next run meets it again.
    if (HasFailure()) return;
  }
}

// One text as Windows hands it to a program: split, then parsed, on both sides.
TEST(CmdLineAgainstModel, GeneratedCommandLineTexts) {
  Generator g{777};
  for (int round = 0; round < 3000; ++round) {
    std::string line;
    for (uint32_t n = g.Next(6); n > 0; --n) {
      const std::string w = RandomWord(g);
      // About one word in four is quoted. A word may hold a quote itself, which gives unbalanced
      // texts, and an empty unquoted word leaves only spaces.
      line += g.Next(4) == 0 ? "\"" + w + "\"" : w;
      line += g.Next(3) == 0 ? "  " : " ";
    }
    std::vector<std::string> argv = cmdref::Split(line);
    // Fills the place of argument 0, which Parse skips, so that item numbers and the next index
    // agree with the text parser's.
    argv.insert(argv.begin(), "dummy arg");

    YSparseArrayC<YStringC> words = SplitCommandLine(line.c_str());
    std::vector<std::string> got;
    for (int i = 0; i <= words.Highest(); ++i) got.push_back(words.Get(i)->Text());
    // Checks the splitting alone first, so that a wrong split is not reported as a parsing
    // difference.
    ASSERT_EQ(std::vector<std::string>(argv.begin() + 1, argv.end()), got) << "<" << line << ">";
    // Passing the line makes the real parser split the text itself, while the model gets the words
    // from Split.
    ExpectSameAsModel(argv, &line);
    if (HasFailure()) return;
  }
}

}  // namespace
