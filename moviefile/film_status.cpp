/*
 * Turns status codes into fixed texts and remembers the last one given, which answers codes
 * outside the table.
 */
#include "film_status.h"

#include <atomic>

namespace {

const char* const kTexts[] = {
    "Ok",
    "Open error",
    "Create error",
    "Not opened",
    "Write error",
    "Read error",
    "File corrupted0",
    "Invalid format",
    "Invalid stream key",
    "Compress error",
    "Invalid frame number",
};

// Both programs may ask from more than one thread.
std::atomic<const char*> g_lastText{"unknown"};

}  // namespace

const char* FilmStatusText(int code) {
  if (code >= 0 && code < int(sizeof kTexts / sizeof kTexts[0])) {
    g_lastText.store(kTexts[code], std::memory_order_relaxed);
    // Returned from the table, since another thread may have replaced g_lastText after the store.
    return kTexts[code];
  }
  return g_lastText.load(std::memory_order_relaxed);
}
