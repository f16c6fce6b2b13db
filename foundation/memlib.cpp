/*
 * Routes allocations, releases and reallocations to one handler per mode, picked by g_mode. The
 * handlers call the heap function passed in; COUNT adds two plain counters, while LIST keeps one
 * tree of live blocks by address and one of totals per source line, each block record pointing at
 * its line's totals. LIST bookkeeping runs under the recursive lock and collects status bits,
 * which are turned into messages after the lock is left. MemlibInitFrom has to set up the trees
 * before LIST registers its first block. Errors reach MemlibTerminate, which returns unless
 * aborting is switched on, so handlers carry on after it.
 */
#include "memlib.h"

#include "memlib_sys.h"
#include "memlib_tree.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const int kFileNameField = 100;
const int kLineBuffer = 1024;

// One per source file and line that allocated in LIST mode; the record is its own tree key.
struct StatRecord {
  char file[kFileNameField];
  int line;
  int allocations;
  int releases;
  // Sum of the requested sizes still live, guard bytes not counted; highestSize is its peak.
  int size;
  int highestSize;
};

// One per live LIST block; the tree compares its first word.
struct BlockRecord {
  void* block;
  int size;
  // Not owned: it points at an item of g_stats, which has to stay in place as long as the block is
  // listed.
  StatRecord* stats;
};

int g_mode = MEMLIB_BASIC;
int g_abort = 0;
int g_nullCheck = 0;
// Tells a repeated MemlibInitFrom that the trees may hold records to free before they are set up
// again.
bool g_treesReady = false;

int g_allocated = 0;
int g_released = 0;

// LIST totals over the source lines together. They are kept apart from the rows, so a report reads
// them without adding up.
int g_bytesInUse = 0;
int g_blocksInUse = 0;
int g_highestBytes = 0;
int g_highestBlocks = 0;
int g_sumAllocations = 0;
int g_sumReleases = 0;
int g_allRows = 0;

// Null marks an empty slot. Slots fill from the front and are emptied only by MemlibInitFrom.
void* g_exempt[kMemlibExemptSlots];
MemlibTree g_stats;
MemlibTree g_blocks;

MemlibOutputFn g_output = nullptr;
MemlibAlertFn g_alert = nullptr;

// Formats on the stack, because a message may be printed from inside operator new and must not
// need the heap. Text beyond 1023 characters is cut off.
void Print(const char* format, ...) {
  char buffer[kLineBuffer];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  buffer[sizeof buffer - 1] = '\0';
  (g_output ? g_output : MemlibDebugOutput)(buffer);
}

// n may be at most 1022, since the newline and the terminator need two more bytes of the 1024.
void PrintDashes(int n) {
  char buffer[kLineBuffer];
  memset(buffer, '-', n);
  buffer[n] = '\n';
  buffer[n + 1] = '\0';
  (g_output ? g_output : MemlibDebugOutput)(buffer);
}

void SignalAlert() { (g_alert ? g_alert : MemlibSignalMemoryAlert)(); }

const char* Name(const char* file) { return file ? file : ""; }

// The number is signed, so on a 32-bit platform an address from 0x80000000 up prints as negative.
long Decimal(const void* p) { return static_cast<long>(reinterpret_cast<intptr_t>(p)); }

// The key keeps the end of a long path, where the file's own name is.
void FillFileName(char* field, const char* file) {
  file = Name(file);
  const size_t len = strlen(file);
  // With 99 usable characters, a path of 120 loses its first 21. Two paths that agree in their
  // last 99 characters and in the line share one record.
  const size_t room = kFileNameField - 1;
  if (len > room) file += len - room;
  strncpy(field, file, room);
  field[room] = '\0';
}

// A LIST or COUNT block carries one byte more than asked; its size is an int in the records.
bool FitsWithGuard(size_t size) { return size < static_cast<size_t>(INT_MAX); }

