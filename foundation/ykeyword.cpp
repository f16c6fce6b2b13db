/*
 * Searches a private copy of a text for registered keywords, driven by a state machine in which
 * each method's answer selects the next state. At each position the keywords are tried in list
 * order until one matches; the text since the mark then goes to OnToken, the keyword's handler
 * runs, and the mark moves behind the keyword. Past the end, the tail from the mark goes to
 * OnToken and the run stops. Keywords must be added before Run to take part in the whole scan.
 */
#include "ykeyword.h"

#include "cmdline_text.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Answers of the scanner's states; -1 ends the run.
enum {
  GO_ON = 0,
  MATCH_AT_MARK = 2,
  MATCH_AFTER_TEXT = 3,
  NO_MATCH = 4,
  PAST_END = 5,
  NONE_LEFT = 7,
};

}  // namespace

YKeywordScannerC::YKeywordScannerC(const char* text)
    : m_position(0), m_mark(0), m_matchEnd(0), m_text(nullptr), m_length(0), m_keyword(nullptr),
      m_handlerInProgress(nullptr) {
  const size_t length = strlen(text ? text : "");
  m_text = static_cast<char*>(malloc(length + 1));
  if (m_text) {
    memcpy(m_text, text ? text : "", length + 1);
    m_length = static_cast<int>(length);
  }
  BuildStates();
}

// The list holds plain pointers, so the Keyword objects are deleted before the list is cleared.
YKeywordScannerC::~YKeywordScannerC() {
  free(m_text);
  for (YListC<Keyword*>::Node* node = m_keywords.Newest(); node; node = node->link)
    delete node->item;
  m_keywords.Clear();
  m_token.Free();
  m_machine.Clear();
}

// With the keyword "#", "ab#c" finds nothing at 0 and 1 and matches at 2 with the mark at 0.
// EmitText hands out "ab", Fire handles "#", the mark becomes 3, and EmitRest takes the tail from
// there.
void YKeywordScannerC::BuildStates() {
  Machine::State* begin = m_machine.AddState(&YKeywordScannerC::Begin, nullptr, 0);
  Machine::State* mark = m_machine.AddState(&YKeywordScannerC::Mark, nullptr, 0);
  Machine::State* first = m_machine.AddState(&YKeywordScannerC::FirstKeyword, nullptr, 0);
  Machine::State* tryKeyword = m_machine.AddState(&YKeywordScannerC::TryKeyword, nullptr, 0);
  Machine::State* next = m_machine.AddState(&YKeywordScannerC::NextKeyword, nullptr, 0);
  Machine::State* advance = m_machine.AddState(&YKeywordScannerC::Advance, nullptr, 0);
  Machine::State* emitText = m_machine.AddState(&YKeywordScannerC::EmitText, nullptr, 0);
  Machine::State* fire = m_machine.AddState(&YKeywordScannerC::Fire, nullptr, 0);
  Machine::State* after = m_machine.AddState(&YKeywordScannerC::AdvanceAfterKeyword, nullptr, 0);
  Machine::State* emitRest = m_machine.AddState(&YKeywordScannerC::EmitRest, nullptr, 0);
  Machine::State* emitAll = m_machine.AddState(&YKeywordScannerC::EmitAll, nullptr, 0);

  m_machine.AddTransition(begin, mark, GO_ON);
  m_machine.AddTransition(mark, first, GO_ON);
  m_machine.AddTransition(first, tryKeyword, GO_ON);
  // Taken only when no keyword is registered; the mark is still 0 then, so EmitAll starts at the
  // beginning of the text.
  m_machine.AddTransition(first, emitAll, NONE_LEFT);
  m_machine.AddTransition(tryKeyword, next, NO_MATCH);
  m_machine.AddTransition(tryKeyword, fire, MATCH_AT_MARK);
  m_machine.AddTransition(tryKeyword, emitText, MATCH_AFTER_TEXT);
  m_machine.AddTransition(next, tryKeyword, GO_ON);
  m_machine.AddTransition(next, advance, NONE_LEFT);
  m_machine.AddTransition(advance, first, GO_ON);
  m_machine.AddTransition(advance, emitRest, PAST_END);
  m_machine.AddTransition(emitText, fire, GO_ON);
  m_machine.AddTransition(fire, after, GO_ON);
  m_machine.AddTransition(after, mark, GO_ON);
}

