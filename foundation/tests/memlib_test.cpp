// The allocator's modes, driven with injected heap functions and a captured output. This program
// does not link the replaced global operators, so its own allocations stay out of the way.
#include "memlib.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each printed piece is kept as its own element, so tests can check how a message is split as well
// as its text. Start empties all three records.
std::vector<std::string> g_out;
int g_alerts = 0;
std::vector<void*> g_released;

void Capture(const char* text) { g_out.push_back(text); }
void CountAlert() { ++g_alerts; }
// Stand in for an exhausted heap, so that the failure paths run without using up memory.
void* FailAlloc(size_t) { return nullptr; }
void* FailRealloc(void*, size_t) { return nullptr; }
// Notes the pointer before really releasing it, which shows whether a release got through to the
// heap function.
void RecordFree(void* block) {
  g_released.push_back(block);
  free(block);
}

std::string Joined() {
  std::string all;
  for (const std::string& piece : g_out) all += piece;
  return all;
}

// Formats a pointer as the trace does, through long. Where long is narrower than a pointer, only
// the low part is printed.
std::string Decimal(const void* p) {
  return std::to_string(static_cast<long>(reinterpret_cast<intptr_t>(p)));
}

class MemlibTest : public ::testing::Test {
protected:
  // Brings the library to a known mode and switches. The records are cleared last, so anything
  // printed while the mode changes is not counted against the test.
  void Start(const char* mode) {
    MemlibSetOutput(Capture);
    MemlibSetAlert(CountAlert);
    MemlibInitFrom(mode);
    MemlibSetAbort(0);
    MemlibSetNullCheck(0);
    g_out.clear();
    g_released.clear();
    g_alerts = 0;
  }
  void SetUp() override { Start("BASIC"); }
  // A null mode name returns the library to BASIC; the capture functions are detached after that.
  void TearDown() override {
    MemlibInitFrom(nullptr);
    MemlibSetOutput(nullptr);
    MemlibSetAlert(nullptr);
  }
};

TEST_F(MemlibTest, BasicIsPlainAllocationWithMessagesOnFailure) {
  void* p = MemlibAlloc(malloc, 0, "a.cpp", 1);
  MemlibFree(free, p, "a.cpp", 2);
  MemlibFree(free, nullptr, "a.cpp", 3);
  EXPECT_TRUE(g_out.empty());

  EXPECT_EQ(nullptr, MemlibAlloc(FailAlloc, 8, "a.cpp", 4));
  // With the null check off, the release of null above was silent; with it on, the same call
  // prints a message.
  MemlibSetNullCheck(1);
  MemlibFree(RecordFree, nullptr, "a.cpp", 5);
  // Two messages come from this one call: the null pointer is reported first, then the heap
  // function is still tried and its failure reported as well.
  void* q = MemlibRealloc(FailRealloc, nullptr, 8, "a.cpp", 6);
  EXPECT_EQ(nullptr, q);
  EXPECT_EQ((std::vector<std::string>{
                "MEMLIB: Memory allocation error: Out of virtual memory in file 'a.cpp' line no 4.\n",
                "MEMLIB : trying to free NULL in file 'a.cpp' line no 5.\n",
                "MEMLIB: Memory reallocation error: Null pointer reallocation in file 'a.cpp' "
                "line no 6.\n",
                "MEMLIB: Memory reallocation error: Out of virtual memory in file 'a.cpp' line no "
                "6.\n"}),
            g_out);
  EXPECT_EQ(1u, g_released.size());  // the null release still reaches the C heap

  g_out.clear();
  MemlibReport(7);
  // BASIC keeps no counts, so there is nothing to report and the number of blocks in use stays 0.
  EXPECT_EQ(std::vector<std::string>{"MEMLIB: Function is not supported on this machine\n"}, g_out);
  EXPECT_EQ(0, MemlibBlocksInUse());
}

// Runs in the child process of the death test, so the abort switch does not stay on for later
// tests. The output goes to stderr because that is what EXPECT_DEATH matches; text kept by Capture
// would be lost with the child.
void FailWithAbortOn() {
  MemlibSetOutput([](const char* text) { fputs(text, stderr); });
  MemlibSetAbort(1);
  MemlibAlloc(FailAlloc, 8, "a.cpp", 9);
}