// Tree callback: copies the caller's probe, which may live on the stack, and starts the counters
// at zero. It uses malloc because operator new would lead back into MEMLIB. On failure item and
// key are both null, which the tree takes as a refusal.
int CreateStat(void** item, void** key, void* data) {
  StatRecord* record = static_cast<StatRecord*>(malloc(sizeof(StatRecord)));
  if (record) {
    memcpy(record, data, sizeof(StatRecord));
    record->allocations = record->releases = record->size = record->highestSize = 0;
  }
  *item = *key = record;
  return record != nullptr;
}

// Orders by line first, so the string comparison runs only for equal lines. Reports therefore list
// rows by line number, not grouped by file.
int CompareStat(const void* nodeKey, const void* key) {
  const StatRecord* a = static_cast<const StatRecord*>(nodeKey);
  const StatRecord* b = static_cast<const StatRecord*>(key);
  if (a->line != b->line) return a->line < b->line ? -1 : 1;
  return strcmp(a->file, b->file);
}

// Makes no copy: the tree takes over the caller's malloc'ed record, and ReleaseRecord frees it
// later. The caller frees it only if the insert fails.
int CreateBlock(void** item, void** key, void* data) {
  *item = *key = data;
  return 1;
}

// Compares integers because ordering unrelated pointers with < is not defined by the language.
int CompareBlock(const void* nodeKey, const void* key) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(static_cast<const BlockRecord*>(nodeKey)->block);
  const uintptr_t b = reinterpret_cast<uintptr_t>(static_cast<const BlockRecord*>(key)->block);
  return a < b ? -1 : a > b ? 1 : 0;
}

// Serves both trees. Freeing a block record touches neither the user's block nor the stat record
// it points at.
int ReleaseRecord(void** item) {
  free(*item);
  *item = nullptr;
  return 0;
}

bool IsExempt(const void* block) {
  // Empty slots are null, so without this test a null release would match one and escape its error
  // report.
  if (!block) return false;
  for (void* slot : g_exempt)
    if (slot == block) return true;
  return false;
}

// Only the address matters to CompareBlock, so size and stats of the probe stay unset. The lookup
// moves the cursor of g_blocks, so it needs the lock.
BlockRecord* FindBlock(void* block) {
  BlockRecord key = {block, 0, nullptr};
  return static_cast<BlockRecord*>(MemlibTreeFindItem(&g_blocks, &key));
}

// The guard sits at index size: a 10-byte request owns bytes 0 to 9 and byte 10 must still hold
// the guard value.
bool GuardIntact(const BlockRecord* record) {
  return static_cast<const unsigned char*>(record->block)[record->size] == kMemlibGuardByte;
}

void Raise(int* highest, int value) {
  if (value > *highest) *highest = value;
}

// Prints one line for each bit set; status 0 stays silent. It is called without the lock held.
void ReportListStatus(int status, const char* file, int line, bool realloc) {
  if (status == 0) return;
  Print("MEMLIB: file '%s' line no %d,  \n", Name(file), line);
  if (status & MEMLIB_NULL_POINTER)
    Print(realloc ? "------ Error.  Can not realloc NULL pointer.\n"
                  : "------ Error.  Can not free NULL pointer.\n");
  if (status & MEMLIB_NOT_REGISTERED)
    Print(realloc ? "------ Warning. Attempt to realloc not allocated memory - check 'Malloc' and "
                    "'Free' functions.\n"
                  : "------ Warning. Attempt to free not allocated memory - check 'Malloc' and "
                    "'Free' functions.\n");
  if (status & MEMLIB_GUARD_OVERWRITTEN)
    Print("------ Warning. Program writes over the end of alocated memory.\n");
  if (status & MEMLIB_ALREADY_REGISTERED)
    Print("------ Warning. The same pointer alocated twice - check 'Malloc' and 'Free' "
          "functions.\n");
  if (status & MEMLIB_NO_RECORD) Print("------ Error. Binary tree memory overflow.\n");
  if (status & MEMLIB_NO_BLOCK) Print("------ Error. Out of memory.\n");
  // Bits 8, 16 and 32 also bring a state report and the chance to abort; warnings such as 1 or 4
  // end with their message.
  if (status & MEMLIB_ERROR_BITS) {
    MemlibReport(1);
    MemlibTerminate();
  }
}

