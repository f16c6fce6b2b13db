/*
 * Filters, builds and delivers log records. A call is tested against the global switch, level and
 * module mask, formatted into a stack buffer and put into a YLogLineC, whose Output hands it to
 * the debugger output, then to the stream and the file when these are set. LogNotice and
 * YLogSetLevelMask can also write to the debugger output directly, past that path. The settings
 * are globals shared by all threads, and the file name is a plain array, so it belongs to the
 * setup before threads log.
 */
#include "ylog.h"

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

#include "sync.h"

namespace {

// Relaxed atomics: the settings are meant to be set once, but a late change must not be a data
// race with threads that are logging.
std::atomic<int> g_enabled{0};
// Higher levels are more detailed: a record passes when its level is not above this one, so 0 lets
// only level 0 and below through.
std::atomic<int> g_level{0};
std::atomic<unsigned> g_moduleMask{1};
std::atomic<int> g_pidPrefix{1};
std::atomic<int> g_toFile{0};
char g_fileName[YLogLineC::kMaxText + 1] = "";
std::atomic<FILE*> g_stream{nullptr};

// A mask of 0 skips the module test. Otherwise one shared bit is enough: with the default module
// mask 1, a record with mask 3 passes and one with mask 2 does not.
bool Passes(int level, unsigned mask) {
  return g_enabled.load(std::memory_order_relaxed) && level <= g_level.load(std::memory_order_relaxed) &&
         (mask == 0 || (mask & g_moduleMask.load(std::memory_order_relaxed)) != 0);
}

// vsnprintf that always leaves a terminated text, cut at size - 1 characters. Some C runtimes
// leave a cut text unterminated or answer -1; the explicit terminator covers both.
void FormatInto(char* buf, size_t size, const char* format, va_list args) {
  int n = vsnprintf(buf, size, format, args);
  if (n < 0) buf[0] = 0;
  buf[size - 1] = 0;
}

// Opens and closes the file for each record, so a record is handed over before the call returns
// and nothing stays open between calls. When the file cannot be opened, the record is left out of
// it silently.
void AppendToFile(const char* text) {
  FILE* f = fopen(g_fileName, "a");
  if (!f) return;
  if (g_pidPrefix) {
    fprintf(f, "%d: %s", sys::ProcessId(), text);
  } else {
    fprintf(f, "%s", text);
  }
  fclose(f);
}

void WriteV(int level, unsigned mask, const char* format, va_list args) {
  // Cut one character early, so that a cut text can carry "..." within the record's limit.
  char buf[YLogLineC::kMaxText + 2];
  FormatInto(buf, sizeof buf, format, args);
  YLogLineC line(level, mask);
  line.Append(buf);
  line.Output();
}

}  // namespace

// The index is the bit number in a module mask: "tcp" at index 2 stands for mask 0x4. Moving an
// entry changes the meaning of masks already in use.
const char* const YLogModules[28] = {
    "error", "socket", "tcp",     "udp",      "thread", "event", "memory", "process", "file", "term",
    "timer", "queue",  "buffer",  "film",     "skin",   "sound", "video",  "pipe",    "yrpc", "csvparse",
    "ipc",   "cmdline", "capture", "ymsg",    "ylog",   "player", "mgmt",  ""};

void LogPrintf(int level, unsigned mask, const char* format, ...) {
  if (!Passes(level, mask)) return;
  va_list args;
  va_start(args, format);
  WriteV(level, mask, format, args);
  va_end(args);
}

void LogPrintf(int level, const char* format, ...) {
  if (!Passes(level, 0)) return;
  va_list args;
  va_start(args, format);
  WriteV(level, 0, format, args);
  va_end(args);
}

void LogPrintf(const char* format, ...) {
  if (!Passes(0, 0)) return;
  va_list args;
  va_start(args, format);
  WriteV(0, 0, format, args);
  va_end(args);
}

void LogNotice(const char* format, ...) {
  char buf[YLogLineC::kMaxText + 2];
  va_list args;
  va_start(args, format);
  FormatInto(buf, sizeof buf, format, args);
  va_end(args);
  // The text is formatted before the filter is asked because it is needed either way: as a normal
  // record when level 0 passes, otherwise straight to the debugger output.
  YLogLineC line(0, 0);
  if (line.IsEnabled()) {
    line.Append(buf);
    line.Output();
  } else {
    sys::DebugOutput(buf);
  }
}

// Only the terminator is set; the appending methods find the end of the text with strlen and
// depend on it.
YLogLineC::YLogLineC(int level, unsigned mask) : m_level(level), m_mask(mask) { m_text[0] = 0; }

bool YLogLineC::IsEnabled() const { return Passes(m_level, m_mask); }

void YLogLineC::Append(const char* text) {
  if (!IsEnabled() || !text) return;
  size_t have = strlen(m_text);
  size_t add = strlen(text);
  if (have + add <= size_t(kMaxText) - 1) {
    memcpy(m_text + have, text, add + 1);
    return;
  }
  if (have >= size_t(kMaxText)) return;
  // Here add is at least room, so the copy does not read past the text's terminator. With 1000
  // characters held and 100 to add, 23 are copied and the last three of the 1023 then become dots.
  size_t room = size_t(kMaxText) - have;
  memcpy(m_text + have, text, room);
  m_text[kMaxText] = 0;
  memcpy(m_text + kMaxText - 3, "...", 3);
}

