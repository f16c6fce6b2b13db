// The debug log: printf-style records with a level and a 32-bit module mask, written to the
// debugger output, an optional stream and an optional appended file. It is off until switched on,
// and a disabled log costs one test per call, so code may log freely in loops. The settings are
// plain words meant to be set once, before threads write.
#pragma once

#include <cstdio>

#define YLOG_PRINTF(fmt, args) __attribute__((format(gnu_printf, fmt, args)))

void LogPrintf(int level, unsigned mask, const char* format, ...) YLOG_PRINTF(3, 4);
void LogPrintf(int level, const char* format, ...) YLOG_PRINTF(2, 3);
void LogPrintf(const char* format, ...) YLOG_PRINTF(1, 2);
// A level-0 record that reaches the debugger output also while the log is off: for what a user
// must be able to find afterwards, such as a film that lost records.
void LogNotice(const char* format, ...) YLOG_PRINTF(1, 2);

// One record, built on the caller's stack.
class YLogLineC {
public:
  static constexpr int kMaxText = 1023;

  YLogLineC(int level, unsigned mask);

  bool IsEnabled() const;
  // Appends whole when it fits; otherwise fills up to kMaxText and ends the text in "...".
  void Append(const char* text);
  void Append(const unsigned char* text) { Append(reinterpret_cast<const char*>(text)); }
  void AppendInt(int value);
  void AppendUInt(unsigned value);
  void AppendChar(char value);
  void AppendBool(int value);  // "TRUE " or "FALSE"
  void Output() const;

  const char* Text() const { return m_text; }

private:
  void AppendFormatted(const char* format, ...) YLOG_PRINTF(2, 3);

  int m_level;
  unsigned m_mask;
  char m_text[kMaxText + 1];
};

// The title followed by "%02X " per byte and "\r\n" after every bytesPerLine bytes, as one record.
// The title is printed as it stands, never used as a format.
void YLogHexDump(const void* bytes, int n, const char* title, int bytesPerLine, int level, unsigned mask);

void YLogEnable(int on);
void YLogSetLevelMask(int level, unsigned mask);
void YLogGetLevelMask(int* level, unsigned* mask);
// Null switches file output off.
void YLogSetFile(const char* name);
void YLogSetPidPrefix(int on);
// Every record is also printed to this stream when it is set (null: none).
void YLogSetStream(FILE* stream);

// The name of the highest set bit (null for 0 and for bits 27..31); the mask of a name (0 if none).
const char* YLogModuleName(unsigned mask);
unsigned YLogModuleMask(const char* name);
extern const char* const YLogModules[28];

// Two lower-case hex digits in a static buffer that the next call overwrites.
const char* ByteHex(unsigned char b);
// "hhmmss.mmm: " (UTC) in a static buffer.
const char* LogTimestamp();
