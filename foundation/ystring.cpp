/*
 * Builds, edits, searches and matches NUL-terminated text in heap blocks that carry their own
 * capacity. Reserve makes and grows the blocks, and assignment and Append copy into them after
 * checking whether the source lies in the very block that may move. Replace, Insert and Token work
 * on separate strings and store the outcome at the end, so their arguments may be part of the
 * string being changed.
 */
#include "ystring.h"

#include "cstrtools.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const char kEmpty[] = "";

// The block starts with the capacity; the string points just behind it.
int32_t* BlockOf(char* text) { return reinterpret_cast<int32_t*>(text) - 1; }

// Texts are at most INT32_MAX - 1 bytes long; a larger request is an allocation failure.
bool FitsCapacity(int64_t n) { return n >= 0 && n < INT32_MAX; }

}  // namespace

// Out-of-range arguments are clamped, and a negative len means up to the end. For "abcdef" with
// start 4 and len 9, available is 2, so take is 2 and the result is "ef". A null text leaves no
// block, whereas "" gets one; Arg tells the two apart.
YStringC::YStringC(const char* text, int start, int len) : m_text(nullptr) {
  if (!text) return;
  const int length = static_cast<int>(strlen(text));
  if (start < 0) start = 0;
  if (start > length) start = length;
  const int available = length - start;
  // Reserve only what the text holds: a caller's huge len must not size the block.
  const int take = (len < 0 || len > available) ? available : len;
  if (!ReserveEmpty(take + 1)) return;
  memcpy(m_text, text + start, static_cast<size_t>(take));
  m_text[take] = '\0';
}

// The pointer has to be null before the assignment, which reads it to decide whether there is a
// block to reuse.
YStringC::YStringC(const YStringC& other) : m_text(nullptr) { *this = other; }

YStringC::YStringC(YStringC&& other) noexcept : m_text(other.m_text) { other.m_text = nullptr; }

YStringC::~YStringC() { Free(); }

// Only grows, never shrinks, and keeps the text. n does not count the NUL: for n = 10 the block is
// 4 bytes of capacity, 10 of text and 1 more.
bool YStringC::Reserve(int n) {
  if (n < 0 || !FitsCapacity(n)) return false;
  if (!m_text) {
    void* block = malloc(sizeof(int32_t) + static_cast<size_t>(n) + 1);
    if (!block) return false;
    *static_cast<int32_t*>(block) = n;
    m_text = reinterpret_cast<char*>(static_cast<int32_t*>(block) + 1);
    m_text[0] = '\0';
    return true;
  }
  if (*BlockOf(m_text) >= n) return true;
  void* block = realloc(BlockOf(m_text), sizeof(int32_t) + static_cast<size_t>(n) + 1);
  // A failed realloc leaves the old block valid, and m_text still points into it, so the text
  // survives.
  if (!block) return false;
  *static_cast<int32_t*>(block) = n;
  m_text = reinterpret_cast<char*>(static_cast<int32_t*>(block) + 1);
  return true;
}

bool YStringC::ReserveEmpty(int n) {
  if (!Reserve(n)) return false;
  m_text[0] = '\0';
  return true;
}

void YStringC::Free() {
  if (m_text) free(BlockOf(m_text));
  m_text = nullptr;
}

const char* YStringC::Text() const { return m_text ? m_text : kEmpty; }

int YStringC::Length() const { return m_text ? static_cast<int>(strlen(m_text)) : 0; }

int YStringC::Capacity() const { return m_text ? *BlockOf(m_text) : 0; }

// Compares addresses as integers, because ordering pointers into unrelated blocks has no
// dependable result in C++. The end is inclusive: the byte at index capacity belongs to the block
// too.
bool YStringC::OwnsPointer(const char* p) const {
  if (!m_text || !p) return false;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(m_text);
  const uintptr_t end = begin + static_cast<uintptr_t>(*BlockOf(m_text));
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  return at >= begin && at <= end;
}

YStringC& YStringC::operator=(const YStringC& other) {
  if (this == &other) return *this;
  return *this = other.m_text;
}

YStringC& YStringC::operator=(YStringC&& other) noexcept {
  // Without this test a self-move would free the text it is about to take.
  if (this != &other) {
    Free();
    m_text = other.m_text;
    other.m_text = nullptr;
  }
  return *this;
}

YStringC& YStringC::operator=(const char* text) {
  if (!text) {
    Free();
    return *this;
  }
  if (text == m_text) return *this;
  if (OwnsPointer(text)) {
    // A tail of our own text: the reserve below may move the block, so copy it out first.
    YStringC copy(text);
    // The cast selects move assignment, which frees the old block and takes over the copy's.
    return *this = static_cast<YStringC&&>(copy);
  }
  const int len = static_cast<int>(strlen(text));
  if (!ReserveEmpty(len + 1)) return *this;
  memcpy(m_text, text, static_cast<size_t>(len) + 1);
  return *this;
}