// Formats directly behind the present text and cuts at the record's end without adding dots. It
// does not ask the filter itself; its callers do.
void YLogLineC::AppendFormatted(const char* format, ...) {
  size_t have = strlen(m_text);
  if (have >= size_t(kMaxText)) return;
  va_list args;
  va_start(args, format);
  FormatInto(m_text + have, sizeof m_text - have, format, args);
  va_end(args);
}

void YLogLineC::AppendInt(int value) {
  if (IsEnabled()) AppendFormatted("%d", value);
}
void YLogLineC::AppendUInt(unsigned value) {
  if (IsEnabled()) AppendFormatted("%u", value);
}
void YLogLineC::AppendChar(char value) {
  if (IsEnabled()) AppendFormatted("%c", value);
}
void YLogLineC::AppendBool(int value) {
  if (IsEnabled()) AppendFormatted("%s", value ? "TRUE " : "FALSE");
}

// The text is passed as an argument to "%s", so percent signs in a record are printed as they are.
void YLogLineC::Output() const {
  if (!IsEnabled()) return;
  sys::DebugOutput(m_text);
  if (FILE* stream = g_stream.load()) fprintf(stream, "%s", m_text);
  if (g_toFile) AppendToFile(m_text);
}

// The whole dump is one record and falls under its limit: at 16 bytes per line, which makes 50
// characters, an untitled dump is cut after 20 full lines.
void YLogHexDump(const void* bytes, int n, const char* title, int bytesPerLine, int level, unsigned mask) {
  YLogLineC line(level, mask);
  if (!line.IsEnabled()) return;
  if (n < 0 || (n > 0 && !bytes)) n = 0;
  if (bytesPerLine < 1) bytesPerLine = 1;
  size_t titleLen = title ? strlen(title) : 0;
  // Each byte takes three characters, and each line end two more.
  size_t size = titleLen + size_t(n) * 3 + (size_t(n) / size_t(bytesPerLine) + 1) * 2 + 1;
  char* buf = static_cast<char*>(malloc(size));
  if (!buf) return;
  char* p = buf;
  if (titleLen) memcpy(p, title, titleLen);
  p += titleLen;
  const unsigned char* b = static_cast<const unsigned char*>(bytes);
  static const char digits[] = "0123456789ABCDEF";
  for (int i = 0; i < n; i++) {
    *p++ = digits[b[i] >> 4];
    *p++ = digits[b[i] & 15];
    *p++ = ' ';
    // A last line with fewer than bytesPerLine bytes gets no line end.
    if ((i + 1) % bytesPerLine == 0) {
      *p++ = '\r';
      *p++ = '\n';
    }
  }
  *p = 0;
  line.Append(buf);
  line.Output();
  free(buf);
}

void YLogEnable(int on) { g_enabled = on; }

void YLogSetLevelMask(int level, unsigned mask) {
  g_level = level;
  g_moduleMask = mask;
  // The notice goes around the filter, so it appears even when the new level and mask would
  // suppress ordinary records. At most 43 characters long, it fits the buffer.
  if (!g_enabled) return;
  char buf[64];
  snprintf(buf, sizeof buf, "DEBUG LEVEL/MASK : %d, 0x%x\n", level, mask);
  sys::DebugOutput(buf);
  if (g_toFile) AppendToFile(buf);
}

void YLogGetLevelMask(int* level, unsigned* mask) {
  if (level) *level = g_level.load();
  if (mask) *mask = g_moduleMask.load();
}

void YLogSetFile(const char* name) {
  if (!name) {
    g_toFile = 0;
    g_fileName[0] = 0;
    return;
  }
  strncpy(g_fileName, name, sizeof g_fileName - 1);
  g_fileName[sizeof g_fileName - 1] = 0;
  // Set after the name is in place, because AppendToFile opens whatever g_fileName holds once this
  // flag is on.
  g_toFile = 1;
}

void YLogSetPidPrefix(int on) { g_pidPrefix = on; }
void YLogSetStream(FILE* stream) { g_stream = stream; }

const char* YLogModuleName(unsigned mask) {
  // The search below needs at least one set bit to stop at. For mask 0x6 it goes down from bit 31
  // to bit 2 and answers "tcp".
  if (mask == 0) return nullptr;
  int bit = 31;
  while (!(mask & (1u << bit))) bit--;
  if (bit > 26) return nullptr;
  return YLogModules[bit];
}

unsigned YLogModuleMask(const char* name) {
  if (!name) return 0;
  for (int bit = 0; YLogModules[bit][0]; bit++) {
    if (strcmp(YLogModules[bit], name) == 0) return 1u << bit;
  }
  return 0;
}

// Two calls within one argument list give the same pointer, so both would show the text written
// last.
const char* ByteHex(unsigned char b) {
  static char buf[3];
  snprintf(buf, sizeof buf, "%02x", b);
  return buf;
}

const char* LogTimestamp() {
  static char buf[32];
  int h, m, s, ms;
  sys::UtcTimeOfDay(&h, &m, &s, &ms);
  snprintf(buf, sizeof buf, "%02d%02d%02d.%03d: ", h, m, s, ms);
  return buf;
}