// ---- allocation by mode

void* AllocBasic(MemlibAllocFn allocate, size_t size, const char* file, int line) {
  void* p = allocate(size);
  if (!p) {
    Print("MEMLIB: Memory allocation error: Out of virtual memory in file '%s' line no %d.\n",
          Name(file), line);
    MemlibTerminate();
  }
  // Null reaches the caller here when aborting is off.
  return p;
}

void* AllocCount(MemlibAllocFn allocate, size_t size, const char* file, int line) {
  // The largest size let through is INT_MAX - 1, so size + 1 still fits an int. A larger request
  // counts as failed without calling allocate.
  void* p = FitsWithGuard(size) ? allocate(size + 1) : nullptr;
  if (!p) {
    MemlibReport(1);
    Print("MEMLIB: Memory allocation error in file '%s' line no %d.\n", Name(file), line);
    MemlibTerminate();
  }
  ++g_allocated;
  return p;
}

void* AllocTrace(MemlibAllocFn allocate, size_t size, const char* file, int line) {
  void* p = allocate(size);
  // Printed before the null test, so a failed request shows up in the trace as address 0.
  Print("Alloc %ld size %d '%s' %d\n", Decimal(p), static_cast<int>(size), Name(file), line);
  if (!p) {
    Print("MEMLIB: Memory allocation error in file '%s' line no %d.\n", Name(file), line);
    MemlibTerminate();
  }
  return p;
}

void* AllocList(MemlibAllocFn allocate, size_t size, const char* file, int line) {
  void* p = FitsWithGuard(size) ? allocate(size + 1) : nullptr;
  int status;
  // Allocation itself happens before the lock is taken; only the registration needs it.
  MemlibLockEnter();
  if (p) {
    // Registration normally overwrites this with the guard byte. The '#' filling remains when no
    // stat or block record could be made.
    memset(p, '#', size + 1);
    status = MemlibListRegister(file, line, p, static_cast<int>(size), 0);
  } else {
    status = MEMLIB_NO_BLOCK;
  }
  MemlibLockLeave();
  // Runs after the lock is left. A failed registration does not take the block away: p is still
  // returned, and its later release is reported as not registered.
  ReportListStatus(status, file, line, false);
  return p;
}

// ---- release by mode

void CheckNullRelease(const void* block, const char* file, int line, bool report) {
  // Does nothing unless the pointer is null and the check is switched on. COUNT asks for the state
  // report first; the other callers print the message alone.
  if (block || !g_nullCheck) return;
  if (report) MemlibReport(1);
  Print("MEMLIB : trying to free NULL in file '%s' line no %d.\n", Name(file), line);
  MemlibTerminate();
}

void FreeList(MemlibFreeFn release, void* block, const char* file, int line) {
  int status = 0;
  MemlibLockEnter();
  // An exempt block is neither unregistered nor released, so it stays valid after a delete.
  const bool exempt = IsExempt(block);
  if (!exempt) {
    // The refill flag 1 overwrites the contents, so that later reads through a stale pointer show
    // the filling instead of old data.
    status = block ? MemlibListUnregister(block, 1, nullptr) : MEMLIB_NULL_POINTER;
  }
  MemlibLockLeave();
  ReportListStatus(status, file, line, false);
  // A pointer the list does not know may be a block released before: releasing it again would
  // corrupt the heap, so it is left alone.
  if (!exempt && !(status & MEMLIB_NOT_REGISTERED)) release(block);
}

// ---- reallocation by mode

void* ReallocBasic(MemlibReallocFn reallocate, void* block, size_t size, const char* file,
                   int line) {
  if (!block) {
    Print("MEMLIB: Memory reallocation error: Null pointer reallocation in file '%s' line no %d.\n",
          Name(file), line);
    MemlibTerminate();
  }
  // When aborting is off, a null block still arrives here after its message.
  void* q = reallocate(block, size);
  if (!q) {
    Print("MEMLIB: Memory reallocation error: Out of virtual memory in file '%s' line no %d.\n",
          Name(file), line);
    MemlibTerminate();
  }
  return q;
}