TEST_F(MemlibTest, AbortSwitchEndsTheProgramAfterTheMessage) {
  EXPECT_DEATH(FailWithAbortOn(), "Out of virtual memory in file 'a.cpp' line no 9.\n"
                                  "Program terminated by MEMLIB");
}

TEST_F(MemlibTest, ModeComesFromTheExactTypeName) {
  Start("LIST");
  EXPECT_EQ(MEMLIB_LIST, MemlibGetMode());
  // Names are compared with case: the lower-case word leaves LIST in place and prints nothing.
  MemlibInitFrom("trace");
  EXPECT_EQ(MEMLIB_LIST, MemlibGetMode());
  MemlibInitFrom("TRACE");
  EXPECT_EQ(MEMLIB_TRACE, MemlibGetMode());
  MemlibInitFrom(nullptr);
  EXPECT_EQ(MEMLIB_BASIC, MemlibGetMode());
  // A number outside the known modes is refused with a message, and the current mode stays.
  MemlibSetMode(5);
  EXPECT_EQ(MEMLIB_BASIC, MemlibGetMode());
  EXPECT_EQ(std::vector<std::string>{"MEMLIB: Illegal type of memory checking.\n"}, g_out);
}

TEST_F(MemlibTest, TracePrintsEveryCall) {
  Start("TRACE");
  void* p = MemlibAlloc(malloc, 12, "t.cpp", 1);
  void* q = MemlibRealloc(realloc, p, 40, "t.cpp", 2);
  MemlibFree(free, q, "t.cpp", 3);
  // In TRACE mode a null pointer is not passed on as a fresh allocation: the call fails and
  // answers null.
  EXPECT_EQ(nullptr, MemlibRealloc(realloc, nullptr, 4, "t.cpp", 4));
  EXPECT_EQ((std::vector<std::string>{
                "Alloc " + Decimal(p) + " size 12 't.cpp' 1\n",
                "Realloc " + Decimal(p) + " size 40 't.cpp' 2\n",
                "        " + Decimal(p) + "\n",
                "Free " + Decimal(q) + " 't.cpp' 3\n",
                "Realloc 0 size 4 't.cpp' 4\n",
                "MEMLIB: Memory reallocation error in file 't.cpp' line no 4.\n",
                "        0\n"}),
            g_out);
}

TEST_F(MemlibTest, CountCountsAndReports) {
  Start("COUNT");
  void* blocks[4];
  for (void*& b : blocks) b = MemlibAlloc(malloc, 10, "c.cpp", 1);
  MemlibFree(free, blocks[0], "c.cpp", 2);
  EXPECT_EQ(3, MemlibBlocksInUse());
  // Four allocations and one release leave 3 in use, and 3 of 4 is 75.0 %. Blocks in use also
  // raise the alert, once per report.
  MemlibReport(1);
  EXPECT_EQ(1, g_alerts);
  EXPECT_EQ((std::vector<std::string>{"MEMLIB: State..\n", "        Block allocated:       4\n",
                                      "        Block freed    :       1\n",
                                      "        Block usage    :       3  ( 75.0) %\n",
                                      std::string(42, '-') + "\n"}),
            g_out);
  for (int i = 1; i < 4; ++i) MemlibFree(free, blocks[i], "c.cpp", 3);

  // A failed allocation brings the report before its message, and is counted after both.
  g_out.clear();
  MemlibReset();
  // The report shows 0 in use because it is printed before this attempt is counted, yet the count
  // reads 1 afterwards: COUNT mode counts the call and not its success.
  EXPECT_EQ(nullptr, MemlibAlloc(FailAlloc, 10, "c.cpp", 4));
  EXPECT_EQ(1, MemlibBlocksInUse());
  // Five pieces of report, then the message at index 5.
  ASSERT_EQ(6u, g_out.size());
  EXPECT_EQ("        Block usage    :       0  (  0.0) %\n", g_out[3]);
  EXPECT_EQ("MEMLIB: Memory allocation error in file 'c.cpp' line no 4.\n", g_out[5]);
}

