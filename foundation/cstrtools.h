// Free functions on NUL-terminated 8-bit texts: bounded formatting and copying, case change,
// character tests, line ends, integer-to-text conversion and byte translation tables.
#pragma once

#include <cstdarg>

class YStringC;

// printf into the calling thread's 1,024-byte buffer; the next call on the thread overwrites it.
// A longer text is cut and stays terminated.
char* FormatTls(const char* format, ...);
char* FormatTlsV(const char* format, va_list args);

// printf into at most size bytes; a cut output ends in "..." (see the .cpp for the layout).
int BoundedFormat(char* dst, int size, const char* format, ...);
int BoundedFormatV(char* dst, int size, const char* format, va_list args);

int BoundedCopy(char* dst, const char* src, int size);
int CopyText(const char* text, char* dst);
unsigned BoundedLength(const char* text, unsigned max);

char* StrUpper(char* text);
char* StrLower(char* text);
bool IsNumber(const char* text);
bool IsBlank(const char* text);
int FindCharN(const char* text, char c, int n);

// A new[] text (the caller delete[]s it) with a CR in front of every LF that lacks one; null when
// the allocation fails.
char* LfToCrLf(const char* text);

char DigitChar(int value);
YStringC IntToText(int value, int base);

void Translate(char* text, const int table[256]);
YStringC TranslateString(const YStringC& text, const int table[256]);
bool InvertTable(const int in[256], int out[256]);
const int* OemToAnsiTable();
const int* AnsiToOemTable();

enum { TRANSLATION_OK = 0, TRANSLATION_NO_FILE = 1, TRANSLATION_BAD_LINE = 2 };
int LoadTranslationTable(const char* path, int table[256], int* lines);
