#include "memlib_sys.h"

#include <pthread.h>

#include <cstdio>

namespace {

pthread_mutex_t g_lock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

}  // namespace

// A static initialiser leaves nothing to prepare.
void MemlibLockPrepare() {}
void MemlibLockEnter() { pthread_mutex_lock(&g_lock); }
void MemlibLockLeave() { pthread_mutex_unlock(&g_lock); }

void MemlibDebugOutput(const char* text) { fputs(text, stderr); }

// No named kernel events here; no monitor can be listening.
void MemlibSignalMemoryAlert() {}