// 0 lets the scan go on; any other answer makes EmitText stop the run.
int YKeywordScannerC::OnToken() { return 0; }

// Answers the number of keywords after adding, or 0 on failure. Longer texts are cut to
// kKeywordSize - 1 characters, and the cut text is what gets matched.
int YKeywordScannerC::AddKeyword(const char* text, KeywordHandlerT handler) {
  Keyword* keyword = new (std::nothrow) Keyword;
  if (!keyword) return 0;
  const char* source = text ? text : "";
  size_t length = strlen(source);
  if (length > kKeywordSize - 1) length = kKeywordSize - 1;
  memcpy(keyword->text, source, length);
  keyword->text[length] = '\0';
  keyword->handler = handler;
  if (!m_keywords.PushFront(keyword)) {
    delete keyword;
    return 0;
  }
  return m_keywords.Count();
}

void YKeywordScannerC::Run() { m_machine.Run(this); }

// Stores the node behind the taken one as the list's iteration position, which is where
// NextKeyword resumes. Nothing else may move that position during a run.
void YKeywordScannerC::TakeKeyword(YListC<Keyword*>::Node* node) {
  m_keyword = node ? node->item : nullptr;
  m_keywords.SetIteration(node ? node->link : nullptr);
}

int YKeywordScannerC::Begin(void*) {
  m_position = 0;
  m_keyword = nullptr;
  return GO_ON;
}

int YKeywordScannerC::Mark(void*) {
  m_mark = m_position;
  return GO_ON;
}

int YKeywordScannerC::FirstKeyword(void*) {
  if (!m_keywords.Newest()) return NONE_LEFT;
  TakeKeyword(m_keywords.Newest());
  return GO_ON;
}

int YKeywordScannerC::TryKeyword(void*) {
  const int n = m_text ? PrefixLength(m_keyword->text, m_text + m_position) : 0;
  m_matchEnd = m_position + n;
  if (n == 0) return NO_MATCH;
  // A match right at the mark has no text before it, so EmitText is skipped and adjacent keywords
  // produce no empty token between them.
  return m_position == m_mark ? MATCH_AT_MARK : MATCH_AFTER_TEXT;
}

int YKeywordScannerC::NextKeyword(void*) {
  YListC<Keyword*>::Node* next = m_keywords.Iteration();
  if (!next) return NONE_LEFT;
  TakeKeyword(next);
  return GO_ON;
}

int YKeywordScannerC::Advance(void*) {
  ++m_position;
  // Position m_length, the terminating NUL, is still tried; only the step beyond it ends the
  // search.
  return m_position > m_length ? PAST_END : GO_ON;
}

int YKeywordScannerC::EmitText(void*) {
  m_token = YStringC(m_text, m_mark, m_position - m_mark);
  // A stop here comes before Fire, so the handler of the keyword just found does not run.
  return OnToken() != 0 ? Machine::kStop : GO_ON;
}

int YKeywordScannerC::Fire(void*) {
  m_token = YStringC(m_text, m_position, m_matchEnd - m_position);
  if (m_keyword->handler) {
    m_handlerInProgress = m_keyword->handler;
    m_handlerInProgress();
    m_handlerInProgress = nullptr;
  }
  // Lands on the keyword's last character because AdvanceAfterKeyword adds 1: a match from 2 to 3
  // sets 2, then 3. A match has at least one character, so the scan never moves back.
  m_position = m_matchEnd - 1;
  return GO_ON;
}

int YKeywordScannerC::AdvanceAfterKeyword(void*) {
  ++m_position;
  return GO_ON;
}

int YKeywordScannerC::EmitRest(void*) {
  m_token = YStringC(m_text, m_mark, -1);
  OnToken();
  return Machine::kStop;
}

int YKeywordScannerC::EmitAll(void*) {
  m_token = YStringC(m_text, m_mark, -1);
  OnToken();
  return Machine::kStop;
}