TEST_F(MemlibTest, ListBlocksAreFilledAndGuarded) {
  Start("LIST");
  unsigned char* p = static_cast<unsigned char*>(MemlibAlloc(malloc, 6, "l.cpp", 1));
  // The loop runs to 6 inclusive: six bytes of fill and one guard byte just past the requested
  // size.
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(kMemlibGuardByte, p[i]);
  memset(p, 'x', 6);

  // Grown: the new tail is filled again; shrunk: the guard moves to the new size.
  p = static_cast<unsigned char*>(MemlibRealloc(realloc, p, 10, "l.cpp", 2));
  ASSERT_NE(nullptr, p);
  EXPECT_EQ('x', p[5]);
  for (int i = 6; i <= 10; ++i) EXPECT_EQ(kMemlibGuardByte, p[i]);
  p = static_cast<unsigned char*>(MemlibRealloc(realloc, p, 3, "l.cpp", 3));
  ASSERT_NE(nullptr, p);
  EXPECT_EQ('x', p[2]);
  EXPECT_EQ(kMemlibGuardByte, p[3]);
  EXPECT_EQ(1, MemlibBlocksInUse());  // each move released one origin and allocated at another

  // A failed move keeps the block listed: it is still the caller's.
  EXPECT_EQ(nullptr, MemlibRealloc(FailRealloc, p, 100, "l.cpp", 4));
  g_out.clear();
  MemlibFree(RecordFree, p, "l.cpp", 5);
  EXPECT_TRUE(g_out.empty());
  // The heap function gets the very pointer the caller held, so the bookkeeping does not sit in
  // front of the block.
  EXPECT_EQ(std::vector<void*>{p}, g_released);
}

TEST_F(MemlibTest, ListWarnsOfOverrunsAndStillReleases) {
  Start("LIST");
  char* keep = static_cast<char*>(MemlibAlloc(malloc, 4, "keep.cpp", 7));
  char* p = static_cast<char*>(MemlibAlloc(malloc, 4, "over.cpp", 20));
  p[4] = 0;  // one byte past the end: the guard
  // The check names both the place that asked and the place that allocated the block. It neither
  // releases the block nor drops it, so the release below warns again.
  MemlibCheckBlocks("check.cpp", 30);
  MemlibFree(RecordFree, p, "free.cpp", 40);
  EXPECT_EQ((std::vector<std::string>{
                "MEMLIB: file 'check.cpp' line no 30,  \n",
                "------- Warning. Inconsistency found in pointer allocated in file 'over.cpp' "
                "line no 20.\n",
                "MEMLIB: file 'free.cpp' line no 40,  \n",
                "------ Warning. Program writes over the end of alocated memory.\n"}),
            g_out);
  EXPECT_EQ(std::vector<void*>{p}, g_released);
  g_out.clear();
  // Silent now: the damaged block has left the list and keep is still intact.
  MemlibCheckBlocks("check.cpp", 31);
  EXPECT_TRUE(g_out.empty());

  // Moving an overrun block fails; the block stays the caller's and leaves the list.
  keep[4] = 0;
  // The heap function is not given the damaged block, so keep remains valid and has to be released
  // with plain free at the end, outside the library.
  EXPECT_EQ(nullptr, MemlibRealloc(realloc, keep, 8, "move.cpp", 50));
  EXPECT_EQ((std::vector<std::string>{
                "MEMLIB: file 'move.cpp' line no 50,  \n",
                "------ Warning. Program writes over the end of alocated memory.\n"}),
            g_out);
  EXPECT_EQ(0, MemlibBlocksInUse());
  free(keep);
}

