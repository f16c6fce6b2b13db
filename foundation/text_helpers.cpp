/*
 * Cuts words, fields and character sets out of NUL-terminated texts. The tokenizer walks a private
 * copy and writes NULs into it, so the words it hands out live only as long as the tokenizer;
 * SplitFirstWord therefore copies its word and the rest out. The command-line splitter and the
 * class expander are separate state machines that step a numbered state through the text. The
 * expander answers from a static buffer, so its result must be used or copied before the next
 * call, and calls from several threads must be serialised.
 */
#include "text_helpers.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ylog.h"

namespace {

// The cast matters: isspace is undefined for a negative char, which bytes above 127 are where char
// is signed.
bool IsWhite(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }
bool IsQuote(char c) { return c == '"' || c == '\''; }

}  // namespace

// ---- YWordTokenizerC ----

YWordTokenizerC::YWordTokenizerC(const char* text)
    : m_first(1), m_text(nullptr), m_next(nullptr), m_word(nullptr), m_end(nullptr), m_quoted(0) {
  if (!text) text = "";
  const size_t n = strlen(text);
  m_text = new (std::nothrow) char[n + 1];
  // Without a copy m_text stays null, so the first NextWord answers null, and that is how
  // SplitFirstWord comes to answer 0.
  if (!m_text) return;
  memcpy(m_text, text, n + 1);
  m_end = m_text + n;
}

YWordTokenizerC::~YWordTokenizerC() { delete[] m_text; }

char* YWordTokenizerC::NextWord(int quoted) {
  char* p = m_next;
  // m_next is null both before the first call and after the last word; m_first tells the two
  // apart.
  if (m_first) {
    m_first = 0;
    p = m_text;
  }
  if (!p) return nullptr;
  // The caller's value lasts only when the call finds nothing but white space; a word that is
  // found overwrites it with 1 or 0.
  m_quoted = quoted;
  while (*p && IsWhite(*p)) ++p;
  if (!*p) {  // nothing but white space left: an empty word ends the sequence
    m_next = nullptr;
    m_word = p;
    return p;
  }
  // A quoted word can be empty, so an empty answer alone does not prove that the text is used up.
  if (IsQuote(*p)) {
    ++p;
    m_quoted = 1;
    m_word = p;
    while (*p && !IsQuote(*p)) ++p;
  } else {
    m_quoted = 0;
    m_word = p;
    while (*p && !IsWhite(*p)) ++p;
  }
  if (*p) {
    *p++ = '\0';
    // A single separator at the very end leaves nothing to search: "ab " gives "ab", then null.
    // With two blanks the second one remains, so "ab", an empty word and then null follow.
    m_next = p == m_end ? nullptr : p;
  } else {
    m_next = nullptr;
  }
  return m_word;
}

int SplitFirstWord(const char* line, char* word, char* rest) {
  word[0] = '\0';
  rest[0] = '\0';
  YWordTokenizerC tokens(line);
  const char* first = tokens.NextWord(1);
  if (!first) return 0;
  strcpy(word, first);
  // The separator or closing quote is already overwritten and passed, so only further blanks need
  // skipping: "a b"  c with its quotes gives a b and c.
  const char* after = tokens.Rest();
  if (after) {
    while (*after && IsWhite(*after)) ++after;
    strcpy(rest, after);
  }
  return 1;
}

// ---- ParseCommandLine ----

