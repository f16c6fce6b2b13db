// MEMLIB: the debug allocator behind the global operator new and delete. Every request goes to the
// C heap function it is given; the modes add counting (COUNT), a list of live blocks with a guard
// byte behind each (LIST) or one line per call (TRACE). BASIC, the mode both programs run in, only
// reports failures. Messages go to the debugger output, never to the debug log.
#pragma once

#include <cstddef>

typedef void* (*MemlibAllocFn)(size_t size);
typedef void (*MemlibFreeFn)(void* block);
typedef void* (*MemlibReallocFn)(void* block, size_t size);

enum { MEMLIB_BASIC = 1, MEMLIB_COUNT = 2, MEMLIB_LIST = 3, MEMLIB_TRACE = 4 };

// Status bits of the LIST bookkeeping; 8, 16 and 32 are errors, the rest warnings.
enum {
  MEMLIB_GUARD_OVERWRITTEN = 1,
  MEMLIB_ALREADY_REGISTERED = 2,
  MEMLIB_NOT_REGISTERED = 4,
  MEMLIB_NO_RECORD = 8,
  MEMLIB_NO_BLOCK = 16,
  MEMLIB_NULL_POINTER = 32,
  MEMLIB_ERROR_BITS = 8 | 16 | 32,
};

// The byte behind every LIST block, and the filling of fresh and released LIST blocks.
const unsigned char kMemlibGuardByte = 0x19;
const int kMemlibExemptSlots = 256;

// The source name and lines the plain operators pass.
#define MEMLIB_SOURCE "memlib_cpp"

void* MemlibAlloc(MemlibAllocFn allocate, size_t size, const char* file, int line);
void MemlibFree(MemlibFreeFn release, void* block, const char* file, int line);
void* MemlibRealloc(MemlibReallocFn reallocate, void* block, size_t size, const char* file,
                    int line);

// Chooses the mode from MEMLIB_TYPE and prepares the lock and the bookkeeping.
void MemlibInit();
// MemlibInit with the value given instead of read (null: not set).
void MemlibInitFrom(const char* type);
void MemlibSetMode(int mode);
int MemlibGetMode();
// Each answers the switch's previous value.
int MemlibSetAbort(int on);
int MemlibSetNullCheck(int on);
void MemlibExempt(void* block);
void MemlibTerminate();

int MemlibBlocksInUse();
void MemlibReset();
// flags: 1 the report of the mode (rows with blocks in use), 2 all rows, 4 the not-supported line.
void MemlibReport(int flags);
void MemlibCheckBlocks(const char* file, int line);

// LIST bookkeeping, called under the lock.
int MemlibListRegister(const char* file, int line, void* block, int size, int oldSize);
int MemlibListUnregister(void* block, int refill, int* size);

// Where the messages go (null: the debugger output) and what signals the memory alert (null: the
// named event). Tests catch both.
typedef void (*MemlibOutputFn)(const char* text);
typedef void (*MemlibAlertFn)();
void MemlibSetOutput(MemlibOutputFn output);
void MemlibSetAlert(MemlibAlertFn alert);