TEST_F(MemlibTest, ListLeavesAlonePointersItDoesNotKnow) {
  Start("LIST");
  void* p = MemlibAlloc(malloc, 16, "d.cpp", 1);
  MemlibFree(RecordFree, p, "d.cpp", 2);
  // The list no longer holds p, so the call only warns. Handing it on would release the same block
  // twice.
  MemlibFree(RecordFree, p, "d.cpp", 3);  // a second release must not reach the heap
  EXPECT_EQ(std::vector<void*>{p}, g_released);
  EXPECT_EQ((std::vector<std::string>{"MEMLIB: file 'd.cpp' line no 3,  \n",
                                      "------ Warning. Attempt to free not allocated memory - "
                                      "check 'Malloc' and 'Free' functions.\n"}),
            g_out);
  g_out.clear();
  // An address that did not come from the allocator; passing it to the real realloc would be
  // undefined behaviour.
  char local[8];
  EXPECT_EQ(nullptr, MemlibRealloc(realloc, local, 4, "d.cpp", 4));
  ASSERT_EQ(2u, g_out.size());
  EXPECT_EQ("------ Warning. Attempt to realloc not allocated memory - check 'Malloc' and 'Free' "
            "functions.\n",
            g_out[1]);
  EXPECT_EQ(0, MemlibBlocksInUse());
}

// One static buffer handed out on each call imitates a heap that gives the same address twice. The
// 32 bytes leave room for 8 and the guard.
char g_sameBlock[32];
void* SameAlloc(size_t) { return g_sameBlock; }
// Only records, because a static buffer must not be passed to free.
void NoFree(void* block) { g_released.push_back(block); }

TEST_F(MemlibTest, ListWarnsOfAPointerHandedOutTwice) {
  Start("LIST");
  MemlibAlloc(SameAlloc, 8, "s.cpp", 1);
  EXPECT_TRUE(g_out.empty());
  MemlibAlloc(SameAlloc, 8, "s.cpp", 2);
  EXPECT_EQ((std::vector<std::string>{"MEMLIB: file 's.cpp' line no 2,  \n",
                                      "------ Warning. The same pointer alocated twice - check "
                                      "'Malloc' and 'Free' functions.\n"}),
            g_out);
  MemlibFree(NoFree, g_sameBlock, "s.cpp", 3);
  EXPECT_EQ(1u, g_released.size());
}

TEST_F(MemlibTest, ListErrorsBringTheReport) {
  Start("LIST");
  // Errors differ from warnings in LIST mode: after the place and the message, the state report
  // follows from index 2 on. The same holds for releasing null.
  EXPECT_EQ(nullptr, MemlibAlloc(FailAlloc, 8, "e.cpp", 1));
  ASSERT_GE(g_out.size(), 3u);
  EXPECT_EQ("MEMLIB: file 'e.cpp' line no 1,  \n", g_out[0]);
  EXPECT_EQ("------ Error. Out of memory.\n", g_out[1]);
  EXPECT_EQ("MEMLIB: State......\n", g_out[2]);
  g_out.clear();
  MemlibFree(RecordFree, nullptr, "e.cpp", 2);
  ASSERT_GE(g_out.size(), 3u);
  EXPECT_EQ("------ Error.  Can not free NULL pointer.\n", g_out[1]);
  EXPECT_EQ("MEMLIB: State......\n", g_out[2]);
  g_out.clear();
  EXPECT_EQ(nullptr, MemlibRealloc(realloc, nullptr, 8, "e.cpp", 3));
  EXPECT_EQ("------ Error.  Can not realloc NULL pointer.\n", g_out[1]);
}

const std::string kHeader =
    "                             File name                        Line no     MaxSize     Size    "
    "alloc.    freed  usage  (      %)\n";