int ParseCommandLine(const char* text, char* command, char* args, char* input, char* output) {
  command[0] = args[0] = input[0] = output[0] = '\0';
  if (!text) return 1;
  int state = 0;
  char* current = command;
  int at = 0;
  // at counts the characters stored in the current target; finish writes the NUL there, so every
  // switch to another target closes the old one first.
  auto start = [&](char* target) {
    current = target;
    at = 0;
  };
  auto finish = [&]() { current[at] = '\0'; };
  auto append = [&](char c) { current[at++] = c; };

  for (const char* p = text; *p;) {
    const char c = *p;
    const bool white = IsWhite(c);
    // When set, the same character goes through the next state too. The first character of the
    // command or arguments would otherwise be lost, and a line that begins with '<' could not
    // yield an empty command plus an input name.
    bool reread = false;
    switch (state) {
      case 0:  // before the command
        if (!white) {
          state = 1;
          start(command);
          reread = true;
        }
        break;
      case 1:  // command
        if (white) {
          finish();
          state = 2;
        } else if (c == '<') {
          finish();
          state = 4;
          start(input);
        } else if (c == '>') {
          finish();
          state = 6;
          start(output);
        } else {
          append(c);
        }
        break;
      case 2:  // after the command
        if (c == '<') {
          state = 4;
          start(input);
        } else if (c == '>') {
          state = 6;
          start(output);
        } else if (!white) {
          state = 3;
          start(args);
          reread = true;
        }
        break;
      // For "cmd a b <in" this state collects "a b " with its last blank, because only a
      // redirection or the end of the text closes the arguments.
      case 3:  // arguments, inner and trailing blanks kept
        if (c == '<') {
          finish();
          state = 4;
          start(input);
        } else if (c == '>') {
          finish();
          state = 6;
          start(output);
        } else {
          append(c);
        }
        break;
      case 4:  // input name
        if (white) {
          // Blanks between '<' and the name are skipped while nothing is stored; the first blank
          // after the name ends it.
          if (at > 0) {
            finish();
            state = 5;
          }
        } else if (c == '>') {
          finish();
          state = 6;
          start(output);
        } else if (c != '<') {
          append(c);
        }
        break;
      // Characters other than the redirection signs are ignored here, so in "c <in x" the x is
      // dropped. State 7 does the same behind the output name.
      case 5:  // after the input name
        if (c == '<') return 0;  // a second input
        if (c == '>') {
          state = 6;
          start(output);
        }
        break;
      case 6:  // output name
        if (white) {
          if (at > 0) {
            finish();
            state = 7;
          }
        } else if (c == '<') {
          finish();
          state = 4;
          start(input);
        } else if (c != '>') {
          append(c);
        }
        break;
      case 7:  // after the output name
        if (c == '>') return 0;  // a second output
        if (c == '<') {
          state = 4;
          start(input);
        }
        break;
    }
    if (!reread) ++p;
  }
  // In these states the text ended inside a field that still lacks its NUL. In the others each
  // field is already closed or empty, and the answer is 1 as well.
  if (state == 1 || state == 3 || state == 4 || state == 6)
    finish();
  else
    LogPrintf(0, "ERROR in  unhandled switch in Phase ParseCommandLine\n");
  return 1;
}

// ---- TextBetween ----

// Answers (index after the last character examined) - (index of the opening delimiter) + 1: the
// copied length + 1 when both were found; from the opening delimiter to the end + 1 when the
// closing one is missing; the text length + 1 when the opening one is missing. Only a complete
// find writes out.
int TextBetween(const char* text, const char delimiters[2], char* out) {
  // For "a(bc)d" with '(' and ')', open is at 1 and close at 4, so n is 4, out gets "(bc)" and the
  // answer is 5. For "a(bc" the answer is 4 - 1 + 1 = 4 and out is left alone.
  const int length = static_cast<int>(strlen(text));
  const char* open = strchr(text, delimiters[0]);
  // strchr finds the terminator when asked for NUL, so a zero delimiter is tested separately and
  // counts as missing.
  if (!open || !delimiters[0]) return length + 1;
  const int from = static_cast<int>(open - text);
  // Searching behind the opening delimiter lets both delimiters be the same character.
  const char* close = delimiters[1] ? strchr(open + 1, delimiters[1]) : nullptr;
  if (!close) return length - from + 1;
  const int n = static_cast<int>(close - open) + 1;
  memcpy(out, open, static_cast<size_t>(n));
  out[n] = '\0';
  return n + 1;
}

// ---- ExpandCharClass ----