void* ReallocCount(MemlibReallocFn reallocate, void* block, size_t size, const char* file,
                   int line) {
  // Here a null block is a failure of its own and reallocate is not called for it.
  void* q = block ? reallocate(block, size) : nullptr;
  if (!q) {
    MemlibReport(1);
    Print("MEMLIB: Memory reallocation error in file '%s' line no %d.\n", Name(file), line);
    MemlibTerminate();
  }
  // One block goes and one comes, so both counters rise and their difference, the blocks in use,
  // stays the same.
  ++g_allocated;
  ++g_released;
  return q;
}

void* ReallocTrace(MemlibReallocFn reallocate, void* block, size_t size, const char* file,
                   int line) {
  Print("Realloc %ld size %d '%s' %d\n", Decimal(block), static_cast<int>(size), Name(file), line);
  void* q = block ? reallocate(block, size) : nullptr;
  if (!q) {
    Print("MEMLIB: Memory reallocation error in file '%s' line no %d.\n", Name(file), line);
    MemlibTerminate();
  }
  Print("        %ld\n", Decimal(block));
  return q;
}

// A failed move lists the block again under its origin: it is still the caller's.
void* ReallocList(MemlibReallocFn reallocate, void* block, size_t size, const char* file, int line) {
  void* q = nullptr;
  int status;
  MemlibLockEnter();
  if (!block) {
    status = MEMLIB_NULL_POINTER;
  } else {
    StatRecord origin;
    const BlockRecord* record = FindBlock(block);
    // The totals are copied now because unregistering frees the block record, and the origin's
    // file and line are needed if the move fails.
    if (record) origin = *record->stats;
    int oldSize = 0;
    // Refill is 0 because the contents have to survive for reallocate to move them.
    status = MemlibListUnregister(block, 0, &oldSize);
    if (status == 0) {
      q = FitsWithGuard(size) ? reallocate(block, size + 1) : nullptr;
      if (q) {
        status = MemlibListRegister(file, line, q, static_cast<int>(size), oldSize);
      } else {
        // Passing the old size twice rewrites only the guard byte and leaves the contents alone.
        // The origin's row gains one release and one allocation, so its usage is unchanged.
        MemlibListRegister(origin.file, origin.line, block, oldSize, oldSize);
        status = MEMLIB_NO_BLOCK;
      }
    }
  }
  MemlibLockLeave();
  ReportListStatus(status, file, line, true);
  return q;
}

// ---- reports

void CountReport() {
  const int inUse = g_allocated - g_released;
  // With 8 allocated and 6 freed, 2 are in use and the share is 25.0 %. The test avoids dividing
  // by zero before the first allocation.
  const double percent = g_allocated >= 1 ? inUse * 100.0 / g_allocated : 0.0;
  if (inUse != 0) SignalAlert();
  Print("MEMLIB: State..\n");
  Print("        Block allocated: %7ld\n", static_cast<long>(g_allocated));
  Print("        Block freed    : %7ld\n", static_cast<long>(g_released));
  Print("        Block usage    : %7ld  (%5.1f) %%\n", static_cast<long>(inUse), percent);
  PrintDashes(42);
}

