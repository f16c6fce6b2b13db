#include "cstrtools.h"

#include "ystring.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

const int kTlsBufferSize = 1024;

// One formatting path on both targets: vsnprintf, and an explicit terminator, since some C
// runtimes leave a cut text unterminated.
void FormatInto(char* dst, size_t size, const char* format, va_list args) {
  if (size == 0) return;
  va_list copy;
  va_copy(copy, args);
  const int n = vsnprintf(dst, size, format ? format : "", copy);
  va_end(copy);
  if (n < 0) dst[0] = '\0';
  dst[size - 1] = '\0';
}

bool IsConversionLetter(char c) { return c != '\0' && strchr("diouxXcseEfgG", c) != nullptr; }

// Formats one conversion ("%...X") with the argument its letter and size letter ask for.
int FormatConversion(char* out, size_t size, const char* conversion, va_list* args) {
  const size_t len = strlen(conversion);
  const char letter = conversion[len - 1];
  const char sizeLetter = len >= 3 ? conversion[len - 2] : '\0';
  switch (letter) {
    case 's':
      return snprintf(out, size, conversion, va_arg(*args, const char*));
    case 'c':
      return snprintf(out, size, conversion, va_arg(*args, int));
    case 'e': case 'E': case 'f': case 'g': case 'G':
      if (sizeLetter == 'L') return snprintf(out, size, conversion, va_arg(*args, long double));
      return snprintf(out, size, conversion, va_arg(*args, double));
    default:  // integers: h is promoted to int, l reads a long
      if (sizeLetter == 'l') return snprintf(out, size, conversion, va_arg(*args, long));
      return snprintf(out, size, conversion, va_arg(*args, int));
  }
}

}  // namespace

char* FormatTlsV(const char* format, va_list args) {
  static thread_local char buffer[kTlsBufferSize];
  FormatInto(buffer, sizeof buffer, format, args);
  return buffer;
}

char* FormatTls(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* text = FormatTlsV(format, args);
  va_end(args);
  return text;
}

// Conversions are appended only when their whole output fits in front of dst[size - 1]; the first
// one that does not fit ends the output, which is then marked cut: "..." directly behind what was
// kept, overwriting its last characters where the room is too small. Literal text is cut at the
// character that no longer fits. A cut output answers its length including the marker.
int BoundedFormatV(char* dst, int size, const char* format, va_list args) {
  if (!dst || size < 2) return 0;
  if (!format) format = "";
  const int room = size - 1;
  int pos = 0;
  bool cut = false;
  va_list ap;
  va_copy(ap, args);
  for (const char* p = format; *p && !cut;) {
    if (*p != '%') {
      if (pos < room) dst[pos++] = *p++;
      else cut = true;
      continue;
    }
    if (p[1] == '%') {
      if (pos < room) dst[pos++] = '%';
      else cut = true;
      p += 2;
      continue;
    }
    const char* end = p + 1;
    while (*end && !IsConversionLetter(*end)) ++end;
    if (!*end) {  // no conversion letter: copy the rest as it stands
      while (*p && pos < room) dst[pos++] = *p++;
      cut = *p != '\0';
      break;
    }
    char conversion[64];
    const size_t conversionLen = static_cast<size_t>(end - p) + 1;
    if (conversionLen >= sizeof conversion) {
      cut = true;
      break;
    }
    memcpy(conversion, p, conversionLen);
    conversion[conversionLen] = '\0';
    // Measured first, on a copy of the arguments: a conversion that does not fit is dropped
    // whole, and one of any length that fits goes straight into dst.
    va_list probe;
    va_copy(probe, ap);
    const int n = FormatConversion(nullptr, 0, conversion, &probe);
    va_end(probe);
    if (n < 0 || n > room - pos) {
      cut = true;
      break;
    }
    FormatConversion(dst + pos, static_cast<size_t>(room - pos) + 1, conversion, &ap);
    pos += n;
    p = end + 1;
  }
  va_end(ap);
  if (!cut) {
    dst[pos] = '\0';
    return pos;
  }
  int marker = pos;
  if (marker > room - 3) marker = room - 3;
  if (marker < 0) marker = 0;
  int end = marker;
  for (int i = 0; i < 3 && end < room; ++i) dst[end++] = '.';
  dst[end] = '\0';
  return end;
}

int BoundedFormat(char* dst, int size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = BoundedFormatV(dst, size, format, args);
  va_end(args);
  return n;
}

int BoundedCopy(char* dst, const char* src, int size) {
  if (!dst || size < 1) return 0;
  int n = 0;
  if (src) {
    while (n < size - 1 && src[n]) {
      dst[n] = src[n];
      ++n;
    }
  }
  dst[n] = '\0';
  return n;
}

int CopyText(const char* text, char* dst) {
  const size_t len = strlen(text);
  memcpy(dst, text, len + 1);
  return static_cast<int>(len);
}

