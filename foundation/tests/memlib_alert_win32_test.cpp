// The memory alert reaches a monitor that holds the named event open.
#include "memlib.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "win32_handles.h"

namespace {

void Quiet(const char*) {}

TEST(MemlibAlert, CountReportWithBlocksInUseSetsTheNamedEvent) {
  brivo::ScopedHandle monitor(
      CreateEventA(nullptr, TRUE, FALSE, "YORVANE_MEMALERT_SEMAPHORE_NAME"));
  ASSERT_TRUE(monitor.Valid());
  MemlibSetOutput(Quiet);
  MemlibSetAlert(nullptr);
  MemlibInitFrom("COUNT");
  MemlibReport(1);  // nothing in use: no alert
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(monitor.Get(), 0));
  void* block = MemlibAlloc(malloc, 4, "w.cpp", 1);
  MemlibReport(1);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(monitor.Get(), 0));
  MemlibFree(free, block, "w.cpp", 2);
  MemlibInitFrom(nullptr);
  MemlibSetOutput(nullptr);
}

}  // namespace