// Adds exactly len bytes or, when the room cannot be had, leaves the text as it was. The text need
// not be NUL-terminated unless it lies in this string's own block.
void YStringC::Append(const char* text, int len) {
  if (len <= 0) return;
  const int current = Length();
  // The sum is formed in 64 bits because two long texts could overflow an int.
  if (!FitsCapacity(static_cast<int64_t>(current) + len + 1)) return;
  // For s += s the Reserve below could move the block and leave text dangling. The copy has its
  // own block, so the nested call takes the plain path; a copy that came out short appends
  // nothing.
  if (OwnsPointer(text)) {
    YStringC copy(text, 0, len);
    if (copy.Length() == len) Append(copy.m_text, len);
    return;
  }
  if (!Reserve(current + len + 1)) return;
  memcpy(m_text + current, text, static_cast<size_t>(len));
  m_text[current + len] = '\0';
}

YStringC& YStringC::operator+=(const char* text) {
  if (text) Append(text, static_cast<int>(strlen(text)));
  return *this;
}

YStringC& YStringC::operator+=(const YStringC& text) { return *this += text.m_text; }

YStringC& YStringC::operator+=(char c) {
  // A NUL would end the text early, so it is not added.
  if (c != '\0') Append(&c, 1);
  return *this;
}

// left is taken by value, so in a chain such as a + b + c the temporary's block is moved along and
// extended instead of copied at each step.
YStringC operator+(YStringC left, const YStringC& right) {
  left += right;
  return left;
}

YStringC operator+(const YStringC& left, const char* right) {
  YStringC result(left);
  result += right;
  return result;
}

YStringC operator+(const char* left, const YStringC& right) {
  YStringC result(left);
  result += right;
  return result;
}

YStringC operator+(const YStringC& left, char right) {
  YStringC result(left);
  result += right;
  return result;
}

YStringC operator+(char left, const YStringC& right) {
  YStringC result;
  result += left;
  result += right;
  return result;
}

// Goes through Text, so a string without a block equals one that holds "".
bool operator==(const YStringC& a, const YStringC& b) { return strcmp(a.Text(), b.Text()) == 0; }

bool operator==(const YStringC& a, const char* b) { return strcmp(a.Text(), b ? b : "") == 0; }

YStringC YStringC::Mid(int start, int len) const { return YStringC(m_text, start, len); }

YStringC YStringC::Mid(int start) const { return YStringC(m_text, start, -1); }

YStringC YStringC::Left(int n) const { return YStringC(m_text, 0, n); }

YStringC YStringC::Right(int n) const {
  const int length = Length();
  // A negative n gives a start beyond the end, which the constructor clamps, so the result is
  // empty. Left differs: there a negative n yields the whole text.
  const int start = n > length ? 0 : length - n;
  return YStringC(m_text, start, n);
}

YStringC& YStringC::MakeUpper() {
  StrUpper(m_text);
  return *this;
}

YStringC& YStringC::MakeLower() {
  StrLower(m_text);
  return *this;
}

YStringC& YStringC::Reverse() {
  const int length = Length();
  for (int i = 0; i < length / 2; ++i) {
    const char c = m_text[i];
    m_text[i] = m_text[length - 1 - i];
    m_text[length - 1 - i] = c;
  }
  return *this;
}

// Changes this string and returns a copy of it. pos is clamped to the text: "X" at 2 in "abcd"
// gives "abXcd", at 9 "abcdX".
YStringC YStringC::Insert(int pos, const YStringC& text) {
  const int length = Length();
  if (pos > length) pos = length;
  if (pos < 0) pos = 0;
  *this = Left(pos) + text + Mid(pos);
  return *this;
}

// Changes this string and returns a copy. Scanning resumes behind each hit, so inserted text is
// not searched again: "aa" to "b" in "aaa" gives "ba". An empty outcome leaves the string without
// a block.
YStringC YStringC::Replace(const char* oldText, const char* newText, bool all) {
  if (!newText) newText = "";
  const char* text = Text();
  YStringC result;
  if (!oldText || !*oldText) {
    // An empty pattern matches at every character: each one is replaced.
    for (const char* p = text; *p; ++p) {
      // With all false only the first character is replaced: "abc" with "x" becomes "xbc",
      // otherwise "xxx".
      if (all || p == text) result += newText;
      else result += *p;
    }
  } else {
    const size_t oldLen = strlen(oldText);
    const char* p = text;
    while (*p) {
      const char* hit = strstr(p, oldText);
      if (!hit) break;
      result.Append(p, static_cast<int>(hit - p));
      result += newText;
      p = hit + oldLen;
      if (!all) break;
    }
    // Adds what follows the last hit, or the whole text when there was none.
    result += p;
  }
  *this = static_cast<YStringC&&>(result);
  return *this;
}