TEST_F(MemlibTest, ListReportRowsAndTotals) {
  Start("LIST");
  // 60 + 1 + 89 + 4 = 154 characters. The report keeps the last 99, which drops 55 of the leading
  // letters and leaves the file name whole.
  const std::string longName = std::string(60, 'p') + "/" + std::string(89, 'q') + ".cpp";
  void* a = MemlibAlloc(malloc, 100, "b.cpp", 5);
  void* b = MemlibAlloc(malloc, 50, "b.cpp", 5);
  void* c = MemlibAlloc(malloc, 7, longName.c_str(), 2);
  void* d = MemlibAlloc(malloc, 1, "a.cpp", 9);
  // A release counts for the row where the block was allocated; the place given here has no row of
  // its own.
  MemlibFree(free, a, "x", 0);
  MemlibFree(free, d, "x", 0);

  g_out.clear();
  MemlibReport(1);
  const std::string kept = longName.substr(longName.size() - 99);  // the end of the path
  // Rows are grouped by file and line. Both b.cpp blocks share one: peak 150, 50 left, 2
  // allocated, 1 freed, 50 % in use. The sums cover the rows shown, 50 + 7 = 57 bytes and 2 + 1 =
  // 3 allocations. The maximum covers all blocks, 100 + 50 + 7 + 1 = 158 bytes in 4 blocks,
  // including the a.cpp one whose row is left out.
  EXPECT_EQ("MEMLIB: State......\n" + kHeader + std::string(127, '-') + "\n" +
                kept + "    2:           7        7         1"
                "        0      1  (100.0 %)\n" +
                "b.cpp" + std::string(58, ' ') + "    5:         150       50         2        1"
                "      1  ( 50.0 %)\n" +
                std::string(128, '-') + "\n" + "  SUM:" + std::string(75, ' ') +
                "       57         3        1      2\n" + "  MAX:" + std::string(66, ' ') +
                "      158                4\n" + std::string(129, '-') + "\n",
            Joined());
  EXPECT_EQ(1, g_alerts);
  EXPECT_EQ(2, MemlibBlocksInUse());

  // All rows adds the one whose blocks are all back, and its counts to the sums.
  g_out.clear();
  MemlibReport(2);
  EXPECT_NE(std::string::npos, Joined().find("a.cpp" + std::string(58, ' ') + "    9:"));
  // The added row brings one allocation and one release, so 3 and 1 become 4 and 2; the 57 bytes
  // in use do not change.
  EXPECT_NE(std::string::npos, Joined().find("       57         4        2      2\n"));

  MemlibFree(free, b, "x", 0);
  MemlibFree(free, c, "x", 0);
  g_out.clear();
  g_alerts = 0;
  MemlibReset();
  MemlibReport(1);
  // The title, the column heads, three rules and the two total lines make 7.
  EXPECT_EQ(7u, g_out.size());  // the frame alone
  EXPECT_EQ(0, g_alerts);
}

TEST_F(MemlibTest, ExemptPointersAreNeitherCheckedNorReleased) {
  // One more than the table holds, so the last address is turned away.
  static char pool[kMemlibExemptSlots + 1];
  Start("LIST");
  for (char& slot : pool) MemlibExempt(&slot);
  // The last address that found a slot: no message, and the heap function is not called.
  MemlibFree(RecordFree, &pool[kMemlibExemptSlots - 1], "x.cpp", 1);
  EXPECT_TRUE(g_out.empty());
  MemlibFree(RecordFree, &pool[kMemlibExemptSlots], "x.cpp", 2);  // the table was full
  // An address without a slot is treated as an unknown pointer: two pieces of warning, and again
  // no release.
  EXPECT_EQ(2u, g_out.size());
  EXPECT_TRUE(g_released.empty());
}

// Both programs run without MemlibInit: the lock that the block check and the reports take must
// be ready all the same. The check runs on a thread of its own, so that a lock that never comes
// free ends the run with a failure instead of a hang.
void CheckBlocksBeforeAnyInit() {
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  // The thread refers to the local promise. That holds because this function does not return:
  // _Exit ends the process while the promise still exists.
  std::thread([&done] {
    MemlibCheckBlocks("fresh.cpp", 1);
    done.set_value();
  }).detach();
  const bool ready = finished.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // _Exit does not flush the C streams, so it is done here. It also skips destructors and does not
  // wait for a thread stuck on the lock.
  fflush(nullptr);
  std::_Exit(ready ? 0 : 1);
}

// Not a fixture test: its SetUp would call MemlibInit. The statement runs in a new process.
TEST(MemlibWithoutInit, BlockCheckFindsItsLockReady) {
  // Exit code 0 means that the check came back within 30 seconds; the empty pattern accepts
  // whatever was printed.
  EXPECT_EXIT(CheckBlocksBeforeAnyInit(), testing::ExitedWithCode(0), "");
}

}  // namespace
