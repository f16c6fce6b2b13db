// YStringC: the text value of the whole system. One pointer to a C-heap block that holds a 32-bit
// capacity followed by the NUL-terminated text; the null pointer is the empty text, so an empty
// string costs no allocation. Copies never share a block.
#pragma once

class YStringC {
public:
  YStringC(const char* text = nullptr, int start = -1, int len = -1);
  YStringC(const YStringC& other);
  YStringC(YStringC&& other) noexcept;
  ~YStringC();

  YStringC& operator=(const YStringC& other);
  YStringC& operator=(YStringC&& other) noexcept;
  YStringC& operator=(const char* text);
  YStringC& operator+=(const char* text);
  YStringC& operator+=(const YStringC& text);
  YStringC& operator+=(char c);

  bool Reserve(int n);
  bool ReserveEmpty(int n);
  void Free();

  // The text ("" for the null string), its length and the block's room.
  const char* Text() const;
  int Length() const;
  int Capacity() const;
  bool IsEmpty() const { return Length() == 0; }
  bool HasBlock() const { return m_text != nullptr; }

  YStringC Mid(int start, int len) const;
  YStringC Mid(int start) const;
  YStringC Left(int n) const;
  YStringC Right(int n) const;

  YStringC& MakeUpper();
  YStringC& MakeLower();
  YStringC& Reverse();
  YStringC Insert(int pos, const YStringC& text);
  YStringC Replace(const char* oldText, const char* newText, bool all);
  YStringC& Arg(const YStringC& value);
  YStringC& Arg(int value, int base = 10);
  YStringC& Arg(char c);

  int Find(const char* needle) const;
  int FindFrom(int start, const char* needle) const;
  int FindChar(char c) const;

  YStringC Token(const char* delimiters, YStringC* rest, bool skipRepeated) const;

private:
  bool OwnsPointer(const char* p) const;
  void Append(const char* text, int len);

  char* m_text;
};

YStringC operator+(YStringC left, const YStringC& right);
YStringC operator+(const YStringC& left, const char* right);
YStringC operator+(const char* left, const YStringC& right);
YStringC operator+(const YStringC& left, char right);
YStringC operator+(char left, const YStringC& right);

bool operator==(const YStringC& a, const YStringC& b);
bool operator==(const YStringC& a, const char* b);
inline bool operator!=(const YStringC& a, const YStringC& b) { return !(a == b); }
inline bool operator!=(const YStringC& a, const char* b) { return !(a == b); }

YStringC ReplaceAll(const YStringC& source, const char* oldText, const char* newText);
bool WildcardMatch(const char* pattern, const char* text);
bool WildcardMatchEither(const YStringC& a, const YStringC& b);
YStringC CrLfToLf(const YStringC& text);