namespace {

// The smallest placeholder number below 64000, or -1. Runs of more than eleven digits are no
// placeholder; eleven digits exceed 32 bits, so the run is read in 64 bits.
int SmallestPlaceholder(const char* text) {
  int best = -1;
  for (const char* p = text; *p;) {
    if (*p != '$' || !(p[1] >= '0' && p[1] <= '9')) {
      ++p;
      continue;
    }
    const char* digits = p + 1;
    const char* end = digits;
    while (*end >= '0' && *end <= '9') ++end;
    if (end - digits <= 11) {
      int64_t n = 0;
      for (const char* d = digits; d < end; ++d) n = n * 10 + (*d - '0');
      if (n < 64000 && (best < 0 || n < best)) best = static_cast<int>(n);
    }
    // Skips the whole digit run, so "$12" counts as 12 and not also as 1.
    p = end;
  }
  return best;
}

}  // namespace

// Each call fills the lowest number left, so successive calls supply values in order: "$2 of $1"
// with "a" becomes "$2 of a", then with "b" "b of a". With no placeholder left, the value is
// dropped.
YStringC& YStringC::Arg(const YStringC& value) {
  const int n = SmallestPlaceholder(Text());
  if (n < 0) return *this;
  char placeholder[16];
  BoundedFormat(placeholder, sizeof placeholder, "$%d", n);
  // A value without a block shows as <NULL>, while one holding "" shows as nothing.
  Replace(placeholder, value.HasBlock() ? value.Text() : "<NULL>", true);
  return *this;
}

YStringC& YStringC::Arg(int value, int base) { return Arg(IntToText(value, base)); }

YStringC& YStringC::Arg(char c) {
  const char text[2] = {c, '\0'};
  return Arg(YStringC(text));
}

int YStringC::Find(const char* needle) const {
  if (!needle) needle = "";
  const char* hit = strstr(Text(), needle);
  return hit ? static_cast<int>(hit - Text()) : -1;
}

int YStringC::FindFrom(int start, const char* needle) const {
  if (start < 0) start = 0;
  // From the end onwards even an empty needle is not found, whereas Find answers 0 for it. A hit
  // is counted from the beginning of the text, not from start.
  if (start >= Length()) return -1;
  const char* hit = strstr(Text() + start, needle ? needle : "");
  return hit ? static_cast<int>(hit - Text()) : -1;
}

int YStringC::FindChar(char c) const {
  // strchr also matches the terminator, so searching for NUL answers the length.
  const char* hit = strchr(Text(), c);
  return hit ? static_cast<int>(hit - Text()) : -1;
}

// Leading delimiters are skipped, so tokens are never empty until none remain. For "a,,b" and ","
// the token is "a" and the rest ",,b", or "b" with skipRepeated. Without that flag a rest of only
// delimiters is still non-empty though it holds no token.
YStringC YStringC::Token(const char* delimiters, YStringC* rest, bool skipRepeated) const {
  const YStringC copy(*this);  // rest may be this very string
  const char* text = copy.Text();
  const int length = copy.Length();
  if (!delimiters) delimiters = "";
  auto isDelimiter = [delimiters](char c) { return c != '\0' && strchr(delimiters, c) != nullptr; };

  int start = 0;
  while (start < length && isDelimiter(text[start])) ++start;
  int end = start;
  while (end < length && !isDelimiter(text[end])) ++end;
  int next = end;
  if (skipRepeated) {
    while (next < length && isDelimiter(text[next])) ++next;
  }
  if (rest) *rest = copy.Mid(next);
  return copy.Mid(start, end - start);
}

YStringC ReplaceAll(const YStringC& source, const char* oldText, const char* newText) {
  // An empty pattern changes nothing here, unlike in Replace.
  if (!oldText || !*oldText) return source;
  YStringC result;
  YStringC remaining(source);
  for (;;) {
    const int at = remaining.Find(oldText);
    if (at < 0) break;
    result += remaining.Left(at);
    result += newText;
    remaining = remaining.Mid(at + static_cast<int>(strlen(oldText)));
  }
  result += remaining;
  return result;
}

// '*' matches one or more characters, '?' exactly one. Iterative, with the usual single
// back-track point: the last '*' only ever needs to eat more.
bool WildcardMatch(const char* pattern, const char* text) {
  if (!pattern) pattern = "";
  if (!text) text = "";
  const char* starPattern = nullptr;
  const char* starText = nullptr;
  while (*text) {
    if (*pattern == '*') {
      ++pattern;
      ++text;  // the character that '*' must take
      starPattern = pattern;
      starText = text;
    } else if (*pattern != '\0' && (*pattern == '?' || *pattern == *text)) {
      ++pattern;
      ++text;
    } else if (starPattern) {
      pattern = starPattern;
      text = ++starText;
    } else {
      return false;
    }
  }
  // Text used up with pattern left is a failure, as a longer star would leave even less text: "a*"
  // does not match "a".
  return *pattern == '\0';
}

// Either side may hold the pattern, so both directions are tried.
bool WildcardMatchEither(const YStringC& a, const YStringC& b) {
  return WildcardMatch(a.Text(), b.Text()) || WildcardMatch(b.Text(), a.Text());
}

YStringC CrLfToLf(const YStringC& text) {
  YStringC result(text);
  // A carriage return without a line feed behind it stays.
  result.Replace("\r\n", "\n", true);
  return result;
}