void ListReport(int allRows) {
  // Held for the whole report: the walk uses the tree's shared cursor, and the lock is recursive,
  // so an alloc made by the output function on this thread does not deadlock.
  MemlibLockEnter();
  g_sumAllocations = 0;
  g_sumReleases = 0;
  g_allRows = allRows;
  Print("MEMLIB: State......\n");
  Print("                             File name                        Line no     MaxSize     "
        "Size    alloc.    freed  usage  (      %%)\n");
  PrintDashes(127);
  for (StatRecord* r = static_cast<StatRecord*>(MemlibTreeFirst(&g_stats)); r;
       r = static_cast<StatRecord*>(MemlibTreeStep(&g_stats, MEMLIB_STEP_NEXT))) {
    // Balanced rows are left out unless all rows were asked for, and then they do not enter the
    // two sums either.
    if (r->allocations == r->releases && !g_allRows) continue;
    const long inUse = static_cast<long>(r->allocations) - r->releases;
    Print("%-63s", r->file);
    Print("%5d:", r->line);
    Print("  %10ld", static_cast<long>(r->highestSize));
    Print("%9ld", static_cast<long>(r->size));
    Print(" ");
    Print("%9ld", static_cast<long>(r->allocations));
    Print("%9ld", static_cast<long>(r->releases));
    Print("%7ld  (%5.1f %%)\n", inUse, r->allocations >= 1 ? inUse * 100.0 / r->allocations : 0.0);
    g_sumAllocations += r->allocations;
    g_sumReleases += r->releases;
  }
  PrintDashes(128);
  // Size and usage come from the running totals, allocated and freed from the rows printed above.
  Print("%-81s%9ld%10ld%9ld%7ld\n", "  SUM:", static_cast<long>(g_bytesInUse),
        static_cast<long>(g_sumAllocations), static_cast<long>(g_sumReleases),
        static_cast<long>(g_blocksInUse));
  Print("%-72s%9ld         %8ld\n", "  MAX:", static_cast<long>(g_highestBytes),
        static_cast<long>(g_highestBlocks));
  PrintDashes(129);
  if (g_blocksInUse > 0) SignalAlert();
  MemlibLockLeave();
}

}  // namespace

// The mode is read at each call. A block allocated under another mode is unknown to LIST, so its
// release there is reported and skipped; choose the mode before such blocks exist.
void* MemlibAlloc(MemlibAllocFn allocate, size_t size, const char* file, int line) {
  switch (g_mode) {
    case MEMLIB_BASIC: return AllocBasic(allocate, size, file, line);
    case MEMLIB_COUNT: return AllocCount(allocate, size, file, line);
    case MEMLIB_LIST: return AllocList(allocate, size, file, line);
    case MEMLIB_TRACE: return AllocTrace(allocate, size, file, line);
    default: return nullptr;
  }
}

void MemlibFree(MemlibFreeFn release, void* block, const char* file, int line) {
  switch (g_mode) {
    case MEMLIB_BASIC:
      CheckNullRelease(block, file, line, false);
      release(block);
      break;
    case MEMLIB_COUNT:
      CheckNullRelease(block, file, line, true);
      release(block);
      ++g_released;
      break;
    case MEMLIB_LIST:
      FreeList(release, block, file, line);
      break;
    case MEMLIB_TRACE:
      // Logged before the release, so the line is out even if the heap function crashes on the
      // pointer.
      Print("Free %ld '%s' %d\n", Decimal(block), Name(file), line);
      CheckNullRelease(block, file, line, false);
      release(block);
      break;
    default:
      break;
  }
}

void* MemlibRealloc(MemlibReallocFn reallocate, void* block, size_t size, const char* file,
                    int line) {
  switch (g_mode) {
    case MEMLIB_BASIC: return ReallocBasic(reallocate, block, size, file, line);
    case MEMLIB_COUNT: return ReallocCount(reallocate, block, size, file, line);
    case MEMLIB_LIST: return ReallocList(reallocate, block, size, file, line);
    case MEMLIB_TRACE: return ReallocTrace(reallocate, block, size, file, line);
    default: return nullptr;
  }
}

void MemlibInit() { MemlibInitFrom(getenv("MEMLIB_TYPE")); }