unsigned BoundedLength(const char* text, unsigned max) {
  if (!text) return 0;
  unsigned n = 0;
  while (n < max && text[n]) ++n;
  return n;
}

char* StrUpper(char* text) {
  if (!text) return text;
  for (char* p = text; *p; ++p) *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
  return text;
}

char* StrLower(char* text) {
  if (!text) return text;
  for (char* p = text; *p; ++p) *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
  return text;
}

bool IsNumber(const char* text) {
  if (!text) return true;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

bool IsBlank(const char* text) {
  if (!text) return true;
  for (const char* p = text; *p; ++p) {
    if (*p != '\t' && *p != '\n' && *p != '\r' && *p != ' ') return false;
  }
  return true;
}

int FindCharN(const char* text, char c, int n) {
  if (!text) return -1;
  if (n == -1) n = static_cast<int>(strlen(text)) + 1;
  for (int i = 0; i < n; ++i) {
    if (text[i] == c) return i;
    if (text[i] == '\0') break;  // never read past the terminator
  }
  return -1;
}

char* LfToCrLf(const char* text) {
  if (!text) text = "";
  const size_t len = strlen(text);
  char* out = new (std::nothrow) char[2 * len + 1];
  if (!out) return nullptr;
  size_t o = 0;
  for (size_t i = 0; i < len; ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out[o++] = '\r';
    out[o++] = text[i];
  }
  out[o] = '\0';
  return out;
}

char DigitChar(int value) {
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
  return (value >= 0 && value <= 31) ? kDigits[value] : '.';
}

YStringC IntToText(int value, int base) {
  if (base < 2 || base > 32) return YStringC();
  if (value == 0) return YStringC("0");
  char digits[40];
  int n = 0;
  // A negative value keeps negative remainders, which DigitChar shows as '.'.
  for (int v = value; v != 0; v /= base) digits[n++] = DigitChar(v % base);
  YStringC text;
  text.ReserveEmpty(n + 1);
  while (n > 0) text += digits[--n];
  return text;
}

void Translate(char* text, const int table[256]) {
  if (!text || !table) return;
  for (char* p = text; *p; ++p) {
    const int entry = table[static_cast<unsigned char>(*p)];
    if (entry != -1) *p = static_cast<char>(entry & 0xFF);
  }
}

YStringC TranslateString(const YStringC& text, const int table[256]) {
  YStringC copy(text);
  if (copy.HasBlock()) Translate(const_cast<char*>(copy.Text()), table);
  return copy;
}

bool InvertTable(const int in[256], int out[256]) {
  bool ok = true;
  for (int i = 0; i < 256; ++i) out[i] = -1;
  for (int i = 0; i < 256; ++i) {
    const int v = in[i];
    if (v == -1) continue;
    if (v < 0 || v > 255) {
      ok = false;
      continue;
    }
    if (out[v] != -1) {
      ok = false;
      continue;
    }
    out[v] = i;
  }
  return ok;
}

namespace {

struct CodePageTables {
  int oemToAnsi[256];
  int ansiToOem[256];
  CodePageTables() {
    static const unsigned char kPairs[][2] = {
        {0x81, 0xFC}, {0x84, 0xE4}, {0x89, 0xEB}, {0x8E, 0xC4},
        {0x94, 0xF6}, {0x99, 0xD6}, {0x9A, 0xDC}, {0xD3, 0xCB},
    };
    for (int i = 0; i < 256; ++i) oemToAnsi[i] = ansiToOem[i] = -1;
    for (const auto& pair : kPairs) {
      oemToAnsi[pair[0]] = pair[1];
      ansiToOem[pair[1]] = pair[0];
    }
    oemToAnsi[0xFF] = 0x20;
  }
};

const CodePageTables& Tables() {
  static const CodePageTables tables;  // built once, by the first caller
  return tables;
}

}  // namespace

const int* OemToAnsiTable() { return Tables().oemToAnsi; }

const int* AnsiToOemTable() { return Tables().ansiToOem; }

int LoadTranslationTable(const char* path, int table[256], int* lines) {
  for (int i = 0; i < 256; ++i) table[i] = -1;
  FILE* file = path ? fopen(path, "rt") : nullptr;
  if (!file) return TRANSLATION_NO_FILE;
  int result = TRANSLATION_OK;
  int count = 0;
  char line[256];
  while (fgets(line, sizeof line, file)) {
    ++count;
    int index = 0;
    int value = 0;
    char tail[256];
    if (sscanf(line, "%d %d%255s", &index, &value, tail) < 2 || index < 0 || index > 255) {
      result = TRANSLATION_BAD_LINE;
      break;
    }
    table[index] = value;
  }
  fclose(file);
  if (lines) *lines = count;
  return result;
}
