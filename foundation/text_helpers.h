// Picking words and fields out of texts: a quote-aware word tokenizer, a first-word splitter, a
// splitter for command lines with "<" and ">" redirections, the text between two delimiters, an
// expander of bracketed character classes, a colon-separated number reader and a digit test.
//
// Output buffers belong to the caller, who sizes each for the whole input text and its NUL.
#pragma once

class YWordTokenizerC {
public:
  // Works on a private copy of the text.
  explicit YWordTokenizerC(const char* text);
  ~YWordTokenizerC();
  YWordTokenizerC(const YWordTokenizerC&) = delete;
  YWordTokenizerC& operator=(const YWordTokenizerC&) = delete;

  // The next word, or null when the text is used up. A word is a run without white space, or
  // the text between a double or single quote and the next quote of either kind. A call that
  // finds only white space answers an empty word and ends the sequence.
  char* NextWord(int quoted);
  int WasQuoted() const { return m_quoted; }
  // Where the next search starts (null when used up).
  const char* Rest() const { return m_next; }

private:
  int m_first;
  char* m_text;
  char* m_next;
  char* m_word;
  char* m_end;
  int m_quoted;
};

// The first word (quotes allowed) into word, the rest behind it, without leading white space,
// into rest. 0 when no working copy could be made.
int SplitFirstWord(const char* line, char* word, char* rest);

// Splits "command args <input >output". 0 on a second input or output redirection.
int ParseCommandLine(const char* text, char* command, char* args, char* input, char* output);

// Copies the text from the first delimiters[0] through the next delimiters[1] into out; see the
// .cpp for the answer.
int TextBetween(const char* text, const char delimiters[2], char* out);

// "[a-cx]" gives "abcx". The answer points into one process-wide buffer that every call
// overwrites; null when the pattern is empty or does not start with "[".
const char* ExpandCharClass(const char* pattern);

// p[1] when p[0] is a backslash with a character behind it, else p[0].
char UnescapeChar(const char* p);

// ":v" gives {1, 0, v}, ":a:b" {a, 1, b}, ":a:b:c" {a, b, c}; answers the parts read, -1 when
// the text does not start with ':'.
int ParseColonTriple(const char* text, int out[3]);

// 1 when the text is empty, only blanks, or its first non-blank character is not a digit.
int LacksLeadingDigit(const char* text);