void MemlibInitFrom(const char* type) {
  static const char* const kNames[] = {"BASIC", "COUNT", "LIST", "TRACE"};
  if (!type) {
    MemlibSetMode(MEMLIB_BASIC);
  } else {
    // Names match exactly, including case, and their order follows the enum: "LIST" at index 2
    // gives mode 3. An unknown name leaves the mode as it was.
    for (int i = 0; i < 4; ++i)
      if (strcmp(type, kNames[i]) == 0) MemlibSetMode(i + 1);
  }
  MemlibLockPrepare();
  MemlibLockEnter();
  // MemlibTreeInit drops the root without freeing, so old records have to be cleared first. User
  // blocks listed until now are not released, only forgotten.
  if (g_treesReady) {
    MemlibTreeClear(&g_blocks);
    MemlibTreeClear(&g_stats);
  }
  MemlibTreeInit(&g_stats, CreateStat, CompareStat, ReleaseRecord);
  MemlibTreeInit(&g_blocks, CreateBlock, CompareBlock, ReleaseRecord);
  g_treesReady = true;
  g_bytesInUse = g_blocksInUse = g_highestBytes = g_highestBlocks = 0;
  g_allocated = g_released = 0;
  memset(g_exempt, 0, sizeof g_exempt);
  MemlibLockLeave();
}

void MemlibSetMode(int mode) {
  // An illegal value keeps the current mode.
  if (mode < MEMLIB_BASIC || mode > MEMLIB_TRACE) {
    Print("MEMLIB: Illegal type of memory checking.\n");
    MemlibTerminate();
    return;
  }
  g_mode = mode;
}

int MemlibGetMode() { return g_mode; }

int MemlibSetAbort(int on) {
  const int old = g_abort;
  // Stored as 0 or 1, whatever nonzero value was passed.
  g_abort = on != 0;
  return old;
}

int MemlibSetNullCheck(int on) {
  const int old = g_nullCheck;
  g_nullCheck = on;
  return old;
}

// Takes the first empty slot. Once all 256 are taken, further blocks are silently not exempted.
void MemlibExempt(void* block) {
  for (void*& slot : g_exempt) {
    if (!slot) {
      slot = block;
      return;
    }
  }
}

// Callers must be ready for this to return, which it does while the abort switch is off.
void MemlibTerminate() {
  if (!g_abort) return;
  Print("Program terminated by MEMLIB\n");
  abort();
}

// BASIC and TRACE keep no counts, so they answer 0. LIST adds up the rows.
int MemlibBlocksInUse() {
  if (g_mode == MEMLIB_COUNT) return g_allocated - g_released;
  if (g_mode != MEMLIB_LIST) return 0;
  // The walk moves the tree's cursor, so it runs under the lock like every other LIST walk.
  int inUse = 0;
  MemlibLockEnter();
  for (StatRecord* r = static_cast<StatRecord*>(MemlibTreeFirst(&g_stats)); r;
       r = static_cast<StatRecord*>(MemlibTreeStep(&g_stats, MEMLIB_STEP_NEXT)))
    inUse += r->allocations - r->releases;
  MemlibLockLeave();
  return inUse;
}

void MemlibReset() {
  if (g_mode == MEMLIB_COUNT) {
    g_allocated = g_released = 0;
  } else if (g_mode == MEMLIB_LIST) {
    MemlibLockEnter();
    // The rows stay in the tree, because records of live blocks still point at them.
    for (StatRecord* r = static_cast<StatRecord*>(MemlibTreeFirst(&g_stats)); r;
         r = static_cast<StatRecord*>(MemlibTreeStep(&g_stats, MEMLIB_STEP_NEXT)))
      r->allocations = r->releases = r->size = r->highestSize = 0;
    MemlibLockLeave();
  }
}

void MemlibReport(int flags) {
  // Either bit brings the report, so flag 2 alone is enough to get all rows. BASIC and TRACE have
  // no state and print nothing for it.
  if (flags & 3) {
    if (g_mode == MEMLIB_COUNT) CountReport();
    else if (g_mode == MEMLIB_LIST) ListReport(flags & 2);
  }
  if (flags & 4) Print("MEMLIB: Function is not supported on this machine\n");
}

