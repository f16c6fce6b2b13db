/*
 * Checks how a keyword scanner cuts text and how a state machine picks its next state. The scanner
 * reports through two paths, the OnToken override for text between keywords and a plain function
 * for each keyword; both append to one global list, so a single comparison covers content and
 * order. That list must be cleared and g_scanner pointed at the current scanner before Run. The
 * state machine part counts handler calls to show where a run ends.
 */
#include "ykeyword.h"
#include "ystatemachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the scan did, in order: "T:" + token for OnToken, "K:" + token for a keyword handler.
std::vector<std::string> g_events;

class RecordingScanner : public YKeywordScannerC {
public:
  // The default of -1 is decremented away from zero, so such a scanner does not stop early; 1
  // reaches zero at the first token.
  RecordingScanner(const char* text, int stopAfter = -1)
      : YKeywordScannerC(text), m_stopAfter(stopAfter) {}
  int OnToken() override {
    g_events.push_back("T:" + std::string(Token().Text()));
    return --m_stopAfter == 0;
  }

private:
  int m_stopAfter;
};

// The keyword handler takes no arguments, so it finds the running scanner through this pointer.
RecordingScanner* g_scanner = nullptr;
void KeywordFired() { g_events.push_back("K:" + std::string(g_scanner->Token().Text())); }

struct ScanCase {
  const char* text;
  std::vector<const char*> keywords;  // in the order added
  std::vector<std::string> events;
};

TEST(KeywordScanner, CutsTextAtKeywords) {
  // Text that ends in a keyword yields a final empty token, as does empty text, but a keyword at
  // the very start yields no empty token before it.
  const ScanCase cases[] = {
      {"a,b", {","}, {"T:a", "K:,", "T:b"}},
      {",b", {","}, {"K:,", "T:b"}},
      {"abc", {"ab", "a"}, {"K:a", "T:bc"}},  // newest first, not longest
      {"abc", {"a", "ab"}, {"K:ab", "T:c"}},
      {"plain text", {}, {"T:plain text"}},
      {"x;y;", {";"}, {"T:x", "K:;", "T:y", "K:;", "T:"}},
      {"", {","}, {"T:"}},
      {"a==b", {"=", "=="}, {"T:a", "K:==", "T:b"}},
      {"AbA", {"a"}, {"T:AbA"}},
  };
  for (const ScanCase& c : cases) {
    g_events.clear();
    RecordingScanner scanner(c.text);
    g_scanner = &scanner;
    int count = 0;
    for (const char* keyword : c.keywords) count = scanner.AddKeyword(keyword, KeywordFired);
    EXPECT_EQ(static_cast<int>(c.keywords.size()), count);
    scanner.Run();
    EXPECT_EQ(c.events, g_events) << c.text;
  }
}

TEST(KeywordScanner, NonZeroTokenAnswerStopsBeforeTheKeyword) {
  g_events.clear();
  RecordingScanner scanner("a,b,c", 1);
  g_scanner = &scanner;
  scanner.AddKeyword(",", KeywordFired);
  scanner.Run();
  EXPECT_EQ(std::vector<std::string>{"T:a"}, g_events);
}

TEST(KeywordScanner, KeywordWithoutHandlerAndOverlongKeyword) {
  g_events.clear();
  const std::string longWord(300, 'k');
  const std::string text = "x" + longWord;
  RecordingScanner scanner(text.c_str());
  g_scanner = &scanner;
  scanner.AddKeyword(longWord.c_str(), nullptr);  // kept as its first 255 characters
  scanner.Run();
  // 300 - 255 = 45 letters are left over as a token, and the missing handler adds no event.
  EXPECT_EQ((std::vector<std::string>{"T:x", "T:" + std::string(45, 'k')}), g_events);
}

// A machine whose handler answers a code that has no transition.
class Counter {
public:
  // The state's data is the code to answer, so one method serves both states.
  int Step(void* data) {
    ++steps;
    return *static_cast<int*>(data);
  }
  int steps = 0;
};

TEST(StateMachine, EndsWhenNoTransitionExists) {
  YStateMachineC<Counter> machine;
  Counter owner;
  const int answerOne = 1, answerNine = 9;
  YStateMachineC<Counter>::State* start = machine.AddState(&Counter::Step, &answerOne, sizeof(int));
  YStateMachineC<Counter>::State* second =
      machine.AddState(&Counter::Step, &answerNine, sizeof(int));
  machine.AddTransition(start, start, 1);  // older: the newest transition for a code wins
  // If the older transition won, start would lead back to itself and Run would not end.
  machine.AddTransition(start, second, 1);
  machine.Run(&owner);
  EXPECT_EQ(2, owner.steps);
  ASSERT_NE(nullptr, machine.FindTransition(start, 1));
  EXPECT_EQ(second, machine.FindTransition(start, 1)->target);
  EXPECT_EQ(nullptr, machine.FindTransition(second, 9));
  machine.Clear();
  EXPECT_EQ(0, machine.StateCount());
  machine.Run(&owner);  // no states: nothing runs
  EXPECT_EQ(2, owner.steps);
}

}  // namespace