char UnescapeChar(const char* p) {
  // A trailing backslash stands for itself.
  if (p[0] == '\\' && p[1] != '\0') return p[1];
  return p[0];
}

namespace {

// Holds the longest expansion callers ask for (a reversed range alone yields up to 255
// characters); a longer one is cut.
enum { kClassBufferSize = 1024 };
char g_classBuffer[kClassBufferSize + 1];

// Must agree with UnescapeChar: a pair it reads as one character has to be stepped over as two.
int EscapeWidth(const char* p) { return p[0] == '\\' && p[1] != '\0' ? 2 : 1; }

}  // namespace

const char* ExpandCharClass(const char* pattern) {
  char* out = g_classBuffer;
  int length = 0;
  out[0] = '\0';
  if (!pattern || !*pattern) return nullptr;
  auto append = [&](char c) {
    if (length < kClassBufferSize) {
      out[length++] = c;
      out[length] = '\0';
    }
  };

  int state = 0;
  unsigned char last = 0;
  const char* p = pattern;
  while (*p && state >= 0 && state < 100) {
    // Tested before the states, so "[]" gives an empty string and "[a-]" gives "a". An escaped
    // bracket gets past this test because the pointer then stands on the backslash.
    if (state > 0 && *p == ']') {
      state = 100;
      break;
    }
    switch (state) {
      case 0:
        if (*p != '[') {
          state = -1;
          break;
        }
        ++p;
        state = 1;
        break;
      case 1:
        last = static_cast<unsigned char>(UnescapeChar(p));
        append(static_cast<char>(last));
        p += EscapeWidth(p);
        state = 2;
        break;
      case 2:
        if (*p == '-') {
          ++p;
          state = 3;
          break;
        }
        last = static_cast<unsigned char>(UnescapeChar(p));
        append(static_cast<char>(last));
        p += EscapeWidth(p);
        break;
      case 3: {
        // Counts upward with wrap-around, so an end below the start goes the long way round.
        const unsigned char end = static_cast<unsigned char>(UnescapeChar(p));
        // The start of the range was already appended by state 1 or 2, so for "[a-c]" the loop
        // adds only b and c, and for "[a-a]" nothing.
        while (last != end) {
          ++last;
          append(static_cast<char>(last));
        }
        p += EscapeWidth(p);
        // Back to state 1, where '-' is an ordinary character: "[a-c-e]" gives "abc-e".
        state = 1;
        break;
      }
    }
  }
  // A missing ']' is accepted: "[ab" ends in state 2 and gives "ab". Only a text without the
  // leading '[' gets here with -1.
  return state > 0 ? out : nullptr;
}

// ---- numbers ----

int ParseColonTriple(const char* text, int out[3]) {
  out[0] = out[1] = out[2] = 0;
  if (!text || text[0] != ':') return -1;
  int parts[3] = {0, 0, 0};
  int count = 0;
  // Runs of colons count as one separator, so ":5::7" has two parts and gives {5, 1, 7}. Reading
  // stops after three parts, and ":" alone answers 0 with all zeros.
  for (const char* p = text; *p && count < 3;) {
    while (*p == ':') ++p;
    if (!*p) break;
    // A part that is no number counts as 0.
    if (sscanf(p, "%d", &parts[count]) != 1) parts[count] = 0;
    ++count;
    while (*p && *p != ':') ++p;
  }
  if (count == 1) {
    out[0] = 1;
    out[2] = parts[0];
  } else if (count == 2) {
    out[0] = parts[0];
    out[1] = 1;
    out[2] = parts[1];
  } else if (count == 3) {
    out[0] = parts[0];
    out[1] = parts[1];
    out[2] = parts[2];
  }
  return count;
}

// Skips blanks but not tabs, and a sign is no digit, so "-5" answers 1.
int LacksLeadingDigit(const char* text) {
  if (!text) return 1;
  while (*text == ' ') ++text;
  return *text >= '0' && *text <= '9' ? 0 : 1;
}