// Looks for the first block, in address order, whose guard byte has changed and reports the line
// that allocated it. Damaged blocks after it are not mentioned.
void MemlibCheckBlocks(const char* file, int line) {
  bool found = false;
  char blockFile[kFileNameField];
  int blockLine = 0;
  MemlibLockEnter();
  for (BlockRecord* b = static_cast<BlockRecord*>(MemlibTreeFirst(&g_blocks)); b;
       b = static_cast<BlockRecord*>(MemlibTreeStep(&g_blocks, MEMLIB_STEP_NEXT))) {
    if (!GuardIntact(b)) {
      found = true;
      // Copied under the lock, because another thread may release the block and free its record
      // once the lock is left.
      memcpy(blockFile, b->stats->file, sizeof blockFile);
      blockLine = b->stats->line;
      break;
    }
  }
  MemlibLockLeave();
  if (!found) return;
  Print("MEMLIB: file '%s' line no %d,  \n", Name(file), line);
  Print("------- Warning. Inconsistency found in pointer allocated in file '%s' line no %d.\n",
        blockFile, blockLine);
}

// Files the block under its source line, writes the guard and updates the totals. Returns 0 or a
// single status bit. The block must have room for size + 1 bytes, and oldSize tells how many
// leading bytes hold data to keep.
int MemlibListRegister(const char* file, int line, void* block, int size, int oldSize) {
  StatRecord probe;
  memset(&probe, 0, sizeof probe);
  FillFileName(probe.file, file);
  probe.line = line;
  // Looked up before inserting because an insert with an equal key replaces and frees the old
  // record, which would lose its counts and leave block records pointing at freed memory.
  StatRecord* stats = static_cast<StatRecord*>(MemlibTreeFindItem(&g_stats, &probe));
  if (!stats) stats = static_cast<StatRecord*>(MemlibTreeInsert(&g_stats, &probe));
  if (!stats) return MEMLIB_NO_RECORD;
  BlockRecord* record = static_cast<BlockRecord*>(malloc(sizeof(BlockRecord)));
  if (!record) return MEMLIB_NO_RECORD;
  record->block = block;
  record->size = size;
  record->stats = stats;

  unsigned char* bytes = static_cast<unsigned char*>(block);
  // Fills the new part up to and including the guard. Growing from 10 to 25 writes 16 bytes,
  // indexes 10 to 25; a fresh block has oldSize 0 and is filled completely. Shrinking from 25 to
  // 10 skips this and sets only byte 10 below.
  if (oldSize <= size) memset(bytes + oldSize, kMemlibGuardByte, size - oldSize + 1);
  bytes[size] = kMemlibGuardByte;
  stats->size += size;
  Raise(&stats->highestSize, stats->size);
  ++stats->allocations;

  // An insert would replace the earlier record of the same address, so the duplicate is refused.
  // The tree has not taken over the new record, which is why it is freed here.
  if (MemlibTreeFind(&g_blocks, record)) {
    free(record);
    return MEMLIB_ALREADY_REGISTERED;
  }
  if (!MemlibTreeInsert(&g_blocks, record)) {
    free(record);
    return MEMLIB_NO_RECORD;
  }
  g_bytesInUse += size;
  ++g_blocksInUse;
  Raise(&g_highestBytes, g_bytesInUse);
  Raise(&g_highestBlocks, g_blocksInUse);
  return 0;
}

// Takes the block off the list without releasing it to the heap. An overwritten guard is reported,
// but the block is unregistered all the same.
int MemlibListUnregister(void* block, int refill, int* size) {
  BlockRecord* record = FindBlock(block);
  if (!record) return MEMLIB_NOT_REGISTERED;
  // Has to be read before the refill, which would write a fresh guard and hide the damage.
  const bool intact = GuardIntact(record);
  const int blockSize = record->size;
  if (refill) memset(block, kMemlibGuardByte, static_cast<size_t>(blockSize) + 1);
  record->stats->size -= blockSize;
  ++record->stats->releases;
  g_bytesInUse -= blockSize;
  --g_blocksInUse;
  if (size) *size = blockSize;
  // Removal frees the block record, so its size and totals are used above and a separate probe
  // serves as the key.
  BlockRecord key = {block, 0, nullptr};
  MemlibTreeRemove(&g_blocks, &key);
  return intact ? 0 : MEMLIB_GUARD_OVERWRITTEN;
}

void MemlibSetOutput(MemlibOutputFn output) { g_output = output; }
void MemlibSetAlert(MemlibAlertFn alert) { g_alert = alert; }
